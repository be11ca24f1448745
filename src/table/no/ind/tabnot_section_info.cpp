// The section's lines in an information listing, and markers at the cells whose text is tied to
// other data.
#include <string>
#include <vector>

#include "orlith/info.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "tressik/display.hpp"

namespace Orvik {

namespace {

// Writes a section's preferences into an information listing and, as a side effect, puts temporary
// markers on the display. The small text functions turn stored numbers into the words of the
// listing, each with a default for values it does not name. The markers come from a walk over the
// cells that sorts associative text and expression text into two groups, each drawn with its own
// marker. The table is searched as well, so that a private spreadsheet reference heads the
// listing.
constexpr int kAssociativeMarker = 3;
constexpr int kExpressionMarker = 8;

const char* HeaderLocationText(int location) {
    switch (location) {
        case 1: return "Above";
        case 2: return "Below";
        default: return "##709None";
    }
}

const char* OverflowText(int direction) {
    switch (direction) {
        case 1: return "##33Left";
        case 2: return "##31Right";
        case 4: return "Up";
        case 5: return "Down";
        // Every value without a case, 3 included, reads as the next drawing.
        // TABNOT_update_section_position treats directions it does not name the same way, so a new
        // direction needs a case in both places.
        default: return "Next Drawing";
    }
}

const char* AttachPointText(int point) {
    switch (point) {
        case 1: return "Top Left";
        case 2: return "Top Right";
        case 3: return "Bottom Left";
        default: return "Bottom Right";
    }
}

const char* YesNo(bool yes) { return yes ? "Yes" : "##168No"; }

// Text positions are offsets along the section's own axes. The origin is therefore turned into
// those axes first, the offset is added there, and the sum is turned back into part space.
void ShowMarkers(TABNOT_section& section) {
    const TRIVEX_matrix_t matrix = section.ask_matrix();
    const Math::Point3 origin = TRIVEX_apply_matrix(matrix, section.ask_normalized_origin());
    // For a rotation the transpose is the inverse, so this undoes the turn applied to the origin.
    const TRIVEX_matrix_t toPart = TRIVEX_transpose_matrix(matrix);
    std::vector<Math::Point3> associative;
    std::vector<Math::Point3> expressions;
    for (int i = 0; i < section.ask_nm_rows(); ++i) {
        const TABNOT_row* row = section.ask_ith_row(i);
        for (int j = 0; j < row->ask_nm_cells(); ++j) {
            TABNOT_cell* cell = row->ask_ith_cell(j);
            if (!cell) continue;
            TABNOT_cell_eval_data_t data;
            cell->ask_eval_data(&data);
            cell->free_eval_data(&data);
            TEXT_s* text = cell->ask_cell_text();
            // The text counts as an expression when "$=" occurs anywhere in it, not just at the
            // start.
            const bool expression = TEXT_convert_to_utf8(text).find("$=") != std::string::npos;
            TEXT_free(text);
            if (!data.is_associative && !expression) continue;
            // In an unrotated section with origin (10, 20, 0), a text position of (3, -2, 0) gives
            // a marker at (13, 18, 0).
            const Math::Point3 at = TRIVEX_apply_matrix(
                toPart, origin + Math::Point3{data.text_position[0], data.text_position[1],
                                              data.text_position[2]});
            (data.is_associative ? associative : expressions).push_back(at);
        }
    }
    const int sequence = DSS_ask_work_view_active_sequence();
    // Each group is drawn by its own call because a call carries a single marker kind; an empty
    // group makes no call.
    if (!associative.empty())
        DSS_TEMP_display_markers(sequence, static_cast<int>(associative.size()), associative.data(),
                                 kAssociativeMarker);
    if (!expressions.empty())
        DSS_TEMP_display_markers(sequence, static_cast<int>(expressions.size()), expressions.data(),
                                 kExpressionMarker);
}

// Header rows are kept apart from the body rows and need their own loop. The search ends at the
// first hit, and a section without a table reports false.
bool ReferencesPrivateSpreadsheet(const TABNOT* table) {
    if (!table) return false;
    for (int i = 0; i < table->ask_nm_header_rows(); ++i)
        if (table->ask_ith_header_row(i)->has_a_private_ss_cell()) return true;
    for (int i = 0; i < table->ask_nm_rows(); ++i)
        if (table->ask_ith_row(i)->has_a_private_ss_cell()) return true;
    return false;
}

}  // namespace

void TABNOT_section::implement_annotation_info(ANNOT_INFO_data_t* data) {
    if (ReferencesPrivateSpreadsheet(ask_tabnote()))
        ANNOT_INFO_add_info_string(data, 0, "This table references a private spreadsheet", "");
    // The qualified call reads the annotation's origin even if the section has an ask_origin of
    // its own.
    const Math::Point3 origin = ANNOT_annotation::ask_origin();
    ANNOT_INFO_add_info_point(data, 0, "Object Origin", origin);
    // The second origin line shows the same point turned into the section's axes; with an
    // unrotated section both lines show equal numbers.
    ANNOT_INFO_add_info_point(data, 0, "Object Origin", TRIVEX_apply_matrix(ask_matrix(), origin));
    ANNOT_INFO_add_blank_line(data);
    ANNOT_INFO_add_title(data, 0, "Section Preferences");
    ANNOT_INFO_add_info_string(data, 1,
                               "Display Column Header:", HeaderLocationText(header_location));
    ANNOT_INFO_add_info_double(data, 1, "Maximum Height:", max_height);
    ANNOT_INFO_add_info_string(data, 1, "Continuation Property:", OverflowText(overflow_direction));
    ANNOT_INFO_add_info_double(data, 1, "Continuation Spacing:", overflow_spacing);
    ANNOT_INFO_add_info_string(data, 1,
                               "Display Continuation Note:", YesNo(m_displayContinuationNote != 0));
    ANNOT_INFO_add_info_string(data, 1, "Continuation Note:", m_continuationNoteString.c_str());
    ANNOT_INFO_add_info_string(data, 1, "Attach Point:", AttachPointText(attach_point));
    ANNOT_INFO_add_info_string(data, 1, "Use Double Width Border:", YesNo(use_double_width_border));
    ANNOT_INFO_add_info_double(data, 1, "Border Width:", border_width);
    ANNOT_INFO_add_blank_line(data);
    // Drawing the markers comes last and adds nothing to data, so the listing is complete before
    // the display is touched.
    ShowMarkers(*this);
}

}  // namespace Orvik
