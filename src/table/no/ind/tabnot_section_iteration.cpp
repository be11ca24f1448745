// Walks over a section's rows, columns and cells, and its fit box.
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_module.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "tressik/display.hpp"

namespace {

using Orvik::TABNOT_cell;
using Orvik::TABNOT_col;
using Orvik::TABNOT_row;
using Orvik::TABNOT_section;

// Visits a section's rows, columns and cells through callbacks, and adds the section's corners to
// a fit box. A walk stops as soon as its callback returns false and then returns false itself; a
// walk that reaches its end returns true, even if it had nothing to visit. The data pointer is
// handed to the callbacks untouched. Rows, columns and cells must stay linked while a callback
// runs, because the next step is taken from the current one.
bool InSection(const TABNOT_row* row, const TABNOT_section* section) {
    return row && row->ask_section() == section;
}

}  // namespace

bool TABNOT_section_for_all_rows(const TABNOT_section* section,
                                 bool (*callback)(TABNOT_row* row, void* data), void* data) {
    // The walk ends on a null row or on one that belongs to another section. The next row is asked
    // from the current one after the callback, so a callback must not delete the row it is given.
    for (TABNOT_row* row = section->ask_first_row(); InSection(row, section);
         row = row->ask_relative_row_in_section(1)) {
        if (!callback(row, data)) return false;
    }
    return true;
}

bool TABNOT_section_for_all_cols(const TABNOT_section* section,
                                 bool (*callback)(TABNOT_col* col, void* data), void* data) {
    for (TABNOT_col* col = section->ask_first_col(); col; col = col->ask_next()) {
        if (!callback(col, data)) return false;
    }
    return true;
}

bool TABNOT_section_for_all_cells(const TABNOT_section* section,
                                  bool (*callback)(TABNOT_cell* cell, void* data), void* data) {
    // Cells come row by row, and within a row in column order.
    for (int i = 0; i < section->ask_nm_rows(); ++i) {
        const TABNOT_row* row = section->ask_ith_row(i);
        for (const TABNOT_col* col = section->ask_first_col(); col; col = col->ask_next()) {
            // A shadow row may be shorter than the grid; callbacks are handed cells only.
            TABNOT_cell* cell = TABNOT_ask_cell_at_row_col(row, col);
            if (cell && !callback(cell, data)) return false;
        }
    }
    return true;
}

bool TABNOT_section_for_cells_in_range(TABNOT_cell* corner, TABNOT_cell* other,
                                       bool (*callback)(TABNOT_cell* cell, void* data),
                                       void* data) {
    // The parameters are local copies, so ordering them leaves the caller's pointers as they were.
    TABNOT_cell_order_cells(&corner, &other);
    TABNOT_row* firstRow = corner->ask_row();
    const TABNOT_row* lastRow = other->ask_row();
    TABNOT_col* firstCol = corner->ask_col();
    const TABNOT_col* lastCol = other->ask_col();
    // A corner without a row or column leaves no range to walk; that counts as a completed walk
    // and not as a stop by the callback.
    if (!firstRow || !lastRow || !firstCol || !lastCol) return true;
    for (TABNOT_row* row = firstRow; row; row = row->ask_relative_row_in_section(1)) {
        for (TABNOT_col* col = firstCol; col; col = col->ask_next()) {
            TABNOT_cell* cell = TABNOT_ask_cell_at_row_col(row, col);
            if (cell && !callback(cell, data)) return false;
            // The end tests come after the visit, which makes the last column and last row part of
            // the range. If the ordered corners lie at row 1, column 2 and row 3, column 4, up to
            // nine cells are visited.
            if (col == lastCol) break;
        }
        if (row == lastRow) break;
    }
    return true;
}

// The box is expanded and never reset, so the caller starts it and can gather several sections in
// one box.
void TABNOT_section_ask_fit_box(const TABNOT_section* section, const TRIVEX_matrix_t& matrix,
                                DSS_FIT_box_t* box) {
    double corners[12];
    TABNOT_section_ask_absolute_corners(section, corners);
    // The twelve doubles are four points of x, y and z, so corner k starts at index 3k.
    for (int k = 0; k < 4; ++k) DSS_FIT_expand_bounding_box(corners + 3 * k, matrix, box);
}
