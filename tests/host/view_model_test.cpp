// The host's model seen through views: evaluators of curves and occurrences, box bodies and
// their occurrences, hidden stretches behind placed bodies, view bounds and leader positions.
#include <cmath>
#include <numbers>
#include <vector>

#include "calvoro/curve.hpp"
#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "hostrel/transform.hpp"
#include "molvane/drawing.hpp"
#include "molvane/facet.hpp"
#include "molvane/vde.hpp"
#include "molvane/view.hpp"
#include "molvane/view_model.hpp"
#include "orlith/leader_position.hpp"
#include "peldrin/assembly.hpp"
#include "peldrin/entity_occurrence.hpp"
#include "peldrin/occurrence.hpp"
#include "peldrin/occurrence_transform.hpp"
#include "spindrel/evaluator.hpp"
#include "yarrowby/solid.hpp"
#include "zentrak/error.hpp"

namespace {

namespace Err = Orvik::Error;

// Read by rows, it turns a model point (x, y, z) into (x, z, -y): model z points up in the view,
// and a point with the smaller y lies nearer to the viewer.
constexpr TRIVEX_matrix_t kFront{{1, 0, 0, 0, 0, 1, 0, -1, 0}};

class ViewModelTest : public HostTest {
protected:
    // The base class goes first because it resets the session, so the part has to be made after
    // it. The part is then both the work part and the current part.
    void SetUp() override {
        HostTest::SetUp();
        part = PART_create_part("MODEL", PART_UNITS_MM);
        CONTEXT_set_work_part(part);
        RM_set_current_part(part);
    }
    // The live count is read before the base class resets the session, so it tells what the test
    // itself left behind. A test that keeps an evaluator fails here.
    void TearDown() override {
        EXPECT_EQ(EVC_ask_live_evaluators_for_test(), 0);
        HostTest::TearDown();
    }

    // The evaluator belongs to the owner object and goes with it on return, so a call adds nothing
    // to the live count that TearDown checks.
    std::vector<double> At(Tag curve, double t) {
        const EVC_owned_t evaluator(EVC_initialize(curve));
        double p[3];
        EVC_evaluate(evaluator.get(), t, p);
        return {p[0], p[1], p[2]};
    }

    // Both vectors are handed on as bare pointers, so each must hold three numbers. The box lies
    // in the fixture's part.
    Tag Box(std::vector<double> corner, std::vector<double> size) {
        return ES_solid_create_box_for_test(part, corner.data(), size.data());
    }

    Tag part = NULL_TAG;
};

// Compares the first three coordinates and no more, so both vectors need at least three. The
// failing index is printed.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

TEST_F(ViewModelTest, EvaluatorsOfEachKindAndOfPlacedOccurrences) {
    const Tag box = Box({0, 0, 0}, {4, 2, 1});
    const Tag edge = ES_solid_ask_edges(box)[0];  // (0,0,0) to (4,0,0), range [0, 4]
    double range[2];
    // The edge is 4 long and its range ends at 4, so its parameter runs with length: 1.0 is the
    // point (1, 0, 0).
    e7009(edge, range);
    EXPECT_DOUBLE_EQ(range[1], 4.0);
    ExpectNear(At(edge, 1.0), {1, 0, 0});
    const double centre[3] = {0, 0, 0};
    // The limits are angles in radians: at pi/2, about 1.57 and so inside 0 to 3, the arc of
    // radius 2 is at (0, 2, 0).
    const Tag arc = ARC_create_for_test(part, centre, 2.0, TRIVEX_identity_matrix(), 0, 3);
    ExpectNear(At(arc, std::numbers::pi / 2), {0, 2, 0});
    {
        // The block ends this evaluator's life early. A count of 1 inside it also shows that the
        // evaluators of the earlier At calls are gone.
        const EVC_owned_t evaluator(EVC_initialize(arc));
        EXPECT_EQ(EVC_ask_curve_type(evaluator.get()), EVC_CURVE_BOUNDED);
        double limits[2];
        EVC_ask_curve_limits(evaluator.get(), limits);
        EXPECT_DOUBLE_EQ(limits[1], 3.0);
        EXPECT_EQ(EVC_ask_live_evaluators_for_test(), 1);
    }
    // An occurrence: the prototype's point, turned a quarter about z, then moved.
    const Tag root = OCC_create_root_part_occ_for_test(part);
    const Tag occurrence = OCC_create_entity_occ_for_test(root, edge);
    ES_transform_t placement;
    // Read by rows, the rotation takes (x, y, z) to (-y, x, z). The edge's point (1, 0, 0) becomes
    // (0, 1, 0), and the move by 10 in x makes it (10, 1, 0).
    placement.rotation = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    placement.translation[0] = 10;
    OCC_set_transform_of_occurrence_for_test(occurrence, placement);
    ExpectNear(At(occurrence, 1.0), {10, 1, 0});
    // Occurrences of the body's parts are placed as the body occurrence.
    const Tag bodyOccurrence = OCC_create_entity_occ_for_test(root, box);
    OCC_set_transform_of_occurrence_for_test(bodyOccurrence, placement);
    // The edge asked of the body occurrence is itself placed: its far end (4, 0, 0) turns to (0,
    // 4, 0) and moves to (10, 4, 0).
    const Tag placedEdge = ES_solid_ask_edges(bodyOccurrence)[0];
    EXPECT_EQ(placedEdge, ES_solid_ask_edges(bodyOccurrence)[0]);  // made once
    ExpectNear(At(placedEdge, 4.0), {10, 4, 0});
    // A null tag and a live object that is no curve must give the same error code. The failure
    // line is reached only when nothing was thrown.
    for (const Tag none : {Tag{NULL_TAG}, part}) {
        try {
            EVC_initialize(none);
            ADD_FAILURE() << none;
        } catch (const Err::Exception& error) {
            EXPECT_EQ(error.askCode(), Err::EVC_ERR_NOT_A_CURVE);
        }
    }
}

TEST_F(ViewModelTest, SolidBodiesOfEntitiesAndTheirFailures) {
    const Tag box = Box({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(ES_solid_ask_edges(box).size(), 12u);
    EXPECT_EQ(ES_solid_ask_faces(box).size(), 6u);
    EXPECT_EQ(ES_solid_ask_body(ES_solid_ask_faces(box)[3]), box);
    EXPECT_EQ(ES_solid_ask_face_edges(ES_solid_ask_faces(box)[0]).size(), 4u);
    EXPECT_THROW(ES_solid_ask_body(part), Err::Exception);
    // The switch makes a query fail that would otherwise answer, so callers' error paths can be
    // tested. It is turned off again before the next check.
    ES_solid_set_ask_body_failure_for_test(true);
    EXPECT_THROW(ES_solid_ask_body(box), Err::Exception);
    ES_solid_set_ask_body_failure_for_test(false);
    // A box with no extent in y is refused, although its other two sizes are good.
    EXPECT_THROW(Box({0, 0, 0}, {1, 0, 1}), Err::Exception);
}

TEST_F(ViewModelTest, APlacedBodyOccurrenceHidesWhatLiesBehindItsOutline) {
    const Tag view = VIEW_create_for_test(part, "FRONT");
    VIEW_set_matrix(view, kFront);
    // Seen through kFront the line runs from x 0 to 10 at height 5, at depth -10, behind anything
    // with a smaller y.
    const double s[3] = {0, 10, 5}, e[3] = {10, 10, 5};
    const Tag line = CURVE_create_line_for_test(part, s, e);
    EXPECT_TRUE(ES_VDE_get_edits_by_type(line, 2, view, 1).empty());
    // A unit-range line behind a box moved to x 2..4 in front of it.
    const Tag component = PART_create_part("BLOCK", PART_UNITS_MM);
    const double corner[3] = {0, 0, 0}, size[3] = {2, 2, 10};
    // The box is made in the component, not in the viewed part, and reaches that part only through
    // the chain root, child, placed.
    const Tag box = ES_solid_create_box_for_test(component, corner, size);
    const Tag root = OCC_create_root_part_occ_for_test(part);
    const Tag child = OCC_create_part_occ_for_test(root, component);
    const Tag placed = OCC_create_entity_occ_for_test(child, box);
    ES_transform_t moved;
    moved.translation[0] = 2;
    OCC_set_transform_of_occurrence_for_test(placed, moved);
    const std::vector<VDE_edit_t> hidden = ES_VDE_get_edits_by_type(line, 2, view, 1);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_NEAR(hidden[0].start, 0.2, 1e-9);
    EXPECT_NEAR(hidden[0].end, 0.4, 1e-9);
    // Other edit types have none, unless a test set them; what a test set is answered as set.
    EXPECT_TRUE(ES_VDE_get_edits_by_type(line, 3, view, 1).empty());
    // An empty list counts as set too: it replaces the computed stretch from 0.2 to 0.4, so the
    // line now has no edits.
    ES_VDE_set_edits_for_test(line, view, 2, {});
    EXPECT_TRUE(ES_VDE_get_edits_by_type(line, 2, view, 1).empty());
}

TEST_F(ViewModelTest, ViewBoundsComeFromTheClipOnTheDrawingSpreadByItsFactor) {
    const double a3[2] = {297, 420}, scale[2] = {1, 1};
    const Tag drawing =
        DWG_create_drawing_no_display("S", a3, scale, DWG_UNITS_MM, DWG_PROJECTION_THIRD_ANGLE);
    const Tag view = VIEW_create_for_test(part, "V");
    const double clip[4] = {-10, -5, 10, 5};
    VIEW_set_xy_clip(view, clip);
    const double position[2] = {100, 50};
    // The view sits at (100, 50) with scale 2, so the clip's half sizes 10 and 5 become 20 and 10
    // on the drawing.
    DWG_add_view(drawing, view, position, 2.0);
    // The factor doubles the half sizes once more, to 40 and 20, and leaves the centre alone. That
    // gives 100 - 40 = 60 and 50 - 20 = 30 for the lower corner.
    DWG_set_part_to_drawing_factor_for_test(drawing, 2.0);
    double centre[2], bounds[4];
    DMV_ask_view_center_and_bounds(view, centre, bounds);
    EXPECT_DOUBLE_EQ(centre[0], 100);
    EXPECT_DOUBLE_EQ(centre[1], 50);
    // The clip on the drawing is 80..120 by 40..60; spread by 2 about the centre.
    EXPECT_DOUBLE_EQ(bounds[0], 60);
    EXPECT_DOUBLE_EQ(bounds[1], 30);
    EXPECT_DOUBLE_EQ(bounds[2], 140);
    EXPECT_DOUBLE_EQ(bounds[3], 70);
    // The view added to the drawing counts as a member; the drawing's own view does not.
    EXPECT_TRUE(VIEW_is_drafting_member(view));
    EXPECT_FALSE(VIEW_is_drafting_member(DWG_ask_drawing_view(drawing)));
    EXPECT_EQ(mbtts(es6041(view), 257), 0);
    EXPECT_EQ(mbtts(es6041(view), 256), 1);
}

TEST_F(ViewModelTest, LeaderPositionOnFacetsPointsAndCurves) {
    const Tag view = VIEW_create_for_test(part, "V");
    // Takes (x, y, z) to (-y, x, z), so the facet's anchor (1, 2, 3) is expected at (-2, 1, 3).
    const TRIVEX_matrix_t turn{{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    const double anchor[3] = {1, 2, 3}, start[3] = {0, 0, 0};
    const Tag facet = DMV_facet_create_for_test(part, view, anchor);
    double position[3];
    ANN_LEADER_compute_position_on_object(facet, turn, start, position);
    ExpectNear({position[0], position[1], position[2]}, {-2, 1, 3});
    // The nearer end is put second on purpose: from the start point at the origin the ends are 5
    // and 1 away, so an answer that took the first end would show.
    const double s[3] = {5, 0, 0}, e[3] = {1, 0, 0};
    const Tag line = CURVE_create_line_for_test(part, s, e);
    ANN_LEADER_compute_position_on_object(line, TRIVEX_identity_matrix(), start, position);
    EXPECT_DOUBLE_EQ(position[0], 1.0);  // the nearer end
    try {
        ANN_LEADER_compute_position_on_object(part, turn, start, position);
        ADD_FAILURE();
    } catch (const Err::Exception& error) {
        EXPECT_EQ(error.askCode(), Err::ANN_ERR_NO_LEADER_POSITION);
    }
}

}  // namespace
