#pragma once
#include "zentrak/om.hpp"

// The part library keeps the table module's root for the session and calls back through it
// (the parts-list module's root: part_hooks.hpp).
void PART_register_tabnot_module_root(Orvik::OM::Object* root);
Orvik::OM::Object* PART_ask_tabnot_module_root();
// How often a root was registered since the session started.
int PART_nm_tabnot_module_root_registrations_for_test();
