/*
 * Holds one journal state for the process and swaps in a fresh one at session reset.
 */
#include "journal_state.hpp"

#include "zentrak/session.hpp"

namespace Orvik::JAM::Detail {

JournalState& State() {
    static JournalState state;
    return state;
}

namespace {
[[maybe_unused]] const bool reset = (Host::AddSessionReset([] { State() = JournalState{}; }), true);
}  // namespace

}  // namespace Orvik::JAM::Detail
