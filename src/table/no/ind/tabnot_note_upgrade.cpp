/*
 * Stamps each cell of a table's body rows, then of its header rows, with a fixed algorithm
 * version, and logs the table once when all of them are done.
 */
#include "table/no/ind/tabnot_note_upgrade.hpp"

#include "orlith/version.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_update.hpp"

namespace Orvik::Table::Note {

namespace {

void UpgradeCells(const TABNOT_row* row) {
    for (int i = 0; i < row->ask_nm_cells(); ++i) {
        TABNOT_cell* cell = row->ask_ith_cell(i);
        if (!cell) continue;
        // The sign is chosen from the version the cell still holds, so one table may mix both
        // kinds and each cell stays with its own.
        cell->SetAlgorithmVersion(
            DRAFT_VERSION_is_drosset_version(cell->ask_algorithm_version()) ? -61 : 61);
    }
}

}  // namespace

void UpgradeAllCellsToLatestVersion(TABNOT* table) {
    if (!table) return;
    for (int i = 0; i < table->ask_nm_rows(); ++i) UpgradeCells(table->ask_ith_row(i));
    for (int i = 0; i < table->ask_nm_header_rows(); ++i)
        UpgradeCells(table->ask_ith_header_row(i));
    TABNOT_log_for_edit_operation(table);
}

}  // namespace Orvik::Table::Note
