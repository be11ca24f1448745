// The table's update cycle and the logging that feeds it.
#include "table/no/ind/tabnot_update.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hostrel/update.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_legacy.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_spreadsheet.hpp"
#include "table/no/ind/tabnot_ss_cell.hpp"

void TABNOT_log_with_object(Orvik::OM::Object* object, int flags, Orvik::OM::Object* with) {
    const Tag tag = object->GetTag();
    // Once the host has updated the object in this cycle, the item belongs to a new log entry.
    if (!UPDATE_is_object_logged(tag) || UPDATE_is_entity_updated(tag))
        UPDATE_log_object_to_update(tag);
    UPDATE_log_int_app_data_with_object(tag, flags, with ? with->GetTag() : NULL_TAG);
}

void TABNOT_log(Orvik::OM::Object* object, int flags) {
    TABNOT_log_with_object(object, flags, nullptr);
}

namespace Orvik {
namespace {

bool HoldsSpreadsheetCells(const TABNOT* table) {
    return OM::OM_ask_next_object_in_part(table->GetOwningPart(), TABNOT_ss_cellClassId,
                                          NULL_TAG) != NULL_TAG;
}

// The cells whose own updates ran one right after the other, each changing only itself. A
// series that did not end right before the table's update is never used.
struct CellSeries {
    Tag table = NULL_TAG;
    std::uint64_t last = 0;  // the run serial of its latest update
    std::vector<Tag> cells;
};

CellSeries& Series() {
    static CellSeries series;
    return series;
}

// The series the running table update may leave out, handed over by TABNOT::update.
CellSeries& Handed() {
    static CellSeries handed;
    return handed;
}

}  // namespace
}  // namespace Orvik

void TABNOT_note_cell_update(const Orvik::TABNOT* table, Orvik::TABNOT_cell* cell, bool alone) {
    using namespace Orvik;
    CellSeries& series = Series();
    if (!alone || !table) {
        series.table = NULL_TAG;
        return;
    }
    const std::uint64_t serial = UPDATE_ask_run_serial();
    if (series.table != table->GetTag() || series.last + 1 != serial) {
        // A listener of the cells' updates could change any cell meanwhile.
        if (TABNOT_is_cell_update_heard() ||
            TABNOT_is_callback_reason_heard(TABNOT_cell_post_log_reason)) {
            series.table = NULL_TAG;
            return;
        }
        series.table = table->GetTag();
        series.cells.clear();
    }
    series.cells.push_back(cell->GetTag());
    series.last = serial;
}

void TABNOT_complete_qj2_conversion(Orvik::TABNOT* table) {
    // A part without spreadsheet cells has none in this table: no walk over every cell.
    if (!Orvik::HoldsSpreadsheetCells(table)) return;
    Orvik::TABNOT_ss_cell* first = nullptr;
    for (int i = 0; !first && i < table->ask_nm_rows(); ++i) {
        const Orvik::TABNOT_row* row = table->ask_ith_row(i);
        for (int j = 0; !first && j < row->ask_nm_cells(); ++j) {
            Orvik::TABNOT_cell* cell = row->ask_ith_cell(j);
            if (cell && Orvik::OM::IsSubClass(cell->GetClassId(), Orvik::TABNOT_ss_cellClassId))
                first = static_cast<Orvik::TABNOT_ss_cell*>(cell);
        }
    }
    if (!first) return;
    Orvik::Table::Note::HeldCellPrefs prefs;
    first->ask_prefs(&prefs.record);
    if (prefs.record.referenced_spreadsheet || !TABNOT_load_cells_into_private_ss(table)) return;
    TABNOT_delete_pre_qj2_rows_and_cols(table);
}

void TABNOT_delete_pre_qj2_rows_and_cols(Orvik::TABNOT* table) {
    // Each is logged once the walk has stepped past it: logging may take it out of the table.
    for (Orvik::TABNOT_row* row = table->ask_first_row(); row;) {
        Orvik::TABNOT_row* next = row->ask_next();
        if (Orvik::Table::Note::IsLegacyRow(row)) UPDATE_log_object_to_delete(row->GetTag());
        row = next;
    }
    for (Orvik::TABNOT_col* col = table->ask_first_col(); col;) {
        Orvik::TABNOT_col* next = col->ask_next();
        if (Orvik::Table::Note::IsLegacyCol(col)) UPDATE_log_object_to_delete(col->GetTag());
        col = next;
    }
}

void TABNOT_log_for_edit_operation(Orvik::OM::Object* object) {
    if (!object) return;
    // Asked for every cell of a whole-table edit: the registered lineage, which mirrors the C++
    // one, answers in a few loads where a failed cast to the table walks the cell's hierarchy.
    const Orvik::OM::ClassId cls = object->GetClassId();
    if (Orvik::OM::IsSubClass(cls, Orvik::TABNOT_cellClassId))
        TABNOT_log(object, TABNOT_FLAGS_EDIT_CELL);
    else if (Orvik::OM::IsSubClass(cls, Orvik::TABNOTClassId))
        TABNOT_log(object, TABNOT_FLAGS_EDIT_TABLE);
}

namespace Orvik {

namespace {

std::vector<TABNOT_row*> BodyRows(const TABNOT* table) {
    std::vector<TABNOT_row*> rows;
    const int count = table->ask_nm_rows();
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) rows.push_back(table->ask_ith_row(i));
    return rows;
}

template <typename Visit>
void ForAllBodyCells(const std::vector<TABNOT_row*>& rows, Visit visit) {
    for (const TABNOT_row* row : rows) {
        for (int i = 0; i < row->ask_nm_cells(); ++i) {
            if (TABNOT_cell* cell = row->ask_ith_cell(i)) visit(cell);
        }
    }
}

template <typename Visit>
void ForAllCols(const TABNOT* table, Visit visit) {
    const int count = table->ask_nm_cols();
    for (int i = 0; i < count; ++i) visit(table->ask_ith_col(i));
}

// Whether the cells' reset (unblanking, the update marks set back first) can wait for each
// cell's turn in the cell pass, so that the cells are walked once instead of three times.
// Nothing in between may see a cell: no removed row to blank or take out, no listener, no
// spreadsheet cell (they read each other's marks, and the conversion may change the rows).
bool CellResetCanWait(const TABNOT* table, const std::vector<TABNOT_row*>& rows,
                      const Table::Note::TabularNotePreferences& prefs) {
    if (!OM::IsExactClass(table, TABNOTClassId)) return false;
    if (TABNOT_is_callback_reason_heard(TABNOT_pre_update_reason) || TABNOT_is_cell_update_heard())
        return false;
    if (HoldsSpreadsheetCells(table)) return false;
    for (const TABNOT_row* row : rows) {
        // A row of another class may reset itself its own way.
        if (!OM::IsExactClass(row, TABNOT_rowClassId)) return false;
        if (!prefs.lock_contents && row->IsManuallyRemoved()) return false;
    }
    return true;
}

// A pass that updates the cells one by one asks for the cell a few places on while this one
// updates: on a table larger than the cache each cell's lines then come while others are worked
// on, instead of one miss after another.
void PrefetchCellAhead(const std::vector<TABNOT_row*>& rows, std::size_t row, int cell) {
    int at = cell + static_cast<int>(OM::kPrefetchAhead);
    while (row < rows.size() && at >= static_cast<int>(rows[row]->att_items().size())) {
        at -= static_cast<int>(rows[row]->att_items().size());
        ++row;
    }
    if (row < rows.size()) OM::OM_prefetch_object(rows[row]->att_items()[at]);
}

// The locked/deleted-row handling of rows the user removed. The rows are listed first because
// handling a row may take it out of the table.
void HandleRemovedRows(const std::vector<TABNOT_row*>& rows,
                       const Table::Note::TabularNotePreferences& prefs) {
    if (prefs.lock_contents) return;
    const auto method =
        static_cast<Table::Note::LockedDeletedRowMethod>(prefs.locked_deleted_row_method);
    for (TABNOT_row* row : rows) {
        if (OM::IsExactClass(row, TABNOT_rowClassId) && row->IsManuallyRemoved())
            row->HandleLockedDeletedRowMethod(method);
    }
}

}  // namespace

int TABNOT::ask_update_flags() const {
    const Tag tag = GetTag();
    const int count = UPDATE_ask_int_app_data_count(tag);
    if (count == 0) return TABNOT_FLAGS_NOTHING_LOGGED;
    int flags = 0;
    for (int i = 0; i < count; ++i) flags |= UPDATE_ask_int_app_data_item(tag, i);
    return flags;
}

int TABNOT::update() {
    // The series of cell updates that ran right before this one, for do_update to take.
    CellSeries& series = Series();
    CellSeries& handed = Handed();
    handed.table = NULL_TAG;
    if (series.table == GetTag() && series.last + 1 == UPDATE_ask_run_serial()) {
        std::swap(handed, series);
        series.table = NULL_TAG;
    }
    const struct Forget {
        ~Forget() { Handed().table = NULL_TAG; }
    } forget;
    return do_update(ask_update_flags());
}

int TABNOT::do_update(int flags) {
    const OM::RollbackScope rollback;
    Table::Note::TabularNotePreferences prefs;
    AskPreferences(&prefs);
    if (OM::IsExactClass(this, TABNOTClassId) && !prefs.automatic_update &&
        !(flags & TABNOT_UPDATE_EVEN_IF_AUTO_OFF))
        return 0;

    // Taken at once: an update this one runs must not see it. Its block goes back to the
    // series when the pass is done, for the next cycle's.
    std::vector<Tag> updatedAlone;
    if (Handed().table == GetTag()) {
        updatedAlone.swap(Handed().cells);
        Handed().table = NULL_TAG;
    }
    const bool rows = flags & TABNOT_UPDATE_ROWS;
    const bool cells = flags & TABNOT_UPDATE_CELLS;
    const bool cellsInitFirst = flags & TABNOT_UPDATE_CELLS_INIT_FIRST;
    std::vector<TABNOT_row*> body = BodyRows(this);
    const std::uint64_t links = OM::OM_ask_links_epoch();
    // The cells' lines are read once per walk: on a large table each walk reads them from memory.
    const bool oneCellPass =
        rows && (cells || cellsInitFirst) && CellResetCanWait(this, body, prefs);
    if (rows) {
        for (TABNOT_row* row : body) {
            if (!oneCellPass) {
                row->ResetDisplay();
                continue;
            }
            row->SetBlanked(false);
            row->SetStrikethru(false);
        }
        HandleRemovedRows(body, prefs);
    }
    TABNOT_fire_callback_reason(TABNOT_pre_update_reason, this);
    if (flags & TABNOT_UPDATE_COMPLETE_CONVERSION) TABNOT_complete_qj2_conversion(this);

    // The rows are listed again only when a link changed since.
    if (OM::OM_ask_links_epoch() != links) body = BodyRows(this);
    if (rows) {
        for (TABNOT_row* row : body) row->init_update();
    }
    if (cells && cellsInitFirst && !oneCellPass)
        ForAllBodyCells(body, [](TABNOT_cell* cell) { cell->init_update(); });
    if (cells || cellsInitFirst) {
        const Table::Note::SpreadsheetPassScope spreadsheetPasses;
        const bool initTwice = cells && cellsInitFirst && oneCellPass;
        const auto updateCell = [oneCellPass, initTwice](TABNOT_cell* cell) {
            if (oneCellPass) cell->SetBlanked(false);
            // Nothing sees a plain cell between its reset and its update here.
            if (oneCellPass && OM::IsExactClass(cell, TABNOT_cellClassId)) {
                cell->update_from_reset();
                return;
            }
            if (initTwice) cell->init_update();
            cell->init_update();
            cell->do_update(true);
        };
        // The cells that updated alone right before are left out while they follow the pass's
        // order. They are compared by tag, so that a cell left out is not read: under one cell
        // pass every row is a plain row, whose cells are its items. Once one does not follow,
        // those passed over are updated first, in the same order.
        std::size_t matched = 0;
        bool following = oneCellPass && !updatedAlone.empty();
        const auto catchUp = [&] {
            following = false;
            for (std::size_t k = 0; k < matched; ++k)
                updateCell(TABNOT_cell::TaggedObjectFromTag(updatedAlone[k]));
        };
        // Under one cell pass every row is a plain body row, whose item i is the cell of column
        // i: the walk tells each cell its place while no link changed since it began. A cell is
        // told only where column i lists it at its row's place: after a cell's deletion the
        // row's later cells stand one place on, in columns they are not items of.
        std::vector<TABNOT_col*> columns;
        if (oneCellPass)
            for (int j = 0; j < ask_nm_cols(); ++j) columns.push_back(ask_ith_col(j));
        const auto columnHolds = [&columns](std::size_t r, int i, Tag cell) {
            const auto j = static_cast<std::size_t>(i);
            if (j >= columns.size() || !columns[j]) return false;
            const OM::RefVla& items = columns[j]->att_items();
            return r < items.size() && items[r] == cell;
        };
        const std::uint64_t walkLinks = OM::OM_ask_links_epoch();
        for (std::size_t r = 0; r < body.size(); ++r) {
            TABNOT_row* row = body[r];
            for (int i = 0; i < row->ask_nm_cells(); ++i) {
                // The cells passed over while following are not read: none is asked for.
                if (!following) PrefetchCellAhead(body, r, i);
                if (following) {
                    if (matched < updatedAlone.size() &&
                        row->att_items(i) == updatedAlone[matched]) {
                        ++matched;
                        continue;
                    }
                    catchUp();
                }
                if (TABNOT_cell* cell = row->ask_ith_cell(i)) {
                    if (OM::OM_ask_links_epoch() == walkLinks && columnHolds(r, i, cell->GetTag()))
                        TABNOT_cell_note_place(cell, row, columns[static_cast<std::size_t>(i)]);
                    updateCell(cell);
                }
            }
        }
        if (following && matched != updatedAlone.size()) catchUp();
        if (Series().table == NULL_TAG && Series().cells.capacity() < updatedAlone.capacity()) {
            updatedAlone.clear();
            Series().cells.swap(updatedAlone);
        }
    }
    if (flags & TABNOT_UPDATE_SPLIT) DoSplit(flags & TABNOT_UPDATE_SPLIT_NO_NEW_SECTIONS);
    const bool cols = flags & TABNOT_UPDATE_COLS;
    if (cols) ForAllCols(this, [](TABNOT_col* col) { col->init_update(); });
    // Listed first: a section's update does not change the table's sections.
    std::vector<TABNOT_section*> sections;
    for (int i = 0; i < ask_nm_sections(); ++i) sections.push_back(ask_ith_section(i));
    {
        // Only around the sections' loop: a section updated later, by the column updates or a
        // listener of the table's update, updates its header cells in full.
        const Table::Note::HeaderCellsPass headerCells(this);
        for (TABNOT_section* section : sections) {
            if (section) section->do_restricted_update(rows, false, false);
        }
    }
    if (cols) ForAllCols(this, [](TABNOT_col* col) { col->do_update(); });

    TABNOT_fire_callback_reason(TABNOT_post_update_reason, this);
    return 1;
}

void TABNOT::PerformUpdate() {
    TABNOT_log(this, TABNOT_FLAGS_PERFORM_UPDATE);
    UPDATE_do_update();
    TABNOT_display(this);
}

}  // namespace Orvik
