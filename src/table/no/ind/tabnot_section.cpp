/*
 * Keeps the ordered rows and columns of one table section, with the numbers that must stay in step
 * with them, and works out the section's outline from them. Rows carry their own local index,
 * which add, remove and replace rewrite, while columns are matched by slot and carry three
 * line-display values each in a parallel list. Width and height are summed from the members on
 * demand, and the normalized origin, the corners and the border lines build on those sums.
 * Deletion of a referenced row or column comes back through the same removal methods, so the
 * parallel data follows.
 */
#include "table/no/ind/tabnot_section.hpp"

#include "table/no/ind/tabnot_section_prefs_store.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "hostrel/entity.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/view_dependency.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"

namespace Orvik {

namespace {

constexpr int kAlgorithmVersion = 61;
// Being negative, it fails the range tests on a local index, so a row that carries it counts as
// absent.
constexpr int kNotInSection = -2;

// Attach point (1 to 4) by alignment position, and back; anything else counts as top left.
int AttachPointOfAlignment(int position) {
    switch (position) {
        case 3: return TABNOT_ATTACH_TOP_RIGHT;
        case 7: return TABNOT_ATTACH_BOTTOM_LEFT;
        case 9: return TABNOT_ATTACH_BOTTOM_RIGHT;
        default: return TABNOT_ATTACH_TOP_LEFT;
    }
}
int AlignmentOfAttachPoint(int attachPoint) {
    // The leading entry only pads the array so that attach points 1 to 4 index it directly; attach
    // point 3 gives 7.
    constexpr int alignment[] = {1, 1, 3, 7, 9};
    return attachPoint >= 1 && attachPoint <= 4 ? alignment[attachPoint] : 1;
}

// A plane vector in part space.
Math::Point3 PlaneToPart(const TRIVEX_matrix_t& matrix, const Math::Point3& vector) {
    // The section matrix takes part space to the plane; for a rotation the transpose is the
    // inverse, so this goes back the other way.
    return TRIVEX_apply_matrix(TRIVEX_transpose_matrix(matrix), vector);
}

using Table::Note::HeldCellPrefs;
using Table::Note::HeldSectionPrefs;

// Top left, top right, bottom right, bottom left in part space, from the normalized origin and
// the matrix, d outside the outline.
std::array<Math::Point3, 4> Corners(const TABNOT_section& section) {
    // The work is done in plane axes, where x runs right and y runs up, so rows extend towards
    // negative y. With the origin at 0,0, width 10, height 4 and d 1, the corners are (-1,1),
    // (11,1), (11,-5) and (-1,-5) before they are turned back to part space.
    const TRIVEX_matrix_t matrix = section.ask_matrix();
    const double d = section.att_use_double_width_border() ? section.att_border_width() : 0.0;
    const double width = section.ask_width();
    const double height = section.ask_height();
    const Math::Point3 n = TRIVEX_apply_matrix(matrix, section.ask_normalized_origin());
    const Math::Point3 plane[4] = {{n.x - d, n.y + d, n.z},
                                   {n.x + width + d, n.y + d, n.z},
                                   {n.x + width + d, n.y - height - d, n.z},
                                   {n.x - d, n.y - height - d, n.z}};
    std::array<Math::Point3, 4> corners;
    for (int i = 0; i < 4; ++i)
        corners[static_cast<std::size_t>(i)] = PlaneToPart(matrix, plane[i]);
    return corners;
}

void WriteCorners(const std::array<Math::Point3, 4>& corners, double out[12]) {
    // Corner i fills places 3i to 3i+2, so the third corner lands in out[6] to out[8].
    for (std::size_t i = 0; i < corners.size(); ++i) {
        out[3 * i] = corners[i].x;
        out[3 * i + 1] = corners[i].y;
        out[3 * i + 2] = corners[i].z;
    }
}

}  // namespace

// --- creation ---

void TABNOT_section::init_object(Tag owner, const Math::Point3& origin,
                                 const TABNOT_section_prefs_t* prefs) {
    init_displayable_entity(this, owner);
    // This host has no work view: the section starts dependent in no view.
    init_common(origin, prefs, NULL_TAG);
}

// Without a table the section is set up with a null owner tag.
void TABNOT_section::InitFromRegion(TABNOT* table, const Math::Point3& origin,
                                    const TABNOT_section_prefs_t* prefs, Tag view) {
    init_displayable_entity(this, table ? table->GetTag() : NULL_TAG);
    init_common(origin, prefs, view);
}

void TABNOT_section::init_common(const Math::Point3& origin, const TABNOT_section_prefs_t* prefs,
                                 Tag view) {
    set_matrix(TRIVEX_ask_wcs_matrix());
    RM_set_display_data(this, 0, 0, 0, 1);
    // A null view, or one the section already depends on, leaves the view dependency untouched.
    if (view != NULL_TAG && !ES_VDG_is_dependent_in_view(GetTag(), view)) {
        ES_VDG_remove(GetTag(), NULL_TAG);
        ES_VDG_make_dependent(GetTag(), view);
    }
    set_origin(origin);
    set_prefs(prefs);
    set_algorithm_version(kAlgorithmVersion);
}

// --- preferences ---

void TABNOT_section::ask_prefs(TABNOT_section_prefs_t* prefs) const {
    Table::Note::AskSectionPrefsOf(*this, prefs);
}

void TABNOT_section::set_prefs(const TABNOT_section_prefs_t* prefs) {
    Table::Note::StoreSectionPrefsOf(*this, prefs);
}

void TABNOT_section::free_prefs(TABNOT_section_prefs_t* prefs) const {
    TABNOT_section_free_prefs(prefs);
}

// Reads the whole preference record, changes one field and writes it back, so the other
// preferences keep their values. Only corner positions survive the round trip: 7 is stored as
// bottom left and read back as 7, but 5 is stored as top left and read back as 1.
void TABNOT_section::set_alignment_position(int position) {
    HeldSectionPrefs held;
    ask_prefs(&held.record);
    held.record.attach_point = AttachPointOfAlignment(position);
    set_prefs(&held.record);
}

int TABNOT_section::ask_alignment_position() const { return AlignmentOfAttachPoint(attach_point); }

// --- rows and columns ---

int TABNOT_section::ask_nm_rows() const { return static_cast<int>(rows.size()); }
int TABNOT_section::ask_nm_cols() const { return static_cast<int>(cols.size()); }

TABNOT_row* TABNOT_section::ask_ith_row(int index) const {
    return TABNOT_row::TaggedObjectFromTag(att_rows(index));
}
TABNOT_col* TABNOT_section::ask_ith_col(int index) const {
    return TABNOT_col::TaggedObjectFromTag(att_cols(index));
}

TABNOT_row* TABNOT_section::ask_first_row() const {
    // The test keeps an empty section from asking for a slot that does not exist.
    return rows.empty() ? nullptr : ask_ith_row(0);
}
TABNOT_row* TABNOT_section::ask_last_row() const {
    return rows.empty() ? nullptr : ask_ith_row(ask_nm_rows() - 1);
}
TABNOT_col* TABNOT_section::ask_first_col() const {
    return cols.empty() ? nullptr : ask_ith_col(0);
}
TABNOT_col* TABNOT_section::ask_last_col() const {
    return cols.empty() ? nullptr : ask_ith_col(ask_nm_cols() - 1);
}

TABNOT* TABNOT_section::ask_tabnote() const {
    // The section looks its table up among the objects that refer to it; the answer is null while
    // no table does.
    return static_cast<TABNOT*>(OM::OM_ask_first_referrer_object_of_class(GetTag(), TABNOTClassId));
}

TABNOT_section* TABNOT_section::ask_next() const {
    const TABNOT* table = ask_tabnote();
    if (!table) return nullptr;
    const std::span<const Tag> sections = table->att_sections().Get();
    const auto self = std::find(sections.begin(), sections.end(), GetTag());
    // Null both for the last section and for one the table's list does not hold.
    if (self == sections.end() || self + 1 == sections.end()) return nullptr;
    return TABNOT_section::TaggedObjectFromTag(*(self + 1));
}

// Position -1 appends. A null row or a bad position throws before anything has changed.
void TABNOT_section::add_row(int position, TABNOT_row* row) {
    if (!row) OM::ThrowBadObjectError(NULL_TAG, "Orvik::TABNOT_row");
    const int count = ask_nm_rows();
    if (position < -1 || position > count) OM::ThrowIndexOutOfRange(position, -1, count);
    const int at = position == -1 ? count : position;
    insert_rows(at, row->GetTag());
    // The count was taken before the insertion, so it is now the last valid index. Inserting at 1
    // among three rows renumbers the rows now at 2 and 3; the new row gets 1 below.
    for (int i = at + 1; i <= count; ++i) {
        if (TABNOT_row* moved = ask_ith_row(i)) moved->set_local_index(i);
    }
    row->set_local_index(at);
    row->process_move_layer(RM_ask_display_data(this).layer);
}

// Works in two passes: the slots of the given rows are emptied first, then the list is closed up
// once. Removing B and D from A, B, C, D leaves A, null, C, null with lowest 1; the result is A,
// C, and C gets index 1. The answer lists the rows actually removed, in reverse of the given
// order.
std::vector<TABNOT_row*> TABNOT_section::take_out_rows(int count, TABNOT_row* const* given) {
    std::vector<TABNOT_row*> removed;
    int lowest = ask_nm_rows();
    for (int k = count - 1; k >= 0; --k) {
        TABNOT_row* row = given[k];
        if (!row) continue;
        const int at = row->ask_local_index();
        // A row already taken out (a repeat in the list) has lost its local index.
        if (at < 0 || at >= ask_nm_rows() || rows[static_cast<std::size_t>(at)] != row->GetTag()) {
            continue;
        }
        // The slot is emptied, not erased, so that the local indices of the rows still to be taken
        // out go on matching their slots.
        store_rows(at, NULL_TAG);
        row->set_local_index(kNotInSection);
        removed.push_back(row);
        lowest = std::min(lowest, at);
    }
    if (removed.empty()) return removed;
    // Rows before the lowest emptied slot keep their places, so they are copied as they are and
    // need no new index.
    std::vector<Tag> kept(rows.begin(), rows.begin() + lowest);
    std::copy_if(rows.begin() + lowest, rows.end(), std::back_inserter(kept),
                 [](Tag tag) { return tag != NULL_TAG; });
    assign_rows(std::move(kept));
    for (int i = lowest; i < ask_nm_rows(); ++i) ask_ith_row(i)->set_local_index(i);
    return removed;
}

// Answers the row itself when it was taken out, and null for a null row or one not held here.
TABNOT_row* TABNOT_section::remove_row(TABNOT_row* row) {
    return take_out_rows(1, &row).empty() ? nullptr : row;
}

void TABNOT_section::remove_rows(int count, TABNOT_row* const* given) {
    if (count > 0 && given) take_out_rows(count, given);
}

void TABNOT_section::replace_row(TABNOT_row* old, TABNOT_row* replacement) {
    if (!old || !replacement) OM::ThrowBadObjectError(NULL_TAG, "Orvik::TABNOT_row");
    const int at = old->ask_local_index();
    if (at >= 0 && at < ask_nm_rows() && rows[static_cast<std::size_t>(at)] == old->GetTag()) {
        // The replacement takes over the same slot, so no other row needs a new local index.
        store_rows(at, replacement->GetTag());
        replacement->set_local_index(at);
    }
    old->set_local_index(kNotInSection);
}

// The column's slot: its index when the slot there holds it, else the first slot that does;
// -1 when none does.
int TABNOT_section::find_col(const TABNOT_col* col) const {
    const int index = col->ask_index();
    if (index >= 0 && index < ask_nm_cols() &&
        cols[static_cast<std::size_t>(index)] == col->GetTag()) {
        return index;
    }
    const auto found = std::find(cols.begin(), cols.end(), col->GetTag());
    return found == cols.end() ? -1 : static_cast<int>(found - cols.begin());
}

// Inserts the column and its three line-display values together, which keeps that list at three
// times the number of columns, as the validity check demands. The values are copied from the
// previous column if it has a full triple here, otherwise from the default cell's bottom line.
void TABNOT_section::add_col(int position, TABNOT_col* col) {
    if (!col) OM::ThrowBadObjectError(NULL_TAG, "Orvik::TABNOT_col");
    const int count = ask_nm_cols();
    if (position < -1 || position > count) OM::ThrowIndexOutOfRange(position, -1, count);
    const int at = position == -1 ? count : position;

    std::array<int, 3> triple{};
    const TABNOT_col* prev = col->ask_prev();
    // Looked up before the insertion, while the slots of the columns and their triples still
    // correspond.
    const int prevAt = prev ? find_col(prev) : -1;
    if (prevAt >= 0 && 3 * prevAt + 3 <= static_cast<int>(col_header_line_display.size())) {
        for (int k = 0; k < 3; ++k) {
            triple[static_cast<std::size_t>(k)] =
                col_header_line_display[static_cast<std::size_t>(3 * prevAt + k)];
        }
    } else {
        HeldCellPrefs defaults;
        TABNOT_cell_ask_default_prefs(&defaults.record);
        std::copy(std::begin(defaults.record.bottom_line_cfw),
                  std::end(defaults.record.bottom_line_cfw), triple.begin());
    }

    insert_cols(at, col->GetTag());
    const int length = static_cast<int>(col_header_line_display.size());
    // If the list is shorter than the columns call for, the new triple goes at its end.
    const int first = std::min(3 * at, length);
    set_length_col_header_line_display(length + 3);
    // Moves from the end downwards so that no value is overwritten before it is copied. With at =
    // 1 and six values, places 3 to 5 move to 6 to 8, and the new triple fills 3 to 5.
    for (int i = length + 2; i >= first + 3; --i) {
        store_col_header_line_display(i, col_header_line_display[static_cast<std::size_t>(i - 3)]);
    }
    for (int k = 0; k < 3; ++k)
        store_col_header_line_display(first + k, triple[static_cast<std::size_t>(k)]);
}

// Takes out the column's slot, its display triple and the matching cell of each header shadow
// here. A null column or one without a slot gives null and changes nothing.
TABNOT_col* TABNOT_section::remove_col(TABNOT_col* col) {
    if (!col) return nullptr;
    const int at = find_col(col);
    if (at < 0) return nullptr;
    erase_cols(at);
    const int length = static_cast<int>(col_header_line_display.size());
    if (3 * at + 3 <= length) {
        // Closes the gap front to back: with nine values and at = 1, places 6 to 8 move to 3 to 5
        // and the list is cut to six.
        for (int i = 3 * at; i + 3 < length; ++i) {
            store_col_header_line_display(i,
                                          col_header_line_display[static_cast<std::size_t>(i + 3)]);
        }
        set_length_col_header_line_display(length - 3);
    }
    // The header rows' shadows in this section lose the same item, so that each shadow row
    // still repeats its header cell by cell.
    if (const TABNOT* table = ask_tabnote()) {
        for (int i = 0; i < table->ask_nm_header_rows(); ++i) {
            TABNOT_row* shadow = table->ask_ith_header_row(i)->ask_shadow(this);
            if (!shadow || at >= shadow->ask_nm_cells()) continue;
            // Taking the cell out of the row does not delete the object, so it is logged for
            // deletion separately.
            if (TABNOT_cell* removed = shadow->remove_cell(at))
                UPDATE_log_object_to_delete(removed->GetTag());
        }
    }
    return col;
}

void TABNOT_section::replace_col(TABNOT_col* old, TABNOT_col* replacement) {
    if (!old || !replacement) OM::ThrowBadObjectError(NULL_TAG, "Orvik::TABNOT_col");
    const int index = old->ask_index();
    if (index >= 0 && index < ask_nm_cols() &&
        cols[static_cast<std::size_t>(index)] == old->GetTag()) {
        // The display list is not touched, so the replacement inherits the old column's triple.
        store_cols(index, replacement->GetTag());
    } else if (index == kNotInSection) {
        const auto found = std::find(cols.begin(), cols.end(), old->GetTag());
        if (found != cols.end())
            store_cols(static_cast<int>(found - cols.begin()), replacement->GetTag());
    }
}

void TABNOT_section::ask_col_header_line_display(const TABNOT_col* col, int display[3]) const {
    const int index = col->ask_index();
    // The whole triple must exist: index 2 reads places 6 to 8 and so needs at least nine values.
    if (index < 0 || 3 * index + 3 > static_cast<int>(col_header_line_display.size())) {
        OM::VariableObject::ThrowIndexOutOfRange(index);
    }
    for (int k = 0; k < 3; ++k)
        display[k] = col_header_line_display[static_cast<std::size_t>(3 * index + k)];
}

void TABNOT_section::set_col_header_line_display(const TABNOT_col* col, const int display[3]) {
    const int index = col->ask_index();
    // A slot at the end would grow the list: only existing triples are written.
    if (index < 0 || 3 * index + 3 > static_cast<int>(col_header_line_display.size())) {
        OM::VariableObject::ThrowIndexOutOfRange(index);
    }
    for (int k = 0; k < 3; ++k) store_col_header_line_display(3 * index + k, display[k]);
}

// --- geometry ---

double TABNOT_section::ask_height() const {
    // Summed afresh on each call, so a changed row height shows at once; tags that give no row are
    // skipped, and an empty section has height 0.
    double height = 0.0;
    for (Tag tag : rows) {
        if (const TABNOT_row* row = TABNOT_row::TaggedObjectFromTag(tag))
            height += row->ask_height();
    }
    return height;
}

double TABNOT_section::ask_width() const {
    double width = 0.0;
    for (Tag tag : cols) {
        if (const TABNOT_col* col = TABNOT_col::TaggedObjectFromTag(tag)) width += col->ask_width();
    }
    return width;
}

// Finds the top left corner in part space, whichever corner the origin is attached to. For a
// bottom right attachment with width 10 and height 4, the plane offset is (-10, 4): left by the
// width and up by the height.
Math::Point3 TABNOT_section::ask_normalized_origin() const {
    Math::Point3 offset{};
    switch (attach_point) {
        case TABNOT_ATTACH_TOP_RIGHT: offset = {-ask_width(), 0.0, 0.0}; break;
        case TABNOT_ATTACH_BOTTOM_LEFT: offset = {0.0, ask_height(), 0.0}; break;
        case TABNOT_ATTACH_BOTTOM_RIGHT: offset = {-ask_width(), ask_height(), 0.0}; break;
        default: break;
    }
    // The offset is turned into part space before it is added, since the origin is already there.
    // The qualified call reads the base class's origin without virtual dispatch.
    return ANNOT_annotation::ask_origin() + PlaneToPart(ask_matrix(), offset);
}

bool TABNOT_section::implement_ask_box(double corners[12]) const {
    WriteCorners(Corners(*this), corners);
    // The corners are filled in either way; the answer only tells whether a table refers to the
    // section.
    return ask_tabnote() != nullptr;
}

// --- object-manager hooks ---

void TABNOT_section::implement_check_validity() {
    // Nothing is checked without an owning part or before that part is fully loaded. After that
    // each test reports on its own, so one call can give several messages.
    const Tag part = GetOwningPart();
    if (part == NULL_TAG || !PART_is_part_fully_loaded(part)) return;
    const auto report = [this](const std::string& text) {
        OM_check_message_with_severity(this, 5, text.c_str());
    };
    const int layer = RM_ask_display_data(this).layer;
    // Layer 0 is exempt: a section there may be empty, but must not have its display bit set, as
    // the last test checks.
    if (layer != 0 && rows.empty() && cols.empty()) {
        report("Sections on entity layer " + std::to_string(layer) +
               " must have at least one row or at least one column.");
    }
    if (col_header_line_display.size() != 3 * cols.size()) {
        report("col_header_line_display must have be three times the length of cols.");
    }
    if (header_location < TABNOT_HEADER_LOCATION_NONE ||
        header_location > TABNOT_HEADER_LOCATION_BELOW) {
        report("Header location out of range.");
    }
    if (attach_point < TABNOT_ATTACH_TOP_LEFT || attach_point > TABNOT_ATTACH_BOTTOM_RIGHT) {
        report("Attach point out of range.");
    }
    if (overflow_direction < TABNOT_OVERFLOW_LEFT || overflow_direction > TABNOT_OVERFLOW_DOWN) {
        report("Overflow direction out of range.");
    }
    if (!ask_tabnote()) report("Parent tabnote must be non null.");
    if (layer == 0 && ES_VDG_ask_display_bit(GetTag())) {
        report("Tabular note section's view dependency bit must not be set.");
    }
}

// Goes through the ordinary removal so that local indices, display triples and header shadow cells
// are adjusted too, instead of the list merely losing a tag.
int TABNOT_section::implement_on_reference_deleted(OM::Object* deleted,
                                                   const OM::AttributeId& attribute) {
    if (attribute == rowsAttId) {
        if (auto* row = dynamic_cast<TABNOT_row*>(deleted)) remove_row(row);
    } else if (attribute == colsAttId) {
        if (auto* col = dynamic_cast<TABNOT_col*>(deleted)) remove_col(col);
    }
    return OM::REFERENCE_ACTION_REMOVED;
}

}  // namespace Orvik

void TABNOT_section_ask_absolute_corners(const Orvik::TABNOT_section* section, double corners[12]) {
    if (!section) Orvik::OM::ThrowBadObjectError(NULL_TAG, "Orvik::TABNOT_section");
    const Tag tag = section->GetTag();
    if (OCC_is_occurrence(tag)) {
        // For an occurrence the corners are computed from its prototype, so they are the
        // prototype's.
        section = Orvik::TABNOT_section::TaggedObjectFromTag(OCC_ask_prototype(tag));
    }
    Orvik::WriteCorners(Orvik::Corners(*section), corners);
}

// Gives the row lines, then the column lines, then the four sides of a double border if there is
// one. Room for the border is always allocated: three rows and two columns take nine places, of
// which five or nine are filled, so callers must go by the returned count.
int TABNOT_section_ask_border_lines(const Orvik::TABNOT_section* section, TABNOT_line_t** lines) {
    if (!section) Orvik::OM::ThrowBadObjectError(NULL_TAG, "Orvik::TABNOT_section");
    const int nmRows = section->ask_nm_rows();
    const int nmCols = section->ask_nm_cols();
    auto out =
        Orvik::Memory::SmAllocate<TABNOT_line_t>(static_cast<std::size_t>(nmRows + nmCols + 4));
    int count = 0;
    for (int i = 0; i < nmRows; ++i) section->ask_ith_row(i)->ask_header_line(&out[count++]);
    for (int j = 0; j < nmCols; ++j) section->ask_ith_col(j)->ask_header_line(&out[count++]);
    if (section->att_use_double_width_border()) {
        // These lines are in section coordinates, with the top left corner at 0,0 and y negative
        // downwards. Width 10, height 4 and d 1 give right 11 and bottom -5; the four lines run
        // down the left, along the bottom, up the right and back along the top.
        const double d = section->att_border_width();
        const double right = section->ask_width() + d;
        const double bottom = -section->ask_height() - d;
        out[count++] = {{-d, d, 0.0}, {-d, bottom, 0.0}};
        out[count++] = {{-d, bottom, 0.0}, {right, bottom, 0.0}};
        out[count++] = {{right, bottom, 0.0}, {right, d, 0.0}};
        out[count++] = {{right, d, 0.0}, {-d, d, 0.0}};
    }
    *lines = out.release();
    return count;
}
