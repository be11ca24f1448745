#pragma once
// Facets: how a facet view draws a component. Each facet belongs to a component, is dependent in
// the view it was made for, carries the facet record (DMV_FACET_RECORD_CODE) and has an anchor,
// the point of the component it shows. Session state.
#include <vector>

#include "hostrel/entity.hpp"
#include "zentrak/tag.hpp"

namespace Orvik {

extern OM::ClassId DMV_facetClassId;

class DMV_facet : public RM_displayable_entity {
public:
    DMV_facet(int value, void* pointer);
    ~DMV_facet() override;
    static OM::ClassRegistrant* Register();
};

}  // namespace Orvik

// The record type that marks a facet of the drawing (rm503); not a view-dependency record.
inline constexpr int DMV_FACET_RECORD_CODE = 1041;

// A facet of the component (a live object, else the deleted-tag error) in its part, dependent
// in the view, with the facet record unless withRecord is false.
Tag DMV_facet_create_for_test(Tag component, Tag view, const double anchor[3],
                              bool withRecord = true);
// The component's live facets in the order made.
std::vector<Tag> DMV_facet_ask_component_facets(Tag component);
// The anchor of a facet (of an occurrence of a facet: the prototype's); false for other tags.
bool DMV_facet_ask_anchor(Tag facet, double anchor[3]);
// A point (Orvik::POINT, type 2) at the coordinates, in the facet's part, on the facet.
Tag POINT_create_on_dmv_facet(Tag facet, const double point[3]);
// The facet a point was made on; 0 for any other tag.
Tag POINT_ask_dmv_facet(Tag point);
