/*
 * Turns a blank-separated keyword list into the fit-method codes of a cell preference record. The
 * parser moves a view along the caller's text, one word per round, and stores codes in the order
 * written, repeats included. For example, "wrap foo truncate" gives the codes 3 and 8, a count of
 * 2, and one note that quotes "foo truncate".
 */
#include "table/no/ind/tabnot_fit_methods.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "zentrak/error.hpp"

namespace {

struct Keyword {
    std::string_view word;
    int method;
};

// Tried in this order; a word matches the first keyword it begins with.
constexpr Keyword kKeywords[] = {
    {"overwrite_border", 1}, {"auto_size_text", 2}, {"wrap", 3},
    {"abbreviate", 4},       {"remove_spaces", 5},  {"auto_size_row", 6},
    {"auto_size_column", 7}, {"truncate", 8},
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void skipWord(std::string_view& text) {
    while (!text.empty() && !isBlank(text.front())) text.remove_prefix(1);
}

void skipBlanks(std::string_view& text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
}

// The notes carry no message number of their own.
constexpr int kNoteCode = 0;

}  // namespace

void TABNOT_cell_read_fit_methods(const char* methods, TABNOT_cell_prefs_t* prefs) {
    std::fill(std::begin(prefs->fit_methods), std::end(prefs->fit_methods), 0);
    prefs->nm_fit_methods = 0;
    if (!methods) return;

    // Always a tail of `methods`, so its data() stays a terminated string for the notes.
    std::string_view rest(methods);
    skipBlanks(rest);
    while (!rest.empty()) {
        // Tested before the word is matched, so whatever is left once the array is full, valid or
        // not, raises a single note and ends the reading.
        if (prefs->nm_fit_methods == TABNOT_MAX_FIT_METHODS) {
            ERROR_note(__FILE__, __LINE__, kNoteCode,
                       "Max number of fit methods (%d) exceeded in customer defaults file.  "
                       "\"%s\" ignored",
                       TABNOT_MAX_FIT_METHODS, rest.data());
            return;
        }
        // Matching is by prefix and case-sensitive: "wrapped" gives 3, "Wrap" nothing.
        const auto keyword =
            std::find_if(std::begin(kKeywords), std::end(kKeywords),
                         [&](const Keyword& k) { return rest.starts_with(k.word); });
        if (keyword == std::end(kKeywords)) {
            ERROR_note(__FILE__, __LINE__, kNoteCode,
                       "Invalid fit method %s specified in customer defaults file", rest.data());
        } else {
            prefs->fit_methods[prefs->nm_fit_methods++] = keyword->method;
        }
        // Skipped after a failed match too; otherwise the loop would stay on the unknown word.
        skipWord(rest);
        skipBlanks(rest);
    }
}
