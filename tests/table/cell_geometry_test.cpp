// Cells in their section: origin, merged size, text size and anchor, and what a cell draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/entity.hpp"
#include "orlith/display.hpp"
#include "orlith/drafting_globals.hpp"
#include "orlith/measure.hpp"
#include "peldrin/occurrence.hpp"
#include "rowcol_grid.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_geometry.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"

using namespace Orvik;

namespace {

constexpr double kTol = 1e-6;
// The pinned box of the text "AB": 0.6 wide, 0.1 high.
constexpr double kTextWidth = 0.6;
// Style uses this value as the text height too, so the pinned box and the cell's preferences
// describe the same lettering.
constexpr double kTextHeight = 0.1;

class CellGeometryTest : public HostTest {
protected:
    // Two tests call this again inside a loop to start from a new grid, so it must set up
    // everything that a case relies on.
    void SetUp() override {
        HostTest::SetUp();
        grid = RowColTest::BuildGrid({0.25, 0.3, 0.4}, {1.0, 2.0, 1.5});
        double y = 0.0;
        // y is lowered before it is stored, so a row holds its bottom line: -0.25, -0.55 and
        // -0.95. The y axis points up and the section starts at 0.
        for (TABNOT_row* row : grid.rows) row->set_grid_y(y -= row->ask_height());
        double x = 0.0;
        // In the same way a column holds its right line: 1.0, 3.0 and 4.5.
        for (TABNOT_col* col : grid.cols) col->set_grid_x(x += col->ask_width());
        TC_pin_text_box_for_test("AB", kTextWidth, kTextHeight);
    }

    // Text height 0.1, aspect 1: with the new table's factors of 0.5, 0.05 of space each way.
    void Style(TABNOT_cell* cell, int horiz, int vert, double angle = 0.0, bool vertical = false) {
        // The preferences are read, changed in part and written back, so what is not named here
        // keeps its value. free_prefs has to come last, after set_prefs has used the structure.
        TABNOT_cell_prefs_t prefs{};
        cell->ask_prefs(&prefs);
        prefs.text_height = kTextHeight;
        prefs.text_aspect_ratio = 1.0;
        prefs.horiz_just = horiz;
        prefs.vert_just = vert;
        prefs.text_angle = angle;
        prefs.is_vertical = vertical;
        cell->set_prefs(&prefs);
        cell->free_prefs(&prefs);
    }

    // The TEXT_s is created and freed here, so callers have nothing to release.
    static void SetText(TABNOT_cell* cell, const char* utf8) {
        TEXT_s* text = TEXT_create(utf8);
        cell->set_eval_string(text);
        TEXT_free(text);
    }

    // Appends behind the children already there. The count is read again for each child because
    // the insertion before has raised it, which keeps the children in the order listed.
    static void Merge(TABNOT_cell* parent, const std::vector<TABNOT_cell*>& children) {
        for (TABNOT_cell* child : children)
            parent->insert_merged_cell_children(
                static_cast<int>(parent->att_merged_cell_children().size()), child->GetTag());
    }

    // With merged false this is the cell's own corner, with true that of the merged range.
    static Math::Point3 Origin(const TABNOT_cell* cell, bool merged = false) {
        Math::Point3 origin;
        cell->ask_origin(merged, &origin);
        return origin;
    }

    RowColTest::Grid grid;
};

// A cell begins where the row above and the column to its left end. Cell (2,2) thus starts at x =
// 1.0 + 2.0 = 3.0 and y = -(0.25 + 0.3) = -0.55, while the first row and column start at 0 for
// want of a neighbour.
TEST_F(CellGeometryTest, OriginFollowsTheGridLinesOfTheNeighbours) {
    struct Case {
        int row, col;
        double x, y;
    };
    for (const Case& c : {Case{0, 0, 0.0, 0.0}, Case{0, 1, 1.0, 0.0}, Case{1, 0, 0.0, -0.25},
                          Case{2, 2, 3.0, -0.55}}) {
        SCOPED_TRACE(testing::Message() << "cell " << c.row << "," << c.col);
        const Math::Point3 o = Origin(grid.cell(c.row, c.col));
        EXPECT_NEAR(o.x, c.x, kTol);
        EXPECT_NEAR(o.y, c.y, kTol);
        EXPECT_EQ(o.z, 0.0);
    }
    double corners[4];
    // The four values are left, bottom, right and top, so the lower y comes first.
    grid.cell(1, 1)->ask_corners(false, corners);
    EXPECT_NEAR(corners[0], 1.0, kTol);
    EXPECT_NEAR(corners[1], -0.55, kTol);
    EXPECT_NEAR(corners[2], 3.0, kTol);
    EXPECT_NEAR(corners[3], -0.25, kTol);
}

// Asked merged, the parent adds the rows of the range, 0.25 + 0.3 = 0.55, and keeps the width of
// its one column. Asked unmerged, it answers with its own row's height.
TEST_F(CellGeometryTest, MergedCellOverTwoRowsAnswersTheWholeRange) {
    TABNOT_cell* parent = grid.cell(0, 0);
    Merge(parent, {grid.cell(1, 0)});
    double height = 0.0;
    double width = 0.0;
    parent->ask_cell_sizes(true, &height, &width);
    EXPECT_NEAR(height, 0.55, kTol);
    EXPECT_NEAR(width, 1.0, kTol);
    parent->ask_cell_sizes(false, &height, &width);
    EXPECT_NEAR(height, 0.25, kTol);

    // A child's sizes are its own even when asked merged.
    grid.cell(1, 0)->ask_cell_sizes(true, &height, &width);
    EXPECT_NEAR(height, 0.3, kTol);
}

TEST_F(CellGeometryTest, MergedOriginIsTheRangesTopLeftAndOnlyOuterLinesAreDrawn) {
    // The parent stands at the bottom right of a 2 x 2 range.
    TABNOT_cell* parent = grid.cell(2, 2);
    // The children lie above and to the left of the parent, so neither the origin nor the size can
    // be taken from the parent's own place. The range starts at (1.0, -0.25) and measures 0.3 +
    // 0.4 = 0.7 by 2.0 + 1.5 = 3.5.
    Merge(parent, {grid.cell(1, 1), grid.cell(1, 2), grid.cell(2, 1)});
    const Math::Point3 o = Origin(parent, true);
    EXPECT_NEAR(o.x, 1.0, kTol);
    EXPECT_NEAR(o.y, -0.25, kTol);
    double height = 0.0;
    double width = 0.0;
    parent->ask_cell_sizes(true, &height, &width);
    EXPECT_NEAR(height, 0.7, kTol);
    EXPECT_NEAR(width, 3.5, kTol);

    // A line is expected where the cell touches the outer edge of the range: (1,2) keeps its right
    // line and loses the bottom one that it shares with the parent. Cell (0,0) is outside the
    // merge and serves as the control with both lines.
    struct Case {
        int row, col;
        bool bottom, right;
    };
    for (const Case& c :
         {Case{1, 1, false, false}, Case{1, 2, false, true}, Case{2, 1, true, false},
          Case{2, 2, true, true}, Case{0, 0, true, true}}) {
        SCOPED_TRACE(testing::Message() << "cell " << c.row << "," << c.col);
        TABNOT_cell_eval_data_t data;
        grid.cell(c.row, c.col)->ask_eval_data(&data);
        EXPECT_EQ(data.draw_bottom_line, c.bottom);
        EXPECT_EQ(data.draw_right_line, c.right);
    }
}

// With rotated false the plain box is returned even at a quarter turn. With rotated true the
// result is the upright box around the turned text: at 30 degrees the height is 0.6 * 0.5 + 0.1 *
// 0.866 = 0.387 and the width 0.6 * 0.866 + 0.1 * 0.5 = 0.570. Vertical text swaps the two sizes
// as a quarter turn does.
TEST_F(CellGeometryTest, TextSizesAreHeightThenWidthAndTurnWithTheText) {
    TABNOT_cell* cell = grid.cell(0, 0);
    SetText(cell, "AB");
    struct Case {
        double angle;
        bool vertical;
        bool rotated;
        double height, width;
    };
    // Sine and cosine of 30 degrees, the angle of the last case.
    const double s = 0.5;
    const double c = std::sqrt(3.0) / 2;
    for (const Case& k : {Case{0.0, false, true, kTextHeight, kTextWidth},
                          Case{std::numbers::pi / 2, false, false, kTextHeight, kTextWidth},
                          Case{std::numbers::pi / 2, false, true, kTextWidth, kTextHeight},
                          Case{0.0, true, true, kTextWidth, kTextHeight},
                          Case{std::numbers::pi / 6, false, true, kTextWidth * s + kTextHeight * c,
                               kTextWidth * c + kTextHeight * s}}) {
        SCOPED_TRACE(testing::Message() << "angle " << k.angle << " vertical " << k.vertical
                                        << " rotated " << k.rotated);
        Style(cell, TABNOT_JUST_LEFT, TABNOT_JUST_TOP, k.angle, k.vertical);
        double height = 0.0;
        double width = 0.0;
        cell->ask_text_sizes(nullptr, k.rotated, &height, &width);
        EXPECT_NEAR(height, k.height, kTol);
        EXPECT_NEAR(width, k.width, kTol);
    }
}

// Older cells are measured as version 32 measured, from 33 on with their own version (the other
// product's -61 as it is); from 52 on the host's box scale is reset first.
TEST_F(CellGeometryTest, MeasuringFollowsTheCellsVersion) {
    const struct {
        int version;
        int measuredAs;
        bool scaleReset;
    } cases[] = {{31, 32, false}, {32, 32, false}, {33, 33, false}, {51, 51, false},
                 {52, 52, true},  {61, 61, true},  {-61, -61, true}};
    TABNOT_cell* cell = grid.cell(0, 0);
    SetText(cell, "AB");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        cell->SetAlgorithmVersion(c.version);
        // These settings belong to the caller and are freed as soon as the version has been
        // compared.
        TC_DRAFT_settings_t settings = TABNOT_cell_text_settings(cell);
        EXPECT_EQ(settings.symbol.algorithm_version, c.measuredAs);
        TC_DRAFT_free_settings(&settings);
        // This is a reference to the global values, not a copy. The scale is set to 0.5 in each
        // pass because a pass that resets it leaves 1.0 behind, and then the next one could not
        // tell a reset from no change.
        ANN_GBL_dimswa_t& dimswa = ANN_GBL_ask_dimswa();
        dimswa.box_scale[0] = dimswa.box_scale[1] = 0.5;
        double height = 0.0;
        double width = 0.0;
        cell->ask_text_sizes(nullptr, false, &height, &width);
        EXPECT_EQ(dimswa.box_scale[0], c.scaleReset ? 1.0 : 0.5);
        EXPECT_EQ(dimswa.box_scale[1], c.scaleReset ? 1.0 : 0.5);
    }
}

// The anchor places the text's turned box against the cell's lines less the border space, or
// centres it, whatever the angle.
TEST_F(CellGeometryTest, AnchorOverTheNineJustificationsAndThreeAngles) {
    TABNOT_cell* cell = grid.cell(1, 1);  // origin (1, -0.25), 2 wide, 0.3 high
    SetText(cell, "AB");
    const double left = 1.0, top = -0.25, width = 2.0, height = 0.3, space = 0.05;
    for (const double angle : {0.0, std::numbers::pi / 2, std::numbers::pi / 6}) {
        // The loops use the justification codes as numbers: horiz runs left, centre, right and
        // vert runs top, middle, bottom. The formulas and array indexes below depend on those
        // values and that order.
        for (int horiz = 1; horiz <= 3; ++horiz) {
            for (int vert = 1; vert <= 3; ++vert) {
                SCOPED_TRACE(testing::Message()
                             << "angle " << angle << " horiz " << horiz << " vert " << vert);
                Style(cell, horiz, vert, angle);
                TABNOT_compute_cell_text_origin(cell);
                const auto& p = cell->att_text_position();
                // The unturned box relative to the anchor: the anchor is its justified point.
                const double x0 = -(horiz - 1) * kTextWidth / 2;
                // For vert 1 this is -0.1, so the box hangs below the anchor; for 3 it is 0, so
                // the box stands on it. Horizontally the offsets are 0, -0.3 and -0.6.
                const double y0 = -(3 - vert) * kTextHeight / 2;
                // The start values lie far outside the cell, so the first corner replaces them.
                double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
                for (const double x : {x0, x0 + kTextWidth}) {
                    for (const double y : {y0, y0 + kTextHeight}) {
                        // The corner is turned about the anchor and then moved to it. The extremes
                        // of the four results give the upright box around the turned text.
                        const double tx = p[0] + x * std::cos(angle) - y * std::sin(angle);
                        const double ty = p[1] + x * std::sin(angle) + y * std::cos(angle);
                        minX = std::min(minX, tx), maxX = std::max(maxX, tx);
                        minY = std::min(minY, ty), maxY = std::max(maxY, ty);
                    }
                }
                // Picks the part of the box that the justification should place: its left edge,
                // middle or right edge. It is compared with the same entry of wantX, so the two
                // arrays must keep one order.
                const double edgeX[3] = {minX, (minX + maxX) / 2, maxX};
                const double wantX[3] = {left + space, left + width / 2, left + width - space};
                // Top comes first here and is the larger y, since y falls from row to row.
                const double edgeY[3] = {maxY, (minY + maxY) / 2, minY};
                const double wantY[3] = {top - space, top - height / 2, top - height + space};
                EXPECT_NEAR(edgeX[horiz - 1], wantX[horiz - 1], kTol);
                EXPECT_NEAR(edgeY[vert - 1], wantY[vert - 1], kTol);
                EXPECT_EQ(p[2], 0.0f);
            }
        }
    }
    // Without an angle the anchor is the corner point itself.
    Style(cell, TABNOT_JUST_LEFT, TABNOT_JUST_TOP);
    TABNOT_compute_cell_text_origin(cell);
    EXPECT_NEAR(cell->att_text_position()[0], 1.05, kTol);
    EXPECT_NEAR(cell->att_text_position()[1], -0.30, kTol);
    // The opposite corner of the cell is (3.0, -0.55); moving in by 0.05 on both axes gives (2.95,
    // -0.50).
    Style(cell, TABNOT_JUST_RIGHT, TABNOT_JUST_BOTTOM);
    TABNOT_compute_cell_text_origin(cell);
    EXPECT_NEAR(cell->att_text_position()[0], 2.95, kTol);
    EXPECT_NEAR(cell->att_text_position()[1], -0.50, kTol);
}

// The bottom of the range is -0.55, so the anchor is at -0.50. Placed in the parent's own row,
// which ends at -0.25, it would be at -0.20.
TEST_F(CellGeometryTest, MergedCellAnchorsInTheWholeRange) {
    TABNOT_cell* parent = grid.cell(0, 0);
    Merge(parent, {grid.cell(1, 0)});
    SetText(parent, "AB");
    Style(parent, TABNOT_JUST_LEFT, TABNOT_JUST_BOTTOM);
    TABNOT_compute_cell_text_origin(parent);
    EXPECT_NEAR(parent->att_text_position()[1], -0.55 + 0.05, kTol);
}

TEST_F(CellGeometryTest, HeaderCellCarriesItsFirstSectionShadowsPosition) {
    // The fixture's grid is built without this third argument; here it supplies the header row
    // whose first cell is tested.
    RowColTest::Grid headed = RowColTest::BuildGrid({0.25}, {1.0}, 1);
    TABNOT_cell* header = headed.headers[0]->ask_ith_cell(0);
    TABNOT_cell_eval_data_t data;
    // Before any split there is no shadow, so nothing to carry.
    header->ask_eval_data(&data);
    for (const double v : data.text_position) EXPECT_EQ(v, 0.0);

    TABNOT_section_prefs_t prefs{};
    headed.section->ask_prefs(&prefs);
    // The location must be set before PartitionRows, because the shadow looked up afterwards comes
    // from that split.
    prefs.header_location = TABNOT_HEADER_LOCATION_ABOVE;
    headed.section->set_prefs(&prefs);
    headed.section->free_prefs(&prefs);
    headed.table->PartitionRows(false);
    TABNOT_shadow_cell* shadow = header->ask_shadow(headed.table->ask_first_section());
    ASSERT_NE(shadow, nullptr);
    Style(header, TABNOT_JUST_LEFT, TABNOT_JUST_TOP);
    // The style is set on the header but the anchor is computed for the shadow, so a match below
    // means the header passed on the shadow's position rather than one of its own.
    TABNOT_compute_cell_text_origin(shadow);
    const auto& p = static_cast<const TABNOT_cell*>(shadow)->att_text_position();
    EXPECT_GT(p[0], 0.0f);  // the border space in from the section's left
    header->ask_eval_data(&data);
    // Compared exactly, without a tolerance: the value is handed on and not computed a second
    // time.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(data.text_position[i], p[i]);
}

// --- Drawing against the recorded display list ------------------------------------------------

constexpr int kEntity[3] = {5, 2, 1};

// Returns copies in the order drawn, so a result stays usable when more is drawn later. The
// recorded list grows over several display calls, which callers that draw more than once must
// allow for.
std::vector<ANN_DISP_call_t> Entries(ANN_DISP_kind kind) {
    std::vector<ANN_DISP_call_t> found;
    for (const ANN_DISP_call_t& e : ANN_DISP_recorded_for_test())
        if (e.kind == kind) found.push_back(e);
    return found;
}

// Checks both the values and the order of the drawing. Expected coordinates are relative to the
// section, while the recorded ones include its origin, so that origin is subtracted first.
TEST_F(CellGeometryTest, DisplayDrawsLinesWithTheEntitysValuesThenTheTextAtItsAnchor) {
    TABNOT_cell* cell = grid.cell(1, 1);
    SetText(cell, "AB");
    Style(cell, TABNOT_JUST_LEFT, TABNOT_JUST_TOP);
    // New cells take the lettering's text colour; the entity's is asked for here.
    TABNOT_cell_prefs_t prefs{};
    cell->ask_prefs(&prefs);
    prefs.text_color = TABNOT_COLOR_OF_ENTITY;
    // A density of 3 asks for the entity's width, which is checked on the text's pen below.
    prefs.text_density = 3;
    cell->set_prefs(&prefs);
    cell->free_prefs(&prefs);
    bool drawn = false;
    cell->display(nullptr, TRIVEX_identity_matrix(), TRIVEX_identity_matrix(), kEntity, &drawn, 0);
    EXPECT_TRUE(drawn);
    const std::vector<ANN_DISP_call_t> lines = Entries(ANN_DISP_kind::Line);
    // An assertion that stops the test, because the lines are indexed next.
    ASSERT_EQ(lines.size(), 2u);
    const Math::Point3 origin = grid.section->ask_normalized_origin();
    // Bottom line, then right line; a new cell's line codes are the entity's.
    EXPECT_NEAR(lines[0].points()[0].y - origin.y, -0.55, kTol);
    // The bottom line ends at the cell's right edge, and the right line starts at its top, y =
    // -0.25.
    EXPECT_NEAR(lines[0].points()[1].x - origin.x, 3.0, kTol);
    EXPECT_NEAR(lines[1].points()[0].x - origin.x, 3.0, kTol);
    EXPECT_NEAR(lines[1].points()[0].y - origin.y, -0.25, kTol);
    for (const ANN_DISP_call_t& line : lines) {
        EXPECT_EQ(line.pen.color, kEntity[0]);
    }
    const std::vector<ANN_DISP_call_t> texts = Entries(ANN_DISP_kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text(), std::vector<std::string>{"AB\x03"});  // with its end mark
    EXPECT_NEAR(texts[0].points()[0].x - origin.x, 1.05, kTol);
    EXPECT_NEAR(texts[0].points()[0].y - origin.y, -0.30, kTol);
    EXPECT_EQ(texts[0].pen.color, kEntity[0]);
    EXPECT_EQ(texts[0].pen.font, kEntity[1]);
    EXPECT_EQ(texts[0].pen.width, kEntity[2]);
    // The text's pen is set right before it.
    const auto& all = ANN_DISP_recorded_for_test();
    // The check below looks at the last two entries, so fewer than two must stop the test here.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all.back().kind, ANN_DISP_kind::Text);
    EXPECT_EQ(all[all.size() - 2].kind, ANN_DISP_kind::SetCfw);
}

// Drawn for an occurrence, a cell older than version 51 places its text from the section's corner
// as it stands, not turned by the drawing's matrix.
TEST_F(CellGeometryTest, ForAnOccurrenceOldCellsLeaveTheSectionsCornerUnturned) {
    // The section is moved away from the origin because a turn leaves the origin where it is, and
    // the two expected positions would then coincide.
    grid.section->set_origin({2.0, 1.0, 0.0});
    const Tag occurrence = OM_create_object(RM_displayable_entityClassId);
    OCC_made_occurrenced(grid.section->GetTag());
    OCC_make_occurrence_for_test(grid.section->GetTag(), occurrence);
    const TRIVEX_matrix_t quarterTurn{{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    const Math::Point3 corner = grid.section->ask_normalized_origin();
    const Math::Point3 turned = TRIVEX_apply_matrix(quarterTurn, corner);
    // Guards the test itself: if the turned and unturned corners were close together, the version
    // cases could not be told apart.
    ASSERT_GT(std::abs(turned.x - corner.x), 1.0);
    TABNOT_cell* cell = grid.cell(1, 1);
    SetText(cell, "AB");
    Style(cell, TABNOT_JUST_LEFT, TABNOT_JUST_TOP);
    const struct {
        int version;
        bool cornerTurned;
    } cases[] = {{50, false}, {51, true}, {-61, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        cell->SetAlgorithmVersion(c.version);
        // Earlier passes have left their texts in the recorded list, so the count before drawing
        // shows that this pass added exactly one.
        const std::size_t before = Entries(ANN_DISP_kind::Text).size();
        bool drawn = false;
        cell->display(nullptr, quarterTurn, TRIVEX_identity_matrix(), kEntity, &drawn, occurrence);
        const std::vector<ANN_DISP_call_t> texts = Entries(ANN_DISP_kind::Text);
        ASSERT_EQ(texts.size(), before + 1);
        // The version decides about the corner alone. The cell's text position is added unturned
        // in both cases.
        const Math::Point3 from = c.cornerTurned ? turned : corner;
        const auto& position = cell->att_text_position();
        EXPECT_NEAR(texts.back().points()[0].x, from.x + position[0], kTol);
        EXPECT_NEAR(texts.back().points()[0].y, from.y + position[1], kTol);
    }
}

// The anchor is the cell's centre, (2.0, -0.40), but text is drawn from its box's top left: half
// of 0.6 to the left and half of 0.1 up, which gives (1.7, -0.35).
TEST_F(CellGeometryTest, CentredTextIsDrawnFromTheTopLeftOfItsBox) {
    TABNOT_cell* cell = grid.cell(1, 1);
    SetText(cell, "AB");
    Style(cell, TABNOT_JUST_CENTER, TABNOT_JUST_MIDDLE);
    bool drawn = false;
    cell->display(nullptr, TRIVEX_identity_matrix(), TRIVEX_identity_matrix(), kEntity, &drawn, 0);
    const std::vector<ANN_DISP_call_t> texts = Entries(ANN_DISP_kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    const Math::Point3 origin = grid.section->ask_normalized_origin();
    EXPECT_NEAR(texts[0].points()[0].x - origin.x, 2.0 - kTextWidth / 2, kTol);
    EXPECT_NEAR(texts[0].points()[0].y - origin.y, -0.40 + kTextHeight / 2, kTol);
}

// None of these cells draws its text, but their borders differ. A hidden or blanked cell, an empty
// text and a row without height keep both lines, a blanked row loses both, and a merged child
// loses the one inside the range.
TEST_F(CellGeometryTest, WhatACellLeavesOut) {
    enum class Setup { HiddenCell, BlankedCell, BlankedRow, EmptyText, ZeroHeightRow, MergeChild };
    struct Case {
        Setup setup;
        std::size_t lines;
    };
    for (const Case& c :
         {Case{Setup::HiddenCell, 2}, Case{Setup::BlankedCell, 2}, Case{Setup::BlankedRow, 0},
          Case{Setup::EmptyText, 2}, Case{Setup::ZeroHeightRow, 2}, Case{Setup::MergeChild, 1}}) {
        SCOPED_TRACE(testing::Message() << "case " << static_cast<int>(c.setup));
        // Starts each case from a new grid, so that a blanked row or a merge does not carry over.
        // The counts below are absolute and rely on the display list being empty again as well.
        SetUp();
        TABNOT_cell* cell = grid.cell(1, 1);
        SetText(cell, "AB");
        Style(cell, TABNOT_JUST_LEFT, TABNOT_JUST_TOP);
        switch (c.setup) {
            case Setup::HiddenCell: cell->store_is_hidden(true); break;
            case Setup::BlankedCell: cell->SetBlanked(true); break;
            case Setup::BlankedRow: grid.rows[1]->SetBlanked(true); break;
            case Setup::EmptyText: SetText(cell, ""); break;
            case Setup::ZeroHeightRow: grid.rows[1]->set_height(0.0); break;
            // The parent is the right-hand neighbour, so the line between the two disappears and
            // the child's bottom line remains.
            case Setup::MergeChild: Merge(grid.cell(1, 2), {cell}); break;
        }
        bool drawn = false;
        cell->display(nullptr, TRIVEX_identity_matrix(), TRIVEX_identity_matrix(), kEntity, &drawn,
                      0);
        EXPECT_EQ(Entries(ANN_DISP_kind::Line).size(), c.lines);
        EXPECT_TRUE(Entries(ANN_DISP_kind::Text).empty());
    }
}

TEST_F(CellGeometryTest, OwnLineCodesOverrideTheEntitys) {
    TABNOT_cell* cell = grid.cell(1, 1);
    TABNOT_cell_prefs_t prefs{};
    cell->ask_prefs(&prefs);
    const int bottom[3] = {7, 8, 3};  // own colour, entity's font and width
    const int right[3] = {-1, 0, 3};  // invisible
    // The codes are colour, font and width, in the order of kEntity.
    std::copy(bottom, bottom + 3, prefs.bottom_line_cfw);
    std::copy(right, right + 3, prefs.right_line_cfw);
    cell->set_prefs(&prefs);
    cell->free_prefs(&prefs);
    bool drawn = false;
    cell->display(nullptr, TRIVEX_identity_matrix(), TRIVEX_identity_matrix(), kEntity, &drawn, 0);
    const std::vector<ANN_DISP_call_t> lines = Entries(ANN_DISP_kind::Line);
    // The right line has an invisible colour and is not recorded at all, which leaves the bottom
    // line as the single entry.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pen.color, 7);
}

// Multi-line struck-through text: one strike per line, through each line's centre, whatever the
// vertical justification.
TEST_F(CellGeometryTest, StrikeThroughRunsThroughEveryLinesCentre) {
    for (const int vert : {TABNOT_JUST_TOP, TABNOT_JUST_MIDDLE, TABNOT_JUST_BOTTOM}) {
        SCOPED_TRACE(testing::Message() << "vert " << vert);
        SetUp();
        // The text box is 0.4 high and would not fit the row's 0.3. The strikes are measured from
        // the recorded text point, so their expected heights do not depend on where the cell lies.
        grid.rows[1]->set_height(1.0);
        TABNOT_cell* cell = grid.cell(1, 1);
        SetText(cell, "A\nB\nC");
        TABNOT_cell_prefs_t prefs{};
        cell->ask_prefs(&prefs);
        prefs.text_height = kTextHeight;
        prefs.text_aspect_ratio = 1.0;
        prefs.line_space_factor = 1.0;  // lines 0.15 apart, box 0.4 high
        prefs.horiz_just = TABNOT_JUST_LEFT;
        prefs.vert_just = vert;
        prefs.strikethru = true;
        cell->set_prefs(&prefs);
        cell->free_prefs(&prefs);
        bool drawn = false;
        cell->display(nullptr, TRIVEX_identity_matrix(), TRIVEX_identity_matrix(), kEntity, &drawn,
                      0);
        const std::vector<ANN_DISP_call_t> texts = Entries(ANN_DISP_kind::Text);
        ASSERT_EQ(texts.size(), 1u);
        // The text is drawn from the top of its box whatever the vertical justification, so this
        // one reference serves the three cases.
        const double boxTop = texts[0].points()[0].y;
        std::vector<ANN_DISP_call_t> lines = Entries(ANN_DISP_kind::Line);
        ASSERT_EQ(lines.size(), 5u);  // two borders, three strikes
        for (int i = 0; i < 3; ++i) {
            // The two borders are recorded first, so the strikes start at index 2 and run from the
            // top line down.
            const ANN_DISP_call_t& strike = lines[static_cast<std::size_t>(2 + i)];
            // Half a letter height below the top of each line: 0.05, 0.20 and 0.35 below the top
            // of the box.
            const double centre = boxTop - kTextHeight / 2 - i * 0.15;
            EXPECT_NEAR(strike.points()[0].y, centre, kTol) << "line " << i;
            EXPECT_NEAR(strike.points()[1].y, centre, kTol) << "line " << i;
            EXPECT_NEAR(strike.points()[0].x, texts[0].points()[0].x, kTol);
        }
    }
}

}  // namespace
