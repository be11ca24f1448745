/*
 * Walks the rows, columns, sections or cells of a table and hands them to a callback together with
 * the caller's data pointer. A callback that answers false ends the walk and makes the function
 * answer false; a walk that reaches its end, or has nothing to visit, answers true. Rows and
 * columns are followed link by link from item 0, sections by position.
 */
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "tressik/display.hpp"

Orvik::TABNOT_cell* TABNOT_ask_cell_at_row_col(const Orvik::TABNOT_row* row,
                                               const Orvik::TABNOT_col* col) {
    if (!row || !col) return nullptr;
    // A column out of its table has index -2, and a header row may be shorter than the grid.
    const int index = col->ask_index();
    // Column index 4 in a header row of 3 cells gives null here instead of a read past the row's
    // end.
    if (index < 0 || index >= row->ask_nm_cells()) return nullptr;
    return row->ask_ith_cell(index);
}

bool TABNOT_for_all_rows(const Orvik::TABNOT* table, TABNOT_row_callback_t callback, void* data) {
    // The link to the next row is read after the callback, which therefore must not delete the row
    // it was given.
    for (Orvik::TABNOT_row* row = table->ask_ith_row(0); row; row = row->ask_next()) {
        if (!callback(row, data)) return false;
    }
    return true;
}

bool TABNOT_for_all_cols(const Orvik::TABNOT* table, TABNOT_col_callback_t callback, void* data) {
    for (Orvik::TABNOT_col* col = table->ask_ith_col(0); col; col = col->ask_next()) {
        if (!callback(col, data)) return false;
    }
    return true;
}

bool TABNOT_for_all_sections(const Orvik::TABNOT* table, TABNOT_section_callback_t callback,
                             void* data) {
    // The count is taken once: sections added by a callback do not lengthen the walk, and a
    // missing entry ends it as complete.
    const int count = table->ask_nm_sections();
    for (int i = 0; i < count; ++i) {
        Orvik::TABNOT_section* section = table->ask_ith_section(i);
        if (!section) return true;
        if (!callback(section, data)) return false;
    }
    return true;
}

bool TABNOT_for_all_cells(const Orvik::TABNOT* table, TABNOT_cell_callback_t callback, void* data) {
    for (const Orvik::TABNOT_row* row = table->ask_ith_row(0); row; row = row->ask_next()) {
        for (const Orvik::TABNOT_col* col = table->ask_ith_col(0); col; col = col->ask_next()) {
            // A broken grid may lack the cell; callbacks are handed cells only.
            Orvik::TABNOT_cell* cell = TABNOT_ask_cell_at_row_col(row, col);
            if (cell && !callback(cell, data)) return false;
        }
    }
    return true;
}

void TABNOT_display(const Orvik::TABNOT* table) {
    if (!table) return;
    for (const Orvik::TABNOT_section* section = table->ask_first_section(); section;
         section = section->ask_next())
        DSS_REGEN_regen_object(section->GetTag());
}
