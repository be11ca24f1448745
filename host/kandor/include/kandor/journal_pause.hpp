#pragma once

namespace Orvik::JAM {

// While one exists nothing is journalled: calls made meanwhile run without a record.
class JournalPauser {
public:
    JournalPauser();
    ~JournalPauser();
    JournalPauser(const JournalPauser&) = delete;
    JournalPauser& operator=(const JournalPauser&) = delete;
    static bool IsPaused();
};

}  // namespace Orvik::JAM
