#pragma once
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "zentrak/om_object.hpp"

namespace Orvik::Table {

// The rules context a rules engine may attach to a table. The engine supplies the subclasses;
// the base is never made itself: it is not rule based and has nothing to do around an update.
class Context : public OM::VersionedObject {
#include "table/no/ind/context_om.inc"

public:
    // The base lets the table split its rows itself.
    virtual void DoSplit(Tag table, bool noNewSections);
    virtual bool IsRuleBased() const { return false; }
    virtual void PreUpdate(Tag /*table*/) {}
    virtual void PostUpdate(Tag /*table*/) {}
};

}  // namespace Orvik::Table
