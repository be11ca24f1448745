// Edits of the whole table at once: sizes, section and cell preferences, borders.
#include <array>
#include <vector>

#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_update.hpp"

namespace Orvik {

namespace {

using Line = std::array<int, 3>;

// The record's border values on a line's colour, font and width, as the mask chooses.
class BorderChange {
public:
    BorderChange(const TABNOT_cell_prefs_t& prefs, int mask) : m_prefs(prefs), m_mask(mask) {}
    // True when the line changed.
    bool Apply(Line& line) const {
        const Line before = line;
        if (m_mask & 1) line[TABNOT_CFW_COLOR] = m_prefs.border_color;
        if (m_mask & 2) line[TABNOT_CFW_FONT] = m_prefs.border_font;
        if (m_mask & 4) line[TABNOT_CFW_WIDTH] = m_prefs.border_width;
        return line != before;
    }

private:
    const TABNOT_cell_prefs_t& m_prefs;
    int m_mask;
};

enum class CellLine { Bottom, Right };

void ChangeCellLine(TABNOT_cell* cell, CellLine which, const BorderChange& change) {
    if (!cell) return;
    Line line = which == CellLine::Bottom ? cell->att_bottom_line_cfw() : cell->att_right_line_cfw();
    if (!change.Apply(line)) return;
    if (which == CellLine::Bottom) cell->store_bottom_line_cfw(line);
    else cell->store_right_line_cfw(line);
    TABNOT_log_for_edit_operation(cell);
}

void ChangeRowLine(TABNOT_row* row, const BorderChange& change) {
    Line line{};
    row->ask_header_line_display(line.data());
    if (change.Apply(line)) row->set_header_line_display(line.data());
}

void ChangeColLine(TABNOT_section* section, const TABNOT_col* col, const BorderChange& change) {
    Line line{};
    section->ask_col_header_line_display(col, line.data());
    if (change.Apply(line)) section->set_col_header_line_display(col, line.data());
}

void CopyKeepingLines(const TABNOT_cell_prefs_t* prefs, TABNOT_cell* cell) {
    Table::Note::HeldCellPrefs own;
    cell->ask_prefs(&own.record);
    Table::Note::HeldCellPrefs copy;
    Table::Note::CopyTabularNoteCellPrefs(prefs, &copy.record);
    for (int i = 0; i < 3; ++i) {
        copy.record.bottom_line_cfw[i] = own.record.bottom_line_cfw[i];
        copy.record.right_line_cfw[i] = own.record.right_line_cfw[i];
    }
    cell->set_prefs(&copy.record);
    TABNOT_log_for_edit_operation(cell);
}

}  // namespace

void TABNOT::SetRowHeight(double height) {
    const OM::RollbackScope rollback;
    for (int i = 0; i < ask_nm_rows(); ++i) ask_ith_row(i)->set_height(height);
}

void TABNOT::SetColumnWidth(double width) {
    const OM::RollbackScope rollback;
    for (int i = 0; i < ask_nm_cols(); ++i) ask_ith_col(i)->set_width(width);
}

void TABNOT::SetSectionPreferences(const TABNOT_section_prefs_t* prefs) {
    const OM::RollbackScope rollback;
    for (TABNOT_section* section = ask_first_section(); section; section = section->ask_next()) section->set_prefs(prefs);
}

void TABNOT::SetCellPreferences(const TABNOT_cell_prefs_t* prefs) {
    const OM::RollbackScope rollback;
    const int nmCols = ask_nm_cols();
    const auto styleRow = [&](const TABNOT_row* row) {
        for (int j = 0; j < nmCols; ++j)
            if (TABNOT_cell* cell = TABNOT_ask_cell_at_row_col(row, ask_ith_col(j))) CopyKeepingLines(prefs, cell);
    };
    for (TABNOT_section* section = ask_first_section(); section; section = section->ask_next())
        for (const TABNOT_row* row = section->ask_first_row(); row; row = row->ask_relative_row_in_section(1)) styleRow(row);
    // Rows past a section's maximum height are in none until the next split makes their
    // sections: they must not stay unstyled.
    for (int i = 0; i < ask_nm_rows(); ++i)
        if (const TABNOT_row* row = ask_ith_row(i); !row->ask_section()) styleRow(row);
}

void TABNOT::SetBorderPreferences(const TABNOT_cell_prefs_t* prefs, int mask) {
    TABNOT_section* section = ask_first_section();
    if (!section || !prefs) return;
    const OM::RollbackScope rollback;
    const BorderChange change(*prefs, mask);
    const int nmRows = section->ask_nm_rows();
    const int nmCols = section->ask_nm_cols();
    const auto cellAt = [&](int i, int j) { return TABNOT_ask_cell_at_row_col(section->ask_ith_row(i), section->ask_ith_col(j)); };
    const auto rowLines = [&] {
        for (int i = 0; i < nmRows; ++i) ChangeRowLine(section->ask_ith_row(i), change);
    };
    const auto colLines = [&] {
        for (int j = 0; j < nmCols; ++j) ChangeColLine(section, section->ask_ith_col(j), change);
    };
    switch (prefs->border_location) {
        case Table::Note::TableCellBorderLocationAll:
            colLines();
            rowLines();
            for (int i = 0; i < nmRows; ++i)
                for (int j = 0; j < nmCols; ++j) {
                    ChangeCellLine(cellAt(i, j), CellLine::Bottom, change);
                    ChangeCellLine(cellAt(i, j), CellLine::Right, change);
                }
            break;
        case Table::Note::TableCellBorderLocationLeft: rowLines(); break;
        case Table::Note::TableCellBorderLocationTop: colLines(); break;
        case Table::Note::TableCellBorderLocationRight:
            for (int i = 0; nmCols > 0 && i < nmRows; ++i) ChangeCellLine(cellAt(i, nmCols - 1), CellLine::Right, change);
            break;
        case Table::Note::TableCellBorderLocationBottom:
            for (int j = 0; nmRows > 0 && j < nmCols; ++j) ChangeCellLine(cellAt(nmRows - 1, j), CellLine::Bottom, change);
            break;
        case Table::Note::TableCellBorderLocationMiddle:
            for (int i = 0; i + 1 < nmRows; ++i)
                for (int j = 0; j < nmCols; ++j) ChangeCellLine(cellAt(i, j), CellLine::Bottom, change);
            break;
        case Table::Note::TableCellBorderLocationCenter:
            for (int i = 0; i < nmRows; ++i)
                for (int j = 0; j + 1 < nmCols; ++j) ChangeCellLine(cellAt(i, j), CellLine::Right, change);
            break;
        default: break;
    }
}

}  // namespace Orvik
