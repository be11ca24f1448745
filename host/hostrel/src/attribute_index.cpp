/*
 * Keeps a session-wide list of the objects handed to at020, in call order with repeats kept; a
 * session reset empties it.
 */
#include "hostrel/attribute_index.hpp"

#include "zentrak/session.hpp"

namespace {

std::vector<Tag>& Indexed() {
    static std::vector<Tag> indexed;
    return indexed;
}
[[maybe_unused]] const bool reset = (Orvik::Host::AddSessionReset([] { Indexed().clear(); }), true);

}  // namespace

void at020(Tag object) { Indexed().push_back(object); }

const std::vector<Tag>& AT_ask_indexed_objects_for_test() { return Indexed(); }
