#pragma once
// Part files: a part and every stored object of it, in the object manager's text form.
//
//   gridmark-part 1
//   part "<name>" <units>                  the name quoted as the strings of the objects
//   <the objects, as zentrak/om_file.hpp describes them>
//
// Loading is all or nothing: a bad file raises (the text names line, object and attribute) and
// leaves the session as it was. Loading is not undo-logged.
#include <istream>
#include <ostream>
#include <string>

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
