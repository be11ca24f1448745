#pragma once
// What the demo leaves in its output folder: a picture of every sheet and the part file, saved,
// loaded back and saved again.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "zentrak/tag.hpp"

namespace Demo {

// Writes <sheet name>.svg for each sheet into the folder; answers the files written.
std::vector<std::filesystem::path> WriteSheets(const std::vector<Tag>& sheets,
                                               const std::filesystem::path& folder);

struct RoundTrip {
    std::filesystem::path saved;
    std::filesystem::path reloaded;
    Tag part = NULL_TAG;  // the part as loaded back
    // The first line that differs between the two files (from 1), 0 when they are the same.
    int firstDifference = 0;
    // The first sheet whose picture differs after the reload (or that the reload lost); empty
    // when every sheet draws the same.
    std::string differentSheet;
};

// Writes the file through a temporary name in the same folder, renamed to the path only once
// write (given the temporary path) has finished: a failed write leaves no partial file.
void WriteAtomically(const std::filesystem::path& path,
                     const std::function<void(const std::filesystem::path&)>& write);

// Saves the part as <name>.prt, unloads it, loads the file back and saves that part as
// <name>-reloaded.prt; the two texts are compared line by line, and what every sheet draws
// before and after.
RoundTrip SaveAndReload(Tag part, const std::filesystem::path& folder);

}  // namespace Demo
