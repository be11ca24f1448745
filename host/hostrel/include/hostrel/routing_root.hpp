#pragma once
// The root a routing add-on keeps in a part. It is told of every parts-list member walk of the
// part, so that a routing bill of material can follow the parts lists.
#include <vector>

#include "zentrak/tag.hpp"

namespace Orvik::Part {

class RoutingModuleRoot {
public:
    virtual ~RoutingModuleRoot() = default;
    // The parts list and the members its walk found, in walk order.
    virtual void TakePlistMembers(Tag plist, const std::vector<Tag>& members) = 0;
    // The solid bodies a routing object (entity type 224) is built of, in order; none by default.
    virtual std::vector<Tag> AskRoutingObjectParts(Tag /*routingObject*/) { return {}; }
    // Whether the occurrence is one of the routing add-on's (its ID symbols point at geometry
    // the add-on chooses); false by default.
    virtual bool IsRoutingOccurrence(Tag /*occurrence*/) { return false; }
    // The geometry an ID symbol of the occurrence points at; 0 (none) by default.
    virtual Tag AskSymbolGeometry(Tag /*occurrence*/) { return NULL_TAG; }
};

// The part's routing module root; null when no routing add-on is active, the default.
RoutingModuleRoot* AskRoutingModuleRoot(Tag part);
// Sets (null: clears) the part's root; the add-on keeps ownership. Cleared at session reset.
void SetRoutingModuleRoot(Tag part, RoutingModuleRoot* root);

}  // namespace Orvik::Part
