/*
 * Holds the drafting globals and the dimswa record for the session. Values are read through small
 * queries, the dimswa record is handed out by reference for direct change, and a session reset
 * restores both to their defaults.
 */
#include "orlith/drafting_globals.hpp"

#include "zentrak/session.hpp"

namespace {

struct State {
    ANN_GBL_drafting_globals_t globals;
    ANN_GBL_dimswa_t dimswa;
};

State& Globals() {
    static State state;
    return state;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Globals() = State{}; }), true);

}  // namespace

double ANN_GBL_ask_frame_size() { return Globals().globals.frame_size; }

bool ANN_GBL_ask_fill_fp_arrowheads() { return Globals().globals.fill_arrowheads; }

double ANN_GBL_ask_fp_arrow_fill_dist() { return Globals().globals.arrow_fill_distance; }

ANN_GBL_dimswa_t& ANN_GBL_ask_dimswa() { return Globals().dimswa; }

void ANN_GBL_set_drafting_globals_for_test(const ANN_GBL_drafting_globals_t& globals) {
    Globals().globals = globals;
}
