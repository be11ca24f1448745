/*
 * Remembers condemned entities in a session-wide set, so marking one twice changes nothing; the
 * entity itself is not touched, and a session reset empties the set.
 */
#include "hostrel/condemn.hpp"

#include <unordered_set>

#include "zentrak/session.hpp"

namespace {

std::unordered_set<Tag>& Condemned() {
    static std::unordered_set<Tag> condemned;
    return condemned;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Condemned().clear(); }), true);

}  // namespace

void RM_condemn_entity(Tag entity) { Condemned().insert(entity); }

bool RM_is_condemned(Tag entity) { return Condemned().contains(entity); }
