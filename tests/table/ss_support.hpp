#pragma once
// Tables whose cells show cells of a spreadsheet, for the spreadsheet tests.
#include <memory>
#include <string>
#include <vector>

#include "halvex/halvex_tabnot.hpp"
#include "table/no/ind/tabnot_ss_cell.hpp"
#include "table/rowcol_grid.hpp"
#include "yarrowby/spreadsheet.hpp"

namespace SsTest {

using Text = std::unique_ptr<TEXT_s, void (*)(TEXT_s*)>;
inline Text MakeText(const char* utf8) { return Text(TEXT_create(utf8), TEXT_free); }
inline std::string Utf8(TEXT_s* text) {
    const Text held(text, TEXT_free);
    return TEXT_convert_to_utf8(held.get());
}

// Replaces the body cell (row, col) by a spreadsheet cell of the spreadsheet at (sheet, ssRow,
// ssCol), keeping the cell's preferences.
inline Orvik::TABNOT_ss_cell* Bind(const RowColTest::Grid& grid, int row, int col, Tag spreadsheet,
                                   int sheet, int ssRow, int ssCol) {
    Orvik::TABNOT_cell* old = grid.cell(row, col);
    Orvik::Table::Note::HeldCellPrefs prefs;
    old->ask_prefs(&prefs.record);
    prefs.record.referenced_spreadsheet = TAG_ask_pointer_of_tag(spreadsheet);
    prefs.record.ss_sheet = sheet;
    prefs.record.ss_row = ssRow;
    prefs.record.ss_col = ssCol;
    Orvik::TABNOT_ss_cell* cell = Orvik::TABNOT_ss_cellFactory::object(
        old->GetTag(), old->ask_algorithm_version(), &prefs.record);
    old->replace_cell(cell);
    return cell;
}

inline Orvik::XS_spreadsheet* Sheet(Tag tag) {
    return dynamic_cast<Orvik::XS_spreadsheet*>(TAG_ask_pointer_of_tag(tag));
}

// The eval strings of the body cells, row by row.
inline std::vector<std::string> Shown(const RowColTest::Grid& grid) {
    std::vector<std::string> shown;
    for (int i = 0; i < grid.table->ask_nm_rows(); ++i) {
        const Orvik::TABNOT_row* row = grid.table->ask_ith_row(i);
        for (int j = 0; j < row->ask_nm_cells(); ++j)
            shown.push_back(Utf8(row->ask_ith_cell(j)->ask_eval_string()));
    }
    return shown;
}

inline int CountCalls(Orvik::Halvex::HalvexOp op) {
    int count = 0;
    for (const auto& call : Orvik::Halvex::HALVEX_calls_for_test()) count += call.op == op;
    return count;
}

}  // namespace SsTest
