#pragma once
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "zentrak/om.hpp"

namespace Orvik {

// The parts-list module's one root of the process; the part library calls back through it.
class PLIST_module_root : public OM::TaggedObject {
#include "table/no/ind/plist_module_root_om.inc"

public:
    // Every parts list with a row that stands for the object is logged for update and marked
    // out of date.
    virtual void LogPartsList(Tag object);
};

}  // namespace Orvik
