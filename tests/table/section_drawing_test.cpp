// Sections and drawing sheets: the control point picked nearest, and the move from a view onto a
// drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/error.hpp"

using namespace Orvik;

namespace {

// The plane's x axis along part y, its y axis along part -x: (x, y, z) lies at (y, -x, z).
constexpr TRIVEX_matrix_t kQuarterTurn{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
// x along part x, y along part z, z along part -y.
constexpr TRIVEX_matrix_t kFront{{1, 0, 0, 0, 0, 1, 0, -1, 0}};
constexpr double kA3[2] = {297, 420};
constexpr double kFullScale[2] = {1, 1};

TABNOT_section_prefs_t Prefs(bool doubleBorder = false, double borderWidth = 0) {
    TABNOT_section_prefs_t prefs{};
    prefs.header_location = TABNOT_HEADER_LOCATION_ABOVE;
    prefs.max_height = 100;
    prefs.overflow_direction = TABNOT_OVERFLOW_RIGHT;
    prefs.attach_point = TABNOT_ATTACH_TOP_LEFT;
    prefs.use_double_width_border = doubleBorder;
    prefs.border_width = borderWidth;
    return prefs;
}

std::vector<double> Values(const double* values, int count) {
    return std::vector<double>(values, values + count);
}
std::vector<double> Values(const TRIVEX_matrix_t& matrix) { return Values(matrix.m, 9); }
std::vector<double> Values(const Math::Point3& p) { return {p.x, p.y, p.z}; }

// A millimetre part with the A3 sheet "SH1" and the view "FRONT" placed on it at (100, 100),
// twice full size, showing -20 to 20 both ways: on the sheet, 60 to 140.
class SectionDrawingTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        part = PART_create_part("sheet", PART_UNITS_MM);
        CONTEXT_set_work_part(part);
        RM_set_current_part(part);
        sheet = DWG_create_drawing_no_display("SH1", kA3, kFullScale, DWG_UNITS_MM,
                                              DWG_PROJECTION_THIRD_ANGLE);
        view = VIEW_create_for_test(part, "FRONT");
        const double position[2] = {100, 100};
        DWG_add_view(sheet, view, position, 2);
        const double clip[4] = {-20, -20, 20, 20};
        VIEW_set_xy_clip(view, clip);
    }

    // 30 wide (columns of 10 and 20) and 10 high (rows of 4 and 6), top left at the origin.
    TABNOT_section* MakeSection(Math::Point3 origin,
                                const TABNOT_section_prefs_t& prefs = Prefs()) {
        TABNOT_section* section = TABNOT_sectionFactory::object(part, origin, &prefs);
        section->add_row(-1, TABNOT_rowFactory::object(part, 4.0));
        section->add_row(-1, TABNOT_rowFactory::object(part, 6.0));
        for (double width : {10.0, 20.0}) {
            TABNOT_col* col = TABNOT_colFactory::object(part, width);
            col->set_index(section->ask_nm_cols());
            section->add_col(-1, col);
        }
        return section;
    }

    Tag part = NULL_TAG;
    Tag sheet = NULL_TAG;
    Tag view = NULL_TAG;
};

std::vector<double> ControlPoint(const TABNOT_section* section, double x, double y) {
    const double pick[3] = {x, y, 0};
    double point[3] = {};
    TABNOT_section_select_control_point(section, pick, point);
    return Values(point, 3);
}

TEST_F(SectionDrawingTest, ControlPointIsTheNearestCornerEarlierWinningTies) {
    const TABNOT_section* plain = MakeSection({0, 0, 0});
    const TABNOT_section* bordered = MakeSection({0, 0, 0}, Prefs(true, 2));
    struct Case {
        const char* what;
        const TABNOT_section* section;
        double x, y;
        std::vector<double> corner;
    };
    const Case cases[] = {
        {"top left", plain, 1, 1, {0, 0, 0}},
        {"top right", plain, 29, 1, {30, 0, 0}},
        {"bottom right", plain, 31, -11, {30, -10, 0}},
        {"bottom left", plain, -1, -9, {0, -10, 0}},
        {"outside the border", bordered, 31, 1, {32, 2, 0}},
        {"border bottom left", bordered, 0, -10, {-2, -12, 0}},
        {"tie along the top", plain, 15, 0, {0, 0, 0}},
        {"tie along the right", plain, 30, -5, {30, 0, 0}},
        {"tie along the bottom", plain, 15, -10, {30, -10, 0}},
        {"tie of all four", plain, 15, -5, {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ControlPoint(c.section, c.x, c.y), c.corner) << c.what;
}

TEST_F(SectionDrawingTest, ControlPointTurnsCornersByTheMatrixAndComparesThemInTheView) {
    // Turned by the matrix: the corners (5, 7), (35, 7), (35, -3), (5, -3) lie at (7, -5),
    // (7, -35), (-3, -35), (-3, -5); the turned corner is what comes back.
    TABNOT_section* turned = MakeSection({5, 7, 0});
    turned->set_matrix(kQuarterTurn);
    EXPECT_EQ(ControlPoint(turned, -3, -35), std::vector<double>({-3, -35, 0}));
    EXPECT_EQ(ControlPoint(turned, 7, -6), std::vector<double>({7, -5, 0}));

    // Compared as the section's view maps them: (0, -10) maps to (-10, 0) and is nearest, though
    // unmapped the top left corner (0, 0) would be.
    const TABNOT_section* inView = MakeSection({0, 0, 0});
    const Tag side = VIEW_create_for_test(part, "SIDE");
    VIEW_set_matrix(side, kQuarterTurn);
    ES_VDG_make_dependent(inView->GetTag(), side);
    EXPECT_EQ(ControlPoint(inView, -10, 0), std::vector<double>({0, -10, 0}));
}

// The section as it stands: matrix, origin and views.
struct Placement {
    std::vector<double> matrix;
    std::vector<double> origin;
    Tag firstView;
    bool operator==(const Placement&) const = default;
};

Placement PlacementOf(const TABNOT_section* section) {
    return {Values(section->ask_matrix()), Values(section->ask_origin()),
            ES_VDG_ask_first_view(section->GetTag())};
}

TEST_F(SectionDrawingTest, MovesOnlyWhenTheClipHoldsEveryCorner) {
    // In the view's plane the section fits with its top left from x -20 to -10 and y -10 to 20.
    struct Case {
        const char* what;
        double x, y;
        bool border;
        bool moved;
    };
    const Case cases[] = {
        {"well inside", -15, 5, false, true},
        {"on the left and top edges", -20, 20, false, true},
        {"on the right and bottom edges", -10, -10, false, true},
        {"past the left edge", -20.5, 5, false, false},
        {"past the right edge", -9.5, 5, false, false},
        {"past the top edge", -15, 20.5, false, false},
        {"past the bottom edge", -15, -10.5, false, false},
        {"the border past the edges", -20, 20, true, false},
        {"the border inside", -19, 19, true, true},
    };
    for (const Case& c : cases) {
        TABNOT_section* section = MakeSection({c.x, c.y, 0}, Prefs(c.border, 1));
        ES_VDG_make_dependent(section->GetTag(), view);
        const Placement before = PlacementOf(section);
        const DWG_drawing_view_pair_t from{sheet, view};
        EXPECT_EQ(TABNOT_section_move_to_drawing(section, from, sheet, false), c.moved) << c.what;
        if (c.moved) {
            EXPECT_EQ(ES_VDG_ask_first_view(section->GetTag()), DWG_ask_drawing_view(sheet))
                << c.what;
        } else {
            EXPECT_EQ(PlacementOf(section), before) << c.what;
            EXPECT_FALSE(UPDATE_is_object_logged(section->GetTag())) << c.what;
        }
    }
}

TEST_F(SectionDrawingTest, MoveTurnsThePlaneMapsTheOriginAndUpdates) {
    VIEW_set_matrix(view, kQuarterTurn);
    const Tag second = DWG_create_drawing_no_display("SH2", kA3, kFullScale, DWG_UNITS_MM,
                                                     DWG_PROJECTION_THIRD_ANGLE);
    // Far outside the clip: only a forced move takes it.
    TABNOT_section* section = MakeSection({3, 4, 5});
    section->set_matrix(kFront);
    ES_VDG_make_dependent(section->GetTag(), view);
    const DWG_drawing_view_pair_t from{sheet, view};
    ASSERT_FALSE(TABNOT_section_move_to_drawing(section, from, second, false));

    ASSERT_TRUE(TABNOT_section_move_to_drawing(section, from, second, true));
    // transpose(view) x section.
    EXPECT_EQ(Values(section->ask_matrix()), std::vector<double>({0, 0, -1, 1, 0, 0, 0, -1, 0}));
    // The view puts part (3, 4, 5) at (4, -3) in its plane; twice that from (100, 100).
    EXPECT_EQ(Values(section->ask_origin()), std::vector<double>({108, 94, 0}));
    // Dependent on the given drawing's own view only.
    EXPECT_EQ(ES_VDG_ask_first_view(section->GetTag()), DWG_ask_drawing_view(second));
    EXPECT_FALSE(ES_VDG_is_dependent_in_view(section->GetTag(), view));
    EXPECT_EQ(UPDATE_ask_updated_objects_for_test(), std::vector<Tag>{section->GetTag()});
}

TEST_F(SectionDrawingTest, FailedMoveChangesNothing) {
    TABNOT_section* section = MakeSection({-15, 5, 0});
    ES_VDG_make_dependent(section->GetTag(), view);
    const Placement before = PlacementOf(section);
    const Tag loose = VIEW_create_for_test(part, "LOOSE");  // lies on no drawing
    const DWG_drawing_view_pair_t cases[] = {{sheet, loose}, {sheet, NULL_TAG}};
    for (const DWG_drawing_view_pair_t& from : cases) {
        for (const bool force : {false, true}) {
            EXPECT_THROW(TABNOT_section_move_to_drawing(section, from, sheet, force),
                         Error::Exception);
            EXPECT_EQ(PlacementOf(section), before);
        }
    }
    // A target that is no drawing.
    const DWG_drawing_view_pair_t from{sheet, view};
    EXPECT_THROW(TABNOT_section_move_to_drawing(section, from, view, true), Error::Exception);
    EXPECT_EQ(PlacementOf(section), before);
    EXPECT_FALSE(UPDATE_is_object_logged(section->GetTag()));
}

}  // namespace
