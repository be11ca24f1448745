#pragma once

namespace Orvik {

// A blank of a cell text: U+0020, and for cells of algorithm version 51 on also the Unicode
// spaces.
inline bool TABNOT_cell_is_blank(char32_t c, bool unicodeBlanks) {
    if (c == U' ') return true;
    if (!unicodeBlanks) return false;
    return c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200A) || c == 0x202E || c == 0x3000;
}

}  // namespace Orvik
