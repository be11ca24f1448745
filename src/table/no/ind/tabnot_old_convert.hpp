#pragma once
// Conversion of the old tabular notes of the work part into current tables.
#include <vector>
#include "table/no/ind/tabnot_prefs.hpp"

#include "zentrak/tag.hpp"

namespace Orvik {
class TABNOT;
class TABNOT_cell;
class TABNOT_entity;
class TABNOT_pre_qj2_cell;
namespace OM {
class Object;
}
namespace Table::Note {
class HeldClientSet;
}
}  // namespace Orvik

// Raised for an old note whose stored sizes do not fit its cells; nothing of it is converted.
inline constexpr int TABNOT_ERR_BAD_OLD_NOTE = 1176101;

// Every old note of the work part becomes a table; the old objects are logged for deletion and
// their spreadsheet clients deleted.
void TABNOT_convert_to_qj2();
void TABNOT_old_convert_table(Orvik::TABNOT_entity* note,
                              Orvik::Table::Note::HeldClientSet& clients);
// The new table, or null for a note of another class or without rows or columns.
Orvik::TABNOT* TABNOT_old_create_table(Orvik::TABNOT_entity* note);
void TABNOT_old_cell_prefs(const Orvik::TABNOT_entity* note, const Orvik::TABNOT_pre_qj2_cell* old,
                           int row, int col, bool bottomShows, bool rightShows,
                           TABNOT_cell_prefs_t* prefs, bool* underlined, bool placeholder,
                           const Orvik::TABNOT_cell* newCell);
// Takes back what auto size changed in the first update, with the fit methods that changed it.
void TABNOT_old_restore_sizes(Orvik::TABNOT* table, const std::vector<double>& heights,
                              const std::vector<double>& widths);
// The list without the method; 1 appended unless it holds 1 or both 6 and 7; an empty list is 1.
int TABNOT_old_drop_fit_method(int count, int methods[TABNOT_MAX_FIT_METHODS], int method);
// New texts the caller frees.
TEXT_s* TABNOT_old_ss_text(const Orvik::TABNOT_pre_qj2_cell* old);
TEXT_s* TABNOT_old_underline_text(const TEXT_s* text);
bool TABNOT_old_cell_needs_spreadsheet(const Orvik::TABNOT_pre_qj2_cell* old);
bool TABNOT_is_xess_client(const Orvik::OM::Object* object);
