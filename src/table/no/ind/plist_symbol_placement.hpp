#pragma once
// Where a parts-list row's new ID symbol points: the member's geometry visible in the view.
#include "trivex/math.hpp"
#include "zentrak/tag.hpp"

namespace Orvik {

struct PLIST_symbol_target_t {
    Tag object = NULL_TAG;  // what the leader ends on
    Math::Point3 point;     // the point on it, in the object's part space
};

// The object of the member to point at in the view (drawing: the view's drawing, 0 for a model
// view) and the point on it; false when the member has no visible geometry there or no point
// was found.
bool PLIST_row_choose_symbol_target(Tag member, Tag view, Tag drawing,
                                    PLIST_symbol_target_t* target);

}  // namespace Orvik
