/*
 * Logs refreshed and created objects in one list in call order, emptied by a session reset; a null
 * array or a count below 1 logs nothing.
 */
#include "grelwin/part_navigator.hpp"

#include "zentrak/session.hpp"

namespace {

std::vector<PN_call_t>& Calls() {
    static std::vector<PN_call_t> calls;
    return calls;
}
[[maybe_unused]] const bool reset = (Orvik::Host::AddSessionReset([] { Calls().clear(); }), true);

}  // namespace

void PN_refresh_for_objects(int count, const Tag* objects) {
    for (int i = 0; objects && i < count; ++i) Calls().push_back({"refresh", objects[i]});
}

void PN_notify_object_created(Tag object) { Calls().push_back({"created", object}); }

const std::vector<PN_call_t>& PN_ask_calls_for_test() { return Calls(); }
