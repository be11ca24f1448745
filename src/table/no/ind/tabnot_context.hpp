#pragma once
#include "zentrak/om_object.hpp"

namespace Orvik::Table {

// The rules context a rules engine may attach to a table. The engine supplies the subclasses;
// the base is not rule based and has nothing to do around an update.
class Context : public OM::VersionedObject {
public:
    using OM::VersionedObject::VersionedObject;
    virtual bool IsRuleBased() const { return false; }
    virtual void PreUpdate(Tag /*table*/) {}
    virtual void PostUpdate(Tag /*table*/) {}
    // The base lets the table split its rows itself.
    virtual void DoSplit(Tag table, bool noNewSections);
};

}  // namespace Orvik::Table
