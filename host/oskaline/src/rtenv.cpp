#include "oskaline/rtenv.hpp"

#include "zentrak/session.hpp"

namespace {

bool g_active = false;
[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { g_active = false; }), true);

}  // namespace

bool RTENV_ask_ztmanager_active() { return g_active; }

void RTENV_set_ztmanager_active_for_test(bool active) { g_active = active; }
