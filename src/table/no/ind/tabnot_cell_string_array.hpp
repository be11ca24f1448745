#pragma once
// A cell text as the lines it is measured and drawn in.
#include <string>
#include <string_view>
#include <vector>

#include "zentrak/text.hpp"

// Line breaks are LF, CR, BEL and VT; a LF ending the text and the first VT start no further
// line (what follows a VT is not shown). With keepLineBreak a line that ended at BEL, CR or LF
// keeps a "\n"; a slant beyond 1e-10 brackets the lines in "<I%f>" ... "<I>"; addEndMark ends
// every line with ETX. *lines (new texts), *flags (one 0 per line) and *count are the caller's,
// released with TABNOT_cell_free_string_array.
void TABNOT_cell_build_string_array(const TEXT_s* text, double slant, bool addEndMark,
                                    bool keepLineBreak, TEXT_s*** lines, int** flags, int* count);
void TABNOT_cell_free_string_array(TEXT_s** lines, int* flags, int count);
// The same lines as plain strings, for callers that only read them: no host texts made.
std::vector<std::string> TABNOT_cell_split_lines(std::string_view utf8, double slant,
                                                 bool addEndMark, bool keepLineBreak);
// The same into `lines`, whose strings' room is used again: for a caller splitting text after
// text. `utf8` lies outside `lines`.
void TABNOT_cell_split_lines(std::string_view utf8, double slant, bool addEndMark,
                             bool keepLineBreak, std::vector<std::string>& lines);
// True when the split gives the text itself as its only line (no break, no slant and no end
// mark), so that a reader may use the text in place.
bool TABNOT_cell_is_single_line(std::string_view utf8, double slant, bool addEndMark);
// The lines joined with "\n", every line feed at the end removed; a new text.
TEXT_s* TABNOT_cell_build_cell_text(TEXT_s* const* lines, int count);
