/*
 * Holds the manager's active flag and counts how often it is queried; a session reset restores
 * both to their starting values.
 */
#include "oskaline/rtenv.hpp"

#include "zentrak/session.hpp"

namespace {

bool g_active = false;
int g_asks = 0;
[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset([] {
                                              g_active = false;
                                              g_asks = 0;
                                          }),
                                          true);

}  // namespace

bool RTENV_ask_ztmanager_active() {
    // Counted whatever the answer; setting the flag or reading the count adds nothing.
    ++g_asks;
    return g_active;
}

int RTENV_nm_ztmanager_asks_for_test() { return g_asks; }

void RTENV_set_ztmanager_active_for_test(bool active) { g_active = active; }
