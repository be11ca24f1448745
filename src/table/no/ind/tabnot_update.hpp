#pragma once
// Logging tables and cells for the host's update with the update flags they read.
#include "zentrak/om.hpp"

namespace Orvik {
class TABNOT;
class TABNOT_cell;
}  // namespace Orvik

// Bits of the update flags.
inline constexpr int TABNOT_UPDATE_ROWS = 0x1;
inline constexpr int TABNOT_UPDATE_SPLIT = 0x2;
inline constexpr int TABNOT_UPDATE_COLS = 0x4;
inline constexpr int TABNOT_UPDATE_CELLS = 0x8;
inline constexpr int TABNOT_UPDATE_CELLS_INIT_FIRST = 0x10;
inline constexpr int TABNOT_UPDATE_SPLIT_NO_NEW_SECTIONS = 0x20;
inline constexpr int TABNOT_UPDATE_COMPLETE_CONVERSION = 0x40;
inline constexpr int TABNOT_UPDATE_EVEN_IF_AUTO_OFF = 0x100000;
inline constexpr int TABNOT_UPDATE_FORCE_CELL = 0x10000000;

// The fixed sets.
inline constexpr int TABNOT_FLAGS_NOTHING_LOGGED = 0x5F;
inline constexpr int TABNOT_FLAGS_EDIT_TABLE = 0x100F5F;
inline constexpr int TABNOT_FLAGS_EDIT_CELL = 0x10100200;
inline constexpr int TABNOT_FLAGS_PERFORM_UPDATE = 0x10005F;

// Attaches one item (the flags and the tag of `with`, 0 without) to the object's pending log
// entry, logging the object afresh when it has none in this cycle.
void TABNOT_log_with_object(Orvik::OM::Object* object, int flags, Orvik::OM::Object* with);
void TABNOT_log(Orvik::OM::Object* object, int flags);
// Tables (and subclasses) and cells (and subclasses) with their edit flags; anything else is
// left alone.
void TABNOT_log_for_edit_operation(Orvik::OM::Object* object);

// Called at the end of a cell's own update in a cycle: `alone` when that update was forced and
// changed nothing but the cell, and read nothing that such an update of another cell changes.
// When such updates of every body cell ran one right after the other, in the table's order, and
// the table's own update follows at once, its cell pass does not update those cells again: it
// would compute the same. Any other update in between breaks the series.
void TABNOT_note_cell_update(const Orvik::TABNOT* table, Orvik::TABNOT_cell* cell, bool alone);

namespace Orvik {
class TABNOT;
// Whether a forced update of the cell changes nothing but the cell (and, for a merge parent, its
// merge set) and reads nothing that such an update of another cell changes: a plain cell without
// formula or reference, whose fit methods neither size its row or column, take over its
// neighbours nor narrow its lettering from what the last update left, and whose update upgrades
// no cells.
bool TABNOT_cell_updates_only_its_set(const TABNOT_cell* cell);
// Whether the cell's update leaves its merge set as it is: the cell is no merge parent, or its
// children hold no temporary one and pass the validation.
bool TABNOT_cell_merge_set_is_settled(const TABNOT_cell* cell);
}  // namespace Orvik
// Finishes a table of an earlier release: when its first spreadsheet cell shows the private
// spreadsheet, the cells are loaded into it and the legacy rows and columns go.
void TABNOT_complete_qj2_conversion(Orvik::TABNOT* table);
// Logs the table's placeholder rows, then its placeholder columns, for deletion.
void TABNOT_delete_pre_qj2_rows_and_cols(Orvik::TABNOT* table);
