/*
 * Keeps a column's place, width and sort key within its table. Neighbours are found through the
 * column's index in the table's list, checked against the entry there. An update sets grid_x, the
 * right edge, from the previous column's grid_x plus the own width, so columns must be updated
 * from left to right. The header line and the grid line are drawn from these stored edges, and the
 * validity check compares the column with its table and sections.
 */
#include "table/no/ind/tabnot_col.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/info.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"

namespace Orvik {

void TABNOT_col::init_object(Tag owner, double width) {
    init_array(owner);
    store_width(static_cast<float>(width));
    set_sort_data({0, 0});
}

TABNOT* TABNOT_col::ask_tabnote() const { return static_cast<TABNOT*>(ask_parent(TABNOTClassId)); }

TABNOT_col* TABNOT_col::ask_relative_col(int offset) const {
    const TABNOT* table = ask_tabnote();
    if (!table) return nullptr;
    const OM::RefVla& cols = table->att_cols();
    const long count = static_cast<long>(cols.size());
    // A column taken out of the table (index -2) has no neighbours.
    if (vla_index < 0 || vla_index >= count ||
        cols[static_cast<std::size_t>(vla_index)] != GetTag())
        return nullptr;
    const long target = static_cast<long>(vla_index) + offset;
    if (target < 0 || target >= count) return nullptr;
    return TaggedObjectFromTag(cols[static_cast<std::size_t>(target)]);
}

// An unlisted column is refused before anything is added, since its index says nothing about the
// table. With 5 columns and index 3, offset 4 needs 3 + 4 - 5 + 1 = 3 more at the end, and offset
// -5 needs -(3 - 5) = 2 in front. Each front copy goes in at position 0, so the last one made is
// the one asked for.
TABNOT_col* TABNOT_col::ask_relative_col_auto_expand(int offset) {
    if (TABNOT_col* col = ask_relative_col(offset)) return col;
    TABNOT* table = ask_tabnote();
    if (!table || ask_relative_col(0) != this) return nullptr;
    const long count = static_cast<long>(table->att_cols().size());
    const long missing = offset >= 0 ? vla_index + offset - count + 1 : -(vla_index + offset);
    const int position = offset >= 0 ? -1 : 0;
    TABNOT_col* added = nullptr;
    for (long i = 0; i < missing; ++i) {
        added = copy_object();
        table->add_col(position, added);
    }
    return added;
}

double TABNOT_col::ask_width() const { return width; }

// The width is held as a float, so ask_width may differ slightly from the value given. The resize
// mark stays until init_update clears it.
void TABNOT_col::set_width(double value) {
    store_width(static_cast<float>(value));
    store_has_resized(true);
}

void TABNOT_col::set_sort_data(const TABNOT_sort_data_t& data) {
    // The range-checked index goes first, so a refused record stores nothing.
    store_sort_index(data.sort_index);
    store_sort_direction(data.sort_direction);
}

// Runs from the previous column's right edge to this one's: after an update, widths 20 and 30 put
// the second column's line from x 20 to x 50.
void TABNOT_col::ask_header_line(TABNOT_line_t* line) const {
    const TABNOT_col* previous = ask_prev();
    *line = {{previous ? previous->ask_grid_x() : 0.0, 0.0, 0.0}, {ask_grid_x(), 0.0, 0.0}};
}

void TABNOT_col::ask_gline_endpoints(const TABNOT_section* section, Math::Point3& start,
                                     Math::Point3& end) {
    const Math::Point3 origin = section->ask_normalized_origin();
    // A later section shows fewer rows than the column has cells: it ends at the section's own
    // last row.
    const Tag last = EntryOrLast(section->att_rows(), ask_nm_cells() - 1);
    // Without a row the height is 0 and the line shrinks to a point at the section's top.
    const double y = last ? TABNOT_row::TaggedObjectFromTag(last)->ask_grid_y() : 0.0;
    start = {origin.x + ask_grid_x(), origin.y, 0.0};
    end = {origin.x + ask_grid_x(), origin.y + y, 0.0};
}

TABNOT_col* TABNOT_col::copy_object() { return TABNOT_colFactory::object(GetTag(), width); }

// Widths 20, 30 and 15 give grid_x 20, 50 and 65. A previous column that is not yet updated would
// pass its old edge on to this one and those after it.
int TABNOT_col::do_update() {
    if (!ask_tabnote()) return 0;
    const TABNOT_col* previous = ask_prev();
    set_grid_x((previous ? previous->ask_grid_x() : 0.0) + ask_width());
    return 1;
}

void TABNOT_col::annotation_info(ANNOT_INFO_data_t* data) {
    ANNOT_INFO_add_info_double(data, 3, "Column Width", ask_width());
}

// Only the caller's pointers change places; the columns keep their positions in the table.
void TABNOT_col_order_cols(TABNOT_col** first, TABNOT_col** second) {
    if ((*first)->compare(*second) > 0) std::swap(*first, *second);
}

void TABNOT_col::implement_check_validity() {
    // The checks follow references to the table and sections, so they wait until the part is fully
    // loaded.
    const Tag part = GetOwningPart();
    if (part == NULL_TAG || !PART_is_part_fully_loaded(part)) return;
    if (sort_direction != 0 && sort_direction != 1) check_message("Sort direction is invalid.");

    const TABNOT* table = ask_tabnote();
    if (!table)
        check_message("TABNOT_col must be associated with a tabular note.");
    else if (RM_ask_type_and_subtype(this).type != kTabularNoteType)
        check_message("TABNOT_col must be RM_tabular_note_type.");

    // The reverse index lists a section once per reference; each is checked once.
    std::vector<Tag> sections;
    for (Tag referrer : OM::OM_ask_referrers(GetTag())) {
        const OM::Object* object = TAG_ask_pointer_of_tag(referrer);
        if (object && OM::IsSubClass(object->GetClassId(), TABNOT_sectionClassId))
            sections.push_back(referrer);
    }
    // unique drops only equal neighbours, so the tags are sorted first: 7, 3, 7 becomes 3, 7.
    std::sort(sections.begin(), sections.end());
    sections.erase(std::unique(sections.begin(), sections.end()), sections.end());
    if (sections.empty()) check_message("TABNOT_col must have at least one section.");
    for (Tag section : sections) {
        if (RM_ask_type_and_subtype(TAG_ask_pointer_of_tag(section)).type != kTabularNoteType)
            check_message("TABNOT_col section must be RM_tabular_note_type.");
    }

    if (ES_VDG_ask_first_view(GetTag()) != NULL_TAG)
        check_message("Tabular note must not have a view dependency record.");
    else if (ES_VDG_ask_display_bit(GetTag()))
        check_message("Tabular note's view dependency bit must refer to Tabular note column.");

    // Without a table the count is 0, so an index of 0 or more is reported too. Index -2, a column
    // taken out of its table, and -1 pass, and a column on layer 0 is not checked.
    const int nmCols = table ? static_cast<int>(table->att_cols().size()) : 0;
    if (RM_ask_display_data(this).layer != 0 && (vla_index >= nmCols || vla_index < -2))
        check_message("Vla_index %u cannot be greater than or equal to the number of columns%u.",
                      static_cast<unsigned>(vla_index), static_cast<unsigned>(nmCols));
}

}  // namespace Orvik
