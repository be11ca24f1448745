#pragma once
// Sorting a table's rows by the sort data of its columns.

namespace Orvik {
class TABNOT;
}

// Until sorting by column keys comes with the table services, the rows keep their order.
void TABNOT_sort_rows(Orvik::TABNOT* table);
