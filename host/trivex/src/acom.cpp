/*
 * Defines the shared record, which a session reset returns to its member defaults.
 */
#include "trivex/acom.hpp"

#include "zentrak/session.hpp"

TRIVEX_common_t acom;

namespace {
[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { acom = TRIVEX_common_t{}; }), true);
}  // namespace
