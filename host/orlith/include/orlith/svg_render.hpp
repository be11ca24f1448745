#pragma once
#include <string>
#include <vector>

#include "orlith/display.hpp"
#include "zentrak/tag.hpp"

// Pictures of drawing sheets. Every annotation that lies on the sheet (DWG_ask_drawing_of_object),
// is not blanked and is not condemned renders itself through the display services; what it
// drew is written as SVG in the sheet's units with y up the sheet:
// - the sheet's border as one rect;
// - every line as one path, its stroke the pen's colour, its width the pen's (1 normal 0.35 mm,
//   2 heavy 0.7 mm, 3 thin 0.18 mm) and its line font a dash pattern;
// - every text line as one text at its baseline: the lines (1 + line space factor / 2) x height
//   apart down from the box's corner the text was drawn from, each moved in the box by the
//   text's justification and its own width; in it every character is a span at the place
//   TC_ask_line_glyphs measures (spaces and characters without width have none), so that a text
//   that fits its cell fits in the picture whatever font the renderer finds;
// - numbers written shortest (std::to_chars).

struct ORLITH_svg_sheet_t {
    double width = 0.0;   // sheet units
    double height = 0.0;  // sheet units
    // Sheet units per drawing-space length (DWG_ask_part_to_drawing_factor).
    double factor = 1.0;
    // Sheet units per millimetre: 1 for a millimetre sheet, 1 / 25.4 for an inch sheet.
    double units_per_mm = 1.0;
};

// The SVG of display entries recorded in drawing space.
std::string ORLITH_svg_from_display_list(const ANN_DISP_list_t& entries,
                                         const ORLITH_svg_sheet_t& sheet);
// Renders the sheet's annotations and answers the picture.
std::string ORLITH_render_sheet_svg(Tag sheet);
// The same, written to the file; a file that cannot be written raises ERR_SEVERE.
void ORLITH_write_sheet_svg(Tag sheet, const char* path);
