/*
 * Remembers only the hidden components, so one that was never mentioned answers visible and an
 * empty set is the fresh state.
 */
#include "vardel/assembly_display.hpp"

#include <unordered_set>

#include "zentrak/session.hpp"

namespace {

std::unordered_set<Tag>& Hidden() {
    static std::unordered_set<Tag> hidden;
    return hidden;
}
[[maybe_unused]] const bool reset = (Orvik::Host::AddSessionReset([] { Hidden().clear(); }), true);

}  // namespace

bool ASSY_is_geom_visible(Tag component) { return !Hidden().contains(component); }

void ASSY_set_geom_visible_for_test(Tag component, bool visible) {
    if (visible)
        Hidden().erase(component);
    else
        Hidden().insert(component);
}
