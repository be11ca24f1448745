#pragma once
// The parts-list module's one transient object, through which the part library tells the parts
// lists about new component occurrences and about objects whose parts lists must update.
#include "hostrel/part_hooks.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "zentrak/om.hpp"

namespace Orvik {

class PLIST_module_root : public OM::TaggedObject, public Part::IPlistModuleRoot {
#include "table/no/ind/plist_module_root_om.inc"

public:
    // Offers the new occurrence to the parts lists of the root occurrence's part.
    void AddPartOccToAssy(Tag rootOccurrence, Tag newOccurrence) override;
    // The parts list of every row that has the object as a member is logged for update and
    // marked out of date.
    void LogPartsList(Tag object) override;
};

}  // namespace Orvik
