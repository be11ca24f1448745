#pragma once
// What the geometry of a cell shares with its drawing.
#include <string>
#include <vector>

#include "orlith/measure.hpp"

namespace Orvik {

class TABNOT_cell;

// A cell outside a merge set draws both lines; a member of one only the lines on the outer edge
// of the set's range: the bottom line in the range's last row, the right line in its last column.
void TABNOT_cell_ask_border_flags(const TABNOT_cell* cell, bool* bottom, bool* right);
// The cell's lettering for measuring its text, initialised; the caller frees it.
TC_DRAFT_settings_t TABNOT_cell_text_settings(const TABNOT_cell* cell);
// The lines of a cell text: a line feed starts a new line, one ending the text adds none.
std::vector<std::string> TABNOT_cell_text_lines(const std::string& text);

}  // namespace Orvik
