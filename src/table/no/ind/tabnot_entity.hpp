#pragma once
// The tabular note of the oldest releases: one annotation owning a flat array of old cells. It
// only loads, to be converted to a current table.
#include "orlith/annotation.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"

namespace Orvik {

class TABNOT_pre_qj2_cell;

class TABNOT_entity : public ANNOT_annotation {
#include "table/no/ind/tabnot_entity_om.inc"
};

}  // namespace Orvik

// Old addresses to indexes: -1 stands for the first row (column), -2 for the last; a row index
// of -1 becomes 1.
int TABNOT_old_row_index(const Orvik::TABNOT_entity* note, int row);
int TABNOT_old_col_index(const Orvik::TABNOT_entity* note, int col);
// The cell at (i, j), entry i * nm_alloc_cols + j of the array; null for an index of -3, an
// entry before or beyond the array, and a null entry.
Orvik::TABNOT_pre_qj2_cell* TABNOT_old_ask_cell(const Orvik::TABNOT_entity* note, int row, int col);
// The current value format of an old format code; code 0 looks at the cell text's first
// character (null: none).
int TABNOT_old_format(int code, const char* text);
// The class moves and type mappings through which the old objects load.
void TABNOT_declare_old_classes();
