/*
 * Remembers the last registered module root as a bare pointer and counts registrations, null ones
 * included; a session reset clears both, and the object must stay alive for as long as the pointer
 * is used.
 */
#include "hostrel/module_roots.hpp"

#include "zentrak/session.hpp"

namespace {

Orvik::OM::Object* g_root = nullptr;
int g_registrations = 0;

[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset([] {
                                              g_root = nullptr;
                                              g_registrations = 0;
                                          }),
                                          true);

}  // namespace

void PART_register_tabnot_module_root(Orvik::OM::Object* root) {
    g_root = root;
    ++g_registrations;
}

Orvik::OM::Object* PART_ask_tabnot_module_root() { return g_root; }

int PART_nm_tabnot_module_root_registrations_for_test() { return g_registrations; }
