// Facets of components in facet views and the points made on them.
#include "molvane/facet.hpp"

#include <array>
#include <unordered_map>

#include "calvoro/curve.hpp"
#include "hostrel/record.hpp"
#include "molvane/view_dependency.hpp"
#include "peldrin/occurrence.hpp"
#include "zentrak/error.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/session.hpp"

namespace Orvik {

// Zero is in place before any dynamic initializer runs, so an id stored during registration is not
// overwritten later.
constinit OM::ClassId DMV_facetClassId = 0;

namespace {

// Facets by component in creation order, anchors by facet, and the facet behind each point. No
// entry is dropped when its object dies; the tables are emptied only by a session reset, so dead
// tags may stand in them.
struct Facets {
    std::unordered_map<Tag, std::vector<Tag>> ofComponent;
    std::unordered_map<Tag, std::array<double, 3>> anchors;
    std::unordered_map<Tag, Tag> pointFacet;
};

Facets& State() {
    static Facets state;
    return state;
}
[[maybe_unused]] const bool reset = (Host::AddSessionReset([] { State() = Facets{}; }), true);

const OM::HostClassRegistrations registration{DMV_facet::Register()};

// A dead tag raises here, so callers go on only with a live object's part.
Tag PartOf(Tag object) {
    const OM::Object* live = TAG_ask_pointer_of_tag(object);
    if (!live) OM::ThrowDeletedTagError(object, "object");
    return live->GetOwningPart();
}

}  // namespace

DMV_facet::DMV_facet(int value, void* pointer) : RM_displayable_entity(value, pointer) {}
DMV_facet::~DMV_facet() = default;
OM::ClassRegistrant* DMV_facet::Register() {
    return OM::RegisterHostClass<DMV_facet>("Orvik::DMV_facet", DMV_facetClassId, 1000,
                                            "Orvik::RM_displayable_entity", "Orvik::DMV");
}

}  // namespace Orvik

Tag DMV_facet_create_for_test(Tag component, Tag view, const double anchor[3], bool withRecord) {
    // The scope must stand before the object is created, so that the facet is made in the
    // component's own part.
    const Orvik::OM::CreationPartScope scope(Orvik::PartOf(component));
    const Tag facet = OM_create_object(Orvik::DMV_facetClassId);
    // This raises for a view that is not live, before the tables below have been given the facet.
    ES_VDG_make_dependent(facet, view);
    if (withRecord) RM_set_record_values_for_test(facet, DMV_FACET_RECORD_CODE, {1});
    Orvik::State().anchors[facet] = {anchor[0], anchor[1], anchor[2]};
    Orvik::State().ofComponent[component].push_back(facet);
    return facet;
}

std::vector<Tag> DMV_facet_ask_component_facets(Tag component) {
    std::vector<Tag> facets;
    if (const auto found = Orvik::State().ofComponent.find(component);
        found != Orvik::State().ofComponent.end()) {
        // Dead facets stay in the stored list and are passed over here.
        for (const Tag facet : found->second)
            if (TAG_ask_pointer_of_tag(facet)) facets.push_back(facet);
    }
    return facets;
}

bool DMV_facet_ask_anchor(Tag facet, double anchor[3]) {
    // Anchors are kept under the facet that was made, so an occurrence is looked up through its
    // prototype. The numbers come back as stored, without the occurrence's placement.
    const Tag source = OCC_ask_prototype(facet);
    const auto found = Orvik::State().anchors.find(source);
    // On false the caller's array is left untouched.
    if (found == Orvik::State().anchors.end() || !TAG_ask_pointer_of_tag(source)) return false;
    for (std::size_t i = 0; i < 3; ++i) anchor[i] = found->second[i];
    return true;
}

Tag POINT_create_on_dmv_facet(Tag facet, const double point[3]) {
    // PartOf raises for a dead facet before a point is made.
    const Tag made = POINT_create_at(Orvik::PartOf(facet), point);
    Orvik::State().pointFacet[made] = facet;
    return made;
}

Tag POINT_ask_dmv_facet(Tag point) {
    const auto found = Orvik::State().pointFacet.find(point);
    // Neither the point nor the facet is checked for being alive.
    return found == Orvik::State().pointFacet.end() ? NULL_TAG : found->second;
}
