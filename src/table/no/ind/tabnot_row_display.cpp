// How a row draws itself: its strike line and its left border.
#include "orlith/display.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_line_codes.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"

namespace Orvik {

void TABNOT_row::display(TABNOT_section* section, void* draftData, const TRIVEX_matrix_t&,
                         const TRIVEX_matrix_t&, const int defaults[3], bool* drawn,
                         Tag occurrence) {
    const TABNOT* table = ask_tabnote();
    if (m_blanked && OM::IsExactClass(table, TABNOTClassId)) return;

    if (m_strikethru) {
        // Midway between the line above (the section's top edge inside a double border for the
        // first row) and the row's own, a quarter of the height longer at both ends.
        const TABNOT_row* previous = ask_relative_row_in_section(-1);
        const double above = previous ? previous->ask_grid_y() : 0.0;
        const double y = (above + ask_grid_y()) / 2;
        const double overhang = ask_height() / 4;
        const Math::Point3 n =
            TRIVEX_apply_matrix(section->ask_matrix(), section->ask_normalized_origin());
        const double start[3] = {n.x - overhang, n.y + y, n.z};
        const double end[3] = {n.x + section->ask_width() + overhang, n.y + y, n.z};
        if (ANN_DISP_render_3d_line(start, end, draftData) == 1 && drawn) *drawn = true;
    }

    int codes[3];
    ask_header_line_display(codes);
    const std::array<int, 3> cfw = TABNOT_resolve_line_codes(codes, defaults);
    TABNOT_line_t line;
    ask_header_line(&line);
    section->display_line(draftData, line.start, line.end, cfw[0], cfw[1], cfw[2], drawn,
                          occurrence);
}

}  // namespace Orvik
