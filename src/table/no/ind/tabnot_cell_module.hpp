#pragma once
// Cell-module functions shared by several parts of the engine.
#include "table/no/ind/tabnot_prefs.hpp"
#include "zentrak/tag.hpp"

struct ANNOT_INFO_data_t;

namespace Orvik {
class TABNOT_cell;
}  // namespace Orvik

// The two cells become the top-left and the bottom-right cell of the rectangle they span.
// Cells without a row or column are left as they are.
void TABNOT_cell_order_cells(Orvik::TABNOT_cell** first, Orvik::TABNOT_cell** second);
// The information listing of a cell's preferences, at level 3.
void TABNOT_cell_output_info(ANNOT_INFO_data_t* data, const TABNOT_cell_prefs_t* prefs,
                             Tag fontTable);
