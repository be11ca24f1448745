// How a column draws itself: its top border with the section's line display for it.
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_line_codes.hpp"
#include "table/no/ind/tabnot_section.hpp"

namespace Orvik {

void TABNOT_col::display(TABNOT_section* section, void* draftData, const int defaults[3],
                         bool* drawn, Tag occurrence) {
    int codes[3];
    section->ask_col_header_line_display(this, codes);
    const std::array<int, 3> cfw = TABNOT_resolve_line_codes(codes, defaults);
    TABNOT_line_t line;
    ask_header_line(&line);
    section->display_line(draftData, line.start, line.end, cfw[0], cfw[1], cfw[2], drawn,
                          occurrence);
}

}  // namespace Orvik
