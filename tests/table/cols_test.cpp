// Columns: creation, grid x, neighbours, sort data, grid lines and validity.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/info.hpp"
#include "peldrin/occurrence.hpp"
#include "table/rowcol_grid.hpp"

using namespace Orvik;
using RowColTest::BuildGrid;
using RowColTest::Grid;

namespace {

// Keeps the order in which the messages were recorded, so comparing with a list checks order and
// number as well as wording. Severity is left out and has to be checked apart.
std::vector<std::string> CheckTexts() {
    std::vector<std::string> texts;
    for (const auto& message : Host::Recorded().checkMessages) texts.push_back(message.text);
    return texts;
}

}  // namespace

// Holds no state of its own: each test builds its grid, and loops that build one for every case
// reset the session first.
class ColTest : public HostTest {};

TEST_F(ColTest, CreationLeavesNoViewDependencyAndNoSortKey) {
    const Tag part = PART_create_part("made", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    const Tag view = VIEW_create_for_test(part, "front");
    // Created without the factory, so that leftovers can be put on the column before init_object
    // runs: a view dependency, its display bit and a sort index of 4. The checks below then show
    // that they were cleared and not merely absent.
    auto* col = TABNOT_col::TaggedObjectFromTag(OM_create_object(TABNOT_colClassId));
    ES_VDG_make_dependent(col->GetTag(), view);
    ES_VDG_set_display_bit(col->GetTag(), true);
    col->store_sort_index(4);

    col->init_object(part, 12.5);

    EXPECT_EQ(ES_VDG_ask_first_view(col->GetTag()), NULL_TAG);
    EXPECT_FALSE(ES_VDG_ask_display_bit(col->GetTag()));
    EXPECT_TRUE(OCC_is_made_occurrenced(col->GetTag()));
    EXPECT_EQ(col->GetOwningPart(), part);
    EXPECT_EQ(col->ask_width(), 12.5);
    EXPECT_EQ(col->ask_sort_data().sort_index, 0);
    EXPECT_EQ(col->ask_sort_data().sort_direction, 0);
    // An index of -2 marks a column that has no place in a table.
    EXPECT_EQ(col->ask_index(), -2);
    EXPECT_EQ(col->ask_tabnote(), nullptr);
}

TEST_F(ColTest, GridXIsTheRunningSumOfFloatWidths) {
    struct Case {
        const char* what;
        std::vector<double> widths;
    };
    const Case cases[] = {
        {"whole widths", {10.0, 20.0, 30.0}},
        {"widths that are not 4-byte reals", {0.1, 0.7, 1.3, 2.9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host::ResetSession();
        Grid grid = BuildGrid({1.0}, c.widths);
        float x = 0.0f;
        for (std::size_t i = 0; i < grid.cols.size(); ++i) {
            EXPECT_EQ(grid.cols[i]->update(), 1);
            // Grid x is the column's right edge, kept as a 4-byte real. The sum is therefore
            // rounded after every column, starting from widths already rounded themselves; adding
            // in double and rounding once at the end could differ in the last bit, and the
            // comparison is exact.
            x = static_cast<float>(static_cast<double>(x) +
                                   static_cast<double>(static_cast<float>(c.widths[i])));
            EXPECT_EQ(grid.cols[i]->ask_grid_x(), static_cast<double>(x)) << "column " << i;
        }
    }
    Grid grid = BuildGrid({}, {10.0, 20.0, 30.0});
    // Columns need no rows for this: 10 + 20 + 30 gives 60.
    for (TABNOT_col* col : grid.cols) col->do_update();
    EXPECT_EQ(grid.cols[2]->ask_grid_x(), 60.0);
    EXPECT_EQ(TABNOT_colFactory::object(grid.part, 5.0)->do_update(), 0) << "no table";
}

TEST_F(ColTest, WidthAndResizedFlag) {
    Grid grid = BuildGrid({1.0}, {10.0});
    TABNOT_col* col = grid.cols[0];
    col->set_width(0.1);
    // 0.1 has no exact 4-byte form, so the width reads back as 0.1f widened to double and would
    // not equal 0.1.
    EXPECT_EQ(col->ask_width(), static_cast<double>(0.1f));
    EXPECT_TRUE(col->ask_has_resized());
    // Starting an update clears the flag, so it tells only of a resize since the last init_update.
    col->init_update();
    EXPECT_FALSE(col->ask_has_resized());
    EXPECT_THROW(col->set_width(-2.0), Error::Exception);
}

TEST_F(ColTest, SortDataIsStoredWholeOrNotAtAll) {
    Grid grid = BuildGrid({1.0}, {10.0});
    TABNOT_col* col = grid.cols[0];
    col->set_sort_data({2, 1});
    EXPECT_EQ(col->ask_sort_data().sort_index, 2);
    EXPECT_EQ(col->ask_sort_data().sort_direction, 1);
    // The index is bad but the direction 0 is valid. Had the direction been stored before the
    // index was checked, it would now read 0 and not 1.
    EXPECT_THROW(col->set_sort_data({-1, 0}), Error::Exception);
    EXPECT_EQ(col->ask_sort_data().sort_index, 2);
    EXPECT_EQ(col->ask_sort_data().sort_direction, 1);
}

TEST_F(ColTest, RelativeColumns) {
    Grid grid = BuildGrid({1.0}, {10.0, 20.0, 30.0});
    struct Case {
        int from;
        int offset;
        int expected;  // -1: null
    };
    // The answer is the column at from + offset, so 2 - 2 gives column 0 and an offset of 0 gives
    // the column itself. Results of -1 and 3 lie outside the three columns and give null without
    // adding any.
    const Case cases[] = {{0, 1, 1}, {0, 2, 2}, {2, -2, 0}, {0, -1, -1}, {2, 1, -1}, {1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.offset);
        TABNOT_col* expected = c.expected < 0 ? nullptr : grid.cols[c.expected];
        EXPECT_EQ(grid.cols[c.from]->ask_relative_col(c.offset), expected);
    }
    EXPECT_EQ(grid.cols[0]->ask_next(), grid.cols[1]);
    EXPECT_EQ(grid.cols[1]->ask_prev(), grid.cols[0]);

    // Listed by the table but not (yet) at an index: no neighbours, no copies.
    TABNOT_col* unplaced = TABNOT_colFactory::object(grid.table->GetTag(), 5.0);
    // Puts the column in the table's list without giving it an index.
    grid.table->insert_cols(3, unplaced->GetTag());
    // The offset of 2 is a telling one: added to an index of -2 it makes 0, which would name the
    // first column if the missing place were not checked.
    EXPECT_EQ(unplaced->ask_relative_col(2), nullptr);
    EXPECT_EQ(unplaced->ask_relative_col_auto_expand(2), nullptr);
    // Three columns and the unplaced one: the auto-expanding call added nothing.
    EXPECT_EQ(grid.table->att_cols().size(), 4u);
}

TEST_F(ColTest, AutoExpandAddsTheMissingCopies) {
    struct Case {
        const char* what;
        int from;
        int offset;
        std::size_t colsAfter;
        int answerIndex;
    };
    // One step before column 0 adds a column in front, so the answer takes index 0. From column 1
    // an offset of 3 asks for index 4, which needs five columns, so three are added to the two. A
    // column that exists is returned with nothing added.
    const Case cases[] = {
        {"one before the first column", 0, -1, 3, 0},
        {"3 past the last of two columns", 1, 3, 5, 4},
        {"a column that is there", 0, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host::ResetSession();
        Grid grid = BuildGrid({1.0, 2.0}, {10.0, 20.0});
        TABNOT_col* from = grid.cols[static_cast<std::size_t>(c.from)];
        TABNOT_col* answer = from->ask_relative_col_auto_expand(c.offset);
        // Asserted, because the next check uses answerIndex to reach into this list.
        ASSERT_EQ(grid.table->att_cols().size(), c.colsAfter);
        EXPECT_EQ(answer, TABNOT_col::TaggedObjectFromTag(grid.table->att_cols()[c.answerIndex]));
        EXPECT_EQ(answer->ask_index(), c.answerIndex);
        // More than two columns means that copies were made. Each is as wide as the column asked
        // and has one cell for each of the two rows.
        if (c.colsAfter > 2) {
            EXPECT_EQ(answer->ask_width(), from->ask_width()) << "a copy of the column";
            EXPECT_EQ(answer->ask_nm_cells(), 2) << "given the table's cells";
        }
    }
}

TEST_F(ColTest, CopyAndOrder) {
    Grid grid = BuildGrid({1.0}, {10.0, 20.0});
    // Gives the original a sort key, so that the copy's index of 0 is a value left behind and not
    // the default of both.
    grid.cols[0]->set_sort_data({3, 1});
    TABNOT_col* copy = grid.cols[0]->copy_object();
    EXPECT_NE(copy, grid.cols[0]);
    EXPECT_EQ(copy->ask_width(), 10.0);
    EXPECT_EQ(copy->ask_nm_cells(), 0);
    EXPECT_EQ(copy->ask_index(), -2);
    EXPECT_EQ(copy->ask_sort_data().sort_index, 0) << "a copy is no sort key";

    TABNOT_col* first = grid.cols[1];
    TABNOT_col* second = grid.cols[0];
    // The pointers are passed in the wrong order and are themselves exchanged; the columns stay
    // where they are.
    TABNOT_col_order_cols(&first, &second);
    EXPECT_EQ(first, grid.cols[0]);
    EXPECT_EQ(second, grid.cols[1]);
}

TEST_F(ColTest, HeaderLine) {
    Grid grid = BuildGrid({1.0}, {10.0, 20.0});
    // The header line is drawn from grid x, so the columns have to be updated first. Column 1 then
    // runs from 10, the edge of column 0, to 30.
    for (TABNOT_col* col : grid.cols) col->do_update();
    TABNOT_line_t line;
    grid.cols[0]->ask_header_line(&line);
    EXPECT_EQ(std::vector<double>(line.start, line.start + 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(std::vector<double>(line.end, line.end + 3), (std::vector<double>{10, 0, 0}));
    grid.cols[1]->ask_header_line(&line);
    EXPECT_EQ(std::vector<double>(line.start, line.start + 3), (std::vector<double>{10, 0, 0}));
    EXPECT_EQ(std::vector<double>(line.end, line.end + 3), (std::vector<double>{30, 0, 0}));
}

TEST_F(ColTest, GridLineEndsAtTheSectionsLastRow) {
    Grid grid = BuildGrid({1.0, 2.0, 4.0}, {10.0, 20.0});
    // Rows and columns both need their running positions before end points can be asked for.
    for (TABNOT_row* row : grid.rows) row->do_update();
    for (TABNOT_col* col : grid.cols) col->do_update();
    grid.section->set_origin({100.0, 50.0, 0.0});
    Math::Point3 start;
    Math::Point3 end;
    // The line stands at the column's right edge, 100 + 10 + 20 = 130. It starts at the origin's y
    // of 50 and goes down by the row heights 1 + 2 + 4 = 7, to 43.
    grid.cols[1]->ask_gline_endpoints(grid.section, start, end);
    EXPECT_EQ(start.x, 130.0);
    EXPECT_EQ(start.y, 50.0);
    EXPECT_EQ(end.x, 130.0);
    EXPECT_EQ(end.y, 43.0);

    // A second section of a split table shows fewer rows than the column has cells.
    grid.section->erase_rows(2);
    // The higher index was erased first, so 0 still names the first row here and the row of height
    // 2 is the one that stays.
    grid.section->erase_rows(0);
    // The remaining row is now the section's first. Its local index has to say so before the
    // update, which then places its lower edge 2 below the origin, at 48, without counting the
    // erased row above.
    grid.rows[1]->set_local_index(0);
    grid.rows[1]->do_update();
    grid.cols[1]->ask_gline_endpoints(grid.section, start, end);
    EXPECT_EQ(end.y, 48.0);
    grid.section->erase_rows(0);
    grid.cols[1]->ask_gline_endpoints(grid.section, start, end);
    EXPECT_EQ(end.y, 50.0) << "no row: the line has no length";
}

TEST_F(ColTest, InformationListsWidth) {
    Grid grid = BuildGrid({1.0}, {12.5});
    ANNOT_INFO_data_t* data = ANNOT_INFO_allocate_data();
    grid.cols[0]->annotation_info(data);
    ANNOT_INFO_process_to_listing_window(data);
    // The listing is read after the data is freed, so it has to hold its own lines.
    ANNOT_INFO_free_data(data);
    const auto& lines = ANNOT_INFO_listing_for_test();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].label, "Column Width");
    EXPECT_EQ(lines[0].value, "12.5");
}

TEST_F(ColTest, ValidityMessages) {
    // The function may change the grid and returns the column to check, which need not be one of
    // the grid's own.
    struct Case {
        const char* what;
        std::function<TABNOT_col*(Grid&)> make;
        std::vector<std::string> expected;
    };
    // Each case breaks one thing. Direction 2 is accepted by set_sort_data and only reported here.
    // A dependency record with its display bit gives the record message alone, while the bit
    // without a record gives the other. With two columns, index 2 is one too high. Index -3 is
    // printed as an unsigned 32-bit number, 4294967296 - 3 = 4294967293, whereas -2 passes as the
    // index of an unplaced column.
    const Case cases[] = {
        {"a sound column", [](Grid& g) { return g.cols[0]; }, {}},
        {"a bad sort direction",
         [](Grid& g) {
             g.cols[0]->set_sort_data({0, 2});
             return g.cols[0];
         },
         {"Sort direction is invalid."}},
        {"a column of no table",
         [](Grid& g) { return TABNOT_colFactory::object(g.part, 1.0); },
         {"TABNOT_col must be associated with a tabular note.",
          "TABNOT_col must have at least one section."}},
        {"a column of another entity type",
         [](Grid& g) {
             RM_set_type_class_mapping(1, 0, TABNOT_colClassId);
             return g.cols[0];
         },
         {"TABNOT_col must be RM_tabular_note_type."}},
        {"a section of another entity type",
         [](Grid& g) {
             RM_set_type_class_mapping(1, 0, TABNOT_sectionClassId);
             return g.cols[0];
         },
         {"TABNOT_col section must be RM_tabular_note_type."}},
        {"a view-dependency record",
         [](Grid& g) {
             ES_VDG_make_dependent(g.cols[0]->GetTag(), VIEW_create_for_test(g.part, "v"));
             ES_VDG_set_display_bit(g.cols[0]->GetTag(), true);
             return g.cols[0];
         },
         {"Tabular note must not have a view dependency record."}},
        {"a view-dependency bit",
         [](Grid& g) {
             ES_VDG_set_display_bit(g.cols[0]->GetTag(), true);
             return g.cols[0];
         },
         {"Tabular note's view dependency bit must refer to Tabular note column."}},
        {"an index beyond the columns",
         [](Grid& g) {
             g.cols[1]->set_index(2);
             return g.cols[1];
         },
         {"Vla_index 2 cannot be greater than or equal to the number of columns2."}},
        {"an index below -2",
         [](Grid& g) {
             g.cols[1]->set_index(-3);
             return g.cols[1];
         },
         {"Vla_index 4294967293 cannot be greater than or equal to the number of columns2."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host::ResetSession();
        Grid grid = BuildGrid({1.0}, {10.0, 20.0});
        // The mapping comes before make, because two of the cases overwrite one class's entry and
        // this would undo it. It is set up anew for each case after the session reset.
        RowColTest::MapTabularNoteTypes();
        TABNOT_col* col = c.make(grid);
        // Drops whatever was recorded while the grid was built and changed, so that only
        // check_validity's messages are compared.
        Host::Recorded().checkMessages.clear();
        col->check_validity();
        EXPECT_EQ(CheckTexts(), c.expected);
        for (const auto& message : Host::Recorded().checkMessages) EXPECT_EQ(message.severity, 5);
    }
}
