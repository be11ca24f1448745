#pragma once
#include "zentrak/om.hpp"

// The part library keeps the module roots of the table and parts-list modules for the session,
// and calls back through them.
void PART_register_tabnot_module_root(Orvik::OM::Object* root);
Orvik::OM::Object* PART_ask_tabnot_module_root();

namespace Orvik::Part {
void RegisterPlistModuleRoot(Orvik::OM::Object* root);
Orvik::OM::Object* AskPlistModuleRoot();
// How often each was registered since the session started.
int NmModuleRootRegistrationsForTest();
}  // namespace Orvik::Part
