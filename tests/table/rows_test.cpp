// Rows: creation, grid y, neighbours, header rows, grid lines, locked/deleted-row handling and
// validity.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/info.hpp"
#include "peldrin/occurrence.hpp"
#include "table/rowcol_grid.hpp"

using namespace Orvik;
using RowColTest::BuildGrid;
using RowColTest::Grid;

namespace {

// Keeps the order in which the messages were recorded, so comparing with an expected list checks
// order as well as wording.
std::vector<std::string> CheckTexts() {
    std::vector<std::string> texts;
    for (const auto& message : Host::Recorded().checkMessages) texts.push_back(message.text);
    return texts;
}

// Grid y as the update computes it: each row's bottom, the heights being 4-byte reals.
std::vector<double> ExpectedGridY(const std::vector<double>& heights) {
    // The sum is rounded to float after each row, not once at the end, because the tests compare
    // exactly and a sum kept in double could differ in the last bits. Heights 1.0 and 2.0 give -1
    // and -3; a height of 0 repeats the value before it.
    std::vector<double> ys;
    float y = 0.0f;
    for (double height : heights) {
        y = static_cast<float>(static_cast<double>(y) -
                               static_cast<double>(static_cast<float>(height)));
        ys.push_back(y);
    }
    return ys;
}

}  // namespace

class RowTest : public HostTest {};

TEST_F(RowTest, CreationLeavesNoViewDependencyAndListsTheRowNowhere) {
    const Tag part = PART_create_part("made", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    const Tag view = VIEW_create_for_test(part, "front");
    auto* row = TABNOT_row::TaggedObjectFromTag(OM_create_object(TABNOT_rowClassId));
    // The raw object gets a dependency and a display bit before init_object, so the checks below
    // show that initialising removes them. Without this step they would pass even if init_object
    // left view data alone.
    ES_VDG_make_dependent(row->GetTag(), view);
    ES_VDG_set_display_bit(row->GetTag(), true);

    row->init_object(part, 2.5);

    EXPECT_EQ(ES_VDG_ask_first_view(row->GetTag()), NULL_TAG);
    EXPECT_FALSE(ES_VDG_ask_display_bit(row->GetTag()));
    EXPECT_TRUE(OCC_is_made_occurrenced(row->GetTag()));
    EXPECT_EQ(row->GetOwningPart(), part);
    EXPECT_EQ(row->ask_height(), 2.5);
    int display[3];
    row->ask_header_line_display(display);
    // The three defaults are colour, font and width, in the order the validity messages name them.
    EXPECT_EQ(std::vector<int>(display, display + 3), (std::vector<int>{-1, 8, 3}));
    // -2 is the index of a row that stands in no list, both for the table and for the section.
    EXPECT_EQ(row->ask_index(), -2);
    EXPECT_EQ(row->ask_local_index(), -2);
    EXPECT_EQ(row->ask_tabnote(), nullptr);
    EXPECT_EQ(row->ask_section(), nullptr);
}

TEST_F(RowTest, GridYIsTheRunningSumOfFloatHeights) {
    struct Case {
        const char* what;
        std::vector<double> heights;
    };
    const Case cases[] = {
        {"whole heights", {1.0, 2.0}},
        {"heights that are not 4-byte reals", {0.1, 0.7, 1.3, 2.9}},
        {"a row of no height", {0.3, 0.0, 0.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh session, so no part or table of the previous case remains.
        Host::ResetSession();
        Grid grid = BuildGrid(c.heights, {10.0});
        // Updated from the top down, because a row's bottom is a running sum that includes the
        // rows above it.
        for (TABNOT_row* row : grid.rows) EXPECT_EQ(row->do_update(), 1);
        const std::vector<double> expected = ExpectedGridY(c.heights);
        for (std::size_t i = 0; i < grid.rows.size(); ++i) {
            // The height is stored as a float and read back as a double, so 0.1 returns as the
            // double value of 0.1f, which is not equal to 0.1.
            EXPECT_EQ(grid.rows[i]->ask_height(),
                      static_cast<double>(static_cast<float>(c.heights[i])));
            EXPECT_EQ(grid.rows[i]->ask_grid_y(), expected[i]) << "row " << i;
        }
    }
}

TEST_F(RowTest, UpdateOfBlankedAndSectionlessRows) {
    Grid grid = BuildGrid({1.0, 2.0, 4.0}, {10.0});
    grid.rows[1]->SetBlanked(true);
    // With heights 1, 2 and 4 and the middle row blanked, the bottoms are -1, -1 and -5: the last
    // row subtracts its 4 from -1 as if the middle row were absent.
    for (TABNOT_row* row : grid.rows) EXPECT_EQ(row->update(), 1);
    EXPECT_EQ(grid.rows[1]->ask_grid_y(), -1.0) << "a blanked row takes no height";
    EXPECT_EQ(grid.rows[2]->ask_grid_y(), -5.0);

    Grid sub = BuildGrid({1.0, 2.0}, {10.0}, 0, RowColTest::SubTableClassId);
    sub.rows[1]->SetBlanked(true);
    for (TABNOT_row* row : sub.rows) row->do_update();
    // The blanked row of the derived table still counts its height: -1 - 2 = -3.
    EXPECT_EQ(sub.rows[1]->ask_grid_y(), -3.0) << "only plain tables hide blanked rows";

    auto* loose = TABNOT_rowFactory::object(grid.part, 1.0);
    // A sum of heights that are not negative never rises above 0, so 7.0 can only survive if the
    // update of a row without a section leaves the grid y untouched.
    loose->set_grid_y(7.0);
    EXPECT_EQ(loose->do_update(), 0);
    EXPECT_EQ(loose->ask_grid_y(), 7.0);
}

TEST_F(RowTest, HeightAndResizedFlag) {
    Grid grid = BuildGrid({1.0}, {10.0});
    TABNOT_row* row = grid.rows[0];
    // False although BuildGrid has set a height, because it calls init_update afterwards.
    EXPECT_FALSE(row->ask_has_resized());
    row->set_height(0.1);
    EXPECT_EQ(row->ask_height(), static_cast<double>(0.1f));
    EXPECT_TRUE(row->ask_has_resized());
    row->init_update();
    EXPECT_FALSE(row->ask_has_resized());
    EXPECT_THROW(row->set_height(-1.0), Error::Exception);
    // The rejected height must not be stored: the row still has the value from before the
    // exception.
    EXPECT_EQ(row->ask_height(), static_cast<double>(0.1f));
}

TEST_F(RowTest, RelativeRowsOfBodyAndHeaderRows) {
    Grid grid = BuildGrid({1.0, 1.0, 1.0}, {10.0}, 2);
    struct Case {
        bool header;
        int from;
        int offset;
        int expected;  // -1: null
    };
    // Body and header rows are numbered separately, each from 0. An offset that leaves the list
    // gives null and does not cross into the other list: header row 0 with offset -1 has no
    // neighbour, and neither has header row 1 with offset 1, although body rows exist.
    const Case cases[] = {
        {false, 0, 1, 1}, {false, 1, -1, 0}, {false, 2, 1, -1}, {false, 0, -1, -1},
        {false, 0, 2, 2}, {false, 1, 0, 1},  {true, 0, 1, 1},   {true, 1, 1, -1},
        {true, 1, -1, 0}, {true, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.header ? "header " : "body ") << c.from << " " << c.offset);
        const auto& list = c.header ? grid.headers : grid.rows;
        TABNOT_row* expected = c.expected < 0 ? nullptr : list[c.expected];
        EXPECT_EQ(list[c.from]->ask_relative_row(c.offset), expected);
    }
    EXPECT_EQ(grid.rows[0]->ask_next(), grid.rows[1]);
    EXPECT_EQ(grid.rows[1]->ask_prev(), grid.rows[0]);
}

TEST_F(RowTest, RowsInNoListHaveNoNeighboursAndNeverExpand) {
    Grid grid = BuildGrid({1.0, 1.0, 1.0}, {10.0});
    // A shadow row: listed by its section only.
    auto* shadow = TABNOT_rowFactory::object(grid.table->GetTag(), 1.0);
    grid.section->add_row(-1, shadow);
    // A removed row keeps its section until the next split.
    TABNOT_row* removed = grid.rows[0];
    grid.table->remove_row(removed);
    ASSERT_EQ(removed->ask_index(), -2);

    for (TABNOT_row* row : {shadow, removed}) {
        ASSERT_EQ(row->ask_tabnote(), grid.table) << "known through its section";
        // The offsets 2 and 3 matter most here. Both rows have index -2, so plain addition would
        // give 0 and 1, which are real rows of the table. The test requires null, so the missing
        // index has to be recognised before any arithmetic is done with it.
        for (int offset : {-1, 0, 1, 2, 3}) {
            SCOPED_TRACE(offset);
            EXPECT_EQ(row->ask_relative_row(offset), nullptr);
            EXPECT_EQ(row->ask_relative_row_auto_expand(offset), nullptr);
        }
    }
    // Three rows less the removed one leaves two, so the auto-expand calls added nothing to either
    // list.
    EXPECT_EQ(grid.table->att_rows().size(), 2u);
    EXPECT_EQ(grid.table->att_header_rows().size(), 0u);
}

TEST_F(RowTest, AutoExpandAddsTheMissingCopies) {
    struct Case {
        const char* what;
        int from;
        int offset;
        std::size_t rowsAfter;
        int answerIndex;
    };
    // From row 1 an offset of 3 asks for index 4, so three copies are appended and the table has
    // five rows. From row 0 an offset of -2 puts two copies in front, which makes four rows, moves
    // the starting row to index 2 and leaves the answer at index 0. An existing row is returned
    // without growing the table.
    const Case cases[] = {
        {"3 past the last of two rows", 1, 3, 5, 4},
        {"2 before the first row", 0, -2, 4, 0},
        {"a row that is there", 0, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host::ResetSession();
        Grid grid = BuildGrid({1.5, 2.5}, {10.0, 20.0});
        TABNOT_row* from = grid.rows[static_cast<std::size_t>(c.from)];
        TABNOT_row* answer = from->ask_relative_row_auto_expand(c.offset);
        ASSERT_EQ(grid.table->att_rows().size(), c.rowsAfter);
        // The answer is looked up in the table's current list, because grid.rows still holds just
        // the two original rows.
        EXPECT_EQ(answer, TABNOT_row::TaggedObjectFromTag(grid.table->att_rows()[c.answerIndex]));
        EXPECT_EQ(answer->ask_index(), c.answerIndex);
        // Checked when rows were added. The starting heights 1.5 and 2.5 differ, so equality shows
        // which row was copied; for the row that already existed the heights would rightly be
        // unequal.
        if (c.rowsAfter > 2) {
            EXPECT_EQ(answer->ask_height(), from->ask_height()) << "a copy of the row";
            EXPECT_EQ(answer->ask_nm_cells(), 2) << "given the table's cells";
        }
    }
}

TEST_F(RowTest, AutoExpandOfAHeaderRowAddsHeaderRows) {
    Grid grid = BuildGrid({1.0}, {10.0}, 1);
    // Header row 0 plus 2 asks for index 2, so two header rows are added to the one present, and
    // the body list keeps its single row.
    TABNOT_row* added = grid.headers[0]->ask_relative_row_auto_expand(2);
    ASSERT_EQ(grid.table->att_header_rows().size(), 3u);
    EXPECT_EQ(grid.table->att_header_rows()[2], added->GetTag());
    EXPECT_EQ(grid.table->att_rows().size(), 1u);
}

TEST_F(RowTest, RelativeRowsInSectionAndComparisons) {
    Grid grid = BuildGrid({1.0, 1.0, 1.0}, {10.0}, 2);
    EXPECT_EQ(grid.rows[0]->ask_relative_row_in_section(2), grid.rows[2]);
    EXPECT_EQ(grid.rows[2]->ask_relative_row_in_section(-1), grid.rows[1]);
    EXPECT_EQ(grid.rows[2]->ask_relative_row_in_section(1), nullptr);
    EXPECT_EQ(grid.headers[0]->ask_relative_row_in_section(1), nullptr) << "no section";

    // compare_in_section gives just the sign of the order, -1 for rows two apart, while compare
    // further down gives the index difference, 2 for the same pair.
    EXPECT_EQ(grid.rows[0]->compare_in_section(grid.rows[2]), -1);
    EXPECT_EQ(grid.rows[2]->compare_in_section(grid.rows[0]), 1);
    EXPECT_EQ(grid.rows[1]->compare_in_section(grid.rows[1]), 0);
    TABNOT_row* first = grid.rows[2];
    TABNOT_row* second = grid.rows[0];
    // Swaps the caller's two pointers when they are out of order; the rows themselves do not move,
    // as the second call on the ordered pair confirms.
    TABNOT_row_order_rows_in_section(&first, &second);
    EXPECT_EQ(first, grid.rows[0]);
    EXPECT_EQ(second, grid.rows[2]);
    TABNOT_row_order_rows_in_section(&first, &second);
    EXPECT_EQ(first, grid.rows[0]) << "ordered rows stay";

    EXPECT_EQ(grid.rows[2]->compare(grid.rows[0]), 2);
    EXPECT_EQ(grid.headers[1]->compare(grid.headers[0]), 1) << "header rows by header index";
    EXPECT_EQ(grid.headers[0]->compare(grid.headers[1]), -1);
    EXPECT_EQ(grid.headers[1]->ask_header_index(), 1);
    EXPECT_EQ(grid.rows[1]->ask_header_index(), -2);
    EXPECT_FALSE(grid.headers[0]->is_header_row()) << "only shadow rows stand for header rows";
}

TEST_F(RowTest, HeaderLineDisplayAndHeaderLine) {
    Grid grid = BuildGrid({1.0, 2.0}, {10.0});
    // The header lines are built from grid y, so the rows must be updated before they are read.
    for (TABNOT_row* row : grid.rows) row->do_update();
    const int display[3] = {5, 2, 1};
    grid.rows[1]->set_header_line_display(display);
    int read[3];
    grid.rows[1]->ask_header_line_display(read);
    EXPECT_EQ(std::vector<int>(read, read + 3), (std::vector<int>{5, 2, 1}));

    TABNOT_line_t line;
    // The line runs down the left edge from the row's top to its bottom. The first row has no row
    // above and starts at 0; the second starts at the first one's bottom, -1, and ends at -1 - 2 =
    // -3.
    grid.rows[0]->ask_header_line(&line);
    EXPECT_EQ(std::vector<double>(line.start, line.start + 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(std::vector<double>(line.end, line.end + 3), (std::vector<double>{0, -1, 0}));
    grid.rows[1]->ask_header_line(&line);
    EXPECT_EQ(std::vector<double>(line.start, line.start + 3), (std::vector<double>{0, -1, 0}));
    EXPECT_EQ(std::vector<double>(line.end, line.end + 3), (std::vector<double>{0, -3, 0}));
}

TEST_F(RowTest, GridLineRunsAcrossTheSection) {
    Grid grid = BuildGrid({1.0, 2.0}, {10.0, 20.0});
    for (TABNOT_row* row : grid.rows) row->do_update();
    for (TABNOT_col* col : grid.cols) col->do_update();
    // The section origin shifts the line. Row 1 has its bottom at -3, so y is 50 - 3 = 47, and the
    // widths 10 and 20 take x from 100 to 130.
    grid.section->set_origin({100.0, 50.0, 0.0});
    Math::Point3 start;
    Math::Point3 end;
    grid.rows[1]->ask_gline_endpoints(grid.section, start, end);
    EXPECT_EQ(start.x, 100.0);
    EXPECT_EQ(start.y, 47.0);
    EXPECT_EQ(end.x, 130.0);
    EXPECT_EQ(end.y, 47.0);

    // A row with more cells than the section shows columns ends at the section's last column.
    grid.section->erase_cols(1);
    grid.rows[1]->ask_gline_endpoints(grid.section, start, end);
    EXPECT_EQ(end.x, 110.0);
    grid.section->erase_cols(0);
    grid.rows[1]->ask_gline_endpoints(grid.section, start, end);
    EXPECT_EQ(end.x, 100.0) << "no column: the line has no length";
}

TEST_F(RowTest, GridLineOriginIsTurnedIntoTheSectionPlane) {
    Grid grid = BuildGrid({2.0}, {10.0});
    grid.rows[0]->do_update();
    grid.cols[0]->do_update();
    // A quarter turn: the transposed matrix would put the origin at (-50, 100).
    RM_set_entity_matrix(grid.section, {0, 1, 0, -1, 0, 0, 0, 0, 1});
    grid.section->set_origin({100.0, 50.0, 0.0});
    const Math::Point3 origin = grid.section->ask_normalized_origin();
    Math::Point3 start;
    Math::Point3 end;
    grid.rows[0]->ask_gline_endpoints(grid.section, start, end);
    // The matrix rows are the section's axes: x along (0, 1, 0) and y along (-1, 0, 0). Projecting
    // the origin on them gives (origin.y, -origin.x). The row's height 2 is then subtracted from y
    // and the column's width 10 added to x. For an origin of (100, 50) the line starts at (50,
    // -102) and ends at x = 60.
    EXPECT_DOUBLE_EQ(start.x, origin.y);
    EXPECT_DOUBLE_EQ(start.y, -origin.x - 2.0);
    EXPECT_DOUBLE_EQ(end.x, origin.y + 10.0);
}

TEST_F(RowTest, LockedDeletedRowMethodOnEveryKindOfRowAndTable) {
    for (bool plain : {true, false}) {
        for (bool locked : {true, false}) {
            for (bool onlyRow : {true, false}) {
                for (int method = 1; method <= 4; ++method) {
                    SCOPED_TRACE(testing::Message() << (plain ? "plain" : "subclass")
                                                    << (locked ? " locked" : " unlocked")
                                                    << (onlyRow ? " only row" : " several rows")
                                                    << " method " << method);
                    Host::ResetSession();
                    Grid grid = BuildGrid(
                        onlyRow ? std::vector<double>{1.0} : std::vector<double>{1.0, 1.0, 1.0},
                        {10.0, 20.0}, 0, plain ? TABNOTClassId : RowColTest::SubTableClassId);
                    TABNOT_row* row = grid.rows[0];
                    // Saved now because the update at the end may delete the row, after which the
                    // pointer must not be used.
                    const Tag tag = row->GetTag();
                    row->SetLocked(locked);
                    row->SetManuallyRemoved(true);

                    const bool removed = row->HandleLockedDeletedRowMethod(
                        static_cast<Table::Note::LockedDeletedRowMethod>(method));

                    // Removal needs three things at once: a plain table, an unlocked row and
                    // another row left in the table. The chosen method plays no part in it.
                    const bool removes = plain && !locked && !onlyRow;
                    EXPECT_EQ(removed, removes);
                    // A locked row of a plain table stays and shows its state instead: method 1
                    // strikes it through, 2 blanks its cells, 3 blanks the row itself, and 4
                    // changes none of these. This holds for an only row too.
                    const bool shows = plain && locked;
                    EXPECT_EQ(row->GetStrikethru() != 0, shows && method == 1);
                    EXPECT_EQ(row->ask_ith_cell(0)->IsBlanked() != 0, shows && method == 2);
                    EXPECT_EQ(row->ask_ith_cell(1)->IsBlanked() != 0, shows && method == 2);
                    EXPECT_EQ(row->IsBlanked() != 0, shows && method == 3);
                    EXPECT_EQ(grid.table->att_rows().size(), grid.rows.size() - (removes ? 1 : 0));
                    // The row under test is the first one, so it has index 0 as long as it stays
                    // in the lists.
                    EXPECT_EQ(row->ask_index(), removes ? -2 : 0);
                    EXPECT_EQ(row->ask_local_index(), removes ? -2 : 0);
                    // Removing a row must also take its cell out of the column, or the column's
                    // cell count would no longer match the number of rows.
                    EXPECT_EQ(static_cast<std::size_t>(grid.cols[0]->ask_nm_cells()),
                              grid.table->att_rows().size());
                    // A removed row is still a live object until this update, which is why the
                    // checks that go through row come before it and the last one goes through the
                    // tag.
                    UPDATE_do_update();
                    EXPECT_EQ(TAG_ask_pointer_of_tag(tag) == nullptr, removes)
                        << "a row removed for good is deleted";
                }
            }
        }
    }
}

TEST_F(RowTest, LockedRowRemovedWithMethodThreeSitsOnTheRowAbove) {
    Grid grid = BuildGrid({1.0, 2.0, 4.0}, {10.0});
    grid.rows[1]->SetLocked(true);
    // The row is locked, so it is blanked rather than taken out, and its pointer stays valid for
    // the updates below. It then adds no height and has the same bottom as row 0, -1.
    grid.rows[1]->HandleLockedDeletedRowMethod(Table::Note::LockedDeletedRowMethodRemove);
    for (TABNOT_row* row : grid.rows) row->do_update();
    EXPECT_EQ(grid.rows[1]->ask_grid_y(), grid.rows[0]->ask_grid_y());
}

TEST_F(RowTest, BlankingAndResetActOnPlainTablesOnly) {
    Grid grid = BuildGrid({1.0}, {10.0, 20.0});
    TABNOT_row* row = grid.rows[0];
    EXPECT_TRUE(row->BlankCells());
    EXPECT_TRUE(grid.cell(0, 0)->IsBlanked() && grid.cell(0, 1)->IsBlanked());
    row->SetBlanked(true);
    row->SetStrikethru(true);
    // One call undoes three separate states: the blanked cells, the blanked row and the
    // strikethrough.
    EXPECT_TRUE(row->ResetDisplay());
    EXPECT_FALSE(row->IsBlanked() || row->GetStrikethru());
    EXPECT_FALSE(grid.cell(0, 0)->IsBlanked() || grid.cell(0, 1)->IsBlanked());

    Grid sub = BuildGrid({1.0}, {10.0}, 0, RowColTest::SubTableClassId);
    sub.rows[0]->SetBlanked(true);
    // On the derived table both calls return false and change nothing, so the row keeps the
    // blanking set just above.
    EXPECT_FALSE(sub.rows[0]->BlankCells());
    EXPECT_FALSE(sub.cell(0, 0)->IsBlanked());
    EXPECT_FALSE(sub.rows[0]->ResetDisplay());
    EXPECT_TRUE(sub.rows[0]->IsBlanked());
    EXPECT_FALSE(TABNOT_rowFactory::object(grid.part, 1.0)->UnblankCells()) << "no table";
}

TEST_F(RowTest, CopyIsANewRowOfTheSameHeightWithoutCells) {
    Grid grid = BuildGrid({1.25}, {10.0});
    // The copy belongs to the part but to no table, hence index -2 and no cells. Auto-expand
    // copies differ in this, since they are inserted in the table and get its cells.
    TABNOT_row* copy = grid.rows[0]->copy_object();
    EXPECT_NE(copy, grid.rows[0]);
    EXPECT_EQ(copy->GetClassId(), TABNOT_rowClassId);
    EXPECT_EQ(copy->ask_height(), 1.25);
    EXPECT_EQ(copy->ask_nm_cells(), 0);
    EXPECT_EQ(copy->ask_index(), -2);
    EXPECT_EQ(copy->GetOwningPart(), grid.part);
}

TEST_F(RowTest, InformationListsHeightAndLock) {
    Grid grid = BuildGrid({2.5}, {10.0});
    grid.rows[0]->SetLocked(true);
    ANNOT_INFO_data_t* data = ANNOT_INFO_allocate_data();
    grid.rows[0]->annotation_info(data);
    ANNOT_INFO_process_to_listing_window(data);
    ANNOT_INFO_free_data(data);
    // Read after the data has been freed, so the listing has to hold its own text.
    const auto& lines = ANNOT_INFO_listing_for_test();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].label, "Row Height");
    EXPECT_EQ(lines[0].value, "2.5");
    EXPECT_EQ(lines[1].label, "Locked:");
    EXPECT_EQ(lines[1].value, "Yes");
}

TEST_F(RowTest, ValidityMessages) {
    struct Case {
        const char* what;
        // Puts the fresh grid into the state under test and returns the row to check, which need
        // not be one of the grid's rows.
        std::function<TABNOT_row*(Grid&)> make;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a sound body row", [](Grid& g) { return g.rows[0]; }, {}},
        {"a sound header row without a section", [](Grid& g) { return g.headers[0]; }, {}},
        {"a row of no table",
         [](Grid& g) { return TABNOT_rowFactory::object(g.part, 1.0); },
         {"Tabular rows must be associated with a tabular note.",
          "TABNOT_row section on entity layer 1 must not be NULL."}},
        {"a table of another entity type",
         [](Grid& g) {
             // Replaces the mapping made by MapTabularNoteTypes for this one class, so the table
             // no longer counts as a tabular note while the row and section still do.
             RM_set_type_class_mapping(1, 0, TABNOTClassId);
             return g.rows[0];
         },
         {"TABNOT_row owning object must be RM_tabular_note_type"}},
        {"a section of another entity type",
         [](Grid& g) {
             RM_set_type_class_mapping(1, 0, TABNOT_sectionClassId);
             return g.rows[0];
         },
         {"TABNOT_row section must be subclass of TABNOT."}},
        {"a view-dependency record",
         [](Grid& g) {
             ES_VDG_make_dependent(g.rows[0]->GetTag(), VIEW_create_for_test(g.part, "v"));
             // Record and bit are both set here, yet one message is expected: the record is
             // reported and the bit is not mentioned. The next case sets the bit alone to get the
             // other message.
             ES_VDG_set_display_bit(g.rows[0]->GetTag(), true);
             return g.rows[0];
         },
         {"Tabular note row must not have a view dependency record."}},
        {"a view-dependency bit",
         [](Grid& g) {
             ES_VDG_set_display_bit(g.rows[0]->GetTag(), true);
             return g.rows[0];
         },
         {"Tabular note row's view dependency bit must not be set."}},
        {"header line codes out of range",
         [](Grid& g) {
             // Each code is outside its range, and they are reported in the order colour, font,
             // width. The font is printed as an unsigned 32-bit number, so -2 appears as
             // 4294967296 - 2 = 4294967294.
             const int display[3] = {218, -2, 4};
             g.rows[0]->set_header_line_display(display);
             return g.rows[0];
         },
         {"Header line display color(218) out of valid range.",
          "Header line display font(4294967294) out of valid range.",
          "Header line display width(4) out of valid range."}},
        {"an index beyond the rows",
         [](Grid& g) {
             // Two rows allow the indices 0 and 1, so 2 is the smallest index that is too large.
             g.rows[1]->set_index(2);
             return g.rows[1];
         },
         {"Vla_index 2 cannot be greater than or equal to the number of rows2."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host::ResetSession();
        Grid grid = BuildGrid({1.0, 1.0}, {10.0}, 1);
        // Repeated for every case, after the session reset and before make, so that a case can
        // override a mapping without affecting the next one.
        RowColTest::MapTabularNoteTypes();
        TABNOT_row* row = c.make(grid);
        // Drops whatever was recorded while the grid was built and altered, leaving just the
        // messages of check_validity.
        Host::Recorded().checkMessages.clear();
        row->check_validity();
        EXPECT_EQ(CheckTexts(), c.expected);
        for (const auto& message : Host::Recorded().checkMessages) EXPECT_EQ(message.severity, 5);
    }
}

TEST_F(RowTest, ValidityWaitsForTheWholePart) {
    Grid grid = BuildGrid({1.0}, {10.0});
    TABNOT_row* loose = TABNOT_rowFactory::object(grid.part, 1.0);
    // A row without table or section gives two messages in the test above. While the part is not
    // fully loaded the same kind of row must give none, since the objects it refers to may not be
    // there yet.
    PART_set_fully_loaded(grid.part, false);
    loose->check_validity();
    EXPECT_TRUE(CheckTexts().empty());
}
