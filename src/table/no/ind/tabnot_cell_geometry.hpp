#pragma once
// What the geometry of a cell shares with its drawing.
#include <string>
#include <vector>

#include "orlith/measure.hpp"
#include "zentrak/text.hpp"

namespace Orvik {

class TABNOT_cell;

// A cell outside a merge set draws both lines; a member of one only the lines on the outer edge
// of the set's range: the bottom line in the range's last row, the right line in its last column.
void TABNOT_cell_ask_border_flags(const TABNOT_cell* cell, bool* bottom, bool* right);
// The cell's lettering for measuring its text, initialised; the caller frees it.
TC_DRAFT_settings_t TABNOT_cell_text_settings(const TABNOT_cell* cell);
// The lines of a cell text as TABNOT_cell_build_string_array splits it, line breaks kept.
std::vector<std::string> TABNOT_cell_text_lines(const TEXT_s* text, double slant, bool endMark);

}  // namespace Orvik
