#pragma once
// Module functions of the table engine: start-up, callback reasons, grid lookups.
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "tressik/display.hpp"

namespace Orvik {
class TABNOT;
class TABNOT_row;
class TABNOT_col;
class TABNOT_cell;
class TABNOT_section;
}  // namespace Orvik

// The eight table reasons, numbered 1 to 8 in the order they are registered.
enum TABNOT_callback_reason_t : int {
    TABNOT_pre_update_reason = 1,
    TABNOT_post_update_reason = 2,
    TABNOT_add_row_reason = 3,
    TABNOT_remove_row_reason = 4,
    TABNOT_cell_pre_update_reason = 5,
    TABNOT_cell_post_update_reason = 6,
    TABNOT_cell_edit_text_reason = 7,
    TABNOT_cell_post_log_reason = 8,
};
inline constexpr int TABNOT_NM_CALLBACK_REASONS = 8;

// Declares the old stored classes' moves, maps the host entity types of the table classes,
// registers the grid-consistency checker, the eight reasons and the debug token. The host forgets
// its mappings, checkers and reasons when its session resets, so the module starts again in each
// session; calling it again within one session changes nothing.
void TABNOT_init_module();
// The host's number of a table reason; 0 outside 1..8 or before the module started.
int TABNOT_ask_callback_reason(int reason);
// Fires a table reason with its data; nothing before the module started.
void TABNOT_fire_callback_reason(int reason, void* data);
// Whether firing the table reason now would call anyone.
bool TABNOT_is_callback_reason_heard(int reason);
// Whether anyone hears a cell's update, before or after it.
bool TABNOT_is_cell_update_heard();
// The cell where a row and a column cross; null when either is missing or not in a table.
Orvik::TABNOT_cell* TABNOT_ask_cell_at_row_col(const Orvik::TABNOT_row* row,
                                               const Orvik::TABNOT_col* col);

// Walks over a table's parts in order, stopping at the first callback that answers false; the
// walk then answers false, else true.
using TABNOT_row_callback_t = bool (*)(Orvik::TABNOT_row* row, void* data);
using TABNOT_col_callback_t = bool (*)(Orvik::TABNOT_col* col, void* data);
using TABNOT_section_callback_t = bool (*)(Orvik::TABNOT_section* section, void* data);
using TABNOT_cell_callback_t = bool (*)(Orvik::TABNOT_cell* cell, void* data);
// Body rows from the first.
bool TABNOT_for_all_rows(const Orvik::TABNOT* table, TABNOT_row_callback_t callback, void* data);
bool TABNOT_for_all_cols(const Orvik::TABNOT* table, TABNOT_col_callback_t callback, void* data);
bool TABNOT_for_all_sections(const Orvik::TABNOT* table, TABNOT_section_callback_t callback,
                             void* data);
// Row by row, left to right within a row.
bool TABNOT_for_all_cells(const Orvik::TABNOT* table, TABNOT_cell_callback_t callback, void* data);

// Every section of the table regenerated for display, highlighted or unhighlighted.
void TABNOT_display(const Orvik::TABNOT* table);
void TABNOT_highlight(const Orvik::TABNOT* table);
void TABNOT_unhighlight(const Orvik::TABNOT* table);
// Grows the fit box by the four absolute corners of every section.
void TABNOT_ask_fit_box(const Orvik::TABNOT* table, const TRIVEX_matrix_t& matrix,
                        DSS_FIT_box_t* box);
// Through the selection library's table interface, asked for at every call; false without it.
bool TABNOT_delete_selected_table_elements(Tag table);

// Drops every entry of the table's section list that names no section.
void TABNOT_delete_invalid_section_references(Orvik::TABNOT* table);

// The work part's default preferences: new texts owned by the record.
void TABNOT_cell_ask_default_prefs(TABNOT_cell_prefs_t* prefs);
void TABNOT_section_ask_default_prefs(TABNOT_section_prefs_t* prefs);
// Stored as the work part's defaults; nothing without a work part.
void TABNOT_cell_set_default_prefs(const TABNOT_cell_prefs_t* prefs);
void TABNOT_section_set_default_prefs(const TABNOT_section_prefs_t* prefs);
namespace Orvik::Table::Note {
void AskTabularNoteDefaultPrefs(TabularNotePreferences* prefs);
}  // namespace Orvik::Table::Note
