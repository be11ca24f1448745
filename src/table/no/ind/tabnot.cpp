/*
 * Builds a table annotation and keeps its grid consistent while rows, columns, header rows and
 * sections change. Each body cell is listed twice, by its row and by its column, so a grid edit
 * changes the table's own list, the stored indexes and the items of the crossing arrays together.
 * Header rows hold cells that no column lists, and sections are told of column changes. Grid edits
 * open a rollback scope, so a failure midway takes back the steps before it. Creation sets display
 * data and preferences first, then builds the grid if one is wanted, then adds the section.
 */
#include "table/no/ind/tabnot.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

#include "hostrel/matrix.hpp"
#include "hostrel/part.hpp"
#include "hostrel/record.hpp"
#include "hostrel/update.hpp"
#include "molvane/view_dependency.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_customer_defaults.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_section_prefs_store.hpp"
#include "trivex/math.hpp"
#include "zentrak/error.hpp"

namespace Orvik {

namespace {

// Stored in a row or column that has left the table. Being negative, it fails standsAtIndex, so
// removing the same array again leaves the lists alone.
constexpr int kRemovedIndex = -2;
constexpr int kCellAlgorithmVersion = 61;
// The three line values that inherit_header_line_display starts from before it looks for a better
// source.
constexpr int kUnsetLineDisplay[3] = {-1, 8, 3};
constexpr int kCheckSeverity = 5;

using CellPrefs = Table::Note::HeldCellPrefs;
using SectionPrefs = Table::Note::HeldSectionPrefs;
// A cell preference record that is filled as it is constructed, so it can't be read before the
// defaults are in it.
struct DefaultCellPrefs : CellPrefs {
    DefaultCellPrefs() { TABNOT_cell_ask_default_prefs(&record); }
};

using OwnedText = TEXT_owned_t;

// The value starts at 0, so a lookup that writes nothing yields 0 and not an indeterminate number.
int defaultInteger(const char* key) {
    int value = 0;
    cdUIgetDefault(key, CDUI_INTEGER, 0, &value);
    return value;
}

double defaultLength(const char* key) {
    double value = 0.0;
    cdUIgetDefault(key, CDUI_LENGTH, Table::Note::CustomerDefaultsLengthIndex(), &value);
    return value;
}

// Cells that leave their row or column together keep their merges among themselves; a merge
// that reaches a cell staying behind is cut.
void repairMerges(const std::vector<TABNOT_cell*>& leaving) {
    // A hash set keeps each membership test at constant time on average, where searching the
    // vector would cost a full scan for every merge child.
    const std::unordered_set<const TABNOT_cell*> set(leaving.begin(), leaving.end());
    for (TABNOT_cell* cell : leaving) {
        // The list may hold null entries, which have no merge to repair.
        if (!cell) continue;
        // If A and its merge child B leave together, B stays merged with A; if B leaves and A
        // stays behind, B is detached here.
        if (cell->is_merge_child() && !set.contains(cell->ask_merge_parent()))
            cell->remove_from_merge_set_no_repair();
        if (cell->is_merge_parent()) {
            for (TABNOT_cell* child : cell->ask_merged_cell_children())
                if (!set.contains(child)) child->remove_from_merge_set_no_repair();
        }
    }
}

// A snapshot of the cell pointers in item order, so later changes to the array don't disturb a
// walk over them.
std::vector<TABNOT_cell*> cellsOf(const TABNOT_array* array) {
    std::vector<TABNOT_cell*> cells;
    cells.reserve(static_cast<std::size_t>(array->ask_nm_items()));
    for (int i = 0; i < array->ask_nm_items(); ++i) cells.push_back(array->ask_ith_item(i));
    return cells;
}

// Whether the array stands in the list at its own index.
bool standsAtIndex(const OM::RefVla& list, const TABNOT_array* array) {
    if (!array) return false;
    // The stored index is checked against the list itself, which takes constant time and refuses
    // an array of another table or one with a stale index. With 3 rows, index 3 fails the size
    // test, and index 1 fails when slot 1 holds another tag.
    const int index = array->ask_index();
    return index >= 0 && static_cast<std::size_t>(index) < list.size() &&
           list[static_cast<std::size_t>(index)] == array->GetTag();
}

// Linear search for header rows and sections, which are given no index when they are added here.
// The result is -1 for an unlisted tag, and the removers then do nothing.
int findTag(const OM::RefVla& list, Tag tag) {
    const auto found = std::find(list.begin(), list.end(), tag);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

// The defaults record of a fill's new cells (a row or column made whole): read at the table's
// first new cell, then shared by the others, since making a cell changes no default. Fills
// nest; a record serves only the table that opened the fill.
class FillDefaults {
public:
    // Puts this fill on top of the open ones and remembers the one below, which the destructor
    // puts back. Fills must therefore close in the reverse order of their opening, as local
    // objects do.
    explicit FillDefaults(const TABNOT* table) : m_table(table), m_outer(s_current) {
        s_current = this;
    }
    ~FillDefaults() { s_current = m_outer; }
    // A copy would run the destructor once more and reset s_current while the first fill is still
    // open.
    FillDefaults(const FillDefaults&) = delete;
    FillDefaults& operator=(const FillDefaults&) = delete;
    // Null outside a fill of the table.
    static FillDefaults* Of(const TABNOT* table) {
        // Only the innermost fill is looked at. When a fill of table B is open inside one of table
        // A, a request for A gets null and create_cell reads the defaults itself.
        FillDefaults* fill = s_current;
        return fill && fill->m_table == table ? fill : nullptr;
    }
    // A plain cell of the record. Its range checks read only the record, so the first cell made
    // of it makes them (raising as its own set_prefs would) and the fill's others skip them.
    TABNOT_cell* MakeCell(Tag owner, int algorithmVersion) {
        // Read at the first cell and not in the constructor, so a fill that makes no cells reads
        // no defaults.
        if (!m_record) m_record.emplace();
        if (m_checked)
            return TABNOT_cellFactory::of_checked_prefs(owner, algorithmVersion, &m_record->record);
        TABNOT_cell* cell = TABNOT_cellFactory::object(owner, algorithmVersion, &m_record->record);
        // Set only once the factory has returned. If it raises, the record still counts as
        // unchecked.
        m_checked = true;
        return cell;
    }

private:
    // One pointer serves every table, which is why Of compares the table before handing the fill
    // out.
    static inline FillDefaults* s_current = nullptr;
    const TABNOT* m_table;
    FillDefaults* m_outer;
    std::optional<DefaultCellPrefs> m_record;
    bool m_checked = false;
};

// Cells made for a new array before it goes into the grid. The callers' rollback scope takes
// them back when making one fails.
template <class Array, class Make>
void fillWithNewCells(Array* array, int count, Make make) {
    // Index -1 appends, so the cell made for crossing array k becomes item k, the position from
    // which add_row and add_col read it back.
    for (int k = 0; k < count; ++k) array->insert_cell(-1, make(k));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

void TABNOT::init_common(Tag partHolder, const TABNOT_section_prefs_t* prefs) {
    // Has to run before the grid is built, because add_row and add_col take the layer for new
    // cells from the display data set here.
    init_displayable_entity(this, partHolder);
    set_matrix_tag(ES_create_matrix_in_part(GetOwningPart(), WCS_ask_matrix(), 3));
    RM_set_display_data(this, 0, 0, 0, 1);
    set_section_prefs(prefs);
    // Written after the preferences, so a new table starts with 0.5 whatever the given record
    // holds.
    store_horiz_border_space_factor(0.5f);
    store_vert_border_space_factor(0.5f);
}

// Rows go in first and get no cells, since there are no columns yet; each add_col then makes one
// cell per row and hands it to that row. For 2 rows and 3 columns, each of the 3 columns brings 2
// cells, 6 in all.
void TABNOT::add_initial_grid(int nmRows, double rowHeight, int nmCols, double colWidth) {
    for (int i = 0; i < nmRows; ++i) add_row(-1, TABNOT_rowFactory::object(GetTag(), rowHeight));
    for (int j = 0; j < nmCols; ++j) add_col(-1, TABNOT_colFactory::object(GetTag(), colWidth));
}

double TABNOT::ask_initial_row_height() {
    return defaultLength("Drafting_tabnoteInitialRowHeight");
}
double TABNOT::ask_initial_col_width() {
    return defaultLength("Drafting_tabnoteInitialColumnWidth");
}

// Makes a table with a section but no rows or columns, leaving the grid to the caller.
void TABNOT::init_object(Tag owner, const Math::Point3& origin,
                         const TABNOT_section_prefs_t* prefs) {
    init_common(owner, prefs);
    add_section(TABNOT_sectionFactory::object(GetTag(), origin, prefs), -1);
}

void TABNOT::init_generic(Tag owner, const Math::Point3& origin,
                          const TABNOT_section_prefs_t* prefs) {
    init_common(owner, prefs);
    add_initial_grid(defaultInteger("Drafting_tabnoteInitialNumberOfRows"),
                     defaultLength("Drafting_tabnoteInitialRowHeight"),
                     defaultInteger("Drafting_tabnoteInitialNumberOfColumns"),
                     defaultLength("Drafting_tabnoteInitialColumnWidth"));
    // add_section hands the new section every column made above; columns added later reach it
    // through add_col.
    add_section(TABNOT_sectionFactory::object(GetTag(), origin, prefs), -1);
}

void TABNOT::InitFromDataAndPreferences(Tag owner, const Table::TabularNoteData* data,
                                        const TABNOT_section_prefs_t* prefs) {
    // Without data nothing is set up, not even the display data or the section.
    if (!data) return;
    const int nmRows = data->GetNumRows();
    const int nmCols = data->GetNumColumns();
    // One of the two counts may be 0, in line with implement_check_validity, which accepts a table
    // that has only rows or only columns.
    GM_ASSERT(nmRows >= 1 || nmCols >= 1);
    init_common(owner, prefs);
    add_initial_grid(nmRows, data->GetRowHeight(), nmCols, data->GetColumnWidth());
    add_section(TABNOT_sectionFactory::object(GetTag(), *data->GetOrigin(), prefs), -1);
}

void TABNOT::InitFromTableCreationData(const Table::TableCreationData& data) {
    SectionPrefs prefs;
    TABNOT_section_ask_default_prefs(&prefs.record);
    // Changed before the record is used, because both the table and its section are initialised
    // from it.
    prefs.record.attach_point = data.GetAlignmentPosition();
    const Tag part = RM_ask_current_part();
    // Without a current part the scope keeps the creation part already in force. It stays open to
    // the end of the method, so it also covers the rows, columns, cells and section made below.
    const OM::CreationPartScope scope(part != NULL_TAG ? part : OM::OM_ask_creation_part());
    init_common(part, &prefs.record);
    add_initial_grid(data.GetNumRows(), defaultLength("Drafting_tabnoteInitialRowHeight"),
                     data.GetNumColumns(), defaultLength("Drafting_tabnoteInitialColumnWidth"));
    add_section(
        TABNOT_sectionFactory::FromRegion(this, data.GetOrigin(), &prefs.record, data.GetView()),
        -1);

    const std::vector<UString>& texts = data.GetCellText();
    // One running index deals the texts out row by row, left to right. With 2 rows of 3 cells and
    // 4 texts, row 0 gets texts 0 to 2 and the first cell of row 1 gets text 3. Cells left over
    // are not touched, and surplus texts are ignored.
    std::size_t next = 0;
    for (int i = 0; i < ask_nm_rows() && next < texts.size(); ++i) {
        const TABNOT_row* row = ask_ith_row(i);
        for (int j = 0; j < row->ask_nm_cells() && next < texts.size(); ++j) {
            const OwnedText text(texts[next++].ToText());
            row->ask_ith_cell(j)->set_cell_text(text.get());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Preferences

void TABNOT::ask_section_prefs(TABNOT_section_prefs_t* prefs) const {
    Table::Note::AskSectionPrefsOf(*this, prefs);
}

void TABNOT::set_section_prefs(const TABNOT_section_prefs_t* prefs) {
    Table::Note::StoreSectionPrefsOf(*this, prefs);
}

void TABNOT::AskPreferences(Table::Note::TabularNotePreferences* prefs) const {
    prefs->lock_contents = m_lockTableContents;
    prefs->lock_format = m_lockTableFormat;
    prefs->locked_deleted_row_method = m_ldrMethod;
    prefs->automatic_update = m_automaticUpdate;
}

void TABNOT::SetPreferences(const Table::Note::TabularNotePreferences* prefs) {
    // A failing step takes every change of the edit back: the grid is never left half changed.
    const OM::RollbackScope rollback;
    // Checked at full width, before the cast to eight bits below: a value of 257 checked after the
    // cast would be seen as 1.
    if (!CheckAttributeValue(m_ldrMethodAttId,
                             static_cast<double>(prefs->locked_deleted_row_method)))
        ThrowAttributeOutOfRange(m_ldrMethodAttId);
    store_m_lockTableContents(prefs->lock_contents);
    store_m_lockTableFormat(prefs->lock_format);
    store_m_ldrMethod(static_cast<std::uint8_t>(prefs->locked_deleted_row_method));
    store_m_automaticUpdate(prefs->automatic_update);
}

// ---------------------------------------------------------------------------------------------
// Grid queries

int TABNOT::ask_nm_rows() const { return static_cast<int>(rows.size()); }
int TABNOT::ask_nm_cols() const { return static_cast<int>(cols.size()); }
int TABNOT::ask_nm_header_rows() const { return static_cast<int>(header_rows.size()); }
int TABNOT::ask_nm_sections() const { return static_cast<int>(sections.size()); }

// An index out of range gives null and doesn't raise. Callers rely on this to probe for
// neighbours, such as position - 1 for a row put at 0.
TABNOT_row* TABNOT::ask_ith_row(int index) const {
    if (index < 0 || index >= ask_nm_rows()) return nullptr;
    return TABNOT_row::TaggedObjectFromTag(rows[static_cast<std::size_t>(index)]);
}
TABNOT_col* TABNOT::ask_ith_col(int index) const {
    if (index < 0 || index >= ask_nm_cols()) return nullptr;
    return TABNOT_col::TaggedObjectFromTag(cols[static_cast<std::size_t>(index)]);
}
TABNOT_row* TABNOT::ask_ith_header_row(int index) const {
    if (index < 0 || index >= ask_nm_header_rows()) return nullptr;
    return TABNOT_row::TaggedObjectFromTag(header_rows[static_cast<std::size_t>(index)]);
}
TABNOT_section* TABNOT::ask_ith_section(int index) const {
    if (index < 0 || index >= ask_nm_sections()) return nullptr;
    return TABNOT_section::TaggedObjectFromTag(sections[static_cast<std::size_t>(index)]);
}

// The first section's origin stands for the table's. Without a section this returns a
// value-initialised point, and set_origin does nothing.
Math::Point3 TABNOT::ask_origin() const {
    const TABNOT_section* section = ask_first_section();
    return section ? section->ask_origin() : Math::Point3{};
}
void TABNOT::set_origin(const Math::Point3& origin) {
    if (TABNOT_section* section = ask_first_section()) section->set_origin(origin);
}

// Translates an address of the older numbering, which may have a separate title and may start at
// start_row and start_col instead of 0. Null means that the address lies outside the present grid.
TABNOT_cell* TABNOT::ask_cell_of_old_address(int oldRow, int oldCol) const {
    const std::vector<int> title = RM_ask_record_values(GetTag(), RM_RECORD_OLD_TABLE_TITLE);
    if (title.size() >= 2) {
        // The title's own address leads to the very first cell, whatever start_row and start_col
        // are.
        if (oldRow == title[0] && oldCol == title[1]) {
            const TABNOT_row* first = ask_first_row();
            return first && ask_nm_cols() > 0 && first->ask_nm_cells() > 0 ? first->ask_ith_cell(0)
                                                                           : nullptr;
        }
        // With a title in the first row, the other old rows lie one further down; -1 in either
        // place means no title. With start_row and start_col at 1, old address (2, 3) gives i = 2
        // and j = 2 with a title, but i = 1 and j = 2 without one.
        if (title[0] != -1 && title[1] != -1) ++oldRow;
    }
    const int i = oldRow - start_row;
    const int j = oldCol - start_col;
    const TABNOT_row* row = ask_ith_row(i);
    if (!row || j < 0 || j >= ask_nm_cols() || j >= row->ask_nm_cells()) return nullptr;
    return row->ask_ith_cell(j);
}

// ---------------------------------------------------------------------------------------------
// Grid changes

int TABNOT::ask_layer() const { return RM_ask_display_data(this).layer; }

// Both paths give a plain cell of the default preferences; an open fill only saves reading them
// again and repeating their checks. The cell is not yet on the table's layer, so callers move it
// there themselves.
TABNOT_cell* TABNOT::create_cell(TABNOT_row*, TABNOT_col*) {
    if (FillDefaults* fill = FillDefaults::Of(this))
        return fill->MakeCell(GetTag(), kCellAlgorithmVersion);
    const DefaultCellPrefs prefs;
    return TABNOT_cellFactory::object(GetTag(), kCellAlgorithmVersion, &prefs.record);
}

// Used for the cells of header rows, whose preferences may come from another header cell instead
// of the defaults.
TABNOT_cell* TABNOT::new_cell_on_layer(const TABNOT_cell_prefs_t* prefs) {
    TABNOT_cell* cell = TABNOT_cellFactory::object(GetTag(), kCellAlgorithmVersion, prefs);
    cell->process_move_layer(ask_layer());
    return cell;
}

// Runs before anything is stored. In a table of 3 rows, positions -1 (append) to 3 pass. The array
// must be empty, for the caller to fill, or hold exactly one cell per crossing array: with 4
// columns, a row of 0 or 4 cells passes and one of 3 is refused.
void TABNOT::check_insert(int position, int count, const OM::Object* array, int nmItems,
                          int expected) const {
    if (position < -1 || position > count) {
        // The checking level only decides whether the assertion is reported as well; the index
        // error below is thrown at every level.
        if (MACH__checking_level >= 1)
            ERROR_assertion_failed(__FILE__, __LINE__,
                                   "position >= 0 && position <= this_vla_size");
        OM::ThrowIndexOutOfRange(position, 0, count);
    }
    if (nmItems != 0 && nmItems != expected)
        GM_INTERNAL(
            "Attempt to insert array of class %s and size %d into tabular note when expecting size "
            "%d",
            array->GetClassName(), nmItems, expected);
}

void TABNOT::check_not_listed(const TABNOT_array* array) const {
    // Through the arrays' referrers: O(referrers), whatever the size of the tables.
    const Tag tag = array->GetTag();
    for (const Tag referrer : OM::OM_ask_referrers(tag)) {
        if (!dynamic_cast<const TABNOT*>(TAG_ask_pointer_of_tag(referrer))) continue;
        // A reference from a table counts only when it comes from one of the three lists. Any
        // table matters, this one included, so an array has to leave its old table before it goes
        // into another.
        for (const OM::AttributeId& id : OM::OM_ask_referring_attributes(referrer, tag)) {
            if (id == rowsAttId || id == header_rowsAttId || id == colsAttId)
                GM_INTERNAL(
                    "Attempt to insert array of class %s tag=%u that a tabular note "
                    "already lists",
                    array->GetClassName(), tag);
        }
    }
}

// Rows before the starting index must already be numbered correctly. After an append the start
// equals the row count and the loop does nothing.
void TABNOT::renumber_rows(int from) {
    for (int i = from; i < ask_nm_rows(); ++i) ask_ith_row(i)->set_index(i);
}
void TABNOT::renumber_cols(int from) {
    for (int j = from; j < ask_nm_cols(); ++j) ask_ith_col(j)->set_index(j);
}

void TABNOT::add_row(int position, TABNOT_row* row) {
    const OM::RollbackScope rollback;
    // Has to come before the insert, because afterwards this table itself would be found listing
    // the row.
    check_not_listed(row);
    const int count = ask_nm_rows();
    const int nmCols = ask_nm_cols();
    check_insert(position, count, row, row->ask_nm_cells(), nmCols);
    const int at = position == -1 ? count : position;
    const int layer = ask_layer();
    if (row->ask_nm_cells() == 0) {
        const FillDefaults defaults(this);
        fillWithNewCells(row, nmCols, [&](int j) {
            TABNOT_cell* cell = create_cell(row, ask_ith_col(j));
            cell->process_move_layer(layer);
            return cell;
        });
    }
    // Putting a row at 1 in a table of 3 gives it index 1, renumbers the old rows 1 and 2 to 2 and
    // 3, and then gives every column a new item 1, so that item i of a column is again the cell of
    // row i.
    insert_rows(at, row->GetTag());
    row->set_index(at);
    renumber_rows(at + 1);
    for (int j = 0; j < nmCols; ++j) ask_ith_col(j)->insert_cell(at, row->ask_ith_cell(j));
    row->process_move_layer(layer);
    // Needs the row in its final place, since the neighbours are looked up on either side of it.
    inherit_header_line_display(row, at);
    // Fired last, so that listeners find the lists, indexes, layer and line display of the new row
    // settled.
    TABNOT_fire_callback_reason(TABNOT_add_row_reason, row);
}

// Takes the line display of the row above, else of the row below, else from a header cell, else
// from the cell defaults. The new row already stands at the given position, hence the steps of -1
// and +1: an appended row copies the one before it, and a row put at 0 copies the one now at 1.
void TABNOT::inherit_header_line_display(TABNOT_row* row, int position) {
    int display[3] = {kUnsetLineDisplay[0], kUnsetLineDisplay[1], kUnsetLineDisplay[2]};
    const TABNOT_cell* headerCell = nullptr;
    // Header rows without cells are passed over, so the model is the first cell of the first
    // header row that has one.
    for (int h = 0; h < ask_nm_header_rows() && !headerCell; ++h) {
        const TABNOT_row* header = ask_ith_header_row(h);
        if (header->ask_nm_cells() > 0) headerCell = header->ask_ith_cell(0);
    }
    if (const TABNOT_row* prev = ask_ith_row(position - 1)) {
        prev->ask_header_line_display(display);
    } else if (const TABNOT_row* next = ask_ith_row(position + 1)) {
        next->ask_header_line_display(display);
    } else if (headerCell) {
        CellPrefs prefs;
        headerCell->ask_prefs(&prefs.record);
        std::copy_n(prefs.record.right_line_cfw, 3, display);
    } else {
        const DefaultCellPrefs prefs;
        for (int k = 0; k < 3; ++k)
            if (prefs.record.bottom_line_cfw[k] != kUnsetLineDisplay[k])
                display[k] = prefs.record.right_line_cfw[k];
    }
    row->set_header_line_display(display);
}

// Mirrors add_row with the roles of rows and columns exchanged, but must also tell the sections
// and widen the header rows.
void TABNOT::add_col(int position, TABNOT_col* col) {
    const OM::RollbackScope rollback;
    check_not_listed(col);
    const int count = ask_nm_cols();
    const int nmRows = ask_nm_rows();
    check_insert(position, count, col, col->ask_nm_cells(), nmRows);
    const int at = position == -1 ? count : position;
    const int layer = ask_layer();
    if (col->ask_nm_cells() == 0) {
        const FillDefaults defaults(this);
        fillWithNewCells(col, nmRows, [&](int i) {
            TABNOT_cell* cell = create_cell(ask_ith_row(i), col);
            cell->process_move_layer(layer);
            return cell;
        });
    }
    insert_cols(at, col->GetTag());
    col->set_index(at);
    renumber_cols(at + 1);
    for (int i = 0; i < nmRows; ++i) ask_ith_row(i)->insert_cell(at, col->ask_ith_cell(i));
    col->process_move_layer(layer);
    for (int s = 0; s < ask_nm_sections(); ++s) ask_ith_section(s)->add_col(at, col);
    // The loop over the body rows doesn't reach the header rows, so each gets a cell of its own at
    // the same position. The column does not list these cells.
    if (ask_nm_header_rows() > 0) {
        const DefaultCellPrefs prefs;
        for (int h = 0; h < ask_nm_header_rows(); ++h)
            ask_ith_header_row(h)->insert_cell(at, new_cell_on_layer(&prefs.record));
    }
}

// Takes the row out of the grid without deleting it. The row object keeps its cells, which is why
// its merges can still be repaired after the columns have dropped them.
void TABNOT::remove_row(TABNOT_row* row) {
    const OM::RollbackScope rollback;
    if (!standsAtIndex(rows, row)) return;
    const int index = row->ask_index();
    erase_rows(index);
    // The columns still number their items as before the removal, so the old index finds the
    // leaving row's cell in each.
    for (int j = 0; j < ask_nm_cols(); ++j) ask_ith_col(j)->remove_cell(index);
    renumber_rows(index);
    repairMerges(cellsOf(row));
    row->set_index(kRemovedIndex);
    TABNOT_fire_callback_reason(TABNOT_remove_row_reason, row);
}

void TABNOT::remove_rows(int count, TABNOT_row* const* given) {
    const OM::RollbackScope rollback;
    // Only rows standing at their index are removed, each once, highest index first so that
    // the lower indexes stay valid while the columns drop their items.
    std::vector<TABNOT_row*> cleared;
    for (int k = 0; k < count; ++k)
        if (standsAtIndex(rows, given[k])) cleared.push_back(given[k]);
    if (cleared.empty()) return;
    std::sort(cleared.begin(), cleared.end(), [](const TABNOT_row* a, const TABNOT_row* b) {
        return a->ask_index() > b->ask_index();
    });
    // Sorting has brought duplicates together, since equal pointers have equal indexes: rows 4, 1
    // and 4 are sorted to 4, 4, 1 and end as 4, 1.
    cleared.erase(std::unique(cleared.begin(), cleared.end()), cleared.end());

    // Marking the rows and assigning the kept ones at once takes a single pass, where erasing them
    // one by one would shift the rest of the list each time.
    std::vector<bool> gone(rows.size(), false);
    for (const TABNOT_row* row : cleared) gone[static_cast<std::size_t>(row->ask_index())] = true;
    std::vector<Tag> kept;
    kept.reserve(rows.size() - cleared.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!gone[i]) kept.push_back(rows[i]);
    assign_rows(std::move(kept));

    // The order is descending, so the last row has the lowest index. It is read before the loop
    // below overwrites the indexes, and rows in front of it need no new number.
    const int lowest = cleared.back()->ask_index();
    std::vector<int> positions;
    positions.reserve(cleared.size());
    for (const TABNOT_row* row : cleared) positions.push_back(row->ask_index());
    for (int j = 0; j < ask_nm_cols(); ++j) ask_ith_col(j)->remove_items(positions);
    for (TABNOT_row* row : cleared) {
        row->set_index(kRemovedIndex);
        repairMerges(cellsOf(row));
    }
    renumber_rows(lowest);
}

void TABNOT::remove_col(TABNOT_col* col) {
    const OM::RollbackScope rollback;
    if (!standsAtIndex(cols, col)) return;
    const int index = col->ask_index();
    erase_cols(index);
    for (int i = 0; i < ask_nm_rows(); ++i) ask_ith_row(i)->remove_cell(index);
    renumber_cols(index);
    for (int s = 0; s < ask_nm_sections(); ++s) ask_ith_section(s)->remove_col(col);

    std::vector<TABNOT_cell*> leaving = cellsOf(col);
    std::vector<std::pair<TABNOT_row*, TABNOT_cell*>> headerCells;
    // Header cells follow the column order, so the one at this index belongs to the leaving
    // column; a shorter header row has none. They are collected first and removed later, so that
    // repairMerges sees them and the column's cells as one leaving set.
    for (int h = 0; h < ask_nm_header_rows(); ++h) {
        TABNOT_row* header = ask_ith_header_row(h);
        if (index >= header->ask_nm_cells()) continue;
        headerCells.emplace_back(header, header->ask_ith_cell(index));
        leaving.push_back(headerCells.back().second);
    }
    repairMerges(leaving);
    for (const auto& [header, cell] : headerCells) {
        header->remove_cell(index);
        // The column object keeps its body cells, but a header cell is held by its header row
        // alone and would be left over once taken out.
        if (cell) UPDATE_log_object_to_delete(cell->GetTag());
    }
    col->set_index(kRemovedIndex);
}

// The replacement takes over the old row's index, so no other row has to be renumbered.
void TABNOT::replace_row(TABNOT_row* old, TABNOT_row* replacement) {
    const OM::RollbackScope rollback;
    check_not_listed(replacement);
    if (standsAtIndex(rows, old)) {
        const int index = old->ask_index();
        const int layer = ask_layer();
        store_rows(index, replacement->GetTag());
        replacement->set_index(index);
        for (int j = 0; j < ask_nm_cols(); ++j) {
            TABNOT_col* col = ask_ith_col(j);
            TABNOT_cell* cell =
                j < replacement->ask_nm_cells() ? replacement->ask_ith_cell(j) : nullptr;
            // A replacement may come with fewer cells than there are columns. With 4 columns and 2
            // cells, new ones are made and appended for j = 2 and j = 3.
            if (!cell) {
                cell = create_cell(replacement, col);
                cell->process_move_layer(layer);
                replacement->insert_cell(-1, cell);
            }
            // Only the table's row list has changed so far, so the column's item at this index is
            // still the old row's cell.
            col->replace_cell(col->ask_ith_cell(index), cell);
        }
    }
    old->set_index(kRemovedIndex);
}

// Works like replace_row with rows and columns exchanged, and passes the swap on to the sections.
// Header rows keep the cells they have at this index.
void TABNOT::replace_col(TABNOT_col* old, TABNOT_col* replacement) {
    const OM::RollbackScope rollback;
    check_not_listed(replacement);
    if (standsAtIndex(cols, old)) {
        const int index = old->ask_index();
        const int layer = ask_layer();
        store_cols(index, replacement->GetTag());
        replacement->set_index(index);
        for (int i = 0; i < ask_nm_rows(); ++i) {
            TABNOT_row* row = ask_ith_row(i);
            TABNOT_cell* cell =
                i < replacement->ask_nm_cells() ? replacement->ask_ith_cell(i) : nullptr;
            if (!cell) {
                cell = create_cell(row, replacement);
                cell->process_move_layer(layer);
                replacement->insert_cell(-1, cell);
            }
            row->replace_cell(row->ask_ith_cell(index), cell);
        }
    }
    old->set_index(kRemovedIndex);
    for (int s = 0; s < ask_nm_sections(); ++s) ask_ith_section(s)->replace_col(old, replacement);
}

void TABNOT::reorder_rows(int count, const int* newIndexes, TABNOT_row* const* given) {
    const OM::RollbackScope rollback;
    // Every row and every target is checked before anything moves: the rows given vacate their
    // slots and each vacated slot takes exactly one of them.
    const std::size_t size = rows.size();
    std::vector<bool> vacated(size, false);
    for (int k = 0; k < count; ++k) {
        TABNOT_row* row = given[k];
        // A row given twice is refused as well, because it finds its slot already vacated.
        if (!standsAtIndex(rows, row) || vacated[static_cast<std::size_t>(row->ask_index())])
            GM_INTERNAL("Attempt to reorder rows for row %p which is not in tabular note %p",
                        static_cast<const void*>(row), static_cast<const void*>(this));
        vacated[static_cast<std::size_t>(row->ask_index())] = true;
    }
    std::vector<bool> taken(size, false);
    for (int k = 0; k < count; ++k) {
        const int target = newIndexes[k];
        // Each target must be a vacated slot that is still free, so the given rows only trade
        // places among themselves. In A B C D, giving A and C the targets 2 and 0 yields C B A D,
        // while target 1 is refused because B doesn't move.
        if (target < 0 || static_cast<std::size_t>(target) >= size ||
            !vacated[static_cast<std::size_t>(target)] || taken[static_cast<std::size_t>(target)])
            GM_INTERNAL("Attempt to reorder rows with invalid row index %d", target);
        taken[static_cast<std::size_t>(target)] = true;
    }

    for (int k = 0; k < count; ++k) {
        TABNOT_row* row = given[k];
        const int target = newIndexes[k];
        // Overwriting a slot loses nothing: its former row is also in the given array and is
        // stored at its own target. The cells are read from the row's own list, which the move
        // doesn't change.
        store_rows(target, row->GetTag());
        row->set_index(target);
        for (int j = 0; j < ask_nm_cols(); ++j)
            ask_ith_col(j)->set_ith_item(target, row->ask_ith_cell(j));
    }
}

// ---------------------------------------------------------------------------------------------
// Header rows and sections

TABNOT_row* TABNOT::create_header_row(int position) {
    // This outer scope also covers the making of the row, so a failure in add_header_row takes the
    // new row back too.
    const OM::RollbackScope rollback;
    TABNOT_row* row =
        TABNOT_rowFactory::object(GetTag(), defaultLength("Drafting_tabnoteInitialRowHeight"));
    add_header_row(position, row);
    return row;
}

void TABNOT::add_header_row(int position, TABNOT_row* row) {
    const OM::RollbackScope rollback;
    check_not_listed(row);
    const int count = ask_nm_header_rows();
    if (position < -1 || position > count) OM::ThrowIndexOutOfRange(position, 0, count);
    const int at = position == -1 ? count : position;
    insert_header_rows(at, row->GetTag());

    // The header row above serves as the model. A row put at 0 has none, even when others follow
    // it, and uses the defaults.
    const TABNOT_row* prev = ask_ith_header_row(at - 1);
    const DefaultCellPrefs defaults;
    // Cells the row already has are kept, and only the missing ones are made. With 5 columns, 2
    // cells present and 4 in the row above, cells 2 and 3 copy the row above and cell 4 takes the
    // defaults.
    for (int j = row->ask_nm_cells(); j < ask_nm_cols(); ++j) {
        const TABNOT_cell* model =
            prev && j < prev->ask_nm_cells() ? prev->ask_ith_cell(j) : nullptr;
        if (model) {
            CellPrefs prefs;
            model->ask_prefs(&prefs.record);
            row->insert_cell(-1, new_cell_on_layer(&prefs.record));
        } else {
            row->insert_cell(-1, new_cell_on_layer(&defaults.record));
        }
    }
    int display[3];
    if (prev)
        prev->ask_header_line_display(display);
    else
        std::copy_n(defaults.record.bottom_line_cfw, 3, display);
    row->set_header_line_display(display);
    row->process_move_layer(ask_layer());
}

void TABNOT::remove_header_row(TABNOT_row* row) {
    const OM::RollbackScope rollback;
    const int index = row ? findTag(header_rows, row->GetTag()) : -1;
    // No column lists the cells of a header row, so there are no column items to drop. A null or
    // unlisted row changes nothing.
    if (index >= 0) erase_header_rows(index);
}

void TABNOT::add_section(TABNOT_section* section, int position) {
    const OM::RollbackScope rollback;
    const int count = ask_nm_sections();
    if (position < -1 || position > count) OM::ThrowIndexOutOfRange(position, 0, count);
    insert_sections(position == -1 ? count : position, section->GetTag());
    // Appending in table order gives the section the same column positions that a later add_col
    // will pass to it.
    for (int j = 0; j < ask_nm_cols(); ++j) section->add_col(-1, ask_ith_col(j));
}

void TABNOT::remove_section(TABNOT_section* section) {
    const OM::RollbackScope rollback;
    const int index = section ? findTag(sections, section->GetTag()) : -1;
    if (index >= 0) erase_sections(index);
}

// Hiding only sets a mark on the row; it stays in the grid with its index and cells.
void TABNOT::HideRow(TABNOT_row* row) { row->SetManuallyRemoved(true); }
void TABNOT::UnhideRow(TABNOT_row* row) { row->SetManuallyRemoved(false); }

// ---------------------------------------------------------------------------------------------
// Rules context

Table::Context* TABNOT::ask_context() const {
    // The result is null without a context and also when the tag doesn't lead to a Table::Context,
    // so callers have to test it.
    if (!HasContext()) return nullptr;
    return dynamic_cast<Table::Context*>(TAG_ask_pointer_of_tag(GetContext()));
}

bool TABNOT::IsRuleBased() const {
    const Table::Context* context = ask_context();
    return context && context->IsRuleBased();
}
void TABNOT::PreUpdate() {
    if (Table::Context* context = ask_context()) context->PreUpdate(GetTag());
}
void TABNOT::PostUpdate() {
    if (Table::Context* context = ask_context()) context->PostUpdate(GetTag());
}

// ---------------------------------------------------------------------------------------------
// Object-manager events

int TABNOT::implement_on_reference_deleted(OM::Object* deleted, const OM::AttributeId& attribute) {
    if (attribute == rowsAttId) {
        auto* row = dynamic_cast<TABNOT_row*>(deleted);
        if (standsAtIndex(rows, row)) {
            // Read before remove_row overwrites it. If row 1 of 4 is deleted, the rows now at 1
            // and 2 are logged for update. A row already taken out fails the test above, and only
            // the answer is returned.
            const int index = row->ask_index();
            remove_row(row);
            // The rows behind it moved up.
            for (int i = index; i < ask_nm_rows(); ++i)
                UPDATE_log_object_to_update(rows[static_cast<std::size_t>(i)]);
        }
        return OM::REFERENCE_ACTION_REMOVED;
    }
    if (attribute == colsAttId) {
        auto* col = dynamic_cast<TABNOT_col*>(deleted);
        if (standsAtIndex(cols, col)) {
            const int index = col->ask_index();
            remove_col(col);
            for (int j = index; j < ask_nm_cols(); ++j)
                UPDATE_log_object_to_update(cols[static_cast<std::size_t>(j)]);
        }
        return OM::REFERENCE_ACTION_REMOVED;
    }
    if (attribute == header_rowsAttId) {
        // The cast gives null for an object of another class, which remove_header_row accepts.
        remove_header_row(dynamic_cast<TABNOT_row*>(deleted));
        return OM::REFERENCE_ACTION_REMOVED;
    }
    if (attribute == sectionsAttId) return OM::REFERENCE_ACTION_UPDATE;
    return OM::REFERENCE_ACTION_NONE;
}

void TABNOT::implement_fixup_xfered_object() {
    if (!HasContext()) return;
    // The tag is fetched before RemoveContext, since afterwards the table could no longer name the
    // object to delete.
    const Tag context = GetContext();
    RemoveContext();
    UPDATE_log_object_to_delete(context);
}

void TABNOT::implement_check_validity() {
    const Tag part = GetOwningPart();
    // In a part that is only partly loaded, stubs are to be expected and would be reported as
    // errors.
    if (part == NULL_TAG || !PART_is_part_fully_loaded(part)) return;
    // Reporting doesn't end the checks, so one call can give several messages.
    const auto report = [this](const char* text) {
        OM_check_message_with_severity(this, kCheckSeverity, text);
    };
    // Each list of parts of the table: its stubs and its members of other parts.
    const auto checkList = [&](const OM::RefVla& list, const char* stubMessage,
                               const char* partMessage) {
        for (const Tag tag : list) {
            const OM::Object* member = TAG_ask_pointer_of_tag(tag);
            // A stub has no object that could be asked for its part, so each member gets at most
            // one of the two messages.
            if (!member)
                report(stubMessage);
            else if (partMessage && member->GetOwningPart() != part)
                report(partMessage);
        }
    };

    if (sections.empty()) report("Tabular notes must have at least one section.");
    checkList(sections, "Sections must not be stubs.",
              "Sections must be in the same part as TABNOT.");
    // On layer 0 a table may be empty; on other layers a single row, header row or column is
    // enough to pass.
    if (ask_layer() != 0 && rows.empty() && header_rows.empty() && cols.empty())
        report("Tabular notes must have at least one row or at least one column.");
    checkList(rows, "Rows must not be stubs.", "Rows must be in the same part as TABNOT.");
    checkList(cols, "Cols must not be stubs.", "Cols must be in the same part as TABNOT.");
    // The null message turns off the comparison of parts, so header rows are checked for stubs
    // only.
    checkList(header_rows, "Header Rows must not be stubs.", nullptr);
    if (header_location < 0 || header_location > 2) report("Header Location out of valid range.");
    if (overflow_direction < 1 || overflow_direction > 5)
        report("Overflow Direction out of valid range.");
    if (attach_point < 1 || attach_point > 4) report("Attach Point out of valid range.");
    if (ES_VDG_ask_first_view(GetTag()) != NULL_TAG)
        report("Tabular note must not have a view dependency record.");
    if (ES_VDG_ask_display_bit(GetTag()))
        report("Tabular note's view dependency bit must not be set.");
}

}  // namespace Orvik
