#pragma once
// Part files: a part and every stored object of it, in the object manager's text form.
//
//   gridmark-part 1
//   part "<name>" <units> [<release>]      the name quoted as the strings of the objects; the
//                                          release that wrote it (hostrel/part_upgrade.hpp),
//                                          none for this host's own
//   <the objects, as zentrak/om_file.hpp describes them>
//
// Loading is all or nothing: a bad file raises (the text names line, object and attribute) and
// leaves the session as it was. Loading is not undo-logged. A part of an earlier release is
// upgraded once loaded; a failed upgrade unloads it and raises PART_ERR_UPGRADE.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "zentrak/tag.hpp"

inline constexpr int PART_ERR_FILE = 640301;  // the file cannot be opened or written

void PART_save_to_stream(Tag part, std::ostream& out);
Tag PART_load_from_stream(std::istream& in);
// Opening the file at the path is the job; the path is used as given. A save writes
// "<path>.saving" and renames it to the path when complete.
void PART_save(Tag part, const char* path);
Tag PART_load(const char* path);
// The path the part was last saved to or loaded from in this session, else its name; empty for
// no part.
std::string PART_ask_filename_of_part(Tag part);
// Deletes every object of the part, then the part.
void PART_unload(Tag part);

// Loading by host file name (zentrak/filespec.hpp), answering a status instead of raising:
// PART_LOAD_OK and the new part, or another status and 0, nothing loaded.
inline constexpr int PART_LOAD_OK = 0;
inline constexpr int PART_LOAD_MISSING = 641001;         // no file at the name
inline constexpr int PART_LOAD_CORRUPT = 641002;         // not a part file this host reads
inline constexpr int PART_LOAD_ALREADY_LOADED = 641003;  // a part of that name is loaded
Tag PART_load(const char* name, int* status);
// Saves the part to its own name (a host file name); the failures come back by code, none
// raised. The mode only passes through.
struct PART_save_result_t {
    std::vector<int> failures;  // error codes, first failure first
};
PART_save_result_t PART_save(Tag part, int mode);
// PART_unload with the host's options, which this host does not use.
void PART_unload(Tag part, bool keepModified, int deleteMode);
