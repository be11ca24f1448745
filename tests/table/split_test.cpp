// The split: body rows dealt out to sections, shadow header rows, continuation sections and the
// removal of empty ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "calvoro/geometry.hpp"
#include "host_fixture.hpp"
#include "hostrel/update.hpp"
#include "table/no/ind/tabnot_section_placement.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "table/rowcol_grid.hpp"
#include "zentrak/om.hpp"

using namespace Orvik;

namespace {

// The location is 0 for no header rows in the sections, 1 for above the body rows and 2 for below.
// The spacing of 5 is part of the origin that the continuation test expects.
TABNOT_section_prefs_t SplitPrefs(double maxHeight, int location,
                                  int direction = TABNOT_OVERFLOW_RIGHT) {
    TABNOT_section_prefs_t prefs{};
    prefs.header_location = location;
    prefs.max_height = maxHeight;
    prefs.overflow_direction = direction;
    prefs.overflow_spacing = 5;
    prefs.attach_point = TABNOT_ATTACH_TOP_LEFT;
    return prefs;
}

// "h<header index>" for a shadow row of a header row, "r<index>" for a body row.
std::string Label(const TABNOT_row* row) {
    // Both indexes are read at the time of the call, so a label names the row's present place in
    // the table and not the row object.
    if (row->is_header_row()) return "h" + std::to_string(row->ask_header_index());
    return "r" + std::to_string(row->ask_index());
}

// One string per section with its row labels in order, such as "h0 r0 r1". A section without rows
// gives an empty string, so it still shows up in a comparison.
std::vector<std::string> Shown(const TABNOT* table) {
    std::vector<std::string> sections;
    for (int s = 0; s < table->ask_nm_sections(); ++s) {
        const TABNOT_section* section = table->ask_ith_section(s);
        std::string rows;
        for (int i = 0; i < section->ask_nm_rows(); ++i)
            rows += (i ? " " : "") + Label(section->ask_ith_row(i));
        sections.push_back(rows);
    }
    return sections;
}

// The two columns make every section 30 wide, which the continuation test counts on. The
// preferences go on the first section and must be there before PartitionRows is called.
RowColTest::Grid SplitGrid(const std::vector<double>& heights, int headers,
                           const TABNOT_section_prefs_t& prefs) {
    RowColTest::Grid grid = RowColTest::BuildGrid(heights, {10.0, 20.0}, headers);
    grid.section->set_prefs(&prefs);
    return grid;
}

class SplitTest : public HostTest {};

// One table and the sections expected from a single split, written the way Shown writes them.
struct SplitCase {
    const char* name;
    std::vector<double> heights;
    double maxHeight;
    int headers;
    int location;
    std::vector<std::string> expected;
};

TEST_F(SplitTest, RowsPerSectionAndTheirOrder) {
    // Header rows use up part of the maximum in each section. With a maximum of 3 and one header
    // row of height 1, two body rows of 1 fit, so five rows fall into 2, 2 and 1. With a maximum
    // of 4 and two header rows, again two fit. A row too tall for any section is placed all the
    // same: 5 against 3 gets a section to itself, since a section takes at least one body row.
    const std::vector<SplitCase> cases = {
        {"no limit keeps one section", {1, 1, 1, 1}, 0, 0, 0, {"r0 r1 r2 r3"}},
        {"header above, 1 + 1 + 1 fits 3",
         {1, 1, 1, 1, 1},
         3,
         1,
         1,
         {"h0 r0 r1", "h0 r2 r3", "h0 r4"}},
        {"header below stays last", {1, 1, 1, 1, 1}, 3, 1, 2, {"r0 r1 h0", "r2 r3 h0", "r4 h0"}},
        {"two header rows in order", {1, 1, 1}, 4, 2, 1, {"h0 h1 r0 r1", "h0 h1 r2"}},
        {"header location none", {1, 1, 1}, 2, 1, 0, {"r0 r1", "r2"}},
        // 0.7 and 2.1 stored as 4-byte reals: three rows sum a hair above the maximum.
        {"exact fit of 4-byte heights", {0.7, 0.7, 0.7, 0.7}, 2.1, 0, 0, {"r0 r1 r2", "r3"}},
        {"oversized first row stays first", {5, 1, 1}, 3, 0, 0, {"r0", "r1 r2"}},
        {"oversized later row sits alone", {1, 5, 1}, 3, 0, 0, {"r0", "r1", "r2"}},
        {"oversized later row with header", {1, 5, 1}, 3, 1, 1, {"h0 r0", "h0 r1", "h0 r2"}},
        {"header rows without body rows", {}, 3, 1, 1, {"h0"}},
    };
    for (const SplitCase& c : cases) {
        // The session is reset before the grid is built, so that no case finds the tables of an
        // earlier one.
        Host::ResetSession();
        RowColTest::Grid grid =
            SplitGrid(c.heights, c.headers, SplitPrefs(c.maxHeight, c.location));
        // With false the split may add as many sections as the rows need.
        grid.table->PartitionRows(false);
        EXPECT_EQ(Shown(grid.table), c.expected) << c.name;
        // Shown would not tell which row object stands where, so each body row is asked for its
        // section as well.
        for (TABNOT_row* row : grid.rows)
            EXPECT_NE(row->ask_section(), nullptr) << c.name << ": every row is placed";
    }
}

// Every shown row stands at its local index in the one section it answers; every other row of
// the grid has local index -2 and no section.
::testing::AssertionResult PlacesAgree(const RowColTest::Grid& grid) {
    // Collects the rows found in sections, shadow rows included. A row standing in two sections
    // fails here too, since it can answer only one of them.
    std::vector<const TABNOT_row*> shown;
    for (int s = 0; s < grid.table->ask_nm_sections(); ++s) {
        const TABNOT_section* section = grid.table->ask_ith_section(s);
        for (int i = 0; i < section->ask_nm_rows(); ++i) {
            const TABNOT_row* row = section->ask_ith_row(i);
            if (row->ask_local_index() != i || row->ask_section() != section)
                return ::testing::AssertionFailure() << "section " << s << " slot " << i
                                                     << ": local index " << row->ask_local_index();
            shown.push_back(row);
        }
    }
    // The grid still lists a row that an edit took out of the table, so that row must also have
    // lost its section and local index.
    for (const TABNOT_row* row : grid.rows) {
        if (std::find(shown.begin(), shown.end(), row) != shown.end()) continue;
        if (row->ask_local_index() != -2 || row->ask_section() != nullptr)
            return ::testing::AssertionFailure()
                   << "unshown row " << row->GetTag() << ": local index " << row->ask_local_index();
    }
    return ::testing::AssertionSuccess();
}

// The edit runs between two splits. The first split may always make new sections, and
// noNewSections applies to the second one only.
struct ResplitCase {
    const char* name;
    std::vector<double> heights;
    int location;
    std::function<void(RowColTest::Grid&)> edit;
    bool noNewSections;
    std::vector<std::string> expected;
};

// A split over the previous one leaves what a split of the edited table from scratch would.
TEST_F(SplitTest, ResplitAfterAnEditPlacesEveryRowAnew) {
    const std::vector<double> five(5, 1.0);
    const auto none = [](RowColTest::Grid&) {};
    // The maximum is 3 and the header row takes 1, which leaves 2 for body rows. Once r0 is 2 tall
    // it fills the first section alone, r1 moves on to the second, and r3 goes to the third with
    // r4. With the header below, the sums are the same and only the place of h0 differs.
    const std::vector<ResplitCase> cases = {
        {"unchanged", five, 1, none, false, {"h0 r0 r1", "h0 r2 r3", "h0 r4"}},
        {"a taller row pushes the rest on",
         five,
         1,
         [](RowColTest::Grid& g) { g.rows[0]->set_height(2); },
         false,
         {"h0 r0", "h0 r1 r2", "h0 r3 r4"}},
        {"shorter rows pull back and the last section goes",
         five,
         1,
         [](RowColTest::Grid& g) {
             // Four rows of 0.5 fill the 2 left beside the header row. The fifth goes to the
             // second section, and the third has nothing left to show.
             for (TABNOT_row* row : g.rows) row->set_height(0.5);
         },
         false,
         {"h0 r0 r1 r2 r3", "h0 r4"}},
        {"a removed row leaves its section",
         five,
         1,
         [](RowColTest::Grid& g) { g.table->remove_row(g.rows[1]); },
         false,
         {"h0 r0 r1", "h0 r2 r3"}},
        {"the last row moved first",
         five,
         1,
         [](RowColTest::Grid& g) {
             // Labels follow the index after the move, so the expected text is that of the
             // unchanged table. It is PlacesAgree that checks the row objects against their new
             // places.
             const int to[] = {1, 2, 3, 4, 0};
             g.table->reorder_rows(5, to, g.rows.data());
         },
         false,
         {"h0 r0 r1", "h0 r2 r3", "h0 r4"}},
        {"header below",
         five,
         2,
         [](RowColTest::Grid& g) { g.rows[0]->set_height(2); },
         false,
         {"r0 h0", "r1 r2 h0", "r3 r4 h0"}},
        {"no new sections leaves the rest unplaced",
         five,
         1,
         [](RowColTest::Grid& g) {
             // Each row now fills a section beside its header row, so five sections would be
             // needed. Only the three from the first split are there, and the last two rows must
             // end with local index -2 and no section.
             for (TABNOT_row* row : g.rows) row->set_height(2);
         },
         true,
         {"h0 r0", "h0 r1", "h0 r2"}},
    };
    for (const ResplitCase& c : cases) {
        Host::ResetSession();
        RowColTest::Grid grid = SplitGrid(c.heights, 1, SplitPrefs(3, c.location));
        grid.table->PartitionRows(false);
        c.edit(grid);
        grid.table->PartitionRows(c.noNewSections);
        EXPECT_EQ(Shown(grid.table), c.expected) << c.name;
        EXPECT_TRUE(PlacesAgree(grid)) << c.name;
        // Rows and sections dropped by a split are deleted by the update, so the result is
        // compared once more when they are gone.
        UPDATE_do_update();
        EXPECT_EQ(Shown(grid.table), c.expected) << c.name << ", after the update";
    }
}

TEST_F(SplitTest, ARowThatChangesSectionTakesItsLayer) {
    RowColTest::Grid grid = SplitGrid({1, 1, 1, 1, 1}, 1, SplitPrefs(3, 1));
    grid.table->PartitionRows(false);
    // The second section holds r2 and r3 at this point. Only the layer, 7, matters to this test.
    RM_set_display_data(grid.table->ask_ith_section(1), 0, 0, 0, 7);
    grid.rows[0]->set_height(2);
    grid.table->PartitionRows(false);
    // At a height of 2, r0 fills the first section and pushes r1 into the second. Without that
    // move the layer check below would prove nothing.
    ASSERT_EQ(grid.rows[1]->ask_section(), grid.table->ask_ith_section(1));
    EXPECT_EQ(ES_ask_entity_layer(grid.rows[1]->GetTag()), 7);
}

// Splitting a table whose rows keep their sections writes none of its rows: what it records is
// the shadow rows made and retired and the sections' slots for them, whatever the number of rows.
TEST_F(SplitTest, AnUnchangedSplitWritesNoRow) {
    std::vector<std::size_t> records;
    for (int rows : {10, 200}) {
        Host::ResetSession();
        // The maximum grows with the table: 10 rows give 6, room for the header row and 5 rows,
        // and 200 rows give 101, room for 100. Both tables have two sections and so the same
        // number of shadow rows, which makes their record counts comparable.
        RowColTest::Grid grid =
            SplitGrid(std::vector<double>(static_cast<std::size_t>(rows), 1.0), 1,
                      SplitPrefs(rows / 2 + 1, TABNOT_HEADER_LOCATION_ABOVE));
        grid.table->PartitionRows(false);
        ASSERT_EQ(grid.table->ask_nm_sections(), 2) << rows;
        const std::vector<std::string> before = Shown(grid.table);
        const int mark = OM::OM_UNDO_set_mark();
        // Read after the mark is set and just before the second split, so that the difference
        // counts this split alone.
        const std::size_t start = OM::OM_UNDO_ask_nm_records();
        grid.table->PartitionRows(false);
        records.push_back(OM::OM_UNDO_ask_nm_records() - start);
        EXPECT_EQ(Shown(grid.table), before) << rows;
        EXPECT_TRUE(PlacesAgree(grid)) << rows;
        // The undo must also take back the exchange of the shadow rows and leave the sections as
        // the first split made them.
        OM::OM_UNDO_undo_to_mark(mark);
        EXPECT_EQ(Shown(grid.table), before) << rows << ", undone";
    }
    // The two sizes are compared with each other and not with a fixed number. One record for each
    // body row would put the counts 190 apart.
    EXPECT_EQ(records[0], records[1]);
}

TEST_F(SplitTest, WithoutNewSectionsTheRestStaysUnplaced) {
    RowColTest::Grid grid = SplitGrid({1, 1, 1, 1, 1}, 0, SplitPrefs(2, 0));
    // The table has only its first section here, and with a maximum of 2 it takes two of the five
    // rows.
    grid.table->do_update(TABNOT_UPDATE_EVEN_IF_AUTO_OFF | TABNOT_UPDATE_SPLIT |
                          TABNOT_UPDATE_SPLIT_NO_NEW_SECTIONS);
    EXPECT_EQ(Shown(grid.table), std::vector<std::string>{"r0 r1"});
    // A row left over is not an error: it stays in the table with local index -2 and without a
    // section until a later split places it.
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(grid.rows[i]->ask_local_index(), -2) << i;
        EXPECT_EQ(grid.rows[i]->ask_section(), nullptr) << i;
    }
    // A split that may make sections places them.
    grid.table->do_update(TABNOT_UPDATE_EVEN_IF_AUTO_OFF | TABNOT_UPDATE_SPLIT);
    EXPECT_EQ(Shown(grid.table), (std::vector<std::string>{"r0 r1", "r2 r3", "r4"}));
}

TEST_F(SplitTest, ResplitLeavesOneShadowRowPerHeaderRowPerSection) {
    RowColTest::Grid grid = SplitGrid({1, 1, 1, 1, 1}, 2, SplitPrefs(4, 1));
    grid.table->PartitionRows(false);
    // Holds the shadow row of the first header row in each section. Tags are kept because the rows
    // themselves will be deleted.
    std::vector<Tag> firstShadows;
    for (int s = 0; s < grid.table->ask_nm_sections(); ++s)
        firstShadows.push_back(grid.table->ask_ith_section(s)->ask_ith_row(0)->GetTag());
    grid.table->PartitionRows(false);
    UPDATE_do_update();

    // Looked up only after the update, when the retired rows are gone and their tags lead to no
    // object.
    for (Tag old : firstShadows) EXPECT_EQ(TAG_ask_pointer_of_tag(old), nullptr);
    ASSERT_EQ(grid.table->ask_nm_sections(), 3);
    for (int s = 0; s < 3; ++s) {
        const TABNOT_section* section = grid.table->ask_ith_section(s);
        for (int h = 0; h < 2; ++h) {
            // Each header row must find its new shadow row by section, and the shadow row must
            // lead back to both the section and the header row.
            const TABNOT_row* shadow = grid.headers[h]->ask_shadow(section);
            ASSERT_NE(shadow, nullptr) << s << " " << h;
            EXPECT_EQ(shadow->ask_section(), section);
            EXPECT_EQ(shadow->ask_shadow_parent(), grid.headers[h]);
            EXPECT_EQ(shadow->ask_height(), grid.headers[h]->ask_height());
        }
    }
    // ask_shadow gives one row per section and would not reveal a leftover, but a second shadow
    // row would show up in these labels.
    EXPECT_EQ(Shown(grid.table),
              (std::vector<std::string>{"h0 h1 r0 r1", "h0 h1 r2 r3", "h0 h1 r4"}));
}

// The shadow rows a split retires go with all their cells; undo brings every row back with its
// cells, each in its row again.
TEST_F(SplitTest, RetiredShadowRowsGoWithTheirCellsAndComeBackWhole) {
    RowColTest::Grid grid = SplitGrid({1, 1, 1, 1, 1}, 2, SplitPrefs(4, 1));
    grid.table->PartitionRows(false);
    // Settles the first split before the mark is set, so that the undo below goes back to a
    // finished state.
    UPDATE_do_update();
    // Each shadow row's tag with the tags of its cells in order. Pointers would be of no use after
    // the rows have been deleted and brought back.
    std::vector<std::pair<Tag, std::vector<Tag>>> retired;
    for (int s = 0; s < grid.table->ask_nm_sections(); ++s) {
        const TABNOT_section* section = grid.table->ask_ith_section(s);
        for (int h = 0; h < 2; ++h) {
            const TABNOT_row* shadow = grid.headers[h]->ask_shadow(section);
            ASSERT_NE(shadow, nullptr);
            std::vector<Tag> cells;
            for (int i = 0; i < shadow->ask_nm_cells(); ++i)
                cells.push_back(shadow->ask_ith_cell(i)->GetTag());
            retired.emplace_back(shadow->GetTag(), cells);
        }
    }
    // The undo to this mark covers both the second split and the update that deletes the retired
    // rows.
    const int mark = OM::OM_UNDO_set_mark();
    grid.table->PartitionRows(false);
    UPDATE_do_update();
    for (const auto& [row, cells] : retired) {
        EXPECT_EQ(TAG_ask_pointer_of_tag(row), nullptr);
        for (Tag cell : cells) EXPECT_EQ(TAG_ask_pointer_of_tag(cell), nullptr);
    }

    OM::OM_UNDO_undo_to_mark(mark);
    for (const auto& [tag, cells] : retired) {
        // The row is fetched anew by its tag, which is the same as before the deletion.
        const TABNOT_row* row = TABNOT_row::TaggedObjectFromTag(tag);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->ask_nm_cells(), static_cast<int>(cells.size()));
        for (int i = 0; i < row->ask_nm_cells(); ++i) {
            // The cells must return in their old order and point to this row again, so the link is
            // checked from both sides.
            EXPECT_EQ(row->ask_ith_cell(i)->GetTag(), cells[static_cast<std::size_t>(i)]);
            EXPECT_EQ(row->ask_ith_cell(i)->ask_row(), row);
        }
    }
    EXPECT_EQ(Shown(grid.table),
              (std::vector<std::string>{"h0 h1 r0 r1", "h0 h1 r2 r3", "h0 h1 r4"}));
}

TEST_F(SplitTest, EmptyTrailingSectionsGo) {
    RowColTest::Grid grid = SplitGrid({1, 1, 1, 1, 1}, 0, SplitPrefs(2, 0));
    grid.table->PartitionRows(false);
    ASSERT_EQ(grid.table->ask_nm_sections(), 3);
    // Taken while the second section still exists, to be looked up after it has gone.
    const Tag second = grid.table->ask_ith_section(1)->GetTag();
    // Five rows of 0.25 come to 1.25 and fit the maximum of 2, so the first section takes them all
    // and the other two are left empty.
    for (TABNOT_row* row : grid.rows) row->set_height(0.25);
    grid.table->PartitionRows(false);
    EXPECT_EQ(Shown(grid.table), std::vector<std::string>{"r0 r1 r2 r3 r4"});
    UPDATE_do_update();
    // The table stops listing the section right after the split, but the object is only expected
    // to be gone after the update.
    EXPECT_EQ(TAG_ask_pointer_of_tag(second), nullptr);
}

TEST_F(SplitTest, ContinuationSectionFollowsItsPredecessor) {
    RowColTest::Grid grid = SplitGrid({1, 1, 1}, 0, SplitPrefs(2, 0, TABNOT_OVERFLOW_RIGHT));
    // Look, matrix and column line display are all set before the split, because the new section
    // takes them from its predecessor when it is made.
    RM_set_display_data(grid.section, 6, 2, 1, 1);
    // Turns the section's x direction to the part's y, so an overflow to the right runs along the
    // part's y.
    constexpr TRIVEX_matrix_t kQuarterTurn{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
    grid.section->set_matrix(kQuarterTurn);
    const int display[3] = {4, 5, 6};
    grid.section->set_col_header_line_display(grid.cols[1], display);
    grid.table->PartitionRows(false);
    ASSERT_EQ(grid.table->ask_nm_sections(), 2);
    TABNOT_section* next = grid.table->ask_ith_section(1);

    const RM_display_data_t look = RM_ask_display_data(next);
    EXPECT_EQ(look.color, 6);
    EXPECT_EQ(look.font, 2);
    EXPECT_EQ(look.width, 1);
    EXPECT_EQ(RM_ask_entity_matrix(next), RM_ask_entity_matrix(grid.section));
    int copied[3];
    next->ask_col_header_line_display(grid.cols[1], copied);
    EXPECT_EQ(std::vector<int>(copied, copied + 3), std::vector<int>(display, display + 3));

    // Beside a quarter-turned predecessor 30 wide: 35 along the part's y.
    const Math::Point3 origin = next->ask_origin();
    // The width of 10 + 20 plus the spacing of 5 gives 35. The saved delta has the opposite sign,
    // as it leads from the new section back to its predecessor.
    EXPECT_NEAR(origin.x, 0.0, 1e-9);
    EXPECT_NEAR(origin.y, 35.0, 1e-9);
    EXPECT_NEAR(next->att_saved_origin_delta()[1], -35.0, 1e-9);

    // The new section is also tied to its predecessor through a related point on that annotation,
    // here at position 4 with a scalar of 0.
    const Tag point = ANN_ORIGIN_ask_related_point(next->GetTag());
    ASSERT_NE(point, NULL_TAG);
    const POINT_on_annotation_t on = POINT_ask_on_annotation(point);
    EXPECT_EQ(on.annotation, grid.section->GetTag());
    EXPECT_EQ(on.position, 4);
    EXPECT_EQ(SCALAR_ask_value(on.scalar), 0.0);
}

TEST_F(SplitTest, TieFollowsTheOverflowDirection) {
    // Pairs an overflow direction with the position of the tie on the predecessor. The 0 for the
    // next sheet is no position but stands for having no tie at all.
    const std::vector<std::pair<int, int>> cases = {{TABNOT_OVERFLOW_LEFT, 3},
                                                    {TABNOT_OVERFLOW_RIGHT, 4},
                                                    {TABNOT_OVERFLOW_UP, 1},
                                                    {TABNOT_OVERFLOW_DOWN, 2},
                                                    {TABNOT_OVERFLOW_NEXT_SHEET, 0}};
    for (const auto& [direction, position] : cases) {
        Host::ResetSession();
        // Two rows of height 1 with a maximum of 1 give exactly two sections, the fewest that can
        // have a tie.
        RowColTest::Grid grid = SplitGrid({1, 1}, 0, SplitPrefs(1, 0, direction));
        grid.table->PartitionRows(false);
        ASSERT_EQ(grid.table->ask_nm_sections(), 2);
        const Tag point = ANN_ORIGIN_ask_related_point(grid.table->ask_ith_section(1)->GetTag());
        if (position == 0) {
            EXPECT_EQ(point, NULL_TAG) << direction;
        } else {
            ASSERT_NE(point, NULL_TAG) << direction;
            EXPECT_EQ(POINT_ask_on_annotation(point).position, position) << direction;
        }
    }
}

}  // namespace
