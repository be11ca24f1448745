// Placement of continuation sections beside, above or below their predecessor or on the next
// sheet, the next sheet's name, and the full update of sections that were not moved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view_dependency.hpp"
#include "table/no/ind/tabnot_section_placement.hpp"
#include "table/rowcol_grid.hpp"
#include "zentrak/error.hpp"

using namespace Orvik;

namespace {

// A trailing run of digits is counted up with carry and keeps its width, so SH009 becomes SH010,
// while a run of nines grows by one digit, SH99 to SH100. A final letter moves on by one. Z and z
// have no successor, so an A or a is appended, and a name ending in another character gets a 1.
TEST(NextSheetName, CountsUpTheLastCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SH1", "SH2"},
        {"SH09", "SH10"},
        {"SH009", "SH010"},
        {"SH99", "SH100"},
        {"SHT9", "SHT10"},
        {"Sheet", "Sheeu"},
        {"SHA", "SHB"},
        {"Z", "ZA"},
        {"SHz", "SHza"},
        {"A-", "A-1"},
        {"9", "10"},
        // Far beyond any integer: still counted up digit by digit.
        {"S99999999999999999999999", "S100000000000000000000000"},
        {"S18446744073709551615", "S18446744073709551616"},
    };
    for (const auto& [name, next] : cases)
        EXPECT_EQ(TABNOT_ask_next_sheet_name(name), next) << name;
}

constexpr double kSheetSize[2] = {297, 420};  // height, width
constexpr double kScale[2] = {1, 1};

// Each test calls Build itself, because direction, spacing and origin differ between tests. Build
// leaves one section on SH1, and Place then asks where a second would go, so the offset checks
// need no real continuation section.
class PlacementTest : public HostTest {
protected:
    // A table of one section with columns 15 and 25 wide (40) and two rows of 10 (20), on sheet
    // SH1 at the origin given.
    void Build(int direction, double spacing, const Math::Point3& origin,
               bool doubleBorder = false) {
        grid = RowColTest::BuildGrid({10, 10}, {15, 25});
        RM_set_current_part(grid.part);
        sheet = DWG_create_drawing_no_display("SH1", kSheetSize, kScale, DWG_UNITS_MM,
                                              DWG_PROJECTION_THIRD_ANGLE);
        TABNOT_section_prefs_t prefs{};
        prefs.max_height = 100;
        prefs.overflow_direction = direction;
        prefs.overflow_spacing = spacing;
        prefs.attach_point = TABNOT_ATTACH_TOP_LEFT;
        prefs.use_double_width_border = doubleBorder;
        prefs.border_width = 1;
        grid.section->set_prefs(&prefs);
        grid.section->set_origin(origin);
        TABNOT_put_section_on_drawing(grid.section, sheet);
    }

    // The index passed is the section count, one past the last section, so the call answers for a
    // section that does not exist yet. With one section that is index 1, whose predecessor is
    // section 0.
    Tag Place(Math::Point3* origin, Math::Point3* delta) {
        return TABNOT_update_section_position(grid.table, grid.table->ask_nm_sections(), true,
                                              origin, delta);
    }

    RowColTest::Grid grid;
    Tag sheet = NULL_TAG;
};

// Sideways the offset is table width plus spacing, 40 + 5 = 45; vertically it is height plus
// spacing, 20 + 5 = 25. A double border adds its width of 1 twice, giving 47 and 27. The delta
// points back from the new origin to the predecessor, in the first case 100 - 145 = -45.
TEST_F(PlacementTest, OffsetPerDirection) {
    struct Case {
        const char* name;
        int direction;
        double spacing;
        bool doubleBorder;
        Math::Point3 offset;
    };
    const std::vector<Case> cases = {
        {"right", TABNOT_OVERFLOW_RIGHT, 5, false, {45, 0, 0}},
        {"left", TABNOT_OVERFLOW_LEFT, 5, false, {-45, 0, 0}},
        {"up", TABNOT_OVERFLOW_UP, 5, false, {0, 25, 0}},
        {"down without spacing", TABNOT_OVERFLOW_DOWN, 0, false, {0, -20, 0}},
        {"right with double border", TABNOT_OVERFLOW_RIGHT, 5, true, {47, 0, 0}},
        {"down with double border", TABNOT_OVERFLOW_DOWN, 5, true, {0, -27, 0}},
    };
    for (const Case& c : cases) {
        // Build makes a new grid and another SH1, so a case must not inherit those of the case
        // before.
        Host::ResetSession();
        const Math::Point3 start{100, 200, 0};
        Build(c.direction, c.spacing, start, c.doubleBorder);
        Math::Point3 origin{};
        Math::Point3 delta{};
        EXPECT_EQ(Place(&origin, &delta), sheet) << c.name;
        EXPECT_NEAR(origin.x, start.x + c.offset.x, 1e-9) << c.name;
        EXPECT_NEAR(origin.y, start.y + c.offset.y, 1e-9) << c.name;
        EXPECT_NEAR(delta.x, -c.offset.x, 1e-9) << c.name;
        EXPECT_NEAR(delta.y, -c.offset.y, 1e-9) << c.name;
    }
}

TEST_F(PlacementTest, NothingToPlaceBeforeTheFirstSection) {
    Build(TABNOT_OVERFLOW_RIGHT, 5, {100, 200, 0});
    // The origin starts at 1 to show that the call zeroes it even when there is no predecessor to
    // place against.
    Math::Point3 origin{1, 1, 1};
    Math::Point3 delta{};
    EXPECT_EQ(TABNOT_update_section_position(grid.table, 0, true, &origin, &delta), NULL_TAG);
    EXPECT_EQ(origin.x, 0.0);
}

TEST_F(PlacementTest, OffTheRightEdgeGoesToANewSheet) {
    // Beside the first section the next would start at 380 + 45 = 425, past the sheet width of
    // 420.
    Build(TABNOT_OVERFLOW_RIGHT, 5, {380, 200, 0});
    // The sheet number is counted up apart from the name: 4 becomes 5 while SH1 becomes SH2.
    DWG_set_sheet_number(sheet, "4");
    Math::Point3 origin{};
    Math::Point3 delta{};
    const Tag next = Place(&origin, &delta);
    ASSERT_NE(next, sheet);
    ASSERT_NE(next, NULL_TAG);
    EXPECT_EQ(DWG_ask_name(next), "SH2");
    EXPECT_EQ(DWG_ask_revision(next), "A");
    EXPECT_EQ(DWG_ask_sheet_number(next), "5");
    double size[2];
    DWG_ask_size(next, size);
    EXPECT_EQ(size[1], kSheetSize[1]);
    // The first section of the old sheet gives the place on the new one.
    EXPECT_NEAR(origin.x, 380, 1e-9);
    EXPECT_NEAR(origin.y, 200, 1e-9);
    EXPECT_NEAR(delta.x, 0, 1e-9);
}

TEST_F(PlacementTest, AnExistingNextSheetIsReused) {
    // At x = 10 there is room beside the section, so here the direction alone sends the next one
    // to another sheet.
    Build(TABNOT_OVERFLOW_NEXT_SHEET, 5, {10, 200, 0});
    const Tag existing = DWG_create_drawing_no_display("SH2", kSheetSize, kScale, DWG_UNITS_MM,
                                                       DWG_PROJECTION_THIRD_ANGLE);
    Math::Point3 origin{};
    Math::Point3 delta{};
    EXPECT_EQ(Place(&origin, &delta), existing);
    EXPECT_EQ(DWG_ask_revision(existing), "") << "a found sheet is left as it is";
}

TEST_F(PlacementTest, WithoutASheetTheSectionStaysBeside) {
    Build(TABNOT_OVERFLOW_NEXT_SHEET, 5, {10, 200, 0});
    // Off its drawing the section has no sheet whose name could be counted up, so the place falls
    // back to the right: 10 + 40 + 5 = 55.
    ES_VDG_remove(grid.section->GetTag(), NULL_TAG);
    Math::Point3 origin{};
    Math::Point3 delta{};
    EXPECT_EQ(Place(&origin, &delta), NULL_TAG);
    EXPECT_NEAR(origin.x, 55, 1e-9);
}

TEST_F(PlacementTest, FailedSheetCreationReachesTheCallerAndRestoresTheRootPart) {
    Build(TABNOT_OVERFLOW_NEXT_SHEET, 5, {10, 200, 0});
    // A part other than the table's is current, so a switch to the table's part that outlives the
    // error would show.
    const Tag shown = PART_create_part("shown", PART_UNITS_MM);
    RM_set_current_part(shown);
    DWG_set_creation_failure_for_test(Error::DWG_ERR_BAD_PARMS);
    Math::Point3 origin{};
    Math::Point3 delta{};
    try {
        Place(&origin, &delta);
        ADD_FAILURE() << "no error";
    } catch (const Error::Exception& error) {
        EXPECT_EQ(error.askCode(), Error::DWG_ERR_BAD_PARMS);
    }
    EXPECT_EQ(RM_ask_current_part(), shown);
    EXPECT_EQ(DWG_ask_drawing_by_name(grid.part, "SH2"), NULL_TAG);
}

TEST_F(PlacementTest, FullUpdateKeepsMovedSectionsAndMovesTheFollowers) {
    Build(TABNOT_OVERFLOW_RIGHT, 5, {10, 200, 0});
    TABNOT_section_prefs_t prefs{};
    grid.section->ask_prefs(&prefs);
    // Both are placed on creation by the usual rule: 10 + 45 = 55, then 55 + 45 = 100.
    for (int i = 0; i < 2; ++i) grid.table->create_continuation_section(&prefs);
    grid.section->free_prefs(&prefs);
    ASSERT_EQ(grid.table->ask_nm_sections(), 3);
    TABNOT_section* second = grid.table->ask_ith_section(1);
    TABNOT_section* third = grid.table->ask_ith_section(2);
    // Sections without rows are 40 wide: beside each other at 5 spacing.
    EXPECT_NEAR(second->ask_origin().x, 55, 1e-9);
    EXPECT_NEAR(third->ask_origin().x, 100, 1e-9);

    // The user drags the second section; the third, tied to it, comes along.
    second->set_origin({60, 100, 0});
    third->set_origin({105, 100, 0});
    // The values start as the opposite of the expected ones, so an unwritten entry fails. The
    // first section follows nothing and the second has left its computed place, so both get false;
    // the third still stands 45 from the second and gets true.
    bool status[3] = {true, true, false};
    TABNOT_determine_section_position_update_status(grid.table, status, 3);
    EXPECT_EQ(std::vector<bool>(status, status + 3), (std::vector<bool>{false, false, true}));

    // Columns of 15 and 35 make 50, so the third section goes to 60 + 50 + 5 = 115, level with the
    // dragged second one, and its saved delta becomes 60 - 115 = -55.
    grid.cols[1]->set_width(35);  // 50 wide now
    TABNOT_update_section_position_full_update(grid.table, status, 3);
    EXPECT_NEAR(second->ask_origin().x, 60, 1e-9);
    EXPECT_NEAR(second->ask_origin().y, 100, 1e-9);
    EXPECT_NEAR(third->ask_origin().x, 115, 1e-9);
    EXPECT_NEAR(third->ask_origin().y, 100, 1e-9);
    EXPECT_NEAR(third->att_saved_origin_delta()[0], -55, 1e-9);
}

TEST_F(PlacementTest, StatusArraysShorterThanTheSectionsAreNotOverrun) {
    Build(TABNOT_OVERFLOW_RIGHT, 5, {10, 200, 0});
    TABNOT_section_prefs_t prefs{};
    grid.section->ask_prefs(&prefs);
    for (int i = 0; i < 2; ++i) grid.table->create_continuation_section(&prefs);
    grid.section->free_prefs(&prefs);
    TABNOT_section* third = grid.table->ask_ith_section(2);

    // Two entries for three sections: the count passed must bound both the writing and the reading
    // of the array.
    bool two[2] = {true, false};
    TABNOT_determine_section_position_update_status(grid.table, two, 2);
    EXPECT_FALSE(two[0]);
    EXPECT_TRUE(two[1]);
    // An update that reached the third section would take it back beside the second, to 100.
    third->set_origin({0, 0, 0});
    TABNOT_update_section_position_full_update(grid.table, two, 2);
    EXPECT_NEAR(third->ask_origin().x, 0, 1e-9) << "no entry for the third section";
}

}  // namespace
