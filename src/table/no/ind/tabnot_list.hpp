#pragma once
// Listing a table: to the listing window or a text file as padded, comma- or tab-separated
// columns, or to an HTML file.
#include <cstdio>

#include "zentrak/text.hpp"

namespace Orvik {
class TABNOT;
}

enum TABNOT_output_location_t : int {
    TABNOT_OUTPUT_LISTING_WINDOW = 0,
    TABNOT_OUTPUT_TEXT_FILE = 1,
    TABNOT_OUTPUT_HTML_FILE = 2,
};

enum TABNOT_output_format_t : int {
    TABNOT_OUTPUT_PADDED = 0,
    TABNOT_OUTPUT_COMMA_SEPARATED = 1,
    TABNOT_OUTPUT_TAB_SEPARATED = 2,
};

inline constexpr int TABNOT_LIST_ERR_BAD_FORMAT = 1175101;  // a format other than 0, 1, 2
inline constexpr int TABNOT_LIST_ERR_NO_FILE = 1175102;     // a file location without a file
inline constexpr int TABNOT_LIST_ERR_WRITE = 1175103;       // the file refused a write

// The file, opened and closed by the caller, is used for locations 1 and 2. Location, format and
// file are checked before anything is written. Texts are written as data: comma- and
// tab-separated fields that would be misread are quoted, HTML text is escaped.
void TABNOT_list(const Orvik::TABNOT* table, int location, std::FILE* file, int format);

// A new text: the text up to its first "<Z1><Z>".
TEXT_s* TABNOT_fixup_string(const TEXT_s* text);
