#pragma once
// The demo's automation client: a script through the exported automation functions, journalled,
// and the journal played back on a fresh host.
#include <filesystem>
#include <functional>
#include <string>

#include "zentrak/tag.hpp"

namespace Demo {

// An inch part of that name with the site's table defaults and a current 8.5 x 11 inch sheet,
// as the work part.
Tag MakeAutomationPart(const std::string& partName);

// Creates a 12 x 3 table (cell precision, header below, origin, commit), updates it, widens its
// columns through a builder on its section, enumerates the part's tables and finds the table by
// its journal identifier. `beforeCommit` runs just before the first commit. Answers the first
// commit's status; the script stops after a failed one.
int RunAutomationScript(Tag part, const std::function<void()>& beforeCommit = {});

struct Replay {
    std::filesystem::path journal;  // the first run's journal file
    int calls = 0;                  // calls played back
    std::string firstMismatch;      // empty when every status and result matched
    bool samePart = false;          // the saved parts are equal bytes
    bool sameJournal = false;       // the playback's journal equals the first one
};

// Runs the script in a part of that name, writes its journal into the folder, resets the host,
// makes the part again and plays the journal back. Ends with a fresh host.
Replay RecordAndReplay(const std::string& partName, const std::filesystem::path& folder);

}  // namespace Demo
