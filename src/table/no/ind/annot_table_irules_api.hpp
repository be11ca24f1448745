#pragma once

namespace Orvik::Annot::Table {

// The table-rules interface. Its operations live in the host library "plakkard", loaded by name
// the first time the interface is asked for; this library only declares it and finds it.
class IRulesAPI {
public:
    IRulesAPI();
    virtual ~IRulesAPI();

    // The implementation from "plakkard"'s entry "Vorsland_GetTableRulesAPI"; null when the entry
    // is missing or the module cannot be loaded yet (load codes 3600000 to 3600044: the next call
    // tries again). Any other load error is raised, stamped with this place.
    static IRulesAPI* GetIRulesAPI();
};

}  // namespace Orvik::Annot::Table
