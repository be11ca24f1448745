/*
 * Keeps one session-wide flag, read and written through a pair of functions, which a session reset
 * puts back to false.
 */
#include "molvane/drawings.hpp"

#include "zentrak/session.hpp"

namespace {

bool& VersionObjects() {
    static bool versioned = false;
    return versioned;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { VersionObjects() = false; }), true);

}  // namespace

bool DRAWINGS_ask_version_objects() { return VersionObjects(); }

void DRAWINGS_set_version_objects(bool versioned) { VersionObjects() = versioned; }
