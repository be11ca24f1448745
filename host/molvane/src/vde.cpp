/*
 * Holds two session tables, a set of tags marked as drafting components and a map from an object
 * to its entity, both filled by the setters and emptied together at a session reset.
 */
#include "molvane/vde.hpp"

#include <unordered_map>
#include <unordered_set>

#include "zentrak/session.hpp"

namespace {

struct State {
    std::unordered_set<Tag> draftingComponents;
    std::unordered_map<Tag, Tag> entities;
};

State& Get() {
    static State state;
    return state;
}
[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Get() = State{}; }), true);

}  // namespace

bool ES_VDE_is_drafting_component(Tag component) {
    return Get().draftingComponents.contains(component);
}

void ES_VDE_set_drafting_component_for_test(Tag component, bool on) {
    if (on)
        Get().draftingComponents.insert(component);
    else
        Get().draftingComponents.erase(component);
}

Tag ES_SHADOW_ask_vde_entity(Tag object) {
    const auto found = Get().entities.find(object);
    // An object without an entry answers with its own tag, so callers need no separate case for
    // it.
    return found == Get().entities.end() ? object : found->second;
}

void ES_SHADOW_set_vde_entity_for_test(Tag object, Tag entity) { Get().entities[object] = entity; }
