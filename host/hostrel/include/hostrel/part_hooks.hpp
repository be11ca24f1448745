#pragma once
// What the part library calls back when an assembly changes: listeners around a component
// replace (open as part), the open-as-part reason, and the one parts-list module root. All of it
// lasts until the session resets.
#include <vector>

#include "zentrak/om.hpp"

namespace Orvik::OM {
class TagSet;
}

// What a replace hands its listeners; the third member names the instances replaced.
struct PART_open_as_part_data_t {
    Tag replaced;     // the part the instances showed
    Tag replacement;  // the part they show now
    Orvik::OM::TagSet* instances;
};
using PART_open_as_part_cb_t = void (*)(PART_open_as_part_data_t* data);

// Called before the instances change, in the order added.
void PART_add_pre_open_as_part_cb(PART_open_as_part_cb_t callback);
// Called after the new occurrences were made, in the order added.
void PART_add_open_as_part_cb(PART_open_as_part_cb_t callback);
const std::vector<PART_open_as_part_cb_t>& PART_ask_pre_open_as_part_cbs();
const std::vector<PART_open_as_part_cb_t>& PART_ask_open_as_part_cbs();
// The host's reason fired with the same data after the open-as-part listeners.
int PART_open_as_part_reason();

namespace Orvik::Part {
// The parts-list module's object that the part library tells about new occurrences.
class IPlistModuleRoot {
public:
    virtual ~IPlistModuleRoot() = default;
    virtual void AddPartOccToAssy(Tag rootOccurrence, Tag newOccurrence) = 0;
    virtual void LogPartsList(Tag object) = 0;
};
// The object must be an IPlistModuleRoot; a later one replaces it. Null withdraws it.
void RegisterPlistModuleRoot(OM::Object* root);
// Null when none is registered or it was deleted.
IPlistModuleRoot* AskPlistModuleRoot();
}  // namespace Orvik::Part
