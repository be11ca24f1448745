// Where a row's ID symbol points: candidates of a member in a view, their visibility, the border
// score and the visible point, over two box bodies seen from the front and from the top.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "calvoro/curve.hpp"
#include "calvoro/geometry.hpp"
#include "fendrik/constraint.hpp"
#include "host_fixture.hpp"
#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/record.hpp"
#include "hostrel/routing_root.hpp"
#include "hostrel/wcs.hpp"
#include "molvane/drafting_curve.hpp"
#include "molvane/drawing.hpp"
#include "molvane/facet.hpp"
#include "molvane/vde.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "molvane/view_model.hpp"
#include "peldrin/assembly.hpp"
#include "peldrin/entity_occurrence.hpp"
#include "peldrin/occurrence.hpp"
#include "peldrin/occurrence_transform.hpp"
#include "spindrel/evaluator.hpp"
#include "table/no/ind/plist_row_placement.hpp"
#include "vardel/assembly_display.hpp"
#include "yarrowby/solid.hpp"
#include "zentrak/machine_fault.hpp"
#include "zentrak/om.hpp"
#include "zentrak/om_query.hpp"

namespace {

using namespace Orvik;

// Looking along +y: view x is part x, view y part z, and the viewer sits at -y.
constexpr TRIVEX_matrix_t kFront{{1, 0, 0, 0, 0, 1, 0, -1, 0}};
// The identity keeps part x and y as view x and y, so the view's depth runs along part z.
// CurveLimits also passes it as an arc's matrix, where it means no turn at all.
constexpr TRIVEX_matrix_t kTop = TRIVEX_identity_matrix();
// A turn about z that is not its own transpose.
constexpr TRIVEX_matrix_t kQuarterTurn{{0, -1, 0, 1, 0, 0, 0, 0, 1}};

constexpr double kA3[2] = {297, 420};
constexpr double kFullScale[2] = {1, 1};

// Makes one record of a hidden range from start to end. The fixed 2 is the same type number that
// the tests pass when they set or ask records, so a record built here is found by those calls. Any
// curve parameter will do for the range: 0 to 10 on a solid edge of length 10, 0 to 1 on a line. A
// flag other than 0 is for the case where the record must be dropped.
VDE_edit_t Edit(double start, double end, int flag = 0) { return {start, end, 2, flag, {0, 0}}; }

// Each test starts from a fresh part with two boxes of side 10 and one drawing with two member
// views, front and top. The expected numbers below rest on the corners and view matrices set here,
// so moving a box or turning a view changes the hidden ranges, the chosen stretches and the points
// in several tests.
class SymbolPlacementTest : public HostTest {
public:
    // The part has to be the work part and the current part before anything is created in it, and
    // the drawing has to exist before MakeView, which adds each view to it. CurveVisibility calls
    // this again for every case, so it must overwrite all fields and keep nothing from an earlier
    // run.
    void SetUp() override {
        HostTest::SetUp();
        part = PART_create_part("MODEL", PART_UNITS_MM);
        CONTEXT_set_work_part(part);
        RM_set_current_part(part);
        // Box a stands in front; box b sits behind it, raised, half of it behind a's outline.
        const double aCorner[3] = {0, 0, 0}, aSize[3] = {10, 10, 10};
        // Box b fills x 5 to 15, y 20 to 30 and z 2 to 12. Seen from the front, box a covers x 0
        // to 10 and z 0 to 10, so the part of b with x from 5 to 10 and z up to 10 is behind it.
        // From the top the two do not overlap, because a ends at y 10 and b starts at y 20.
        const double bCorner[3] = {5, 20, 2}, bSize[3] = {10, 10, 10};
        boxA = ES_solid_create_box_for_test(part, aCorner, aSize);
        boxB = ES_solid_create_box_for_test(part, bCorner, bSize);
        drawing = DWG_create_drawing_no_display("SHEET", kA3, kFullScale, DWG_UNITS_MM,
                                                DWG_PROJECTION_THIRD_ANGLE);
        front = MakeView("FRONT", kFront, {100, 100});
        top = MakeView("TOP", kTop, {100, 250});
    }

    // The count is read before the host goes down, so a leaked evaluator fails whichever test
    // leaked it. Code under test that leaves early, for instance on a host error, has to free its
    // evaluator as well.
    void TearDown() override {
        EXPECT_EQ(EVC_ask_live_evaluators_for_test(), 0) << "an evaluator was not freed";
        HostTest::TearDown();
    }

    // Both the view and its place on the drawing are made here at scale 1. The list for the
    // position must hold two values, since it is indexed without a check.
    Tag MakeView(const char* name, const TRIVEX_matrix_t& matrix, std::vector<double> at) {
        const Tag view = VIEW_create_for_test(part, name);
        VIEW_set_matrix(view, matrix);
        // Both boxes lie inside this clip in either view: x runs from 0 to 15, and the other axis
        // from 0 to 12 seen from the front or 0 to 30 seen from the top. Clipping therefore does
        // not shape the results.
        const double clip[4] = {-20, -20, 40, 40};
        VIEW_set_xy_clip(view, clip);
        const double position[2] = {at[0], at[1]};
        DWG_add_view(drawing, view, position, 1.0);
        return view;
    }

    // Both lists must hold three values, as they are indexed without a check. The line's parameter
    // runs from 0 to 1 whatever its length, so hiding 0 to 1 hides all of it.
    Tag Line(std::vector<double> s, std::vector<double> e) {
        const double start[3] = {s[0], s[1], s[2]}, end[3] = {e[0], e[1], e[2]};
        return CURVE_create_line_for_test(part, start, end);
    }

    // B's bottom front edge: (5, 20, 2) to (15, 20, 2).
    Tag BottomFrontEdgeOfB() const { return ES_solid_ask_edges(boxB)[0]; }

    Tag part = NULL_TAG, boxA = NULL_TAG, boxB = NULL_TAG, drawing = NULL_TAG;
    Tag front = NULL_TAG, top = NULL_TAG;
};

TEST_F(SymbolPlacementTest, BoxBehindAnotherIsHiddenWhereItsOutlineCoversIt) {
    const Tag edge = BottomFrontEdgeOfB();
    const std::vector<VDE_edit_t> hidden = ES_VDE_get_edits_by_type(edge, 2, front, 1);
    ASSERT_EQ(hidden.size(), 1u);
    // The edge starts at x 5 and its parameter is the length along it. Box a's outline ends at x
    // 10, so the hidden range is 0 to 5 and the open half is 5 to 10.
    EXPECT_NEAR(hidden[0].start, 0.0, 1e-9);
    EXPECT_NEAR(hidden[0].end, 5.0, 1e-9);
    EXPECT_EQ(hidden[0].flag, 0);
    // From above nothing covers b's front edge, and a's edges are never behind b from the front.
    EXPECT_TRUE(ES_VDE_get_edits_by_type(edge, 2, top, 1).empty());
    for (const Tag aEdge : ES_solid_ask_edges(boxA))
        EXPECT_TRUE(ES_VDE_get_edits_by_type(aEdge, 2, front, 1).empty());
}

TEST_F(SymbolPlacementTest, LongestVisibleStretch) {
    struct Case {
        const char* name;
        std::vector<VDE_edit_t> edits;
        bool found;
        double start, end;
    };
    // The expected values fix the order in which stretches are compared. Hiding 2 to 3 and 6 to 7
    // leaves 0 to 2, 3 to 6 and 7 to 10; the last two are both 3 long, and 7 to 10 wins, so the
    // end stretch is offered before the inner gap and an equal length does not replace it. With 1
    // to 2 and 8 to 9 hidden, the inner gap of 6 is strictly longer than both ends of 1 and does
    // replace them.
    const std::vector<Case> cases{
        {"no edits: the whole range", {}, true, 0, 10},
        {"hidden from t0: only the last stretch", {Edit(0, 5)}, true, 5, 10},
        {"hidden to t1: only the first stretch", {Edit(4, 10)}, true, 0, 4},
        {"one stretch inside: the longer end", {Edit(3, 4)}, true, 4, 10},
        {"equal lengths: the first offered stays", {Edit(2, 3), Edit(6, 7)}, true, 7, 10},
        {"an inner gap longest", {Edit(1, 2), Edit(8, 9)}, true, 2, 8},
        {"hidden over all of it", {Edit(0, 10)}, false, 0, 10},
        {"gaps within 1e-10 are none", {Edit(1e-11, 5), Edit(5 + 1e-11, 10 - 1e-11)}, false, 0, 10},
        {"a flagged record is dropped", {Edit(0, 10, 1)}, true, 0, 10},
    };
    const Tag edge = ES_solid_ask_edges(boxA)[0];  // length 10
    for (const Case& c : cases) {
        // Setting the records replaces those of the case before, so all cases can share one edge.
        ES_VDE_set_edits_for_test(edge, front, 2, c.edits);
        const double limits[2] = {0, 10};
        double stretch[2];
        // The stretch is written even when the result is false: it then holds the full limits, as
        // the two fully hidden cases show. A caller must test the result and not the numbers.
        EXPECT_EQ(PLIST_row_longest_visible_stretch(edge, front, limits, stretch), c.found)
            << c.name;
        EXPECT_NEAR(stretch[0], c.start, 1e-9) << c.name;
        EXPECT_NEAR(stretch[1], c.end, 1e-9) << c.name;
    }
}

TEST_F(SymbolPlacementTest, DisplayDataIsReadForEveryViewTypeButSeven) {
    const Tag edge = ES_solid_ask_edges(boxA)[0];
    const double limits[2] = {0, 10};
    double stretch[2];
    PLIST_row_longest_visible_stretch(edge, front, limits, stretch);
    // The view is new in this test, so its count starts at 0 and one search must add exactly one
    // read.
    EXPECT_EQ(VWDISP_ask_reads_for_test(front), 1);
    VIEW_set_type_for_test(top, 7);
    PLIST_row_longest_visible_stretch(edge, top, limits, stretch);
    EXPECT_EQ(VWDISP_ask_reads_for_test(top), 0);
}

TEST_F(SymbolPlacementTest, BorderScoreIsTheDistanceToTheNearestSideOfTheScaledBounds) {
    // Nothing hides this line, so its visible point is the middle of the whole range, at parameter
    // 0.5.
    const Tag curve = Line({20, 60, 0}, {40, 60, 0});  // middle (30, 60)
    const Tag view = VIEW_create_for_test(part, "SCORED");
    const double origin[2] = {0, 0};
    DWG_add_view(drawing, view, origin, 1.0);
    const double centre[2] = {50, 50}, bounds[4] = {0, 0, 100, 100};
    DMV_set_view_center_and_bounds_for_test(view, centre, bounds);
    // The factor divides the size of the bounds about their centre: the half width of 50 becomes
    // 25, which gives 50 - 25 to 50 + 25. Without the scaling, the point would score 30 and not 5.
    DWG_set_part_to_drawing_factor_for_test(drawing, 2.0);
    // The bounds become 25..75; (30, 60) is 5 from the left side.
    EXPECT_DOUBLE_EQ(PLIST_row_border_score(curve, drawing, view), 5.0);
    // A point outside the bounds scores 0, not less.
    const Tag outside = Line({0, 60, 0}, {20, 60, 0});
    EXPECT_DOUBLE_EQ(PLIST_row_border_score(outside, drawing, view), 0.0);
    // No drawing: 0.0 whatever the point.
    EXPECT_DOUBLE_EQ(PLIST_row_border_score(curve, NULL_TAG, view), 0.0);
    // No visible point.
    ES_VDE_set_edits_for_test(curve, view, 2, {Edit(0, 1)});
    EXPECT_DOUBLE_EQ(PLIST_row_border_score(curve, drawing, view), 99999999.0);
}

TEST_F(SymbolPlacementTest, ChoiceKeepsTheFirstOfEqualScoresAndTakesOnlyAStrictlySmallerOne) {
    const Tag view = VIEW_create_for_test(part, "CHOICE");
    const double origin[2] = {0, 0};
    DWG_add_view(drawing, view, origin, 1.0);
    const double centre[2] = {50, 50}, bounds[4] = {0, 0, 100, 100};
    // The factor is left alone here, so the bounds stay 0 to 100 and the distances can be read
    // straight from the middles of the lines: (10, 50), (90, 50), (50, 95) and (55, 99).
    DMV_set_view_center_and_bounds_for_test(view, centre, bounds);
    const Tag left = Line({10, 40, 0}, {10, 60, 0});    // 10 from the left side
    const Tag right = Line({90, 40, 0}, {90, 60, 0});   // 10 from the right side
    const Tag nearer = Line({40, 95, 0}, {60, 95, 0});  // 5 from the top
    const Tag hidden = Line({50, 99, 0}, {60, 99, 0});  // would be 1, but hidden all along
    ES_VDE_set_edits_for_test(hidden, view, 2, {Edit(0, 1)});
    // Running the same pair in both orders shows that the order of the candidates decides a tie,
    // so the order in which gathering lists them is part of the result.
    EXPECT_EQ(PLIST_row_choose_object({{left, right}, false}, drawing, view), left);
    EXPECT_EQ(PLIST_row_choose_object({{right, left}, false}, drawing, view), right);
    EXPECT_EQ(PLIST_row_choose_object({{left, nearer, right}, false}, drawing, view), nearer);
    EXPECT_EQ(PLIST_row_choose_object({{hidden, left}, false}, drawing, view), left);
    // A candidate without a visible point is still returned when there is nothing better. A tag
    // from the choice is thus no promise of a point, and the result of PLIST_row_visible_point has
    // to be tested too.
    EXPECT_EQ(PLIST_row_choose_object({{hidden}, false}, drawing, view), hidden);
    // Model view: everything scores 0.0, so the first visible candidate wins.
    EXPECT_EQ(PLIST_row_choose_object({{right, nearer}, false}, NULL_TAG, view), right);
}

TEST_F(SymbolPlacementTest, ChoiceSkipsWhatDoesNotCountAndAsksTheViewsOwnObject) {
    const Tag line = Line({0, 0, 0}, {1, 0, 0});
    const Tag stand = Line({0, 0, 0}, {2, 0, 0});
    const Tag face = ES_solid_ask_faces(boxA)[0];  // type 70/3 but not a curve: no point
    const Tag point = POINT_create_at(part, std::vector<double>{1, 1, 1}.data());
    // The null tag and the body are passed over without an error, and the search goes on to the
    // line behind them.
    EXPECT_EQ(PLIST_row_choose_object({{NULL_TAG, boxA, line}, false}, NULL_TAG, top), line);
    EXPECT_EQ(
        PLIST_row_choose_object({{SCALAR_create_double(part, 0, 1, 0)}, false}, NULL_TAG, top),
        NULL_TAG);
    // A point is chosen at once, without a score, when the candidates are a facet's.
    EXPECT_EQ(PLIST_row_choose_object({{point, line}, true}, NULL_TAG, top), point);
    // The face passes on its type alone. Without a drawing it scores 0.0 like the line, and as the
    // later line is not strictly smaller, the face keeps its place although it has no point.
    EXPECT_EQ(PLIST_row_choose_object({{face, line}, false}, NULL_TAG, top), face);
    ES_set_object_for_view_for_test(line, top, stand);
    EXPECT_EQ(PLIST_row_choose_object({{line}, false}, NULL_TAG, top), stand);
    // When the view's object for the line is null, the candidate is dropped. There is no falling
    // back to the line itself.
    ES_set_object_for_view_for_test(line, top, NULL_TAG);
    EXPECT_EQ(PLIST_row_choose_object({{line}, false}, NULL_TAG, top), NULL_TAG);
    EXPECT_EQ(PLIST_row_choose_object({{}, false}, drawing, top), NULL_TAG);
}

TEST_F(SymbolPlacementTest, CurveVisibility) {
    struct Case {
        const char* name;
        // Each case holds a function and not a tag, because the model is rebuilt before every case
        // and a tag made earlier would belong to the old one. The fixture is passed in so that the
        // function reads the fields of the new run.
        std::function<Tag(SymbolPlacementTest&)> make;
        bool visible;
    };
    const std::vector<Case> cases{
        {"a plain line",
         [](SymbolPlacementTest& t) {
             return t.Line({0, 0, 0}, {1, 0, 0});
         },
         true},
        {"a solid edge", [](SymbolPlacementTest& t) { return ES_solid_ask_edges(t.boxA)[0]; },
         true},
        {"dependent in another view only",
         [](SymbolPlacementTest& t) {
             const Tag c = ES_solid_ask_edges(t.boxA)[0];
             // The edge is tied to the front view while the question is asked for the top view, so
             // belonging to another view is the only thing against it.
             ES_VDG_make_dependent(c, t.front);
             return c;
         },
         false},
        {"erased by type 1",
         [](SymbolPlacementTest& t) {
             const Tag c = t.Line({0, 0, 0}, {1, 0, 0});
             ES_VDE_set_erased_for_test(c, 1, t.top, true);
             return c;
         },
         false},
        {"hidden in the view",
         [](SymbolPlacementTest& t) {
             const Tag c = t.Line({0, 0, 0}, {1, 0, 0});
             ES_set_hidden_in_view_for_test(c, t.top, true);
             return c;
         },
         false},
        {"on a layer the view does not show",
         [](SymbolPlacementTest& t) {
             const Tag c = ES_solid_ask_edges(t.boxA)[0];
             ES_layer_move_entity(c, 5);
             VIEW_set_layer_shown_for_test(t.top, 5, false);
             return c;
         },
         false},
        {"a suspended drafting edge",
         [](SymbolPlacementTest& t) {
             const double s[3] = {0, 0, 0}, e[3] = {1, 0, 0};
             const Tag c = DEDGE_create_for_test(t.part, s, e);
             DEDGE_set_suspended_for_test(c, true);
             return c;
         },
         false},
        {"a drafting edge in force",
         [](SymbolPlacementTest& t) {
             const double s[3] = {0, 0, 0}, e[3] = {1, 0, 0};
             return DEDGE_create_for_test(t.part, s, e);
         },
         true},
        {"an occurrence of a stub",
         [](SymbolPlacementTest& t) {
             const Tag root = OCC_create_root_part_occ_for_test(t.part);
             const Tag occurrence =
                 OCC_create_entity_occ_for_test(root, OM_create_stub_for_test(t.part));
             RM_set_object_type(occurrence, 3, 0);
             return occurrence;
         },
         false},
        {"an occurrence of an edge whose body has no kernel body",
         [](SymbolPlacementTest& t) {
             const Tag root = OCC_create_root_part_occ_for_test(t.part);
             const Tag edge = ES_solid_ask_edges(t.boxA)[0];
             // Only the prototype's body loses its kernel body; the edge and its occurrence still
             // exist. The check therefore has to go from the occurrence to its prototype edge and
             // on to that edge's body.
             ES_solid_clear_quorvane_tag_for_test(t.boxA);
             return OCC_create_entity_occ_for_test(root, edge);
         },
         false},
    };
    for (const Case& c : cases) {
        // The base version is named outright, so the evaluator count in this fixture's own
        // TearDown is not checked between cases. The SetUp that follows pairs with it, and the
        // last SetUp pairs with the TearDown that the test framework calls at the end. The model
        // built before the loop is thrown away unused.
        HostTest::TearDown();
        SetUp();
        EXPECT_EQ(PLIST_row_curve_is_visible_in_view(c.make(*this), top, false), c.visible)
            << c.name;
    }
}

TEST_F(SymbolPlacementTest, PrunedViewShowsOnlyWhatOverlapsItsPruningBox) {
    const double box[4] = {10, 10, 20, 20};
    DMV_set_pruning_box_for_test(top, box);
    DSS_VIEW_set_displayed_for_test(top, true);
    const double origin[3] = {5, 5, 0};
    // The pruning box is moved by the view's origin before it is compared: 10 - 5 and 20 - 5 give
    // 5 to 15 on both axes.
    DSS_VIEW_set_origin_for_test(top, origin);  // the box is 5..15 in the view's plane
    const Tag inside = Line({6, 6, 0}, {8, 8, 0});
    // This line meets the box only at its corner (5, 15), so the comparison has to count equality
    // as overlap.
    const Tag touching = Line({0, 15, 0}, {5, 15, 0});
    // The line starts at 16, just past the box's end at 15, and nothing else hides it. The same
    // line passes below when the last argument is false, so pruning alone makes the difference.
    const Tag outside = Line({16, 16, 0}, {18, 18, 0});
    ASSERT_TRUE(VIEW_is_drafting_member(top));
    EXPECT_TRUE(PLIST_row_curve_is_visible_in_view(inside, top, true));
    EXPECT_TRUE(PLIST_row_curve_is_visible_in_view(touching, top, true));
    EXPECT_FALSE(PLIST_row_curve_is_visible_in_view(outside, top, true));
    EXPECT_TRUE(PLIST_row_curve_is_visible_in_view(outside, top, false));
    // The choice prunes only a member view that is pruned.
    EXPECT_EQ(PLIST_row_choose_object({{outside, inside}, false}, drawing, top), inside);
    // Errors of the host and a failed box count as no overlap and do not pass.
    DSS_FIT_set_failure_for_test(DSS_FIT_RAISES);
    EXPECT_FALSE(PLIST_row_overlaps_pruning_box(inside, top));
    DSS_FIT_set_failure_for_test(DSS_FIT_FAILS);
    EXPECT_FALSE(PLIST_row_overlaps_pruning_box(inside, top));
    // A machine fault is no host error: it is not swallowed as one.
    DSS_FIT_set_failure_for_test(DSS_FIT_FAULTS);
    EXPECT_THROW(PLIST_row_overlaps_pruning_box(inside, top), Host::MachineFault);
    // The fit has to work again before the last check; otherwise its false result could come from
    // the failure and not from the view being undisplayed.
    DSS_FIT_set_failure_for_test(DSS_FIT_WORKS);
    // Not displayed: no active view sequence, no overlap.
    DSS_VIEW_set_displayed_for_test(top, false);
    EXPECT_FALSE(PLIST_row_overlaps_pruning_box(inside, top));
}

TEST_F(SymbolPlacementTest, BodyEdgesComeWithTheSilhouettesAndSectionEdgesOfItsFaces) {
    const std::vector<Tag> faces = ES_solid_ask_faces(boxA);
    const double s[3] = {0, 0, 0}, e[3] = {10, 0, 0};
    // The silhouette is made before the section edge but is expected after it, so the result
    // follows the order of the faces and not the order of creation. Each of these curves refers to
    // a face of the box, which is how it is found.
    const Tag silhouette = SL_create_silhouette_for_test(faces[2], s, e);
    const Tag section = SXE_create_section_edge_for_test(faces[0], s, e);
    DROP_create_for_test(ES_solid_ask_edges(boxA)[0], s, e);  // refers to an edge: not gathered
    std::vector<Tag> candidates;
    PLIST_row_collect_body_edges(boxA, candidates);
    std::vector<Tag> expected = ES_solid_ask_edges(boxA);
    expected.push_back(section);  // faces in order: bottom first
    expected.push_back(silhouette);
    EXPECT_EQ(candidates, expected);
}

TEST_F(SymbolPlacementTest, GatheringByMemberType) {
    const Tag line = Line({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(PLIST_row_gather_candidates(line, top).tags, std::vector<Tag>{line});
    EXPECT_EQ(PLIST_row_gather_candidates(boxA, top).tags, ES_solid_ask_edges(boxA));
    EXPECT_FALSE(PLIST_row_gather_candidates(boxA, top).facet);
    // An edge as member (70/3) and other types have none.
    EXPECT_TRUE(PLIST_row_gather_candidates(ES_solid_ask_edges(boxA)[0], top).tags.empty());
    EXPECT_TRUE(PLIST_row_gather_candidates(SCALAR_create_double(part, 0, 1, 0), top).tags.empty());
    // A body the view does not show adds nothing.
    static_cast<RM_displayable_entity*>(TAG_ask_pointer_of_tag(boxB))->process_blank();
    EXPECT_TRUE(PLIST_row_gather_candidates(boxB, top).tags.empty());
    ES_set_hidden_in_view_for_test(boxA, front, true);
    EXPECT_TRUE(PLIST_row_gather_candidates(boxA, front).tags.empty());
    // Box a was hidden in the front view only, so the top view still shows it at this point. The
    // layer alone must empty the result there.
    ES_layer_move_entity(boxA, 7);
    VIEW_set_layer_shown_for_test(top, 7, false);
    EXPECT_TRUE(PLIST_row_gather_candidates(boxA, top).tags.empty());
    // Not in a facet view: a component has no candidates there unless it is 63/1.
    VIEW_set_facet_view_for_test(top, true);
    EXPECT_TRUE(PLIST_row_gather_candidates(line, top).tags.empty());
}

TEST_F(SymbolPlacementTest, MemberOfType70SubtypeTwoHasNoCandidates) {
    const Tag member = Line({0, 0, 0}, {1, 0, 0});
    // Only the type pair is changed. As a plain line the same object would be its own candidate,
    // so the pair decides before the geometry is looked at.
    RM_set_object_type(member, 70, 2);
    EXPECT_TRUE(PLIST_row_gather_candidates(member, top).tags.empty());
}

TEST_F(SymbolPlacementTest, OccurrenceGathersItsEntitiesDepthFirstAndTheEdgesOfVisibleBodies) {
    const Tag root = OCC_create_root_part_occ_for_test(part);
    const Tag component = PART_create_part("COMPONENT", PART_UNITS_MM);
    const Tag child = OCC_create_part_occ_for_test(root, component);
    const Tag grandchild = OCC_create_part_occ_for_test(child, component);
    const Tag sibling = OCC_create_part_occ_for_test(root, component);
    const Tag lineA = Line({0, 0, 0}, {1, 0, 0});
    const Tag lineB = Line({0, 1, 0}, {1, 1, 0});
    // The occurrences are made deepest first so that the order of creation cannot pass for the
    // expected one. The walk takes the entities of an occurrence before it goes down into its
    // children, so own and the body's edges come ahead of deep.
    const Tag deep = OCC_create_entity_occ_for_test(grandchild, lineB);
    const Tag later = OCC_create_entity_occ_for_test(sibling, lineA);
    const Tag own = OCC_create_entity_occ_for_test(child, lineA);
    const Tag body = OCC_create_entity_occ_for_test(child, boxA);
    const Tag hiddenBody = OCC_create_entity_occ_for_test(child, boxB);
    // The hiding is set on the occurrence and not on box b, so visibility has to be asked for the
    // occurrence.
    ES_set_hidden_in_view_for_test(hiddenBody, top, true);

    std::vector<Tag> expected{own};
    // Asking a body occurrence for its edges gives edge occurrences, not the prototype's edges,
    // and asking again gives the same tags; the comparison with the gathered list depends on both.
    const std::vector<Tag> edges = ES_solid_ask_edges(body);
    expected.insert(expected.end(), edges.begin(), edges.end());
    expected.push_back(deep);
    EXPECT_EQ(PLIST_row_gather_candidates(child, top).tags, expected);
    EXPECT_EQ(PLIST_row_gather_candidates(sibling, top).tags, std::vector<Tag>{later});
    // Edge occurrences are placed as their body occurrence and belong to it.
    EXPECT_EQ(ES_solid_ask_body(edges[0]), body);
    EXPECT_EQ(OCC_ask_prototype(edges[0]), ES_solid_ask_edges(boxA)[0]);

    // In a view with shadows the shadow's entities stand for the occurrence's.
    const Tag shadow = OCC_create_shadow_part_occ_for_test(sibling);
    // The shadow's line replaces the sibling's own one: later was gathered in the top view above,
    // but it must be absent in the front view, where shadows are on.
    const Tag shadowLine = OCC_create_entity_occ_for_test(shadow, lineB);
    ES_SHADOW_set_shadow_for_view_for_test(front, true);
    EXPECT_EQ(PLIST_row_gather_candidates(sibling, front).tags, std::vector<Tag>{shadowLine});
    EXPECT_EQ(OCC_ask_real_part_occ(shadow), sibling);
}

// Stands in for the routing add-on: it answers with a list set by the test and notes each object
// it was asked about, so the test can check both the result and the question.
class RoutingParts : public Part::RoutingModuleRoot {
public:
    void TakePlistMembers(Tag, const std::vector<Tag>&) override {}
    std::vector<Tag> AskRoutingObjectParts(Tag object) override {
        asked.push_back(object);
        return parts;
    }
    std::vector<Tag> parts, asked;
};

TEST_F(SymbolPlacementTest, RoutingObjectGathersTheEdgesOfItsParts) {
    const Tag routing = Line({0, 0, 0}, {1, 0, 0});
    RM_set_object_type(routing, 224, 0);
    EXPECT_TRUE(PLIST_row_gather_candidates(routing, top).tags.empty());  // no routing add-on
    RoutingParts root;
    // Box b is named first though it was created second, so the edges must come in the order the
    // add-on gives, body by body.
    root.parts = {boxB, boxA};
    Part::SetRoutingModuleRoot(part, &root);
    std::vector<Tag> expected = ES_solid_ask_edges(boxB);
    const std::vector<Tag> aEdges = ES_solid_ask_edges(boxA);
    expected.insert(expected.end(), aEdges.begin(), aEdges.end());
    EXPECT_EQ(PLIST_row_gather_candidates(routing, top).tags, expected);
    EXPECT_EQ(root.asked, std::vector<Tag>{routing});
    // The part holds a pointer to a local object, so it has to be cleared before that object goes
    // out of scope. TearDown runs after that and would otherwise work on a part with a dangling
    // pointer.
    Part::SetRoutingModuleRoot(part, nullptr);
}

// Adds an assembly with one component and turns the front view into a displayed facet view. The
// matrix set here replaces the front one from the base fixture, so the base SetUp must run first.
class FacetSymbolPlacementTest : public SymbolPlacementTest {
protected:
    void SetUp() override {
        SymbolPlacementTest::SetUp();
        // In a facet view only a member of type 63/1 gets candidates, and this ties that pair to
        // the class of part occurrences, which the tests below use as members.
        RM_set_type_class_mapping(63, 1, OCC_part_occurrenceClassId);
        root = OCC_create_root_part_occ_for_test(part);
        component = OCC_create_part_occ_for_test(root, PART_create_part("BOLT", PART_UNITS_MM));
        VIEW_set_facet_view_for_test(front, true);
        // Displayed with a turned matrix: the point must still land on the anchor.
        VIEW_set_matrix(front, kQuarterTurn);
        DSS_VIEW_set_displayed_for_test(front, true);
    }
    Tag root = NULL_TAG, component = NULL_TAG;
    // Three different values make a wrong axis or a reversed turn visible: the quarter turn would
    // take the anchor to (-4, 3, 5), and its transpose would take it to (4, -3, 5).
    const double anchor[3] = {3, 4, 5};
};

TEST_F(FacetSymbolPlacementTest, HiddenGeometryGetsAPointOnTheFacet) {
    DMV_facet_create_for_test(component, top, anchor);           // another view
    DMV_facet_create_for_test(component, front, anchor, false);  // no facet record
    // The two facets before this one must be passed over, one for its view and one for its missing
    // record. Both are made first, so taking simply the first facet of the component would fail
    // the check below.
    const Tag facet = DMV_facet_create_for_test(component, front, anchor);
    ASSY_set_geom_visible_for_test(component, false);
    const PLIST_placement_candidates_t candidates = PLIST_row_gather_candidates(component, front);
    ASSERT_EQ(candidates.tags.size(), 1u);
    EXPECT_TRUE(candidates.facet);
    const Tag point = candidates.tags[0];
    EXPECT_EQ(POINT_ask_dmv_facet(point), facet);
    double at[3];
    ASSERT_TRUE(POINT_ask_coordinates(point, at));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i], anchor[i], 1e-9) << i;
    // The point is the choice at once; evaluated at 0.0 it is the anchor.
    EXPECT_EQ(PLIST_row_choose_object(candidates, drawing, front), point);
    double evaluated[3];
    PLIST_row_point_at_parameter(point, 0.0, evaluated);
    EXPECT_NEAR(evaluated[1], anchor[1], 1e-9);
}

TEST_F(FacetSymbolPlacementTest, VisibleGeometryGivesTheFirstBodyOccurrenceOrAFacetPoint) {
    DMV_facet_create_for_test(component, front, anchor);
    // No entity occurrences: nothing.
    EXPECT_TRUE(PLIST_row_gather_candidates(component, front).tags.empty());
    const Tag line = Line({0, 0, 0}, {1, 0, 0});
    // The line's occurrence comes ahead of the body's. It is stepped over and gives no candidate
    // itself, both here and after the body's prototype has died.
    OCC_create_entity_occ_for_test(component, line);
    const Tag body = OCC_create_entity_occ_for_test(component, boxA);
    PLIST_placement_candidates_t candidates = PLIST_row_gather_candidates(component, front);
    EXPECT_FALSE(candidates.facet);
    EXPECT_EQ(candidates.tags, ES_solid_ask_edges(body));
    // A body the view hides is the only candidate, as a facet one.
    ES_set_hidden_in_view_for_test(body, front, true);
    candidates = PLIST_row_gather_candidates(component, front);
    EXPECT_EQ(candidates.tags, std::vector<Tag>{body});
    EXPECT_TRUE(candidates.facet);
    // A dead prototype does not count.
    RM_set_alive_state_for_test(boxA, false);
    EXPECT_TRUE(PLIST_row_gather_candidates(component, front).tags.empty());
}

TEST_F(FacetSymbolPlacementTest, FacetedEntityGivesAPointAndAStubFirstGivesNothing) {
    DMV_facet_create_for_test(component, front, anchor);
    const Tag faceted = Line({0, 0, 0}, {1, 0, 0});
    // The changed type makes this entity a faceted one. The candidate is then not its occurrence
    // but a point of type 2, as on the hidden geometry path.
    RM_set_object_type(faceted, 139, 3);
    OCC_create_entity_occ_for_test(component, faceted);
    PLIST_placement_candidates_t candidates = PLIST_row_gather_candidates(component, front);
    ASSERT_EQ(candidates.tags.size(), 1u);
    EXPECT_TRUE(candidates.facet);
    EXPECT_EQ(RM_ask_type_and_subtype(TAG_ask_pointer_of_tag(candidates.tags[0])).type, 2);

    const Tag other = OCC_create_part_occ_for_test(root, PART_create_part("NUT", PART_UNITS_MM));
    DMV_facet_create_for_test(other, front, anchor);
    const Tag stub = OM_create_stub_for_test(part);
    // This component is the counterpart of the third one: the same box without a stub ahead of it
    // does give candidates, so the box cannot be the reason for the empty result.
    OCC_create_entity_occ_for_test(other, boxA);
    // The walk reads the first entity; an occurrence list that starts with a stub gives nothing.
    const Tag third = OCC_create_part_occ_for_test(root, PART_create_part("PIN", PART_UNITS_MM));
    DMV_facet_create_for_test(third, front, anchor);
    OCC_create_entity_occ_for_test(third, stub);
    OCC_create_entity_occ_for_test(third, boxA);
    EXPECT_FALSE(PLIST_row_gather_candidates(other, front).tags.empty());
    EXPECT_TRUE(PLIST_row_gather_candidates(third, front).tags.empty());
}

TEST_F(SymbolPlacementTest, ClosedCircleIsPlacedByItsOwnMatrix) {
    const double centre[3] = {1, 2, 3};
    const Tag circle =
        ARC_create_for_test(part, centre, 2.0, kQuarterTurn, 0.0, 2 * std::numbers::pi);
    // An ellipse with equal radii has to count as a circle. The half arc is not closed, but pi / 2
    // lies within its range, so all three curves must give the same point there.
    const Tag round = CONIC_create_ellipse_for_test(part, centre, 2.0, 2.0, kQuarterTurn, 0.0,
                                                    2 * std::numbers::pi);
    const Tag open = ARC_create_for_test(part, centre, 2.0, kQuarterTurn, 0.0, std::numbers::pi);
    // At t = pi / 2 the plane point is (1, 4, 3); the quarter turn takes it to (-4, 1, 3).
    for (const Tag curve : {circle, round, open}) {
        double point[3];
        PLIST_row_point_at_parameter(curve, std::numbers::pi / 2, point);
        EXPECT_NEAR(point[0], -4.0, 1e-9) << curve;
        EXPECT_NEAR(point[1], 1.0, 1e-9) << curve;
        EXPECT_NEAR(point[2], 3.0, 1e-9) << curve;
    }
    EXPECT_TRUE(CONSTRAINT_is_circular(round));
    EXPECT_TRUE(CONSTRAINT_is_curve_closed(circle));
    EXPECT_FALSE(CONSTRAINT_is_curve_closed(open));
    // An ellipse has no circle form: pxeved says so and pxerr raises it.
    const Tag ellipse = CONIC_create_ellipse_for_test(part, centre, 3.0, 2.0, kQuarterTurn, 0.0,
                                                      2 * std::numbers::pi);
    double c[3], r;
    TRIVEX_matrix_t m;
    EXPECT_THROW(pxerr(pxeved(ellipse, c, &r, &m)), Error::Exception);
}

TEST_F(SymbolPlacementTest, CurveLimits) {
    const double centre[3] = {0, 0, 0};
    const Tag arc = ARC_create_for_test(part, centre, 1.0, kTop, 0.5, 2.0);
    const Tag edge = ES_solid_ask_edges(boxA)[0];  // length 10
    const Tag line = Line({0, 0, 0}, {5, 0, 0});
    const Tag root = OCC_create_root_part_occ_for_test(part);
    const Tag light = OCC_create_entity_occ_for_test(root, edge);
    OCC_set_lw_occurrence_for_test(light, true);
    const Tag lightStub = OCC_create_entity_occ_for_test(root, OM_create_stub_for_test(part));
    // The type makes the occurrence look like an edge, while its stub prototype has no limits to
    // give. The unit range is then used instead of raising an error.
    RM_set_object_type(lightStub, 70, 3);
    OCC_set_lw_occurrence_for_test(lightStub, true);
    struct Case {
        const char* name;
        Tag curve;
        double start, end;
    };
    for (const Case& c : std::vector<Case>{{"arc: the evaluator's limits", arc, 0.5, 2.0},
                                           {"solid edge: the record range", edge, 0.0, 10.0},
                                           {"line: the unit range", line, 0.0, 1.0},
                                           {"lightweight: its prototype's", light, 0.0, 10.0},
                                           {"lightweight of a stub", lightStub, 0.0, 1.0}}) {
        double limits[2];
        PLIST_row_curve_limits(c.curve, limits);
        EXPECT_DOUBLE_EQ(limits[0], c.start) << c.name;
        EXPECT_DOUBLE_EQ(limits[1], c.end) << c.name;
    }
    double limits[2];
    // The loop ended on another curve, so the limits are asked once more to make this the latest
    // evaluation. The evaluator must have been set up on the prototype edge and not on the
    // lightweight occurrence.
    PLIST_row_curve_limits(light, limits);
    EXPECT_EQ(EVC_ask_last_initialized_for_test(), edge);
}

TEST_F(SymbolPlacementTest, VisiblePointSwallowsHostErrors) {
    const Tag stub = OM_create_stub_for_test(part);
    RM_set_object_type(stub, 70, 3);
    double point[3];
    // The stub has an edge's type but no geometry behind it, so evaluating it fails inside the
    // host. That failure comes back as false, and the score below treats it like a fully hidden
    // curve.
    EXPECT_FALSE(PLIST_row_visible_point(stub, point, top));
    EXPECT_DOUBLE_EQ(PLIST_row_border_score(stub, drawing, top), 99999999.0);
    // Errors elsewhere in the choice still pass: a view that is none.
    EXPECT_THROW(PLIST_row_border_score(Line({0, 0, 0}, {1, 0, 0}), drawing, part),
                 Error::Exception);
}

// Both boxes as members in both views: each choice ends on a visible stretch of its curve, and
// the point is the middle of that stretch.
TEST_F(SymbolPlacementTest, EveryChosenPointLiesOnAVisibleStretch) {
    for (const Tag body : {boxA, boxB}) {
        for (const Tag view : {front, top}) {
            const PLIST_placement_candidates_t candidates = PLIST_row_gather_candidates(body, view);
            ASSERT_EQ(candidates.tags.size(), 12u);
            const Tag chosen = PLIST_row_choose_object(candidates, drawing, view);
            ASSERT_NE(chosen, NULL_TAG);
            double point[3];
            ASSERT_TRUE(PLIST_row_visible_point(chosen, point, view));
            double start[3], end[3];
            ES_solid_ask_edge_ends(chosen, start, end);
            // The edges are straight and their parameter is the length from the start, so the
            // distance from the start point can be compared directly with the hidden ranges.
            const double t =
                std::hypot(point[0] - start[0], point[1] - start[1], point[2] - start[2]);
            // The comparison is strict, so a point exactly at the end of a hidden range is
            // accepted. A fully hidden edge would fail here, as its middle lies inside the range.
            for (const VDE_edit_t& hidden : ES_VDE_get_edits_by_type(chosen, 2, view, 1))
                EXPECT_FALSE(t > hidden.start && t < hidden.end)
                    << "view " << VIEW_ask_name(view) << " edge " << chosen;
        }
    }
    // B seen from the front: its bottom front edge is half hidden, the point is on the open half.
    const Tag edge = BottomFrontEdgeOfB();
    double point[3];
    ASSERT_TRUE(PLIST_row_visible_point(edge, point, front));
    // The open stretch runs from 5 to 10, its middle is 7.5, and the edge starts at x 5, which
    // gives x 12.5.
    EXPECT_NEAR(point[0], 12.5, 1e-9);
}

}  // namespace
