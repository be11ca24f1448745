// View-dependency records and display bits of entities.
#include "molvane/view_dependency.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hostrel/entity.hpp"
#include "live.hpp"
#include "molvane/view.hpp"
#include "zentrak/session.hpp"

namespace {

struct Dependencies {
    // Each entity's views in the order made: the first answers ES_VDG_ask_first_view.
    std::unordered_map<Tag, std::vector<Tag>> viewsOf;
    // Every (entity, view) record, for the membership test.
    std::unordered_set<std::uint64_t> records;
    // Each view's dependent entities, so that what lies in a view is found without a search.
    std::unordered_map<Tag, std::unordered_set<Tag>> dependentsOf;
    std::unordered_set<Tag> displayBits;
};

Dependencies& State() {
    static Dependencies state;
    return state;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { State() = Dependencies{}; }), true);

std::uint64_t Key(Tag entity, Tag view) { return (std::uint64_t{entity} << 32) | view; }

void DropDependent(Dependencies& state, Tag entity, Tag view) {
    const auto found = state.dependentsOf.find(view);
    if (found == state.dependentsOf.end()) return;
    found->second.erase(entity);
    if (found->second.empty()) state.dependentsOf.erase(found);
}

void CheckEntity(Tag entity) {
    Orvik::Molvane::Live<Orvik::RM_displayable_entity>(entity, "Orvik::RM_displayable_entity");
}

}  // namespace

void ES_VDG_make_dependent(Tag entity, Tag view) {
    CheckEntity(entity);
    Orvik::Molvane::Live<Orvik::VIEW_base>(view, "Orvik::VIEW_base");
    Dependencies& state = State();
    if (!state.records.insert(Key(entity, view)).second) return;
    state.viewsOf[entity].push_back(view);
    state.dependentsOf[view].insert(entity);
}

bool ES_VDG_remove_dependent_in_view(Tag entity, Tag view) {
    Dependencies& state = State();
    if (state.records.erase(Key(entity, view)) == 0) return false;
    DropDependent(state, entity, view);
    const auto found = state.viewsOf.find(entity);
    std::vector<Tag>& views = found->second;
    views.erase(std::find(views.begin(), views.end(), view));
    if (views.empty()) state.viewsOf.erase(found);
    return true;
}

bool ES_VDG_remove(Tag entity, Tag view) {
    if (view != NULL_TAG) return ES_VDG_remove_dependent_in_view(entity, view);
    Dependencies& state = State();
    const auto found = state.viewsOf.find(entity);
    if (found == state.viewsOf.end()) return false;
    for (const Tag each : found->second) {
        state.records.erase(Key(entity, each));
        DropDependent(state, entity, each);
    }
    state.viewsOf.erase(found);
    return true;
}

Tag ES_VDG_ask_first_view(Tag entity) {
    const Dependencies& state = State();
    const auto found = state.viewsOf.find(entity);
    return found == state.viewsOf.end() ? NULL_TAG : found->second.front();
}

bool ES_VDG_is_dependent_in_view(Tag entity, Tag view) {
    return State().records.contains(Key(entity, view));
}

std::vector<Tag> ES_VDG_ask_dependents(Tag view) {
    const Dependencies& state = State();
    const auto found = state.dependentsOf.find(view);
    if (found == state.dependentsOf.end()) return {};
    return {found->second.begin(), found->second.end()};
}

void ES_VDG_set_display_bit(Tag entity, bool on) {
    CheckEntity(entity);
    if (on) {
        State().displayBits.insert(entity);
    } else {
        State().displayBits.erase(entity);
    }
}

bool ES_VDG_ask_display_bit(Tag entity) { return State().displayBits.contains(entity); }
