/*
 * Keeps the work view and the work layer in one State, which a session reset replaces whole, so
 * that both return to their member defaults together.
 */
#include "tressik/work_view.hpp"

#include "zentrak/session.hpp"

namespace {

struct State {
    Tag workView = NULL_TAG;
    int workLayer = 1;
};
State& Get() {
    static State state;
    return state;
}
[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Get() = State{}; }), true);

}  // namespace

Tag DSS_VIEW_ask_work_view() { return Get().workView; }
void DSS_VIEW_set_work_view_for_test(Tag view) { Get().workView = view; }
int LAYER_ask_global_work() { return Get().workLayer; }
void LAYER_set_global_work_for_test(int layer) { Get().workLayer = layer; }
