#pragma once
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "trivex/math.hpp"
#include "zentrak/om_object.hpp"

namespace Orvik::Table::PartsList {

// One callout of a callout group: its component, place in the group and the leader data its
// symbol had before it was grouped, so that ungrouping can give it back.
class CalloutObj : public OM::SubObject {
#include "table/no/ind/calloutobj_om.inc"

protected:
    void implement_check_validity();
};

}  // namespace Orvik::Table::PartsList
