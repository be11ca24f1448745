// How a cell draws itself: its bottom and right lines, then its text.
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostrel/transform.hpp"
#include "orlith/display.hpp"
#include "orlith/drafting_globals.hpp"
#include "orlith/measure.hpp"
#include "orlith/version.hpp"
#include "peldrin/occurrence_transform.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_geometry.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_line_codes.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"

namespace Orvik {

namespace {

constexpr int kEntityColor = -1;
constexpr int kEntityFont = 8;
constexpr int kEntityWidth = 3;
constexpr double kSizeTolerance = 1e-10;
constexpr double kAngleTolerance = 1e-6;
// From this base version on, a drawn occurrence places its text from the section's origin as
// its own matrix shows it.
constexpr int kOccurrenceOriginBaseVersion = 51;
constexpr int kFilledArrowheadsBaseVersion = 50;

// The codes -1, 8 and 3 stand for the entity's own colour, font and width.
std::array<int, 3> Resolved(const std::array<std::int32_t, 3>& codes, const int entity[3]) {
    return {codes[0] == kEntityColor ? entity[0] : codes[0],
            codes[1] == kEntityFont ? entity[1] : codes[1],
            codes[2] == kEntityWidth ? entity[2] : codes[2]};
}

Math::Point3 Turned(double x, double y, double angle) {
    if (std::abs(angle) <= kAngleTolerance) return {x, y, 0.0};
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {x * c - y * s, x * s + y * c, 0.0};
}

void DrawLine(TABNOT_section* section, void* draftingData, const TABNOT_line_t& line,
              const std::array<int, 3>& cfw, bool* drawn, unsigned int occurrence) {
    section->display_line(draftingData, line.start, line.end, cfw[0], cfw[1], cfw[2], drawn,
                          occurrence);
}

// The lines of the cell being drawn. The display list takes them and hands back the lines of a
// text it took back before, whose strings the next cell's lines fill: drawn again and again, a
// table's texts take no heap block each.
std::vector<std::string>& DrawnLines() {
    static std::vector<std::string> lines;
    return lines;
}

// The settings of the text being drawn, made anew for each from its lettering: no settings
// record is built and cleared for every text drawn.
TC_DRAFT_settings_t& DrawnSettings() {
    static TC_DRAFT_settings_t settings;
    return settings;
}

// Where a cell draws: found once for its borders and its text.
struct Place {
    const TABNOT_row* row = nullptr;
    const TABNOT_col* col = nullptr;
    TABNOT_section* section = nullptr;
    TABNOT_cell_place_t own;
};

// Nothing when the cell has no row, column or section; `row` is the cell's.
std::optional<Place> PlaceOf(const TABNOT_cell& cell, const TABNOT_row* row) {
    Place place;
    place.row = row;
    place.col = cell.ask_col();
    place.section = cell.ask_section();
    if (!place.row || !place.col || !place.section) return std::nullopt;
    place.own.height = place.row->ask_height();
    place.own.width = place.col->ask_width();
    place.own.section = place.section;
    place.own.origin = TABNOT_cell_drawn_origin(&cell, place.row, place.col, place.section);
    return place;
}

void DrawBorders(const TABNOT_cell& cell, const Place& place, void* draftingData,
                 const int entityCfw[3], bool* drawn, unsigned int occurrence) {
    const double height = place.own.height;
    const double width = place.own.width;
    const std::array<int, 3> bottomCfw = Resolved(cell.att_bottom_line_cfw(), entityCfw);
    const std::array<int, 3> rightCfw = Resolved(cell.att_right_line_cfw(), entityCfw);
    // An invisible line draws nothing (display_line passes it by), so the merge set is not
    // looked at for it.
    const bool bottomShows = bottomCfw[1] != TABNOT_LINE_FONT_INVISIBLE;
    const bool rightShows = rightCfw[1] != TABNOT_LINE_FONT_INVISIBLE;
    if (!bottomShows && !rightShows) return;
    bool drawBottom = false;
    bool drawRight = false;
    TABNOT_cell_ask_border_flags(&cell, &drawBottom, &drawRight);

    TABNOT_line_t line;
    if (drawBottom && bottomShows) {
        TABNOT_cell_ask_bottom_line(place.own.origin, height, width, &line);
        DrawLine(place.section, draftingData, line, bottomCfw, drawn, occurrence);
    }
    if (drawRight && rightShows) {
        TABNOT_cell_ask_right_line(place.own.origin, height, width, &line);
        DrawLine(place.section, draftingData, line, rightCfw, drawn, occurrence);
    }
}

}  // namespace

void TABNOT_cell::display_borders(void* draftingData, const int entityCfw[3], bool* drawn,
                                  unsigned int occurrence) {
    if (const std::optional<Place> place = PlaceOf(*this, ask_row()))
        DrawBorders(*this, *place, draftingData, entityCfw, drawn, occurrence);
}

void TABNOT_cell::display(void* draftingData, const TRIVEX_matrix_t& originMatrix,
                          const TRIVEX_matrix_t& symbolMatrix, const int entityCfw[3], bool* drawn,
                          unsigned int occurrence) {
    const TABNOT_row* shownRow = ask_row();
    if (shownRow && shownRow->IsBlanked()) return;
    std::optional<Place> place = PlaceOf(*this, shownRow);
    if (place) DrawBorders(*this, *place, draftingData, entityCfw, drawn, occurrence);
    if (att_is_hidden() || att_m_blanked()) return;
    if (!place) {
        TABNOT_compute_cell_text_origin(this);
        return;
    }
    // The eval string is asked, split and measured once, for the text's anchor and its drawing.
    TEXT_owned_t heldText;
    const std::string_view evalText = ask_eval_string_view(heldText);
    const bool noText = evalText.empty();  // read before the text origin is stored
    std::vector<std::string>& lines = DrawnLines();
    TABNOT_cell_text_lines(evalText, att_text_slant(), true, lines);
    place->own.lines = &lines;
    const TC_text_box_t planeBox = TABNOT_compute_cell_text_origin_at(this, place->own);

    TABNOT_section* section = place->section;
    if (is_merge_child()) return;
    if (noText || place->own.height <= kSizeTolerance || place->own.width <= kSizeTolerance) return;

    const std::array<int, 3> cfw = {
        att_text_color() == kEntityColor ? entityCfw[0] : att_text_color(), entityCfw[1],
        att_text_density() == kEntityWidth ? entityCfw[2] : att_text_density()};
    ANN_DISP_set_cfw({cfw[0], cfw[1], cfw[2]}, draftingData);

    const int baseVersion = DRAFT_VERSION_ask_qj_base_version(ask_algorithm_version());
    Math::Point3 sectionOrigin = TABNOT_cell_section_origin(section);
    if (baseVersion >= kOccurrenceOriginBaseVersion || occurrence == 0)
        sectionOrigin = TRIVEX_apply_matrix(originMatrix, sectionOrigin);

    const double angle = att_is_vertical() ? std::numbers::pi / 2 : att_text_angle();
    const std::array<float, 3>& position = att_text_position();
    TC_DRAFT_text_data_t lettering;
    lettering.font = att_text_font();
    lettering.height = att_text_height();
    lettering.angle = angle;
    lettering.horiz_just = att_is_vertical() ? int{TABNOT_JUST_LEFT} : att_horiz_just();
    lettering.aspect_ratio = att_text_aspect_ratio();
    lettering.slant = att_text_slant();
    lettering.line_space_factor = att_line_space_factor();
    lettering.char_space_factor = att_char_space_factor();
    double anchor[3] = {sectionOrigin.x + position[0], sectionOrigin.y + position[1],
                        sectionOrigin.z + position[2]};
    const ES_transform_t placement =
        occurrence != 0 ? OCC_ask_transform_of_occurrence(occurrence) : ES_transform_t{};
    if (occurrence != 0) {
        ES__transform_point(placement, anchor, anchor);
        lettering.height = OCC_transform_length(occurrence, lettering.height);
    }
    TC_DRAFT_symbol_data_t symbol;
    symbol.matrix = symbolMatrix;
    symbol.annotation = section->GetTag();
    symbol.part = section->GetOwningPart();
    symbol.algorithm_version = ask_algorithm_version();
    symbol.grey = RM_is_grey(section->GetTag());
    symbol.frame_size = ANN_GBL_ask_frame_size();
    if (baseVersion > kFilledArrowheadsBaseVersion) {
        symbol.fill_arrowheads = ANN_GBL_ask_fill_fp_arrowheads();
        symbol.arrow_fill_distance = ANN_GBL_ask_fp_arrow_fill_dist();
    }
    TC_DRAFT_settings_t& settings = DrawnSettings();
    TC_DRAFT_init_settings(symbol, lettering, &settings);

    TC_text_box_t box = planeBox;
    if (occurrence != 0) {
        box.width = OCC_transform_length(occurrence, box.width);
        box.height = OCC_transform_length(occurrence, box.height);
    }

    // The renderer places the text by the top-left corner of its box.
    const auto shiftOf = [&](const TC_text_box_t& of) {
        const int horizJust = att_horiz_just();
        const int vertJust = att_vert_just();
        return Math::Point3{horizJust == TABNOT_JUST_CENTER  ? -of.width / 2
                            : horizJust == TABNOT_JUST_RIGHT ? -of.width
                                                             : 0.0,
                            vertJust == TABNOT_JUST_MIDDLE   ? of.height / 2
                            : vertJust == TABNOT_JUST_BOTTOM ? of.height
                                                             : 0.0,
                            0.0};
    };
    const Math::Point3 shift = shiftOf(box);
    const Math::Point3 turnedShift = Turned(shift.x, shift.y, angle);
    settings.text.position = {anchor[0] + turnedShift.x, anchor[1] + turnedShift.y, anchor[2]};
    const double origin[3] = {settings.text.position.x, settings.text.position.y,
                              settings.text.position.z};
    const std::size_t lineCount = lines.size();
    ANN_DISP_render_text_exchanged(lines, origin, settings, draftingData);

    if (att_strikethru()) {
        // Offsets in the section's plane: the occurrence's placement is display_line's to apply.
        const Math::Point3 planeShift = shiftOf(planeBox);
        const double textHeight = att_text_height();
        const double pitch = (1 + att_line_space_factor() / 2) * textHeight;
        // Through the first line's centre, however the box is justified.
        double y = planeShift.y - textHeight / 2;
        for (std::size_t i = 0; i < lineCount; ++i, y -= pitch) {
            const Math::Point3 a = Turned(planeShift.x, y, angle);
            const Math::Point3 b = Turned(planeShift.x + planeBox.width, y, angle);
            const TABNOT_line_t strike{{a.x + position[0], a.y + position[1], position[2]},
                                       {b.x + position[0], b.y + position[1], position[2]}};
            DrawLine(section, draftingData, strike, cfw, drawn, occurrence);
        }
    }
    *drawn = true;
}

}  // namespace Orvik
