// Drawing sheets, views placed on them, the maps between part, view and drawing, and the root
// part, matrix and update services sheets rely on.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/entity.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "trivex/math.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"

namespace {

namespace Err = Orvik::Error;

// Height comes first, so this sheet runs to x = 420 and y = 297. Code that takes a width from a
// size array must read entry 1.
constexpr double kA3[2] = {297, 420};  // height, width
constexpr double kFullScale[2] = {1, 1};
// The view's x axis along part y, its y axis along part -x.
constexpr TRIVEX_matrix_t kQuarterTurn{{0, 1, 0, -1, 0, 0, 0, 0, 1}};

// Turns the outcome of a call into a number that EXPECT_EQ can compare: the code of the
// Err::Exception it threw, or 0 when it returned normally. Exceptions of other types are not
// caught here.
int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Err::Exception& error) {
        return error.askCode();
    }
    return 0;
}

// Compares with an absolute tolerance, since scaling and unit conversion round. The expected
// vector must hold at least three values, because it is indexed without a size check.
void ExpectPoint(const double actual[3], std::vector<double> expected, const std::string& what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " [" << i << "]";
    }
}

// A millimetre part, displayed and worked in, with an A3 millimetre sheet "SH1".
class DrawingTest : public HostTest {
protected:
    // The part becomes the root part before the sheet is made, because sheet creation throws
    // DWG_ERR_NO_ROOT_PART without one. Tests that switch the root part afterwards decide where
    // their next MakeSheet puts its sheet.
    void SetUp() override {
        HostTest::SetUp();
        part = PART_create_part("assembly", PART_UNITS_MM);
        RM_set_current_part(part);
        CONTEXT_set_work_part(part);
        sheet = MakeSheet("SH1");
    }

    // Makes a full-scale sheet in whichever part is the root part at the time of the call, so a
    // name must be free in that part. It is static so that lambdas without a capture can call it.
    static Tag MakeSheet(const char* name, int units = DWG_UNITS_MM, const double* size = kA3) {
        return DWG_create_drawing_no_display(name, size, kFullScale, units,
                                             DWG_PROJECTION_THIRD_ANGLE);
    }

    Tag part = NULL_TAG;
    Tag sheet = NULL_TAG;
};

TEST_F(DrawingTest, NewSheetKeepsItsParametersAndHasItsOwnView) {
    // Units, projection and scale differ from those of the fixture's sheet, so a value taken from
    // a default or from SH1 would show up in the comparisons below.
    const double size[2] = {8.5, 11};
    const double scale[2] = {1, 2};
    const Tag other = DWG_create_drawing_no_display("Detail", size, scale, DWG_UNITS_INCH,
                                                    DWG_PROJECTION_FIRST_ANGLE);
    double gotSize[2], gotScale[2];
    int units = 0, projection = 0;
    DWG_ask_parms(other, gotSize, gotScale, &units, &projection);
    EXPECT_EQ(std::vector<double>(gotSize, gotSize + 2), std::vector<double>({8.5, 11}));
    EXPECT_EQ(std::vector<double>(gotScale, gotScale + 2), std::vector<double>({1, 2}));
    EXPECT_EQ(units, DWG_UNITS_INCH);
    EXPECT_EQ(projection, DWG_PROJECTION_FIRST_ANGLE);
    DWG_ask_size(other, gotSize);
    EXPECT_EQ(std::vector<double>(gotSize, gotSize + 2), std::vector<double>({8.5, 11}));

    EXPECT_EQ(DWG_ask_name(other), "Detail");
    EXPECT_EQ(DWG_ask_sheet_number(other), "");
    EXPECT_EQ(DWG_ask_revision(other), "");
    EXPECT_EQ(TAG_ask_pointer_of_tag(other)->GetOwningPart(), part);
    EXPECT_EQ(Orvik::OM::OM_ask_creation_part(), part);  // the work part's, as before
    EXPECT_EQ(DWG_ask_current_drawing(), NULL_TAG);      // not displayed, so not current

    // The own view lies flat on its sheet at full size and shows all of it, in part units.
    const Tag view = DWG_ask_drawing_view(other);
    EXPECT_NE(view, DWG_ask_drawing_view(sheet));
    EXPECT_EQ(DWG_ask_drawing_of_view(view), other);
    EXPECT_EQ(TAG_ask_pointer_of_tag(view)->GetOwningPart(), part);
    double clip[4];
    VIEW_ask_xy_clip(view, clip);
    // The clip runs min x, min y, max x, max y, while the size is height, width, so the 11 comes
    // before the 8.5. The sheet is in inches and the part in millimetres, which gives 279.4 by
    // 215.9.
    const double sheetInPartUnits[4] = {0, 0, 11 * 25.4, 8.5 * 25.4};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(clip[i], sheetInPartUnits[i], 1e-9) << i;
    const double p[3] = {3, 4, 5};
    double q[3];
    // Depth is dropped: z = 5 becomes 0. The sheet's 1:2 scale and its inches leave x and y alone,
    // so 3 and 4 come back unchanged.
    map525(other, view, p, q);
    ExpectPoint(q, {3, 4, 0}, "own view map");
}

TEST_F(DrawingTest, CreationRefusesBadRequestsAndMakesNothing) {
    // Used both as a size and as a scale. One zero entry is enough for a refusal, even with a
    // valid second entry.
    const double zero[2] = {0, 420};
    const Tag other = PART_create_part("other", PART_UNITS_MM);
    struct Case {
        const char* what;
        Tag root;
        const char* name;
        const double* size;
        const double* scale;
        int units;
        int projection;
        int code;
    };
    // A row spoils one argument of an otherwise acceptable request, so the expected code can be
    // traced to that argument alone.
    const Case cases[] = {
        {"no root part", NULL_TAG, "SH2", kA3, kFullScale, DWG_UNITS_MM, 3,
         Err::DWG_ERR_NO_ROOT_PART},
        {"null name", part, nullptr, kA3, kFullScale, DWG_UNITS_MM, 3, Err::DWG_ERR_BAD_NAME},
        {"empty name", part, "", kA3, kFullScale, DWG_UNITS_MM, 3, Err::DWG_ERR_BAD_NAME},
        {"name in use", part, "SH1", kA3, kFullScale, DWG_UNITS_MM, 3, Err::DWG_ERR_NAME_IN_USE},
        {"zero size", part, "SH2", zero, kFullScale, DWG_UNITS_MM, 3, Err::DWG_ERR_BAD_PARMS},
        {"zero scale", part, "SH2", kA3, zero, DWG_UNITS_MM, 3, Err::DWG_ERR_BAD_PARMS},
        {"part units", part, "SH2", kA3, kFullScale, 0, 3, Err::DWG_ERR_BAD_PARMS},
        {"projection", part, "SH2", kA3, kFullScale, DWG_UNITS_MM, 2, Err::DWG_ERR_BAD_PARMS},
    };
    for (const Case& c : cases) {
        // Set again for each row, so that the missing root part of the first row does not carry
        // over and hide the later checks behind DWG_ERR_NO_ROOT_PART.
        RM_set_current_part(c.root);
        EXPECT_EQ(CodeOf([&] {
                      DWG_create_drawing_no_display(c.name, c.size, c.scale, c.units, c.projection);
                  }),
                  c.code)
            << c.what;
        // A refusal must not leave a half-made sheet behind; for the rows that ask for SH2, this
        // lookup would find one.
        EXPECT_EQ(DWG_ask_drawing_by_name(part, "SH2"), NULL_TAG) << c.what;
    }
    // The refused duplicate neither replaced nor removed the sheet that already had the name.
    EXPECT_EQ(DWG_ask_drawing_by_name(part, "SH1"), sheet);

    // Names are per part; a deleted sheet frees its name.
    RM_set_current_part(other);
    EXPECT_NE(MakeSheet("SH1"), NULL_TAG);
    RM_set_current_part(part);
    OM_delete_object(sheet);
    EXPECT_EQ(DWG_ask_drawing_by_name(part, "SH1"), NULL_TAG);
    EXPECT_NE(MakeSheet("SH1"), NULL_TAG);
}

TEST_F(DrawingTest, CreationCanBeMadeToFail) {
    // The code set here is the one the next creation throws, which lets callers' failure paths be
    // tested with valid arguments.
    DWG_set_creation_failure_for_test(Err::ERR_SEVERE);
    EXPECT_EQ(CodeOf([] { MakeSheet("SH2"); }), Err::ERR_SEVERE);
    EXPECT_EQ(DWG_ask_drawing_by_name(part, "SH2"), NULL_TAG);
    // Zero switches the forced failure off. The lookup after it checks that the failed request is
    // not completed late, before the name is used for a real sheet.
    DWG_set_creation_failure_for_test(0);
    EXPECT_EQ(DWG_ask_drawing_by_name(part, "SH2"), NULL_TAG);
    const Tag made = MakeSheet("SH2");
    EXPECT_EQ(DWG_ask_drawing_by_name(part, "SH2"), made);
}

TEST_F(DrawingTest, LookupByNameIsPerPart) {
    const Tag other = PART_create_part("other", PART_UNITS_MM);
    EXPECT_EQ(DWG_ask_drawing_by_name(part, "SH1"), sheet);
    // The whole name has to match: the prefix "SH" finds nothing. A null name also answers
    // NULL_TAG, whereas a tag that is not a part raises OM_ERR_BAD_OBJECT.
    EXPECT_EQ(DWG_ask_drawing_by_name(part, "SH"), NULL_TAG);
    EXPECT_EQ(DWG_ask_drawing_by_name(part, nullptr), NULL_TAG);
    EXPECT_EQ(DWG_ask_drawing_by_name(other, "SH1"), NULL_TAG);
    EXPECT_EQ(CodeOf([&] { DWG_ask_drawing_by_name(sheet, "SH1"); }), Err::OM_ERR_BAD_OBJECT);
}

TEST_F(DrawingTest, SubsequentSheetNumberFollowsTheHighestDecimalNumber) {
    EXPECT_EQ(GetSubsequentSheetNumber(part), "1");  // SH1 has no number yet
    struct Case {
        const char* name;
        const char* number;
    };
    // Just 7 and 3 count here, so the next number is 8. "B" and "12a" are not wholly decimal, and
    // the long row of nines is too large for a 64-bit integer, so it is passed over and does not
    // wrap or win.
    const Case sheets[] = {{"SH2", "7"},
                           {"SH3", "B"},
                           {"SH4", "3"},
                           {"SH5", "99999999999999999999999"},
                           {"SH6", "12a"}};
    for (const Case& c : sheets) DWG_set_sheet_number(MakeSheet(c.name), c.number);
    EXPECT_EQ(GetSubsequentSheetNumber(part), "8");
    // With the 7 gone, 3 is the highest number left and 4 comes next: the answer is worked out
    // from the existing sheets, not from a running counter.
    OM_delete_object(DWG_ask_drawing_by_name(part, "SH2"));
    EXPECT_EQ(GetSubsequentSheetNumber(part), "4");
    EXPECT_EQ(GetSubsequentSheetNumber(PART_create_part("other", PART_UNITS_MM)), "1");

    DWG_set_revision(sheet, "A");
    // Numbers compare by value: 10 beats the remaining 3 and gives 11, although as text "10" sorts
    // before "3".
    DWG_set_sheet_number(sheet, "10");
    EXPECT_EQ(DWG_ask_revision(sheet), "A");
    EXPECT_EQ(DWG_ask_sheet_number(sheet), "10");
    EXPECT_EQ(GetSubsequentSheetNumber(part), "11");
}

TEST_F(DrawingTest, FactorTurnsPartUnitsIntoSheetUnits) {
    struct Case {
        int partUnits;
        int sheetUnits;
        double factor;
    };
    // The factor is sheet units per part unit: one millimetre of the part is 1/25.4 inch on an
    // inch sheet, and one inch is 25.4 on a millimetre sheet.
    const Case cases[] = {
        {PART_UNITS_MM, DWG_UNITS_MM, 1.0},
        {PART_UNITS_MM, DWG_UNITS_INCH, 1 / 25.4},
        {PART_UNITS_INCH, DWG_UNITS_MM, 25.4},
        {PART_UNITS_INCH, DWG_UNITS_INCH, 1.0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh part for each row supplies the part units through the root part, and keeps the
        // sheet name "S" free, as names are per part.
        RM_set_current_part(PART_create_part(("p" + std::to_string(n++)).c_str(), c.partUnits));
        EXPECT_NEAR(DWG_ask_part_to_drawing_factor(MakeSheet("S", c.sheetUnits)), c.factor, 1e-12)
            << c.partUnits << " / " << c.sheetUnits;
    }
}

TEST_F(DrawingTest, PointOnSheetIsInSheetUnitsEdgesIncluded) {
    const double letter[2] = {11, 17};
    const Tag inches = MakeSheet("B", DWG_UNITS_INCH, letter);
    struct Case {
        double x, y;
        bool onA3, onB;
    };
    // Points are x, y while sizes are height, width, so 420, 297 is the far corner of the A3 sheet
    // and 17, 11 that of the inch sheet. Corners are on the sheet; 0.001 beyond an edge is off it.
    // The same numbers are read in the units of the sheet asked about, so 17.001, 5 is on one
    // sheet and off the other.
    const Case cases[] = {
        {0, 0, true, true},        {420, 297, true, false},    {17, 11, true, true},
        {17.001, 5, true, false},  {5, 11.001, true, false},   {-0.001, 5, false, false},
        {5, -0.001, false, false}, {420.001, 5, false, false}, {5, 297.001, false, false},
    };
    for (const Case& c : cases) {
        const double point[2] = {c.x, c.y};
        EXPECT_EQ(DWG_is_point_on_dwg(sheet, point), c.onA3) << c.x << ", " << c.y;
        EXPECT_EQ(DWG_is_point_on_dwg(inches, point), c.onB) << c.x << ", " << c.y;
    }
}

TEST_F(DrawingTest, ViewsKeepMatrixAndClip) {
    const Tag view = VIEW_create_for_test(part, "TOP");
    const TRIVEX_matrix_t fresh = VIEW_ask_matrix(view);
    EXPECT_EQ(std::vector<double>(fresh.m, fresh.m + 9),
              std::vector<double>({1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // Filled with nines beforehand, so the zeros expected of a new view must have been written by
    // the query.
    double clip[4] = {9, 9, 9, 9};
    VIEW_ask_xy_clip(view, clip);
    EXPECT_EQ(std::vector<double>(clip, clip + 4), std::vector<double>(4, 0.0));

    VIEW_set_matrix(view, kQuarterTurn);
    EXPECT_EQ(VIEW_ask_matrix(view).m[1], 1);
    const double set[4] = {-10, -5, 10, 5};
    VIEW_set_xy_clip(view, set);
    // Here min x = 1 exceeds max x = 0, and in the next array the same holds for y. Both orders
    // are checked separately.
    const double badX[4] = {1, 0, 0, 1};
    const double badY[4] = {0, 1, 1, 0};
    EXPECT_EQ(CodeOf([&] { VIEW_set_xy_clip(view, badX); }), Err::VIEW_ERR_BAD_CLIP);
    EXPECT_EQ(CodeOf([&] { VIEW_set_xy_clip(view, badY); }), Err::VIEW_ERR_BAD_CLIP);
    // The two refused calls must leave the clip that was set before them untouched.
    VIEW_ask_xy_clip(view, clip);
    EXPECT_EQ(std::vector<double>(clip, clip + 4), std::vector<double>(set, set + 4));
    EXPECT_EQ(CodeOf([&] { VIEW_ask_matrix(sheet); }), Err::OM_ERR_BAD_OBJECT);
}

TEST_F(DrawingTest, MapsGoFromPartThroughTheViewOntoTheDrawing) {
    const Tag view = VIEW_create_for_test(part, "SIDE");
    VIEW_set_matrix(view, kQuarterTurn);
    const double position[2] = {100, 50};
    // The position is where the view's origin lands on the sheet, and 0.5 is the view's scale;
    // both enter the map525 and map526 results below.
    DWG_add_view(sheet, view, position, 0.5);
    EXPECT_EQ(DWG_ask_drawing_of_view(view), sheet);

    const double p[3] = {2, 6, 7};
    double q[3];
    // Applies the view's rotation alone: x becomes part y = 6, y becomes minus part x = -2, and z
    // stays 7. Without a view the point passes through unchanged.
    map02(view, p, q);
    ExpectPoint(q, {6, -2, 7}, "map02");
    map02(NULL_TAG, p, q);
    ExpectPoint(q, {2, 6, 7}, "map02 without a view");
    // Rotates into the view, scales, then shifts: 100 + 0.5 * 6 = 103 and 50 + 0.5 * -2 = 49.
    // Depth is flattened to 0.
    map525(sheet, view, p, q);
    ExpectPoint(q, {103, 49, 0}, "map525");
    // Starts from view coordinates, so the rotation is left out: 100 + 0.5 * 2 = 101 and 50 + 0.5
    // * 6 = 53.
    map526(sheet, view, p, q);
    ExpectPoint(q, {101, 53, 0}, "map526");
    double same[3] = {2, 6, 7};
    // Input and output may be the same array. With this rotation the new x depends on the old y
    // and the reverse, so writing a result before reading both would give a wrong point.
    map525(sheet, view, same, same);
    ExpectPoint(same, {103, 49, 0}, "map525 in place");

    // Placed again, the view moves.
    const Tag other = MakeSheet("SH2");
    const double origin[2] = {0, 0};
    // The second placement replaces position and scale along with the sheet: at the origin with
    // scale 2, the point 2, 6 lands on 4, 12.
    DWG_add_view(other, view, origin, 2);
    EXPECT_EQ(DWG_ask_drawing_of_view(view), other);
    map526(other, view, p, q);
    ExpectPoint(q, {4, 12, 0}, "map526 after the move");

    const Tag loose = VIEW_create_for_test(part, "LOOSE");
    EXPECT_EQ(DWG_ask_drawing_of_view(loose), NULL_TAG);
    // The view has moved to SH2, so mapping it through its former sheet is refused, just as for a
    // view that was never placed.
    EXPECT_EQ(CodeOf([&] { map525(sheet, view, p, q); }), Err::DWG_ERR_NOT_ON_DRAWING);
    EXPECT_EQ(CodeOf([&] { map526(sheet, loose, p, q); }), Err::DWG_ERR_NOT_ON_DRAWING);
    // A zero scale is refused before anything is linked; the loose view still lies on no sheet
    // afterwards.
    EXPECT_EQ(CodeOf([&] { DWG_add_view(sheet, loose, origin, 0); }), Err::DWG_ERR_BAD_PARMS);
    EXPECT_EQ(DWG_ask_drawing_of_view(loose), NULL_TAG);

    // A view on a deleted sheet lies on none.
    OM_delete_object(other);
    EXPECT_EQ(DWG_ask_drawing_of_view(view), NULL_TAG);
}

TEST_F(DrawingTest, DrawingOfAnObject) {
    const Tag view = VIEW_create_for_test(part, "TOP");
    const double origin[2] = {0, 0};
    DWG_add_view(sheet, view, origin, 1);
    const Tag onSheet = OM_create_object(Orvik::RM_displayable_entityClassId);
    const Tag inView = OM_create_object(Orvik::RM_displayable_entityClassId);
    const Tag nowhere = OM_create_object(Orvik::RM_displayable_entityClassId);
    // One object hangs on the sheet's own view and the other on a view placed on the sheet. Both
    // routes must lead to the same sheet, while the third object gets no link at all.
    ES_VDG_make_dependent(onSheet, DWG_ask_drawing_view(sheet));
    ES_VDG_make_dependent(inView, view);

    EXPECT_EQ(DWG_ask_drawing_of_object(sheet), sheet);
    EXPECT_EQ(DWG_ask_drawing_of_object(view), sheet);
    EXPECT_EQ(DWG_ask_drawing_of_object(onSheet), sheet);
    EXPECT_EQ(DWG_ask_drawing_of_object(inView), sheet);
    EXPECT_EQ(DWG_ask_drawing_of_object(nowhere), NULL_TAG);
    EXPECT_EQ(DWG_ask_drawing_of_object(VIEW_create_for_test(part, "LOOSE")), NULL_TAG);
    // A tag that names no object raises, unlike an existing object on no sheet, which answers
    // NULL_TAG.
    EXPECT_EQ(CodeOf([] { DWG_ask_drawing_of_object(999999); }), Err::OM_ERR_DELETED_TAG);

    std::vector<Tag> views = DWG_ask_views_of_drawing(sheet);
    // Both lists are sorted because the order in which the views are returned is not part of what
    // is checked.
    std::sort(views.begin(), views.end());
    std::vector<Tag> expected{DWG_ask_drawing_view(sheet), view};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(views, expected) << "its own view and the one placed on it";
}

TEST_F(DrawingTest, CurrentDrawing) {
    EXPECT_EQ(DWG_ask_current_drawing(), NULL_TAG);
    DWG_set_current_drawing(sheet);
    EXPECT_EQ(DWG_ask_current_drawing(), sheet);
    // A tag that is not a drawing is refused, and the current drawing stays as it was.
    EXPECT_EQ(CodeOf([&] { DWG_set_current_drawing(part); }), Err::OM_ERR_BAD_OBJECT);
    EXPECT_EQ(DWG_ask_current_drawing(), sheet);
    DWG_set_current_drawing(NULL_TAG);
    EXPECT_EQ(DWG_ask_current_drawing(), NULL_TAG);
    DWG_set_current_drawing(sheet);
    // Deleting the current sheet has to clear the current drawing too, or later queries would hand
    // out the tag of a deleted object.
    OM_delete_object(sheet);
    EXPECT_EQ(DWG_ask_current_drawing(), NULL_TAG);
}

TEST_F(DrawingTest, RootPartMatrixAndQuietUpdate) {
    const Tag other = PART_create_part("other", PART_UNITS_INCH);
    // The root part changes while the work part stays: code that switches the root part this way
    // and creates objects must not expect the work part to follow.
    CONTEXT_set_root_part_quiet(other);
    EXPECT_EQ(RM_ask_current_part(), other);
    EXPECT_EQ(CONTEXT_ask_work_part(), part);
    CONTEXT_set_root_part_quiet(NULL_TAG);
    EXPECT_EQ(RM_ask_current_part(), NULL_TAG);
    EXPECT_EQ(CodeOf([&] { CONTEXT_set_root_part_quiet(sheet); }), Err::OM_ERR_BAD_OBJECT);

    // transpose(a) x b: a non-symmetric a tells it from a x b.
    const TRIVEX_matrix_t a{{1, 2, 0, 0, 1, 0, 0, 0, 1}};
    const TRIVEX_matrix_t b{{1, 0, 0, 0, 1, 3, 0, 0, 1}};
    // Read as rows, transpose(a) has 2, 1, 0 as its second row, so that row of the product is 2 *
    // (1, 0, 0) + (0, 1, 3) = 2, 1, 3. The plain product a x b would instead start with 1, 2, 6.
    const TRIVEX_matrix_t product = MTX3_multiply_t(a, b);
    EXPECT_EQ(std::vector<double>(product.m, product.m + 9),
              std::vector<double>({1, 0, 0, 2, 1, 3, 0, 0, 1}));

    const Tag entity = OM_create_object(Orvik::RM_displayable_entityClassId);
    // The update works from what was logged, so the result must hold this entity once and none of
    // the part's other objects.
    UPDATE_log_object_to_update(entity);
    UPDATE_do_update_no_message();
    EXPECT_EQ(UPDATE_ask_updated_objects_for_test(), std::vector<Tag>{entity});
}

}  // namespace
