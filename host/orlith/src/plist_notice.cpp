/*
 * Keeps one process-wide flag that callers set and read around a plist update; a session reset
 * clears it.
 */
#include "orlith/plist_notice.hpp"

#include "zentrak/session.hpp"

namespace {

bool g_running = false;
[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { g_running = false; }), true);

}  // namespace

void PLIST__set_in_plist_update(bool running) { g_running = running; }

bool PLIST__ask_in_plist_update() { return g_running; }
