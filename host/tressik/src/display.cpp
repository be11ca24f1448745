/*
 * Gathers regenerated objects, temporary markers and highlighted objects in one session-wide
 * State, which the _for_test functions hand out by reference and a session reset empties. A
 * highlight context keeps its own two lists, so they last only as long as the context. Growing a
 * fit box touches nothing but its arguments, and blanking goes through to the entity itself.
 */
#include "tressik/display.hpp"

#include <algorithm>

#include "hostrel/entity.hpp"

#include "zentrak/session.hpp"

namespace {

struct State {
    std::vector<Tag> regenerated;
    std::vector<DSS_TEMP_marker_t> markers;
    std::set<Tag> highlighted;
};

State& state() {
    static State s;
    return s;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { state() = State{}; }), true);

}  // namespace

void DSS_REGEN_regen_object(Tag object) { state().regenerated.push_back(object); }

const std::vector<Tag>& DSS_REGEN_regenerated_for_test() { return state().regenerated; }

void DSS_highlight_context::default_highlight(Tag object) { m_default.push_back(object); }

void DSS_highlight_context::mark_highlighted(Tag object) { m_marked.push_back(object); }

int DSS_ask_work_view_active_sequence() { return 1; }

void DSS_TEMP_display_markers(int viewSequence, int count, const Orvik::Math::Point3* points,
                              int kind) {
    for (int i = 0; i < count; ++i) state().markers.push_back({viewSequence, kind, points[i]});
}

const std::vector<DSS_TEMP_marker_t>& DSS_TEMP_markers_for_test() { return state().markers; }

void DSS_HILT_highlight_object(Tag object) { state().highlighted.insert(object); }

void DSS_HILT_unhighlight_object(Tag object) { state().highlighted.erase(object); }

const std::set<Tag>& DSS_HILT_highlighted_for_test() { return state().highlighted; }

void DSS_FIT_expand_bounding_box(const double point[3], const TRIVEX_matrix_t& matrix,
                                 DSS_FIT_box_t* box) {
    const Orvik::Math::Point3 p =
        TRIVEX_apply_matrix(matrix, Orvik::Math::Point3{point[0], point[1], point[2]});
    // The first point sets both corners; without this branch the default corners at the origin
    // would count as a point. With the identity matrix, (2,5,0) then (4,1,0) gives low (2,1,0) and
    // high (4,5,0).
    if (box->empty) {
        box->low = box->high = p;
        box->empty = false;
        return;
    }
    box->low = {std::min(box->low.x, p.x), std::min(box->low.y, p.y), std::min(box->low.z, p.z)};
    box->high = {std::max(box->high.x, p.x), std::max(box->high.y, p.y),
                 std::max(box->high.z, p.z)};
}

void DSS_ATTR_blank_object_privileged(Tag object) {
    auto* entity = dynamic_cast<Orvik::RM_displayable_entity*>(TAG_ask_pointer_of_tag(object));
    // The cast gives null for an object of another class as well as for a null pointer, so both
    // end in this error.
    if (!entity) Orvik::OM::ThrowBadObjectError(object, "Orvik::RM_displayable_entity");
    entity->process_blank();
}
