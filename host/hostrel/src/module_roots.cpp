#include "hostrel/module_roots.hpp"

#include "zentrak/session.hpp"

namespace {

Orvik::OM::Object* g_tabnotRoot = nullptr;
Orvik::OM::Object* g_plistRoot = nullptr;
int g_registrations = 0;

[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset([] {
                                              g_tabnotRoot = g_plistRoot = nullptr;
                                              g_registrations = 0;
                                          }),
                                          true);

}  // namespace

void PART_register_tabnot_module_root(Orvik::OM::Object* root) {
    g_tabnotRoot = root;
    ++g_registrations;
}

Orvik::OM::Object* PART_ask_tabnot_module_root() { return g_tabnotRoot; }

namespace Orvik::Part {

void RegisterPlistModuleRoot(Orvik::OM::Object* root) {
    g_plistRoot = root;
    ++g_registrations;
}

Orvik::OM::Object* AskPlistModuleRoot() { return g_plistRoot; }

int NmModuleRootRegistrationsForTest() { return g_registrations; }

}  // namespace Orvik::Part
