#include "table/no/ind/tabnot_cell_module.hpp"

#include <algorithm>

#include "orlith/info.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"

void TABNOT_cell_order_cells(Orvik::TABNOT_cell** first, Orvik::TABNOT_cell** second) {
    Orvik::TABNOT_row* rows[2] = {(*first)->ask_row(), (*second)->ask_row()};
    Orvik::TABNOT_col* cols[2] = {(*first)->ask_col(), (*second)->ask_col()};
    if (!rows[0] || !rows[1] || !cols[0] || !cols[1]) return;
    if (rows[1]->ask_index() < rows[0]->ask_index()) std::swap(rows[0], rows[1]);
    if (cols[1]->ask_index() < cols[0]->ask_index()) std::swap(cols[0], cols[1]);
    Orvik::TABNOT_cell* topLeft = TABNOT_ask_cell_at_row_col(rows[0], cols[0]);
    Orvik::TABNOT_cell* bottomRight = TABNOT_ask_cell_at_row_col(rows[1], cols[1]);
    if (!topLeft || !bottomRight) return;
    *first = topLeft;
    *second = bottomRight;
}

// The least listing until the full one: the format and its places.
void TABNOT_cell_output_info(ANNOT_INFO_data_t* data, const TABNOT_cell_prefs_t* prefs, Tag) {
    ANNOT_INFO_add_info_integer(data, 3, "Cell Format", prefs->format);
    ANNOT_INFO_add_info_integer(data, 3, "Number of Places", prefs->precision);
}
