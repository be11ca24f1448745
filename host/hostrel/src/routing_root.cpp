/*
 * Keeps a root pointer per part for the session: setting null removes the entry, and asking for a
 * part without one gives null. The pointers are not owned, so a reset forgets them and deletes
 * nothing.
 */
#include "hostrel/routing_root.hpp"

#include <unordered_map>

#include "zentrak/session.hpp"

namespace Orvik::Part {

namespace {

std::unordered_map<Tag, RoutingModuleRoot*>& Roots() {
    static std::unordered_map<Tag, RoutingModuleRoot*> roots;
    return roots;
}

[[maybe_unused]] const bool registered = (Host::AddSessionReset([] { Roots().clear(); }), true);

}  // namespace

RoutingModuleRoot* AskRoutingModuleRoot(Tag part) {
    const auto found = Roots().find(part);
    return found == Roots().end() ? nullptr : found->second;
}

void SetRoutingModuleRoot(Tag part, RoutingModuleRoot* root) {
    if (root)
        Roots()[part] = root;
    else
        Roots().erase(part);
}

}  // namespace Orvik::Part
