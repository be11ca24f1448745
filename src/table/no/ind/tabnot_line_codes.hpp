#pragma once
// Line codes of cells, rows, columns and sections: colour -1, font 8 and width 3 stand for the
// values of whoever draws the line; font 0 is invisible.
#include <array>

inline constexpr int TABNOT_LINE_COLOR_ENTITY = -1;
inline constexpr int TABNOT_LINE_FONT_INVISIBLE = 0;
inline constexpr int TABNOT_LINE_FONT_ENTITY = 8;
inline constexpr int TABNOT_LINE_WIDTH_ENTITY = 3;

// Each of the three codes replaced by the default's value where it stands for the entity's.
inline std::array<int, 3> TABNOT_resolve_line_codes(const int codes[3], const int defaults[3]) {
    return {codes[0] == TABNOT_LINE_COLOR_ENTITY ? defaults[0] : codes[0],
            codes[1] == TABNOT_LINE_FONT_ENTITY ? defaults[1] : codes[1],
            codes[2] == TABNOT_LINE_WIDTH_ENTITY ? defaults[2] : codes[2]};
}

namespace Orvik {
class TABNOT_section;
}  // namespace Orvik

// A cell's line width (0 normal, 1 heavy, 2 thin, 3 the section's own) as an annotation width
// (1 normal, 2 heavy, 3 thin).
int TABNOT_cell_map_cell_width_to_ann(int cellWidth, const Orvik::TABNOT_section* section);
// An annotation width (1 normal, 2 heavy, 3 thin) as a cell line width: 2 heavy gives 1, 3 thin
// gives 2, anything else 0 normal.
int TABNOT_cell_map_ann_width_to_cell(int annotationWidth);
