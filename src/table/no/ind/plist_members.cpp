// Members of a parts list: the manual selections, the walk of the assembly that makes the member
// list, the queries, and the PDM manager's hook-up of hand-made rows.
#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <unordered_set>

#include "dromick/ztmgr.hpp"
#include "hostrel/part.hpp"
#include "hostrel/routing_root.hpp"
#include "hostrel/user_attributes.hpp"
#include "molvane/vde.hpp"
#include "orlith/pmtext_resolve.hpp"
#include "oskaline/rtenv.hpp"
#include "peldrin/assembly.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/referrers_of_class.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/tag_map.hpp"
#include "zentrak/tag_set.hpp"

namespace Orvik {

namespace {

using Table::PartsList::MemberList;

// Where the object stands in a list of the parts list, -1 when it is not there. A list holds the
// object only when the parts list refers to it, which the object's few referrers tell without a
// walk of a list that grows with the members.
int IndexIn(const PLIST& owner, const OM::RefVla& list, Tag object) {
    // The null tag is never treated as held, so callers may pass it without a test of their own.
    if (object == NULL_TAG) return -1;
    const std::span<const Tag> referrers = OM::OM_ask_referrer_entries(object);
    if (std::find(referrers.begin(), referrers.end(), owner.GetTag()) == referrers.end()) return -1;
    const auto found = std::find(list.begin(), list.end(), object);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

bool Holds(const PLIST& owner, const OM::RefVla& list, Tag object) {
    return IndexIn(owner, list, object) >= 0;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 can be in a plain char.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A mark whose value is anything but "off" (in any case) excludes.
bool CarriesMark(Tag occurrence, const char* title) {
    // Only a string attribute counts. "OFF" and "Off" leave the occurrence in, while an empty
    // value excludes it; without the attribute there is no mark.
    ES_attribute_value_t value;
    return ES_read_att_by_title(occurrence, title, ES_ATTR_TYPE_USER_STRING, &value) &&
           Lower(value.text) != "off";
}

// Here the attribute's mere presence decides, whatever its type or value, so "off" does not switch
// it off as it does in CarriesMark.
bool IsReferenceComponent(Tag occurrence) {
    return ES_read_att_by_title(occurrence, Table::PartsList::kReferenceComponent, ES_ATTR_TYPE_ANY,
                                nullptr) ||
           ES_VDE_is_drafting_component(occurrence);
}

bool RefersToAttribute(const std::string& text) {
    return text.find("<W") != std::string::npos || text.find("<w") != std::string::npos;
}

}  // namespace

// Takes the object out of all four lists, so that a choice made afterwards meets no older one for
// the same object.
void PLIST::clear_selection(Tag object) {
    if (const int i = IndexIn(*this, selected_members, object); i >= 0) erase_selected_members(i);
    if (const int i = IndexIn(*this, deselected_members, object); i >= 0)
        erase_deselected_members(i);
    if (const int i = IndexIn(*this, selected_subassemblies, object); i >= 0)
        erase_selected_subassemblies(i);
    if (const int i = IndexIn(*this, deselected_subassemblies, object); i >= 0)
        erase_deselected_subassemblies(i);
}

void PLIST::clear_subtree_selection(Tag occurrence) {
    // Depth first, children in order, without recursion: assemblies may be deep.
    std::vector<Tag> pending{occurrence};
    while (!pending.empty()) {
        const Tag current = pending.back();
        pending.pop_back();
        clear_selection(current);
        const std::vector<Tag> children = OCC_ask_children_of_part_occ(current);
        // Children are pushed in reverse because the last entry is taken first; the first child is
        // therefore visited next.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

// Makes the member selected by hand. A selection of it as a subassembly gives way, but a
// deselected subassembly stays: the occurrence is then listed itself while the parts below it stay
// out.
void PLIST::add_member(Tag member) {
    if (const int i = IndexIn(*this, deselected_members, member); i >= 0) {
        erase_deselected_members(i);
        // Only a member that had been deselected brings back rows hidden by hand, and only rows
        // whose keys it fits.
        for (PLIST_row* row : ask_plist_rows()) {
            if (row->is_manually_removed() && row->does_member_fit_based_on_keys(member))
                row->set_manually_removed(false);
        }
    }
    if (const int i = IndexIn(*this, selected_subassemblies, member); i >= 0)
        erase_selected_subassemblies(i);
    // The list holds a member once, however often it is added, but the callback is fired each
    // time.
    if (!Holds(*this, selected_members, member))
        insert_selected_members(static_cast<int>(selected_members.size()), member);
    PLIST_member_reason_data_t data{this, member, 0x100};
    PLIST_fire_callback_reason(PLIST_add_member_reason, &data);
}

// The mirror of add_member: a selected subassembly stays, so the parts below the occurrence can
// remain listed although it is left out itself.
void PLIST::remove_member(Tag member) {
    if (const int i = IndexIn(*this, selected_members, member); i >= 0) erase_selected_members(i);
    if (const int i = IndexIn(*this, deselected_subassemblies, member); i >= 0)
        erase_deselected_subassemblies(i);
    if (!Holds(*this, deselected_members, member))
        insert_deselected_members(static_cast<int>(deselected_members.size()), member);
    PLIST_member_reason_data_t data{this, member, 0x100};
    PLIST_fire_callback_reason(PLIST_remove_member_reason, &data);
}

// Choices made earlier anywhere below the occurrence are wiped first, so one entry speaks for the
// whole subtree; collect_members hands it down to the children. Choices made later for single
// parts still override it.
void PLIST::add_subassembly(Tag occurrence) {
    clear_subtree_selection(occurrence);
    insert_selected_subassemblies(static_cast<int>(selected_subassemblies.size()), occurrence);
    PLIST_member_reason_data_t data{this, occurrence, 0x101};
    PLIST_fire_callback_reason(PLIST_add_member_reason, &data);
}

// Works like add_subassembly in the other direction. The flags 0x101 set both calls apart from the
// 0x100 of single members in the callback data.
void PLIST::remove_subassembly(Tag occurrence) {
    clear_subtree_selection(occurrence);
    insert_deselected_subassemblies(static_cast<int>(deselected_subassemblies.size()), occurrence);
    PLIST_member_reason_data_t data{this, occurrence, 0x101};
    PLIST_fire_callback_reason(PLIST_remove_member_reason, &data);
}

// Drops all choices made by hand, so that the next walk goes by the structure alone. Lists that
// are empty already are not touched, and no callback is fired.
void PLIST::reset_members() {
    if (!selected_members.empty()) set_length_selected_members(0);
    if (!deselected_members.empty()) set_length_deselected_members(0);
    if (!selected_subassemblies.empty()) set_length_selected_subassemblies(0);
    if (!deselected_subassemblies.empty()) set_length_deselected_subassemblies(0);
}

std::vector<Tag> PLIST::ask_selected_members() const { return selected_members.ToVector(); }
std::vector<Tag> PLIST::ask_deselected_members() const { return deselected_members.ToVector(); }
std::vector<Tag> PLIST::ask_selected_subassemblies() const {
    return selected_subassemblies.ToVector();
}
std::vector<Tag> PLIST::ask_deselected_subassemblies() const {
    return deselected_subassemblies.ToVector();
}

bool PLIST::is_manually_selected_member(Tag object) const {
    return Holds(*this, selected_members, object);
}
bool PLIST::is_manually_deselected_member(Tag object) const {
    return Holds(*this, deselected_members, object);
}
bool PLIST::is_manually_selected_subassy(Tag object) const {
    return Holds(*this, selected_subassemblies, object);
}
bool PLIST::is_manually_deselected_subassy(Tag object) const {
    return Holds(*this, deselected_subassemblies, object);
}

// One selected ancestor at any height is enough. Deselections in between are not looked at, so an
// occurrence can count as included here and as excluded in the next method. An object that is no
// part occurrence has only its own entries.
bool PLIST::is_manually_included_component(Tag occurrence) const {
    if (is_manually_selected_member(occurrence) || is_manually_selected_subassy(occurrence))
        return true;
    if (!OCC_is_part_occurrence_p(occurrence)) return false;
    for (Tag up = OCC_ask_parent_part_occ(occurrence); up != NULL_TAG;
         up = OCC_ask_parent_part_occ(up)) {
        if (is_manually_selected_subassy(up)) return true;
    }
    return false;
}

// Looks upward like is_manually_included_component, but for deselected subassemblies.
bool PLIST::is_manually_excluded_component(Tag occurrence) const {
    if (is_manually_deselected_member(occurrence) || is_manually_deselected_subassy(occurrence))
        return true;
    if (!OCC_is_part_occurrence_p(occurrence)) return false;
    for (Tag up = OCC_ask_parent_part_occ(occurrence); up != NULL_TAG;
         up = OCC_ask_parent_part_occ(up)) {
        if (is_manually_deselected_subassy(up)) return true;
    }
    return false;
}

// Goes by the object's referrers, not through the table. A row that refers to the object without
// having it as a member does not count, nor does a row of another parts list. Null when no row
// holds it.
PLIST_row* PLIST::ask_row_of_member(Tag object) const {
    // The first such row in tag order: the lowest tag among them.
    const Tag first = Table::LowestReferrerOfClass(object, PLIST_rowClassId, [&](Tag referrer) {
        return PLIST_row::ask_plist_of(referrer) == this &&
               static_cast<const PLIST_row*>(TAG_ask_pointer_of_tag(referrer))
                   ->contains_member(object);
    });
    return first == NULL_TAG ? nullptr : static_cast<PLIST_row*>(TAG_ask_pointer_of_tag(first));
}

bool PLIST::is_member(Tag object) const { return ask_row_of_member(object) != nullptr; }

// Adds up the rows' counts, so a member standing in two rows counts twice.
int PLIST::count_members() const {
    int count = 0;
    for (const PLIST_row* row : ask_plist_rows()) count += row->ask_nm_members();
    return count;
}

// Walks depth first: enter decides about an occurrence on the way down, leave appends it on the
// way up, so parts come before the assembly that holds them. The walk also changes the parts list,
// as it drops selections of excluded occurrences.
void PLIST::collect_members(Tag start, MemberList* list) {
    const Tag part = GetOwningPart();
    if (start == NULL_TAG) start = OCC_ask_root_part_occ(part);
    const bool pdm = RTENV_ask_ztmanager_active();
    // One frame per occurrence being visited: its flags, and its children still to visit (from
    // the last to the first).
    struct Frame {
        Tag occurrence;
        int level;
        // Whether the occurrence itself is listed; subtree is what its children start from. The
        // two are separate, so an assembly can be left out while its parts are in.
        bool member;
        bool subtree;
        std::vector<Tag> children;
    };
    // The manual selections as they stand when the walk starts, kept in step with what the walk
    // drops: every occurrence is asked about, and a converted parts list selects each of its
    // members by hand, so walking the lists for each would grow with the square of the members.
    const auto asSet = [](const OM::RefVla& list) {
        return std::unordered_set<Tag>(list.begin(), list.end());
    };
    std::unordered_set<Tag> selectedMembers = asSet(selected_members);
    const std::unordered_set<Tag> deselectedMembers = asSet(deselected_members);
    std::unordered_set<Tag> selectedSubassemblies = asSet(selected_subassemblies);
    const std::unordered_set<Tag> deselectedSubassemblies = asSet(deselected_subassemblies);
    auto enter = [&](Tag occurrence, int level, bool inherited) {
        // The inherited value holds until an entry for this very occurrence, a mark or a level
        // rule changes it.
        Frame frame{occurrence, level, false, inherited, {}};
        const bool isOccurrence = OCC_is_part_occurrence_p(occurrence);
        if (isOccurrence && OCC_is_descendable(occurrence) &&
            (!IsRoutingBom() || IsRoutingBomIncludeComponentsSet()))
            frame.children = OCC_ask_children_of_part_occ(occurrence);
        // An occurrence that is not descended into counts as a leaf, even if it has children, and
        // so passes the leaves_only test.
        const bool leaf = frame.children.empty();
        if (selectedSubassemblies.contains(occurrence))
            frame.subtree = true;
        else if (deselectedSubassemblies.contains(occurrence))
            frame.subtree = false;
        // The structure rules below apply to members selected by hand too. They are skipped where
        // the occurrence is out already.
        bool structural = true;
        if (selectedMembers.contains(occurrence)) {
            frame.member = true;
        } else if (deselectedMembers.contains(occurrence)) {
            frame.member = false;
            structural = false;
        } else {
            frame.member = frame.subtree;
            structural = frame.subtree;
        }
        if (structural) {
            // The start is at level 0 and never listed as an occurrence; with master_model, level
            // 1 is left out too, so the first members are at level 2.
            if (level < 1 || (master_model && level < 2) || (!leaf && leaves_only))
                frame.member = false;
        }
        // The occurrence itself may still be listed; only its children lose the inherited
        // inclusion.
        if (pdm && ZTMGR_ask_reference_only(occurrence)) frame.subtree = false;
        const bool reference = IsReferenceComponent(occurrence);
        // The working set is changed along with the stored list, and a look at the set spares the
        // search of the list for occurrences that were not selected.
        auto dropSelection = [&] {
            if (selectedMembers.erase(occurrence))
                if (const int i = IndexIn(*this, selected_members, occurrence); i >= 0)
                    erase_selected_members(i);
            if (selectedSubassemblies.erase(occurrence))
                if (const int i = IndexIn(*this, selected_subassemblies, occurrence); i >= 0)
                    erase_selected_subassemblies(i);
        };
        // This mark takes out the occurrence alone; its children still inherit the subtree value.
        // The next test takes them out as well, though a child selected by hand can still be
        // listed.
        if (reference || CarriesMark(occurrence, Table::PartsList::kIgnoreMember)) {
            frame.member = false;
            dropSelection();
        }
        if (reference || CarriesMark(occurrence, Table::PartsList::kIgnoreSubassembly)) {
            frame.member = frame.subtree = false;
            dropSelection();
        }
        // Comes last, so it also limits subassemblies selected by hand. Without master_model,
        // level 1 is still included by the start, but passes nothing on to level 2; with it,
        // everything shifts down by one level.
        if (top_level_only && level >= (master_model ? 2 : 1)) frame.subtree = false;
        return frame;
    };
    auto leave = [&](const Frame& frame) {
        if (frame.member) list->Append(ES_SHADOW_ask_vde_entity(frame.occurrence), frame.level);
        // Visited occurrences are reported to the callback even when they are not members. It can
        // put further objects into the temporary set, which are listed at the same level and need
        // not be occurrences.
        if (!OCC_is_part_occurrence_p(frame.occurrence)) return;
        OM::TagSet* extra = OM::TagSetFactory::object(NULL_TAG);
        const OM::DeleteAtScopeEnd deleteSet(extra->GetTag());
        PLIST_visit_part_data_t data{this, frame.occurrence, frame.member, extra};
        PLIST_fire_callback_reason(PLIST_on_visit_part_reason, &data);
        for (const Tag object : extra->AskMembers()) list->Append(object, frame.level);
    };
    if (start != NULL_TAG) {
        std::vector<Frame> stack;
        // The start counts as included, so without other choices everything below it is in.
        stack.push_back(enter(start, 0, true));
        while (!stack.empty()) {
            // The reference must not be used after the push below, which may move the frames.
            // Level and flag are therefore copied first.
            Frame& top = stack.back();
            if (!top.children.empty()) {
                const Tag child = top.children.back();
                top.children.pop_back();
                const int level = top.level + 1;
                const bool inherited = top.subtree;
                stack.push_back(enter(child, level, inherited));
                continue;
            }
            const Frame done = std::move(top);
            stack.pop_back();
            leave(done);
        }
    }
    // Objects selected by hand that are no part occurrences cannot be met in the walk, so they are
    // added here at level 0. Selected occurrences outside the start's subtree are not added.
    for (const Tag object : selected_members.Get()) {
        if (!OCC_is_part_occurrence_p(object)) list->Append(object, 0);
    }
    // Handed over last, when the list is complete, in the same order.
    if (Part::RoutingModuleRoot* routing = Part::AskRoutingModuleRoot(GetOwningPart())) {
        std::vector<Tag> members;
        members.reserve(list->entries.size());
        for (const auto& entry : list->entries) members.push_back(entry.member);
        routing->TakePlistMembers(GetTag(), members);
    }
}

// This is the full walk with its callbacks and dropped selections, not a plain query.
std::vector<Tag> PLIST::ask_complete_member_set(Tag start) {
    MemberList list;
    collect_members(start, &list);
    std::vector<Tag> members;
    members.reserve(list.entries.size());
    for (const auto& entry : list.entries) members.push_back(entry.member);
    return members;
}

// The start itself is not reported. Children are followed here without the descend and routing
// tests of collect_members, so occurrences that the member walk never reached are included.
std::vector<Tag> PLIST::ask_nonmember_set(Tag start) {
    // The occurrences below the start that the member walk leaves out, in walk order.
    MemberList list;
    collect_members(start, &list);
    const Tag root = start != NULL_TAG ? start : OCC_ask_root_part_occ(GetOwningPart());
    std::vector<Tag> nonmembers;
    std::vector<Tag> pending = OCC_ask_children_of_part_occ(root);
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const Tag current = pending.back();
        pending.pop_back();
        // The member list holds the entity and not the occurrence, so the same conversion is
        // needed before asking the set.
        if (!list.set->IsMember(ES_SHADOW_ask_vde_entity(current))) nonmembers.push_back(current);
        const std::vector<Tag> children = OCC_ask_children_of_part_occ(current);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return nonmembers;
}

void PLIST::drop_stub_views() {
    // Goes from the last view to the first, so that removing one does not shift those still to be
    // looked at.
    for (int i = static_cast<int>(views.size()) - 1; i >= 0; --i) {
        const Tag view = views[static_cast<std::size_t>(i)];
        if (OM_is_stub(TAG_ask_pointer_of_tag(view))) remove_view(view);
    }
}

// Manual rows are handed over with a null member, and the manager fills in the members it finds.
// Rows that still have null afterwards remain manual.
void PLIST::hookup_manual_rows() {
    OM::TagMap rowsToMembers;
    for (const PLIST_row* row : ask_plist_rows()) {
        if (row->is_manual()) rowsToMembers.Insert(row->GetTag(), NULL_TAG);
    }
    if (rowsToMembers.Size() > 0) {
        ZTMGR_hookup_NGC_as_member(&rowsToMembers, GetOwningPart());
        for (const auto& [rowTag, member] : rowsToMembers.Entries()) {
            if (member == NULL_TAG) continue;
            auto* row = static_cast<PLIST_row*>(TAG_ask_pointer_of_tag(rowTag));
            // From here on the row is an ordinary one: clean_up_rows may take it out once it has
            // no members.
            row->SetManual(false);
            row->add_member(member);
            for (int j = 0; j < ask_nm_cols(); ++j) {
                auto* col = dynamic_cast<PLIST_col*>(ask_ith_col(j));
                if (!col) continue;
                const std::string& text = col->ask_default_string();
                // Only quantity and attribute columns go back to the column's default text, so
                // that they follow the new member. Texts typed into the other columns stay.
                if (text != "$~Q" && !RefersToAttribute(text)) continue;
                if (TABNOT_cell* cell = col->ask_cell_of_row(row)) {
                    const TEXT_owned_t given(TEXT_create(text.c_str()));
                    cell->set_cell_text(given.get());
                }
            }
        }
    }
    // Undo-logged, so that taking back the update also lets the hook-up run again.
    store_m_plistUpgradeData(1);
}

}  // namespace Orvik
