#pragma once
// What a drawing view shows of its part's assembly, and the drawings' status line.
#include <vector>

#include "zentrak/tag.hpp"

namespace Orvik::Drawing::ViewMember {
// The object the view was made to show (a part occurrence for a component view); 0 when it
// shows its whole part.
Tag GetViewMemberObject(Tag view);
void SetViewMemberObjectForTest(Tag view, Tag object);
}  // namespace Orvik::Drawing::ViewMember

// The drawing's out-of-date status is shown again.
void DWG_update_status_display(Tag drawing);
const std::vector<Tag>& DWG_ask_status_display_updates_for_test();
