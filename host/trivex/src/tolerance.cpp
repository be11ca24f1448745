/*
 * Keeps one session-wide tolerance; its starting value is written again in the session reset, so
 * the two must change together.
 */
#include "trivex/tolerance.hpp"

#include "zentrak/session.hpp"

namespace {
double g_tolerance = 0.0001;
[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { g_tolerance = 0.0001; }), true);
}  // namespace

double EQ_ask_length_tolerance() { return g_tolerance; }

void EQ_set_length_tolerance_for_test(double tolerance) { g_tolerance = tolerance; }
