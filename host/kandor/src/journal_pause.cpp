#include "kandor/journal_pause.hpp"

namespace Orvik::JAM {

namespace {
// Pausers nest: the journal records again when the last one goes.
int g_pausers = 0;
}  // namespace

JournalPauser::JournalPauser() { ++g_pausers; }
JournalPauser::~JournalPauser() { --g_pausers; }
bool JournalPauser::IsPaused() { return g_pausers > 0; }

}  // namespace Orvik::JAM
