/*
 * Holds two callback lists for opening as a part, one for before and one for after, together with
 * one module root. Null callbacks are ignored on adding, and the lists keep the order of adding
 * and any duplicates. A session reset empties it all.
 */
#include "hostrel/part_hooks.hpp"

#include <algorithm>

#include "zentrak/callback.hpp"
#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

struct Hooks {
    std::vector<PART_open_as_part_cb_t> before;
    std::vector<PART_open_as_part_cb_t> after;
    Tag moduleRoot = NULL_TAG;
};

Hooks& State() {
    static Hooks hooks;
    return hooks;
}
[[maybe_unused]] const bool reset = (Orvik::Host::AddSessionReset([] { State() = Hooks{}; }), true);

}  // namespace

void PART_add_pre_open_as_part_cb(PART_open_as_part_cb_t callback) {
    if (callback) State().before.push_back(callback);
}
void PART_add_open_as_part_cb(PART_open_as_part_cb_t callback) {
    if (callback) State().after.push_back(callback);
}
const std::vector<PART_open_as_part_cb_t>& PART_ask_pre_open_as_part_cbs() {
    return State().before;
}
const std::vector<PART_open_as_part_cb_t>& PART_ask_open_as_part_cbs() { return State().after; }

int PART_open_as_part_reason() { return CALLBACK_add_reason("PART: open as part"); }

namespace Orvik::Part {

void RegisterPlistModuleRoot(OM::Object* root) {
    if (root && !dynamic_cast<IPlistModuleRoot*>(root))
        OM::ThrowBadObjectError(root->GetTag(), "Orvik::Part::IPlistModuleRoot");
    // The tag is kept, not the pointer, so that AskPlistModuleRoot looks the object up anew and
    // does not hold on to one that has since been deleted.
    State().moduleRoot = root ? root->GetTag() : NULL_TAG;
}

IPlistModuleRoot* AskPlistModuleRoot() {
    return dynamic_cast<IPlistModuleRoot*>(TAG_ask_pointer_of_tag(State().moduleRoot));
}

}  // namespace Orvik::Part
