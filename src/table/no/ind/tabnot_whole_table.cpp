// Edits of the whole table at once: sizes, section and cell preferences, borders.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "hostrel/update.hpp"
#include "molvane/view_dependency.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"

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
    // The change keeps a reference to the record, not a copy, so the record has to outlive it;
    // SetBorderPreferences meets this by building the change on its own stack for one call.
    BorderChange(const TABNOT_cell_prefs_t& prefs, int mask) : m_prefs(prefs), m_mask(mask) {}
    // True when the line changed.
    bool Apply(Line& line) const {
        // The values before the edit are kept so the result says whether anything differs, not
        // whether the mask had a bit set. A line that already has the wanted values gives false,
        // and the callers then skip the store.
        const Line before = line;
        // Each mask bit lets one value through: 1 colour, 2 font, 4 width. Mask 5 sets colour and
        // width and leaves the font as it was; mask 0 changes nothing.
        if (m_mask & 1) line[TABNOT_CFW_COLOR] = m_prefs.border_color;
        if (m_mask & 2) line[TABNOT_CFW_FONT] = m_prefs.border_font;
        if (m_mask & 4) line[TABNOT_CFW_WIDTH] = m_prefs.border_width;
        return line != before;
    }

private:
    const TABNOT_cell_prefs_t& m_prefs;
    int m_mask;
};

// The two lines a cell itself holds. Left and top edges of the table are held as row and column
// header lines instead.
enum class CellLine { Bottom, Right };

// Reads the chosen line, applies the change to a local copy, and stores and logs only when a value
// differs, so an unchanged cell is not marked as edited. A null cell is accepted because the
// lookup by row and column can find none.
void ChangeCellLine(TABNOT_cell* cell, CellLine which, const BorderChange& change) {
    if (!cell) return;
    Line line =
        which == CellLine::Bottom ? cell->att_bottom_line_cfw() : cell->att_right_line_cfw();
    if (!change.Apply(line)) return;
    if (which == CellLine::Bottom)
        cell->store_bottom_line_cfw(line);
    else
        cell->store_right_line_cfw(line);
    TABNOT_log_for_edit_operation(cell);
}

// Same read, change and conditional write as for a cell, but on the line at the row's header side,
// which forms the left edge.
void ChangeRowLine(TABNOT_row* row, const BorderChange& change) {
    Line line{};
    row->ask_header_line_display(line.data());
    if (change.Apply(line)) row->set_header_line_display(line.data());
}

// The line above a column is asked of the section with the column as key, so it is set for that
// column in this section.
void ChangeColLine(TABNOT_section* section, const TABNOT_col* col, const BorderChange& change) {
    Line line{};
    section->ask_col_header_line_display(col, line.data());
    if (change.Apply(line)) section->set_col_header_line_display(col, line.data());
}

// The record on each cell, each keeping its own lines. The record is copied once for the
// edit, not once a cell: only the lines differ from cell to cell.
class StyleKeepingLines {
public:
    // Only the caller's record is read here; from then on Apply works on the copy, whose line
    // members it overwrites for each cell.
    explicit StyleKeepingLines(const TABNOT_cell_prefs_t* prefs) {
        Table::Note::CopyTabularNoteCellPrefs(prefs, &m_copy.record);
    }
    // The cell's own lines must go into the shared record before the record is set, or the cell
    // would take the lines left there by the cell before it.
    void Apply(TABNOT_cell* cell) {
        KeepLinesOf(cell);
        // The lines are the only values that differ from cell to cell, and no check reads them:
        // a plain cell's checks are made at the first plain cell (which raises as its own
        // set_prefs would), then skipped.
        if (OM::IsExactClass(cell, TABNOT_cellClassId)) {
            // The flag is raised only after the check returns, so a check that raises does not
            // count as passed.
            if (!m_checked) cell->check_prefs(&m_copy.record);
            m_checked = true;
            cell->set_checked_prefs(&m_copy.record);
        } else {
            // Any other cell class gets the full set_prefs each time, and neither reads nor sets
            // the checked flag.
            cell->set_prefs(&m_copy.record);
        }
        TABNOT_log_for_edit_operation(cell);
    }

private:
    // A plain cell's record has its own line members: they are read there, not through a whole
    // record made with its texts. Other cell classes answer their record their own way.
    void KeepLinesOf(const TABNOT_cell* cell) {
        if (OM::IsExactClass(cell, TABNOT_cellClassId)) {
            std::copy_n(cell->att_bottom_line_cfw().begin(), 3, m_copy.record.bottom_line_cfw);
            std::copy_n(cell->att_right_line_cfw().begin(), 3, m_copy.record.right_line_cfw);
            return;
        }
        // The answer goes into a separate record, because asking straight into the shared copy
        // would overwrite the style being applied. Only the two lines are then taken from it.
        Table::Note::HeldCellPrefs own;
        cell->ask_prefs(&own.record);
        std::copy_n(own.record.bottom_line_cfw, 3, m_copy.record.bottom_line_cfw);
        std::copy_n(own.record.right_line_cfw, 3, m_copy.record.right_line_cfw);
    }

    Table::Note::HeldCellPrefs m_copy;
    bool m_checked = false;
};

}  // namespace

void TABNOT::SetRowHeight(double height) {
    const OM::RollbackScope rollback;
    // The rows are counted on the table, not on a section, so rows that are in no section get the
    // height too.
    for (int i = 0; i < ask_nm_rows(); ++i) ask_ith_row(i)->set_height(height);
}

void TABNOT::SetColumnWidth(double width) {
    const OM::RollbackScope rollback;
    for (int i = 0; i < ask_nm_cols(); ++i) ask_ith_col(i)->set_width(width);
}

void TABNOT::SetSectionPreferences(const TABNOT_section_prefs_t* prefs) {
    const OM::RollbackScope rollback;
    for (TABNOT_section* section = ask_first_section(); section; section = section->ask_next())
        section->set_prefs(prefs);
}

// Styles the cells in two passes: first the rows reached through the sections, then the table's
// rows that have no section. The second pass skips rows with a section, so it does not repeat the
// first. A null record leaves the table as it is.
void TABNOT::SetCellPreferences(const TABNOT_cell_prefs_t* prefs) {
    if (!prefs) return;
    const OM::RollbackScope rollback;
    const int nmCols = ask_nm_cols();
    StyleKeepingLines style(prefs);
    // Columns are walked by the table's own order and count, which also works for a row in no
    // section. A position without a cell is skipped.
    const auto styleRow = [&](const TABNOT_row* row) {
        // A plain row's items are its cells in column order: the pass asks for them ahead.
        const std::span<const Tag> items = row->att_items().Get();
        for (int j = 0; j < nmCols; ++j) {
            OM::OM_prefetch_ahead(items, static_cast<std::size_t>(j));
            if (TABNOT_cell* cell = TABNOT_ask_cell_at_row_col(row, ask_ith_col(j)))
                style.Apply(cell);
        }
    };
    // Walking each section's own chain reaches the rows shown there, including shadow rows that a
    // section may hold.
    for (TABNOT_section* section = ask_first_section(); section; section = section->ask_next())
        for (const TABNOT_row* row = section->ask_first_row(); row;
             row = row->ask_relative_row_in_section(1))
            styleRow(row);
    // Rows past a section's maximum height are in none until the next split makes their
    // sections: they must not stay unstyled.
    for (int i = 0; i < ask_nm_rows(); ++i)
        if (const TABNOT_row* row = ask_ith_row(i); !row->ask_section()) styleRow(row);
}

// Edits the border lines of the first section that the record's location names, with the mask
// choosing which values change. Cells hold only bottom and right lines, so the left edge is drawn
// by row header lines and the top edge by column header lines. Without a section or a record
// nothing happens.
void TABNOT::SetBorderPreferences(const TABNOT_cell_prefs_t* prefs, int mask) {
    TABNOT_section* section = ask_first_section();
    if (!section || !prefs) return;
    const OM::RollbackScope rollback;
    const BorderChange change(*prefs, mask);
    // Both counts come from the section, because the indices below are positions in the section
    // and not in the table.
    const int nmRows = section->ask_nm_rows();
    const int nmCols = section->ask_nm_cols();
    const auto cellAt = [&](int i, int j) {
        return TABNOT_ask_cell_at_row_col(section->ask_ith_row(i), section->ask_ith_col(j));
    };
    const auto rowLines = [&] {
        for (int i = 0; i < nmRows; ++i) ChangeRowLine(section->ask_ith_row(i), change);
    };
    const auto colLines = [&] {
        for (int j = 0; j < nmCols; ++j) ChangeColLine(section, section->ask_ith_col(j), change);
    };
    // The location alone picks the lines; the colour, font and width come from the change object
    // in every case.
    switch (prefs->border_location) {
        case Table::Note::TableCellBorderLocationAll:
            // With 2 rows and 3 columns this visits 3 top lines, 2 left lines and 12 cell lines, a
            // bottom and a right one for each of the 6 cells.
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
            // The test on the column count keeps an empty section from asking for column -1.
            for (int i = 0; nmCols > 0 && i < nmRows; ++i)
                ChangeCellLine(cellAt(i, nmCols - 1), CellLine::Right, change);
            break;
        case Table::Note::TableCellBorderLocationBottom:
            // The bottom edge is the bottom line of the last row's cells; the row count is tested
            // for the same reason as the column count above.
            for (int j = 0; nmRows > 0 && j < nmCols; ++j)
                ChangeCellLine(cellAt(nmRows - 1, j), CellLine::Bottom, change);
            break;
        case Table::Note::TableCellBorderLocationMiddle:
            // Lines between rows: the last row is left out because its bottom line is the outer
            // edge. With 3 rows, rows 0 and 1 are changed.
            for (int i = 0; i + 1 < nmRows; ++i)
                for (int j = 0; j < nmCols; ++j)
                    ChangeCellLine(cellAt(i, j), CellLine::Bottom, change);
            break;
        case Table::Note::TableCellBorderLocationCenter:
            // Lines between columns, leaving out the last column's right line. With 4 columns,
            // columns 0 to 2 are changed; a single column has none.
            for (int i = 0; i < nmRows; ++i)
                for (int j = 0; j + 1 < nmCols; ++j)
                    ChangeCellLine(cellAt(i, j), CellLine::Right, change);
            break;
        default: break;
    }
}

}  // namespace Orvik

namespace Orvik {

namespace {

// Zero passes, so a table may be emptied of rows or columns; only a negative count raises.
void RefuseCount(int count, const char* what) {
    if (count < 0)
        GM_RAISE(Error::OM_ERR_INDEX_OUT_OF_RANGE, "A table cannot have %d %s", count, what);
}
void RefuseSize(double size, const char* what) {
    // The comparison is written negated so that NaN, for which every comparison is false, is
    // refused along with negative sizes. Infinity passes the comparison and is caught by the
    // second test.
    if (!(size >= 0.0) || !std::isfinite(size))
        GM_RAISE(Error::OM_ERR_ATTRIBUTE_OUT_OF_RANGE, "A %s must be 0 or more", what);
}

}  // namespace

// Adds rows at the end or removes them from the end until the count fits. The height applies to
// new rows only and is checked only when rows will be added, so a caller that shrinks the table
// may pass any value. Both checks come before the first edit.
void TABNOT::SetNumberOfRows(int count, double height) {
    RefuseCount(count, "rows");
    if (count > ask_nm_rows()) RefuseSize(height, "row height");
    const OM::RollbackScope rollback;
    while (ask_nm_rows() < count) add_row(-1, TABNOT_rowFactory::object(GetTag(), height));
    // The last row is asked for afresh each turn: going from 5 rows to 3 removes the fifth, then
    // the fourth. A row leaves its section, if it has one, then the table, and only then is logged
    // for deletion.
    while (ask_nm_rows() > count) {
        TABNOT_row* row = ask_last_row();
        if (TABNOT_section* section = row->ask_section()) section->remove_row(row);
        remove_row(row);
        UPDATE_log_object_to_delete(row->GetTag());
    }
}

// Works like SetNumberOfRows, with the width used and checked only for new columns.
void TABNOT::SetNumberOfCols(int count, double width) {
    RefuseCount(count, "columns");
    if (count > ask_nm_cols()) RefuseSize(width, "column width");
    const OM::RollbackScope rollback;
    while (ask_nm_cols() < count) add_col(-1, TABNOT_colFactory::object(GetTag(), width));
    while (ask_nm_cols() > count) {
        TABNOT_col* col = ask_last_col();
        // Every section shows every column; without rows there is no first cell to find them by.
        for (TABNOT_section* section = ask_first_section(); section; section = section->ask_next())
            section->remove_col(col);
        // The column leaves the table after all sections have let go of it, and is logged for
        // deletion last.
        remove_col(col);
        UPDATE_log_object_to_delete(col->GetTag());
    }
}

// Brings the table to the given size, then fills the cells row by row. In a table of 3 columns,
// texts[4] lands in row 1, column 1. When texts run out the remaining cells keep what they have,
// and surplus texts are ignored.
void TABNOT::UpdateCellContent(int rows, int cols, const std::vector<UString>& texts) {
    RefuseCount(rows, "rows");
    RefuseCount(cols, "columns");
    const OM::RollbackScope rollback;
    // The minimum makes these two calls shrink or do nothing, so their size of 0.0 is never used.
    // From 5 rows to 3 it passes 3; from 2 rows to 4 it passes 2, and the growth is left to the
    // calls below with the table's initial sizes.
    SetNumberOfRows(std::min(rows, ask_nm_rows()), 0.0);
    SetNumberOfCols(std::min(cols, ask_nm_cols()), 0.0);
    if (rows > ask_nm_rows()) SetNumberOfRows(rows, ask_initial_row_height());
    if (cols > ask_nm_cols()) SetNumberOfCols(cols, ask_initial_col_width());
    std::size_t next = 0;
    for (int i = 0; i < ask_nm_rows() && next < texts.size(); ++i) {
        const TABNOT_row* row = ask_ith_row(i);
        for (int j = 0; j < row->ask_nm_cells() && next < texts.size(); ++j) {
            // The owned text lives until the end of this turn, which covers the call that reads
            // its pointer.
            const TEXT_owned_t text(texts[next++].ToText());
            row->ask_ith_cell(j)->set_cell_text(text.get());
        }
    }
}

// Rebuilds how rows are shared out: empties every section, brings the number of sections to count,
// sets attach point, origin and view of the first one, then deals the table's rows out again. Null
// data or a count below 1 changes nothing.
void TABNOT::UpdateSections(int count, const Table::TableSectionData* data) {
    if (!data || count <= 0) return;
    const OM::RollbackScope rollback;
    for (TABNOT_section* section = ask_first_section(); section; section = section->ask_next()) {
        // The rows are collected before any is removed, since removal would shift the positions
        // being read.
        std::vector<TABNOT_row*> shown;
        for (int i = 0; i < section->ask_nm_rows(); ++i) shown.push_back(section->ask_ith_row(i));
        section->remove_rows(static_cast<int>(shown.size()), shown.data());
        // Rows with a shadow parent are logged for deletion; the others stay in the table and are
        // dealt out again below.
        for (TABNOT_row* row : shown)
            if (row->ask_shadow_parent()) UPDATE_log_object_to_delete(row->GetTag());
    }
    Table::Note::HeldSectionPrefs prefs;
    // The first section's preferences serve as the pattern for new sections, which differ from it
    // only in attach point.
    ask_first_section()->ask_prefs(&prefs.record);
    const int existing = ask_nm_sections();
    if (existing > count) {
        // Going from the last section down keeps the lower indices valid. With 4 sections and a
        // count of 2, sections 3 and 2 go.
        for (int k = existing - 1; k >= count; --k) {
            TABNOT_section* surplus = ask_ith_section(k);
            remove_section(surplus);
            UPDATE_log_object_to_delete(surplus->GetTag());
        }
    } else if (existing < count) {
        for (int k = existing; k < count; ++k) {
            prefs.record.attach_point = data[k].attachPoint;
            add_section(TABNOT_sectionFactory::FromRegion(this, data[k].origin, &prefs.record,
                                                          data[k].view),
                        -1);
        }
    } else {
        for (int k = 0; k < count; ++k) {
            TABNOT_section* section = ask_ith_section(k);
            // A null view asks for no change, and a section already dependent in the wanted view
            // is left alone.
            if (data[k].view == NULL_TAG ||
                ES_VDG_is_dependent_in_view(section->GetTag(), data[k].view))
                continue;
            ES_VDG_remove(section->GetTag(), NULL_TAG);
            ES_VDG_make_dependent(section->GetTag(), data[k].view);
        }
    }
    TABNOT_section* first = ask_first_section();
    {
        // The record is read back from the first section and only its attach point replaced, so
        // its other preferences survive the set.
        Table::Note::HeldSectionPrefs own;
        first->ask_prefs(&own.record);
        own.record.attach_point = data[0].attachPoint;
        first->set_prefs(&own.record);
    }
    first->set_origin(data[0].origin);
    // When the section count was already right, the loop above has handled section 0 and this test
    // is false. After adding or removing sections, this is where the first one gets its view.
    if (data[0].view != NULL_TAG && !ES_VDG_is_dependent_in_view(first->GetTag(), data[0].view)) {
        ES_VDG_remove(first->GetTag(), NULL_TAG);
        ES_VDG_make_dependent(first->GetTag(), data[0].view);
    }
    // The row index runs on across sections. With 10 rows and entries of 4 and 3, section 0 gets
    // rows 0 to 3, section 1 gets rows 4 to 6, and rows 7 to 9 are in no section.
    int next = 0;
    for (int k = 0; k < ask_nm_sections() && k < count && next < ask_nm_rows(); ++k) {
        TABNOT_section* section = ask_ith_section(k);
        // The hook gets the first row about to be dealt to this section; the loop condition
        // guarantees that this row exists.
        on_pre_update_section(section, ask_ith_row(next));
        Table::Note::HeldSectionPrefs own;
        section->ask_prefs(&own.record);
        // With the header below, each row goes in at its own index, ahead of rows the section
        // already holds; otherwise rows are appended with -1.
        const bool below = own.record.header_location == TABNOT_HEADER_LOCATION_BELOW;
        for (int i = 0; i < data[k].numberOfRows && next < ask_nm_rows(); ++i)
            section->add_row(below ? i : -1, ask_ith_row(next++));
        on_post_update_section(section);
    }
}

// Gathers each section's border lines and the drawn bottom and right lines of its cells into one
// array. The array is allocated here and belongs to the caller until free_eval_data releases it.
void TABNOT::ask_eval_data(TABNOT_eval_data_t* data) const {
    std::vector<TABNOT_line_t> all;  // grows geometrically
    for (const TABNOT_section* section = ask_first_section(); section;
         section = section->ask_next()) {
        Memory::SmBlock<TABNOT_line_t> border;
        const int nmBorder = TABNOT_section_ask_border_lines(section, border.Out());
        all.insert(all.end(), border.get(), border.get() + nmBorder);
        for (int i = 0; i < section->ask_nm_rows(); ++i) {
            const TABNOT_row* row = section->ask_ith_row(i);
            for (int j = 0; j < section->ask_nm_cols(); ++j) {
                const TABNOT_col* col = section->ask_ith_col(j);
                TABNOT_cell* cell = TABNOT_ask_cell_at_row_col(row, col);
                if (!cell) continue;
                // The cell's data is filled here and must be released by the same cell at the end
                // of the turn, after both draw flags have been read.
                TABNOT_cell_eval_data_t eval{};
                cell->ask_eval_data(&eval);
                Math::Point3 origin;
                cell->ask_origin(false, &origin);
                TABNOT_line_t line{};
                if (eval.draw_bottom_line) {
                    TABNOT_cell_ask_bottom_line(origin, row->ask_height(), col->ask_width(), &line);
                    all.push_back(line);
                }
                if (eval.draw_right_line) {
                    TABNOT_cell_ask_right_line(origin, row->ask_height(), col->ask_width(), &line);
                    all.push_back(line);
                }
                cell->free_eval_data(&eval);
            }
        }
    }
    // The final count is known only now, so the lines are copied once from the growing vector into
    // a block that free_eval_data can release with SM_free.
    data->lines = static_cast<TABNOT_line_t*>(SM_alloc(sizeof(TABNOT_line_t) * all.size()));
    std::copy(all.begin(), all.end(), data->lines);
    data->nm_lines = static_cast<int>(all.size());
}

void TABNOT::free_eval_data(TABNOT_eval_data_t* data) const {
    // The record is cleared after the release so that no stale pointer or count stays behind.
    SM_free(data->lines);
    *data = {};
}

}  // namespace Orvik
