/*
 * Works out where a row stands in its table and section, and derives from that its neighbours, its
 * height and its vertical position. A body row is found in the table's row list through vla_index;
 * a header row has -2 there and is looked up in the header list. A shadow row stands in a section
 * for another row and takes its height and header line from that parent. do_update builds each
 * position on that of the row before it in the section, so the rows must be updated from the top
 * down. Stored indices are compared with the lists before a neighbour is given out.
 */
#include "table/no/ind/tabnot_row.hpp"

#include <algorithm>
#include <utility>

#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/info.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"
#include "zentrak/error.hpp"

namespace Orvik {

namespace {

TABNOT_row* RowOf(Tag tag) { return TABNOT_row::TaggedObjectFromTag(tag); }

bool IsListed(const OM::RefVla& list, Tag tag) {
    return std::find(list.begin(), list.end(), tag) != list.end();
}

// Gives -2 for a tag that is not in the list, the same value that vla_index and ask_header_index
// use for a row without such a place.
int PositionIn(const OM::RefVla& list, Tag tag) {
    const auto found = std::find(list.begin(), list.end(), tag);
    return found == list.end() ? -2 : static_cast<int>(found - list.begin());
}

// The range is tested before the entry is read, so -2 or an index left over from a longer list
// gives false.
bool StandsAt(const OM::RefVla& list, int index, Tag tag) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size() &&
           list[static_cast<std::size_t>(index)] == tag;
}

// The registered lineage mirrors the C++ one: a passed class test makes the cast safe.
const TABNOT_shadow_cell* AsShadow(const TABNOT_cell* cell) {
    return cell && OM::IsSubClass(cell->GetClassId(), TABNOT_shadow_cellClassId)
               ? static_cast<const TABNOT_shadow_cell*>(cell)
               : nullptr;
}

// The row of the first shadow cell's parent, for a row whose first cell is a shadow cell.
TABNOT_row* ShadowParentOf(const TABNOT_row* row) {
    // The first cell decides whether the row is a shadow row at all. The loop then passes over
    // shadow cells that have lost their parent and takes the row of the first parent it finds.
    if (row->ask_nm_cells() == 0 || !AsShadow(row->ask_ith_cell(0))) return nullptr;
    for (int i = 0; i < row->ask_nm_cells(); ++i) {
        const TABNOT_shadow_cell* shadow = AsShadow(row->ask_ith_cell(i));
        if (const TABNOT_cell* parent = shadow ? shadow->ask_shadow_parent() : nullptr)
            return parent->ask_row();
    }
    return nullptr;
}

}  // namespace

// The local index starts at -2, as the row is in no section yet. The header line triple lies at
// the edges of the ranges that implement_check_validity accepts, so a new row passes that check.
void TABNOT_row::init_object(Tag owner, double height) {
    init_array(owner);
    store_height(static_cast<float>(height));
    store_header_line_display({-1, 8, 3});
    store_vla_local_index(-2);
}

// A row held directly by the table finds it as its parent. Other rows, such as shadow rows, reach
// it through the section that refers to them. Null means that neither way leads to a table.
TABNOT* TABNOT_row::ask_tabnote() const {
    if (auto* table = static_cast<TABNOT*>(ask_parent(TABNOTClassId))) return table;
    const TABNOT_section* section = ask_section();
    return section ? section->ask_tabnote() : nullptr;
}

// The row stores no section of its own; the answer comes from the references to it. It changes as
// soon as a section takes the row in or lets it go.
TABNOT_section* TABNOT_row::ask_section() const {
    return static_cast<TABNOT_section*>(
        OM::OM_ask_first_referrer_object_of_class(GetTag(), TABNOT_sectionClassId));
}

// On false the place is left as it was. On true it points into the table's own list, so its index
// and size hold only until rows are added or removed.
bool TABNOT_row::find_place(const TABNOT* table, Place* place) const {
    if (vla_index == -2) {
        const int header = PositionIn(table->att_header_rows(), GetTag());
        if (header == -2) return false;
        *place = {&table->att_header_rows(), header, true};
        return true;
    }
    // A shadow row or a removed row that kept its section stands in no list: it has no
    // neighbours, whatever its index says.
    if (!StandsAt(table->att_rows(), vla_index, GetTag())) return false;
    *place = {&table->att_rows(), vla_index, false};
    return true;
}

TABNOT_row* TABNOT_row::ask_relative_row(int offset) const {
    const TABNOT* table = ask_tabnote();
    Place place{};
    if (!table || !find_place(table, &place)) return nullptr;
    // With four rows and this one at index 2, an offset of 1 gives the last row, while offsets of
    // 2 and of -3 fall outside and give null.
    const long target = static_cast<long>(place.index) + offset;
    if (target < 0 || target >= static_cast<long>(place.list->size())) return nullptr;
    return RowOf((*place.list)[static_cast<std::size_t>(target)]);
}

// The second lookup separates the two reasons for a missing neighbour: a row that has no place
// gives null, and just a row with a place extends its list. New rows come from copy_object and go
// to the header or the body list, whichever holds this row.
TABNOT_row* TABNOT_row::ask_relative_row_auto_expand(int offset) {
    if (TABNOT_row* row = ask_relative_row(offset)) return row;
    TABNOT* table = ask_tabnote();
    Place place{};
    if (!table || !find_place(table, &place)) return nullptr;
    const long count = static_cast<long>(place.list->size());
    // Counted before anything is added, since adding changes the list. With five rows, index 3 and
    // offset 4, 3 + 4 - 5 + 1 gives three new rows at 5, 6 and 7, and the last is the one asked
    // for. With index 1 and offset -3, two rows go in at the front, and the last one added is
    // again the answer.
    const long missing = offset >= 0 ? place.index + offset - count + 1 : -(place.index + offset);
    const int position = offset >= 0 ? -1 : 0;
    TABNOT_row* added = nullptr;
    for (long i = 0; i < missing; ++i) {
        added = copy_object();
        if (place.header)
            table->add_header_row(position, added);
        else
            table->add_row(position, added);
    }
    return added;
}

// Goes by the section's list and not the table's, so it also serves shadow rows, which stand in
// the section alone. The first row of a section has no previous row here, even if the table has
// one.
TABNOT_row* TABNOT_row::ask_relative_row_in_section(int offset) const {
    const TABNOT_section* section = ask_section();
    if (!section || !StandsAt(section->att_rows(), vla_local_index, GetTag())) return nullptr;
    const long target = static_cast<long>(vla_local_index) + offset;
    if (target < 0 || target >= static_cast<long>(section->att_rows().size())) return nullptr;
    return RowOf(section->att_rows()[static_cast<std::size_t>(target)]);
}

int TABNOT_row::compare_in_section(const TABNOT_row* other) const {
    const int mine = ask_local_index();
    const int theirs = other->ask_local_index();
    // Gives 1, 0 or -1: for 2 against 5 it is 0 - 1 = -1. Unlike a plain difference, it cannot
    // overflow.
    return (mine > theirs) - (mine < theirs);
}

// The base comparison has the first say. The header index breaks a tie only between two rows that
// both have index -2, which the base result cannot tell apart by index.
int TABNOT_row::compare(const TABNOT_array* other) const {
    const int result = TABNOT_array::compare(other);
    const auto* row = dynamic_cast<const TABNOT_row*>(other);
    if (result != 0 || !row || ask_index() != -2 || row->ask_index() != -2) return result;
    const int mine = ask_header_index();
    const int theirs = row->ask_header_index();
    return (mine > theirs) - (mine < theirs);
}

// Swaps the caller's two pointers, not the rows. Rows with equal local indices stay as given.
void TABNOT_row_order_rows_in_section(TABNOT_row** first, TABNOT_row** second) {
    if ((*first)->compare_in_section(*second) > 0) std::swap(*first, *second);
}

double TABNOT_row::ask_height() const {
    const TABNOT_row* parent = ask_shadow_parent();
    return parent ? parent->height : height;
}

// For a shadow row the height is stored in its parent, where ask_height reads it. The header row
// and its shadows in the several sections thus keep one common height.
void TABNOT_row::set_height(double value) {
    TABNOT_row* parent = ask_shadow_parent();
    (parent ? parent : this)->store_height(static_cast<float>(value));
    // The flag goes on the row that was called, even where the height went to the parent.
    store_has_resized(true);
}

void TABNOT_row::ask_header_line_display(int display[3]) const {
    const TABNOT_row* parent = ask_shadow_parent();
    const auto& source = (parent ? parent : this)->header_line_display;
    std::copy(source.begin(), source.end(), display);
}

// Stored in the parent for a shadow row, in step with ask_header_line_display, so that each shadow
// shows the same line.
void TABNOT_row::set_header_line_display(const int display[3]) {
    TABNOT_row* parent = ask_shadow_parent();
    (parent ? parent : this)->store_header_line_display({display[0], display[1], display[2]});
}

// The line runs down the left edge at x 0, from the bottom of the previous row to the bottom of
// this one. The first row of a section starts at y 0.
void TABNOT_row::ask_header_line(TABNOT_line_t* line) const {
    const TABNOT_row* previous = ask_relative_row_in_section(-1);
    *line = {{0.0, previous ? previous->ask_grid_y() : 0.0, 0.0}, {0.0, ask_grid_y(), 0.0}};
}

void TABNOT_row::ask_gline_endpoints(const TABNOT_section* section, Math::Point3& start,
                                     Math::Point3& end) {
    const RM_matrix_values_t m = RM_ask_entity_matrix(section);
    const Math::Point3 o = section->ask_normalized_origin();
    // The section's matrix is applied to its origin alone; the column's x and the row's grid y are
    // added afterwards, unrotated.
    const Math::Point3 origin{m[0] * o.x + m[1] * o.y + m[2] * o.z,
                              m[3] * o.x + m[4] * o.y + m[5] * o.z,
                              m[6] * o.x + m[7] * o.y + m[8] * o.z};
    // The line ends at the grid x of the column belonging to the row's last cell. Without a column
    // x is 0 and both ends coincide.
    const Tag last = EntryOrLast(section->att_cols(), ask_nm_cells() - 1);
    const double x = last ? TABNOT_col::TaggedObjectFromTag(last)->ask_grid_x() : 0.0;
    start = origin + Math::Point3{0.0, ask_grid_y(), 0.0};
    end = origin + Math::Point3{x, ask_grid_y(), 0.0};
}

TABNOT_row* TABNOT_row::ask_shadow_parent() const {
    // Asked for the height of each of a row's cells in turn: a plain row's latest answer holds
    // while no link changes, since it rests on its cells, their classes and references.
    static OM::LinksMemo<TABNOT_row*> last;
    // The memo serves rows of exactly this class. Derived rows are worked out anew on each call.
    if (!OM::IsExactClass(this, TABNOT_rowClassId)) return ShadowParentOf(this);
    if (TABNOT_row* const* kept = last.Find(GetTag())) return *kept;
    // A first cell that is a cell but no shadow cell makes no shadow row. Its class is read
    // from the store's table, so that a pass over many rows reads none of their cells.
    if (ask_nm_cells() > 0) {
        const OM::ClassId first = OM::OM_ask_class_of_tag(att_items(0));
        // A null answer is kept as well, so a plain row is not searched again for each of its
        // cells. If the first tag has no known class, the full search below decides.
        if (first != 0 && OM::IsSubClass(first, TABNOT_cellClassId) &&
            !OM::IsSubClass(first, TABNOT_shadow_cellClassId))
            return last.Keep(GetTag(), nullptr);
    }
    return last.Keep(GetTag(), ShadowParentOf(this));
}

// The way leads through the first cell: its shadow in the given section belongs to the shadow row.
// A row without cells therefore has no shadow to find.
TABNOT_row* TABNOT_row::ask_shadow(const TABNOT_section* section) const {
    const TABNOT_cell* first = ask_nm_cells() > 0 ? ask_ith_cell(0) : nullptr;
    const TABNOT_cell* shadow = first ? first->ask_shadow(section) : nullptr;
    return shadow ? shadow->ask_row() : nullptr;
}

// True for the shadow of a header row. The header row in the table's own list has no shadow parent
// and gives false; ask_header_index recognises both.
bool TABNOT_row::is_header_row() const {
    const TABNOT_row* parent = ask_shadow_parent();
    const TABNOT* table = ask_tabnote();
    return parent && table && IsListed(table->att_header_rows(), parent->GetTag());
}

TABNOT_row* TABNOT_row::copy_object() {
    // A half-made copy must not outlive a failed initialisation.
    const OM::RollbackScope rollback;
    // The copy shares the class and the height. Cells, lock and blanking are not carried over
    // here, and the new row is in no list until the caller adds it.
    TABNOT_row* row = RowOf(OM_create_object(GetClassId()));
    row->init_object(GetTag(), height);
    return row;
}

// Grid y falls from row to row: below a row at -10, a row of height 5 ends at -15. A result of 1
// means that the position was set, and 0 that the row has no section to stand in.
int TABNOT_row::do_update() {
    const TABNOT* table = ask_tabnote();
    const TABNOT_row* previous = ask_relative_row_in_section(-1);
    const double above = previous ? previous->ask_grid_y() : 0.0;
    // The hidden row ends where the previous one ended, so the next row closes up to it. This
    // holds for plain tables; in derived ones a blanked row keeps its height.
    if (m_blanked && table && OM::IsExactClass(table, TABNOTClassId)) {
        // A hidden row takes no height.
        set_grid_y(above);
        return 1;
    }
    if (!ask_section()) return 0;
    set_grid_y(above - ask_height());
    return 1;
}

int TABNOT_row::ask_header_index() const {
    const TABNOT* table = ask_tabnote();
    if (!table || vla_index != -2) return -2;
    const TABNOT_row* parent = ask_shadow_parent();
    // A shadow row is looked up by its parent, since the header list holds the parent and not the
    // shadow. With header rows A and B, B and each of its shadows give 1.
    return PositionIn(table->att_header_rows(), (parent ? parent : this)->GetTag());
}

void TABNOT_row::annotation_info(ANNOT_INFO_data_t* data) {
    ANNOT_INFO_add_info_double(data, 3, "Row Height", ask_height());
    if (GetClassId() == TABNOT_rowClassId)
        ANNOT_INFO_add_info_string(data, 3, "Locked:", m_locked ? "Yes" : "No");
}

// Only a table of exactly the base class counts. Through the null answer for derived ones,
// blanking, ResetDisplay and HandleLockedDeletedRowMethod leave the rows of such tables alone.
TABNOT* TABNOT_row::ask_plain_table() const {
    TABNOT* table = ask_tabnote();
    return table && OM::IsExactClass(table, TABNOTClassId) ? table : nullptr;
}

// The result tells whether the table allows blanking, not whether a cell changed: a row without
// cells in a plain table gives true.
bool TABNOT_row::set_cells_blanked(bool blanked) {
    if (!ask_plain_table()) return false;
    for (int i = 0; i < ask_nm_cells(); ++i) ask_ith_cell(i)->SetBlanked(blanked);
    return true;
}

bool TABNOT_row::BlankCells() { return set_cells_blanked(true); }

bool TABNOT_row::UnblankCells() { return set_cells_blanked(false); }

bool TABNOT_row::ResetDisplay() {
    if (!ask_plain_table()) return false;
    // Undoes what HandleLockedDeletedRowMethod may have done to a locked row: the blanked row, the
    // blanked cells and the strike-through.
    SetBlanked(false);
    UnblankCells();
    SetStrikethru(false);
    return true;
}

// True means that the row has been taken out and logged for deletion, so the caller must stop
// using it. A locked row gives false whatever the method, and even the remove method only blanks
// it.
bool TABNOT_row::HandleLockedDeletedRowMethod(Table::Note::LockedDeletedRowMethod method) {
    TABNOT* table = ask_plain_table();
    if (!table) return false;
    if (m_locked) {
        switch (method) {
            case Table::Note::LockedDeletedRowMethodStrikeThrough: SetStrikethru(true); break;
            case Table::Note::LockedDeletedRowMethodBlank: BlankCells(); break;
            case Table::Note::LockedDeletedRowMethodRemove: SetBlanked(true); break;
            case Table::Note::LockedDeletedRowMethodOrdinary: break;
        }
        return false;
    }
    // A table keeps at least one body row.
    const OM::RefVla& rows = table->att_rows();
    if (rows.size() == 1 && rows[0] == GetTag()) return false;
    // The row leaves its table, then its section, and its cells leave their merge sets before the
    // deletion is logged. In this order no list or merge set is left referring to a row that is
    // about to go.
    table->remove_row(this);
    if (TABNOT_section* section = ask_section()) section->remove_row(this);
    for (int i = 0; i < ask_nm_cells(); ++i) ask_ith_cell(i)->remove_from_merge_set_no_repair();
    UPDATE_log_object_to_delete(GetTag());
    return true;
}

// Unlike the root's check, this one also runs for parts other than the work part, as long as they
// are fully loaded.
void TABNOT_row::implement_check_validity() {
    const Tag part = GetOwningPart();
    if (part == NULL_TAG || !PART_is_part_fully_loaded(part)) return;
    const TABNOT* table = ask_tabnote();
    if (!table)
        check_message("Tabular rows must be associated with a tabular note.");
    else if (RM_ask_type_and_subtype(table).type != kTabularNoteType)
        check_message("TABNOT_row owning object must be RM_tabular_note_type");

    // Rows on layer 0 are excused from having a section and from the check of vla_index.
    const int layer = RM_ask_display_data(this).layer;
    // A header row is held by its table alone.
    if (vla_index != -2 || !ask_parent(TABNOTClassId)) {
        const TABNOT_section* section = ask_section();
        if (layer != 0 && !section)
            check_message("TABNOT_row section on entity layer %d must not be NULL.", layer);
        if (section && RM_ask_type_and_subtype(section).type != kTabularNoteType)
            check_message("TABNOT_row section must be subclass of TABNOT.");
    }

    // The bit is examined only when there is no record, so a row gives at most one of these two
    // messages.
    if (ES_VDG_ask_first_view(GetTag()) != NULL_TAG)
        check_message("Tabular note row must not have a view dependency record.");
    else if (ES_VDG_ask_display_bit(GetTag()))
        check_message("Tabular note row's view dependency bit must not be set.");

    const auto& [color, font, width] = header_line_display;
    if (color < -1 || color > 217)
        check_message("Header line display color(%u) out of valid range.",
                      static_cast<unsigned>(color));
    if (font < -1 || font > 8)
        check_message("Header line display font(%u) out of valid range.",
                      static_cast<unsigned>(font));
    if (width < -1 || width > 3)
        check_message("Header line display width(%u) out of valid range.",
                      static_cast<unsigned>(width));

    // Without a table the count is 0, so an index of 0 or more is reported too. With four rows,
    // indices up to 3 pass and 4 is reported; -2 is the lowest value allowed.
    const int nmRows = table ? static_cast<int>(table->att_rows().size()) : 0;
    if (layer != 0 && (vla_index >= nmRows || vla_index < -2))
        check_message("Vla_index %u cannot be greater than or equal to the number of rows%u.",
                      static_cast<unsigned>(vla_index), static_cast<unsigned>(nmRows));

    if (ask_header_index() != -2 && !ask_parent(TABNOTClassId) &&
        !OM::OM_ask_first_referrer_of_class(GetTag(), TABNOT_sectionClassId))
        check_message("Header row must be referred by TABNOT or TABNOT_section object.");
}

}  // namespace Orvik
