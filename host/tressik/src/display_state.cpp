/*
 * Keeps one session-wide flag, true at the start and set back to true by a session reset.
 */
#include "tressik/display_state.hpp"

#include "zentrak/session.hpp"

namespace {
bool g_okay = true;
[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { g_okay = true; }), true);
}  // namespace

bool DSS_is_display_okay() { return g_okay; }

void DSS_set_display_okay_for_test(bool okay) { g_okay = okay; }
