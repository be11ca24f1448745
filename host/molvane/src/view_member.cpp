/*
 * Remembers an object for each view and logs the drawings whose status display was updated, until
 * a session reset clears both.
 */
#include "molvane/view_member.hpp"

#include <unordered_map>

#include "zentrak/session.hpp"

namespace {

struct State {
    std::unordered_map<Tag, Tag> members;
    std::vector<Tag> statusUpdates;
};

State& Get() {
    static State state;
    return state;
}
[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Get() = State{}; }), true);

}  // namespace

namespace Orvik::Drawing::ViewMember {

Tag GetViewMemberObject(Tag view) {
    const auto found = Get().members.find(view);
    return found == Get().members.end() ? NULL_TAG : found->second;
}

void SetViewMemberObjectForTest(Tag view, Tag object) { Get().members[view] = object; }

}  // namespace Orvik::Drawing::ViewMember

// Only records the call; repeated drawings are logged again, in call order.
void DWG_update_status_display(Tag drawing) { Get().statusUpdates.push_back(drawing); }

// The reference is to the live log, which later updates extend.
const std::vector<Tag>& DWG_ask_status_display_updates_for_test() { return Get().statusUpdates; }
