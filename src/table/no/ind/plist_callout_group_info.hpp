#pragma once
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "trivex/math.hpp"
#include "zentrak/om_object.hpp"

namespace Orvik::Table::PartsList {

// One callout group of a parts list, held in the parts list's m_calloutGroup: its layout, view,
// parent component, the parent's leader while grouped and its callouts, parent first.
class CalloutGroupInfo : public OM::SubObject {
#include "table/no/ind/calloutgroupinfo_om.inc"

public:
    int GetNumCallouts() const { return static_cast<int>(m_calloutObj.size()); }
    Tag GetNthCallout(int index) const { return att_m_calloutObj(index); }
    void AppendCallout(Tag callout) { store_m_calloutObj(GetNumCallouts(), callout); }
    // The callout leaves the group and is deleted with it.
    void RemoveNthCallout(int index) { erase_m_calloutObj(index); }

protected:
    void implement_check_validity();
};

}  // namespace Orvik::Table::PartsList
