#pragma once
// Sorting a table's rows by the sort data of its columns.

namespace Orvik {
class TABNOT;
class TABNOT_row;
}  // namespace Orvik

// Sorts the given body rows of the table among the places they hold. Locked parts-list rows,
// rows given twice, rows of another table and rows that are no body rows stay where they are.
void TABNOT_sort_rows(Orvik::TABNOT* table, int count, Orvik::TABNOT_row* const* rows);

namespace Orvik::Table::Note {
// Sorts every body row of the table (a parts list only when it sorts on update, its locked
// rows left in place), then updates and displays it. Nothing for a null table.
void SortRows(Orvik::TABNOT* table);
}  // namespace Orvik::Table::Note
