// How a parts-list row updates and draws: blanked rows take no room, struck-through rows get a
// line through their middle, and the row's callout is written onto its members.
#include <cmath>

#include "hostrel/update.hpp"
#include "hostrel/user_attributes.hpp"
#include "orlith/display.hpp"
#include "orlith/version.hpp"
#include "oskaline/rtenv.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/plist_symbols.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_section.hpp"

namespace Orvik {

namespace {

// Below this length ask_strike_line gives up. It later divides by that length, so the bound must
// stay above zero.
constexpr double kTolerance = 1e-10;

Math::Point3 Apply(const TRIVEX_matrix_t& m, const Math::Point3& p) {
    return TRIVEX_apply_matrix(m, p);
}

double Length(const Math::Point3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

// The strike runs between the midpoints of the row's left and right sides. The row's own line
// gives its bottom edge; the top edge is the line of the row before it in the section, or the
// section's corners for the first row.
bool PLIST_row::ask_strike_line(const TABNOT_section* section, const TRIVEX_matrix_t& matrix,
                                Math::Point3* a, Math::Point3* b) {
    const int version = DRAFT_VERSION_ask_qj_base_version(section->ask_algorithm_version());
    Math::Point3 topLeft, topRight;
    if (TABNOT_row* previous = ask_relative_row_in_section(-1)) {
        previous->ask_gline_endpoints(section, topLeft, topRight);
    } else {
        double corners[12];
        TABNOT_section_ask_absolute_corners(section, corners);
        topLeft = {corners[0], corners[1], corners[2]};
        topRight = {corners[3], corners[4], corners[5]};
        // From version 51 the corners have to pass through the matrix before they are combined
        // with the row's line ends below.
        if (version >= 51) {
            topLeft = Apply(matrix, topLeft);
            topRight = Apply(matrix, topRight);
        }
        TABNOT_section_prefs_t prefs{};
        section->ask_prefs(&prefs);
        if (prefs.use_double_width_border) {
            const double w = prefs.border_width;
            // A double border takes its width from the top and both sides: with w = 2, corners (0,
            // 0) and (100, 0) become (2, -2) and (98, -2).
            topLeft = topLeft + Math::Point3{w, -w, 0.0};
            topRight = topRight + Math::Point3{-w, -w, 0.0};
        }
        TABNOT_section_free_prefs(&prefs);
    }
    Math::Point3 bottomLeft, bottomRight;
    ask_gline_endpoints(section, bottomLeft, bottomRight);
    Math::Point3 start = (topLeft + bottomLeft) * 0.5;
    Math::Point3 end = (topRight + bottomRight) * 0.5;
    const double d = Length(end - start);
    // A row without width has nothing to strike and no direction to lengthen in.
    if (d < kTolerance) return false;
    // The line sticks out a quarter of the row height at both ends. With d = 100 and height 8, e
    // is 2: the end moves from 100 to 102, then the start, scaled by 104/102 from the new end,
    // moves from 0 to -2. The second factor counts on the end having moved already.
    const double e = 0.25 * ask_height();
    end = start + (end - start) * ((d + e) / d);
    start = end + (start - end) * ((d + 2 * e) / (d + e));
    // These ends go to section->display_line, relative to the origin; below 51 they stay as
    // computed for ANN_DISP_render_3d_line. The version test in display must keep the same limit
    // as this one.
    if (version >= 51) {
        const Math::Point3 origin = Apply(matrix, section->ask_normalized_origin());
        start = start - origin;
        end = end - origin;
    }
    *a = start;
    *b = end;
    return true;
}

void PLIST_row::display(TABNOT_section* section, void* draftData, const TRIVEX_matrix_t& matrix,
                        const TRIVEX_matrix_t& symbolMatrix, const int defaults[3], bool* drawn,
                        Tag occurrence) {
    // A blanked row leaves before its strike line and its cells are drawn, and drawn stays as the
    // caller set it.
    if (is_row_blanked()) return;
    if (is_struck_through()) {
        Math::Point3 a, b;
        if (ask_strike_line(section, matrix, &a, &b)) {
            const double start[3] = {a.x, a.y, a.z};
            const double end[3] = {b.x, b.y, b.z};
            if (DRAFT_VERSION_ask_qj_base_version(section->ask_algorithm_version()) >= 51) {
                const ANN_cfw_t cfw = ANN_DISP_ask_last_cfw();
                section->display_line(draftData, start, end, cfw.color, cfw.font, cfw.width, drawn,
                                      occurrence);
            } else if (ANN_DISP_render_3d_line(start, end, draftData) == 1 && drawn) {
                *drawn = true;
            }
        }
    }
    TABNOT_row::display(section, draftData, matrix, symbolMatrix, defaults, drawn, occurrence);
}

// Returns 0, with nothing touched, for a row outside a parts list, else 1. The check also covers
// write_callout_to_members, which uses the list without testing it.
int PLIST_row::do_update() {
    if (!ask_plist()) return 0;
    if (!is_row_blanked()) {
        if (!is_manually_removed()) PLIST_update_row_symbols(this);
        TABNOT_row::do_update();
    } else {
        // Taking over the grid position of the row before gives this row no height: after a row at
        // -20 it also sits at -20. A blanked first row sits at 0.
        const TABNOT_row* before = ask_relative_row_in_section(-1);
        set_grid_y(before ? before->ask_grid_y() : 0.0);
    }
    if (is_manually_removed()) {
        // The loop runs over a returned copy of both symbol lists; the row's own lists are emptied
        // only after every symbol has been logged, since they are the record of what to delete.
        for (const Tag symbol : ask_symbols(true, true)) UPDATE_log_object_to_delete(symbol);
        remove_all_symbols(true, true);
    }
    if (!RTENV_ask_ztmanager_active()) write_callout_to_members();
    return 1;
}

void PLIST_row::write_callout_to_members() {
    PLIST_callout_col* column = ask_plist()->ask_first_callout_col();
    // Only a callout column whose default text is not the automatic one is written to the members.
    if (!column || !Table::PartsList::IsAutoCalloutText(column->ask_default_string())) return;
    TABNOT_cell* cell = column->ask_cell_of_row(this);
    if (!cell || members.empty()) return;
    TEXT_s* text = cell->ask_cell_text();
    TEXT_s* callout = column->evaluate_auto_data(this, text);
    // The cell text only feeds the evaluation and is freed here; the evaluated text is a second
    // one, freed once its UTF-8 form is in value. Both belong to this method.
    TEXT_free(text);
    ES_attribute_value_t value;
    value.text = TEXT_convert_to_utf8(callout);
    TEXT_free(callout);
    for (const Tag member : members) ES_add_attribute(member, "CALLOUT", value);
}

}  // namespace Orvik
