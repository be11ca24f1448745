#pragma once
// The short name of a part file, as other parts name it in references across parts.
#include <string>
#include <string_view>

// The file name without its folders ("/" or "\\") and without its last extension: "a/b/c.prt"
// gives "c", "c" gives "c", ".prt" gives "".
std::string PART_get_stripped_leaf(std::string_view fileName);
