/*
 * Keeps the cells of a row or column as an ordered list of tags, turning a tag into a cell pointer
 * when an item is read. Edits go through the store, insert, erase and assign calls of items, and
 * both removals check their positions before changing anything. A cell taken out or replaced here
 * is only unlisted, not deleted. A new array is set up by init_array, while the transfer and
 * validity hooks work on one that already exists.
 */
#include "table/no/ind/tabnot_array.hpp"

#include <cstdarg>
#include <cstdio>

#include "hostrel/part.hpp"
#include "molvane/view_dependency.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_spreadsheet.hpp"
#include "table/no/ind/tabnot_ss_cell.hpp"

namespace Orvik {

namespace {

Tag TagOf(const TABNOT_cell* cell) { return OM_ask_object_tag(cell); }

}  // namespace

TABNOT_cell* TABNOT_array::ask_ith_item(int index) const {
    return TABNOT_cell::TaggedObjectFromTag(att_items(index));
}

void TABNOT_array::set_ith_item(int index, TABNOT_cell* item) { store_items(index, TagOf(item)); }

OM::Object* TABNOT_array::ask_parent(OM::ClassId cls) const {
    return OM::OM_ask_first_referrer_object_of_class(GetTag(), cls);
}

void TABNOT_array::insert_item(int position, TABNOT_cell* item) {
    // With three items, -1 becomes position 3, one past the last.
    insert_items(position == -1 ? ask_nm_items() : position, TagOf(item));
}

TABNOT_cell* TABNOT_array::remove_item(int position) {
    if (position < 0 || position >= ask_nm_items())
        OM::VariableObject::ThrowIndexOutOfRange(position);
    // Read before the erase, because afterwards the slot holds the next cell.
    TABNOT_cell* removed = ask_ith_item(position);
    erase_items(position);
    return removed;
}

void TABNOT_array::remove_items(const std::vector<int>& descending) {
    for (const int position : descending) {
        if (position < 0 || position >= ask_nm_items())
            OM::VariableObject::ThrowIndexOutOfRange(position);
    }
    // A few go one by one; many leave in one pass, since each erase shifts the rest of the list.
    constexpr std::size_t kOneByOne = 256;
    if (descending.size() <= kOneByOne) {
        // Highest first keeps the remaining positions valid: erasing 1 before 4 would move item 4
        // to place 3.
        for (const int position : descending) erase_items(position);
        return;
    }
    std::vector<bool> gone(items.size(), false);
    // Marking by position makes the order of the list irrelevant on this path.
    for (const int position : descending) gone[static_cast<std::size_t>(position)] = true;
    std::vector<Tag> kept;
    kept.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!gone[i]) kept.push_back(items[i]);
    assign_items(std::move(kept));
}

void TABNOT_array::replace_item(const TABNOT_cell* old, TABNOT_cell* replacement) {
    const Tag oldTag = TagOf(old);
    for (int i = 0; i < ask_nm_items(); ++i) {
        if (items[static_cast<std::size_t>(i)] == oldTag) {
            store_items(i, TagOf(replacement));
            return;
        }
    }
}

void TABNOT_array::init_array(Tag owner) {
    init_displayable_entity(this, owner);
    ES_VDG_remove(GetTag(), NULL_TAG);
    ES_VDG_set_display_bit(GetTag(), false);
    OCC_made_occurrenced(GetTag());
    store_vla_index(-2);
}

void TABNOT_array::check_message(const char* format, ...) const {
    char text[256];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 255 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OM_check_message_with_severity(this, 5, text);
}

Tag TABNOT_array::EntryOrLast(const OM::RefVla& list, int index) {
    if (list.empty()) return NULL_TAG;
    // A negative index also falls through to the last entry: in a list of three, -2 and 5 both
    // give entry 2.
    if (index >= 0 && static_cast<std::size_t>(index) < list.size())
        return list[static_cast<std::size_t>(index)];
    return list[list.size() - 1];
}

void TABNOT_array::implement_fixup_xfered_object() {
    const Tag view = ES_VDG_ask_first_view(GetTag());
    if (view != NULL_TAG) ES_VDG_remove_dependent_in_view(GetTag(), view);
}

void TABNOT_array::implement_check_validity() {
    const Tag part = GetOwningPart();
    // In a partly loaded part a tag may have no object yet, which the loop would report as a wrong
    // item.
    if (part == NULL_TAG || !PART_is_part_fully_loaded(part)) return;
    for (Tag item : items) {
        const OM::Object* object = TAG_ask_pointer_of_tag(item);
        if (!object || !OM::IsSubClass(object->GetClassId(), TABNOT_cellClassId)) {
            OM_check_message_with_severity(this, 5, "Items must be subclass of TABNOT_cell.");
            // One message per array is enough, so the first bad item ends the check.
            return;
        }
    }
}

bool TABNOT_array::has_a_private_ss_cell() const {
    for (const Tag item : items) {
        // The cast gives null for other kinds of cell and for a tag without an object, so both are
        // passed over.
        const auto* cell = dynamic_cast<const TABNOT_ss_cell*>(TAG_ask_pointer_of_tag(item));
        if (cell && TABNOT_is_a_private_ss(cell->att_referenced_spreadsheet())) return true;
    }
    return false;
}

}  // namespace Orvik
