#pragma once
// Parts-list services the table engine, the host and other host libraries call.
#include <unordered_set>

#include "zentrak/tag.hpp"

namespace Orvik {
class TABNOT;
class TABNOT_row;
class TABNOT_col;
class TABNOT_cell;
class PLIST;
class PLIST_row;
}  // namespace Orvik

// Every main symbol of `from` becomes one of `to` and leaves `from`; then every reference symbol
// likewise.
void PLIST_row_transfer_symbols(Orvik::PLIST_row* from, Orvik::PLIST_row* to);

// Takes the locked parts-list rows out of the array in place, the others keeping their order;
// the count becomes the number kept (0 when it was below 1).
void PLIST_veto_rows_for_sort(int* count, Orvik::TABNOT_row** rows);
// A parts list copied into another part or a template keeps no selections and no views; any
// other table is left alone.
void PLIST_fixup_after_xfer(Orvik::TABNOT* table);
// The PDM manager's parts-list callbacks, switched by the host around its own operations.
int PLIST_enable_ztmgr_plist_callbacks();
int PLIST_disable_ztmgr_plist_callbacks();
Orvik::TABNOT_cell* PLIST_ask_cell_at_row_col(const Orvik::TABNOT_row* row,
                                              const Orvik::TABNOT_col* col);
// After a user attribute of the title was added to a part: the cells naming "@<title>>" in the
// rows of the part's loaded occurrences are logged for update.
void PLIST_log_new_attr_refs(Tag part, const char* title);
// Every header-row cell of the parts list takes the text colour; false for no parts list.
bool PLIST_apply_text_color_to_plist_header_row_cells(Orvik::PLIST* plist, int color);

// Every query answers false (or none) for 0, a deleted tag and an object of another class.
namespace Orvik::Table::PartsList {
// A parts list that is not on layer 0.
bool IsValid(Tag tag);
// A table section some parts list has.
bool IsPartListSection(Tag tag);
// An ID symbol some parts-list row has.
bool IsPartsListCallout(Tag tag);
// Some row of the parts list has a main or a reference symbol.
bool HasAssociatedIdSymbols(const PLIST* plist);
// A visible parts list of the work part, out of date, with a section on the drawing of the view.
bool IsOutOfDatePartsListPresentOnSheet(Tag sheetView);
// Whether the view shows a member of the parts lists' rows.
bool CanViewBeAutoBallooned(const std::unordered_set<Tag>* plists, Tag view);
// The parts list's locked/deleted-row method for a locked row that has lost its members (and
// is not manual) or was removed by hand; -1 otherwise.
int AskLdrMethod(Tag row);
// The shown text of the row's callout cell in the locale's encoding (SM_alloc, the caller frees
// it); null, *found false, when it has none.
char* PlistGetCalloutCellData(Tag row, bool* found);
// Every parts list of the work part is logged for an edit and updated; false without a work part.
bool PlistUpdateAllPlists();
// Under the PDM manager only: callout cells showing "$~C" keep their numbers as a "CALLOUT"
// attribute of their members and show "<W$=@CALLOUT>", as does the column's default.
void ReplacePartsListCalloutColDefaultText(Tag part);
}  // namespace Orvik::Table::PartsList
