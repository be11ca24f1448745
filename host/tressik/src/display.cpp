#include "tressik/display.hpp"

#include "zentrak/session.hpp"

namespace {

struct State {
    std::vector<Tag> regenerated;
    std::vector<DSS_TEMP_marker_t> markers;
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
