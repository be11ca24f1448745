#pragma once
// What the geometry of a cell shares with its drawing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orlith/measure.hpp"
#include "trivex/math.hpp"
#include "zentrak/text.hpp"

namespace Orvik {

class TABNOT_cell;
class TABNOT_col;
class TABNOT_row;
class TABNOT_section;

// A cell outside a merge set draws both lines; a member of one only the lines on the outer edge
// of the set's range: the bottom line in the range's last row, the right line in its last column.
void TABNOT_cell_ask_border_flags(const TABNOT_cell* cell, bool* bottom, bool* right);
// While one lives, what drawing a section's cells asks again and again is found once and kept:
// each merge set and its range (the border flags, corners and sizes of merged cells), the
// neighbours of each row and column in their lists and the row, column and section of the cells
// drawn last (the corners), the section's origin and the lettering texts are measured with. A
// section drawing its cells changes no merge set, no row's place, no column's and not its own.
class TABNOT_cell_drawing_pass {
public:
    TABNOT_cell_drawing_pass();
    ~TABNOT_cell_drawing_pass();
    TABNOT_cell_drawing_pass(const TABNOT_cell_drawing_pass&) = delete;
    TABNOT_cell_drawing_pass& operator=(const TABNOT_cell_drawing_pass&) = delete;

private:
    bool m_outer;
};
// The section's normalized origin, kept while a drawing pass lives.
Math::Point3 TABNOT_cell_section_origin(const TABNOT_section* section);
// The top-left corner of a cell itself (not its merge set's) in its section, from its row,
// column and section as the caller has found them: the grid lines of its neighbours left and above.
Math::Point3 TABNOT_cell_own_origin(const TABNOT_row* row, const TABNOT_col* col,
                                    const TABNOT_section* section);
// The same for a cell being drawn, whose row, column and section these are (as ask_row, ask_col
// and ask_section answer): while a drawing pass lives, its neighbours right and below take them
// from here for their corners.
Math::Point3 TABNOT_cell_drawn_origin(const TABNOT_cell* cell, const TABNOT_row* row,
                                      const TABNOT_col* col, const TABNOT_section* section);
// The cell's lettering for measuring its text, initialised; the caller frees it.
TC_DRAFT_settings_t TABNOT_cell_text_settings(const TABNOT_cell* cell);
// Measures texts as the cell's ask_text_sizes does, for a caller that measures many texts of one
// cell in a row (the starts of a line a wrap tries, the passes of auto size): the cell's section,
// part and version are found once, its lettering is read at every measurement. While one lives
// the cell stays where it is.
class TABNOT_cell_text_measure {
public:
    explicit TABNOT_cell_text_measure(const TABNOT_cell* cell);
    ~TABNOT_cell_text_measure();
    TABNOT_cell_text_measure(const TABNOT_cell_text_measure&) = delete;
    TABNOT_cell_text_measure& operator=(const TABNOT_cell_text_measure&) = delete;
    // The sizes of a text of these bytes, as ask_text_sizes gives those of a text holding them;
    // with an aspect ratio, as it would give them were that the cell's.
    void ask_sizes(std::string_view text, bool rotated, double* height, double* width,
                   std::optional<float> aspectRatio = std::nullopt) const;

private:
    const TABNOT_cell* m_cell;
    int m_version;
    // Initialised for the measure's life; the lettering is set again at every measurement.
    mutable TC_DRAFT_settings_t m_settings;
};
// The lines of a cell text as TABNOT_cell_build_string_array splits it, line breaks kept.
std::vector<std::string> TABNOT_cell_text_lines(const TEXT_s* text, double slant, bool endMark);
std::vector<std::string> TABNOT_cell_text_lines(std::string_view text, double slant, bool endMark);
// The same into `lines`, whose strings' room is used again.
void TABNOT_cell_text_lines(std::string_view text, double slant, bool endMark,
                            std::vector<std::string>& lines);

// What drawing a cell has found already: its own top-left corner and size in its section (not
// its merge set's) and the lines of its eval string as it draws them (end marks take no room, so
// they measure as the lines without).
struct TABNOT_cell_place_t {
    const TABNOT_section* section = nullptr;  // the cell's
    Math::Point3 origin;
    double height = 0.0;
    double width = 0.0;
    const std::vector<std::string>* lines = nullptr;
};
// TABNOT_compute_cell_text_origin from what is known: a merge parent's place is its set's and is
// found as there. Returns the text's box as measured for the anchor, unturned.
TC_text_box_t TABNOT_compute_cell_text_origin_at(TABNOT_cell* cell,
                                                 const TABNOT_cell_place_t& place);

}  // namespace Orvik
