#pragma once
// Parts-list services the table engine and the host call.

namespace Orvik {
class TABNOT;
class TABNOT_row;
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
