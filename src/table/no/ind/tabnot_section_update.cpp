// The section's part of the table's update cycle.
#include "hostrel/update.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"

namespace Orvik {

namespace {

template <typename Visit>
void ForCellsOf(const TABNOT_row* row, Visit visit) {
    for (int i = 0; i < row->ask_nm_cells(); ++i) {
        if (TABNOT_cell* cell = row->ask_ith_cell(i)) visit(cell);
    }
}

void ForceUpdate(TABNOT_cell* cell) {
    cell->init_update();
    cell->do_update(true);
}

}  // namespace

int TABNOT_section::do_update() { return do_restricted_update(true, true, true); }

int TABNOT_section::do_restricted_update(bool rows, bool initCells, bool forceCells) {
    const int nmRows = ask_nm_rows();
    if (initCells) {
        for (int i = 0; i < nmRows; ++i)
            ForCellsOf(ask_ith_row(i), [](TABNOT_cell* cell) { cell->init_update(); });
    }
    if (forceCells) {
        for (int i = 0; i < nmRows; ++i)
            ForCellsOf(ask_ith_row(i), [](TABNOT_cell* cell) { cell->do_update(true); });
    } else if (const TABNOT* table = ask_tabnote()) {
        // The header cells this section repeats.
        for (int i = 0; i < table->ask_nm_header_rows(); ++i) {
            const TABNOT_row* header = table->ask_ith_header_row(i);
            if (const TABNOT_row* shadow = header ? header->ask_shadow(this) : nullptr)
                ForCellsOf(shadow, &ForceUpdate);
        }
    }
    if (rows) {
        for (int i = 0; i < nmRows; ++i) ask_ith_row(i)->do_update();
    }
    UPDATE_log_object_to_update(GetTag());
    return 1;
}

}  // namespace Orvik
