// The table module: start-up, reasons, the grid-consistency checker, grid lookups and walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"
#include "zentrak/rdebug.hpp"

using namespace Orvik;

namespace {

// Position i holds the name of the table's reason i + 1, so the order here has to follow the
// reason numbers.
const char* const kReasonNames[] = {
    "TABNOT_pre_update_reason",      "TABNOT_post_update_reason",
    "TABNOT_add_row_reason",         "TABNOT_remove_row_reason",
    "TABNOT_cell_pre_update_reason", "TABNOT_cell_post_update_reason",
    "TABNOT_cell_edit_text_reason",  "TABNOT_cell_post_log_reason",
};

// Creates an object by its class id and turns the tag into a typed pointer. No factory or
// preferences are involved, so lists, indices and directions have to be set by the test that needs
// them.
template <class T>
T* Make() {
    return T::TaggedObjectFromTag(OM_create_object(T::ThisClassId));
}

// Builds the expected message from the same kind of format the checker reports with. The values
// must fit the conversions in number and type, as with any printf call; text beyond 255 characters
// would be cut.
std::string Format(const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::vector<std::string> CheckTexts() {
    std::vector<std::string> texts;
    for (const auto& message : Host::Recorded().checkMessages) texts.push_back(message.text);
    return texts;
}

// A grid put together with the object manager alone, so that the checker and the lookups are
// seen apart from the table's own editing.
struct Grid {
    TABNOT* table = nullptr;
    std::vector<TABNOT_row*> rows;
    std::vector<TABNOT_col*> cols;
    // These vectors record the grid as it was built and do not follow later edits. After a test
    // erases or swaps list entries they still give the original cells, which the tests use to make
    // the damage and to state what is expected.
    std::vector<std::vector<TABNOT_cell*>> cells;  // [row][column]

    // Sets up what the checker demands: row i and column j carry their position as index, and the
    // cell at (i, j) is entry j of the row and entry i of the column. Columns come first because
    // each new row adds one cell to every column.
    static Grid Build(int nmRows, int nmCols) {
        Grid grid;
        grid.table = Make<TABNOT>();
        for (int j = 0; j < nmCols; ++j) {
            grid.cols.push_back(Make<TABNOT_col>());
            // The index is stored apart from the position in the table's list. The checker
            // compares the two, and the cell lookup goes by the index, so both have to be set.
            grid.cols.back()->set_index(j);
            grid.table->insert_cols(j, grid.cols.back()->GetTag());
        }
        for (int i = 0; i < nmRows; ++i) {
            TABNOT_row* row = Make<TABNOT_row>();
            row->set_index(i);
            grid.table->insert_rows(i, row->GetTag());
            grid.rows.push_back(row);
            grid.cells.emplace_back();
            for (int j = 0; j < nmCols; ++j) {
                TABNOT_cell* cell = Make<TABNOT_cell>();
                row->insert_items(j, cell->GetTag());
                // The same cell is entered a second time, from the column's side. Leaving this out
                // would give columns with no cells, and the checker would report them.
                grid.cols[static_cast<std::size_t>(j)]->insert_items(i, cell->GetTag());
                grid.cells.back().push_back(cell);
            }
        }
        return grid;
    }
    Tag Row(int i) const { return rows[static_cast<std::size_t>(i)]->GetTag(); }
    Tag Col(int j) const { return cols[static_cast<std::size_t>(j)]->GetTag(); }
};

class TableModuleTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
    }
};

// ---- Start-up and reasons --------------------------------------------------------------------

TEST_F(TableModuleTest, ReasonsAreRegisteredInOrderUnderTheirNames) {
    // Another library's reason first: the table's numbers are the host's, not 1 to 8.
    Host::ResetSession();
    // The table's eight reasons must follow this number without a gap, so reason 1 becomes foreign
    // + 1 and reason 8 becomes foreign + 8. Code that took the table's own numbers for the host's
    // would pass without this extra reason and fails with it.
    const int foreign = CALLBACK_add_reason("OTHER_reason");
    TABNOT_init_module();
    for (int reason = 1; reason <= TABNOT_NM_CALLBACK_REASONS; ++reason) {
        SCOPED_TRACE(reason);
        const int number = TABNOT_ask_callback_reason(reason);
        EXPECT_EQ(number, foreign + reason);
        EXPECT_STREQ(CALLBACK_ask_reason_name(number), kReasonNames[reason - 1]);
    }
    // Adding a name that is already registered answers its existing number, so a client can find
    // the reason by name alone.
    EXPECT_EQ(TABNOT_ask_callback_reason(TABNOT_cell_edit_text_reason),
              CALLBACK_add_reason("TABNOT_cell_edit_text_reason"));
}

TEST_F(TableModuleTest, ReasonsOutsideOneToEightAnswerZero) {
    for (int level : {0, 1}) {
        // The answer is zero at both levels; the level decides only whether an assertion is
        // recorded as well. The loop ends with level 1, which the last check of this test relies
        // on: an empty list means something only while assertions are being recorded.
        MACH__checking_level = level;
        for (int reason : {0, -1, 9, INT_MIN, INT_MAX}) {
            SCOPED_TRACE(testing::Message() << "level " << level << " reason " << reason);
            // Emptied before each call so that the count of one below belongs to this reason
            // alone.
            Host::Recorded().assertions.clear();
            EXPECT_EQ(TABNOT_ask_callback_reason(reason), 0);
            const auto& assertions = Host::Recorded().assertions;
            if (level == 0) {
                EXPECT_TRUE(assertions.empty());
            } else {
                ASSERT_EQ(assertions.size(), 1u);
                // Only the end is compared, which leaves open what the recorded text says ahead of
                // the failed condition.
                EXPECT_TRUE(assertions[0].ends_with(
                    ": reason > 0 && reason <= TABNOT_NM_CALLBACK_REASONS"));
            }
        }
    }
    // The bounds themselves are reasons.
    Host::Recorded().assertions.clear();
    EXPECT_NE(TABNOT_ask_callback_reason(1), 0);
    EXPECT_NE(TABNOT_ask_callback_reason(TABNOT_NM_CALLBACK_REASONS), 0);
    EXPECT_TRUE(Host::Recorded().assertions.empty());
}

struct Heard {
    std::vector<int> reasons;
    std::vector<void*> data;
};

// Notes the reason and the payload pointer in the Heard passed at registration. The object must
// therefore live as long as the callback can fire; the tests keep it on the stack for their whole
// length.
int Listen(int reason, void* data, void* userData) {
    auto* heard = static_cast<Heard*>(userData);
    heard->reasons.push_back(reason);
    heard->data.push_back(data);
    return 0;
}

TEST_F(TableModuleTest, FiringReachesTheListenersOfThatReasonOnly) {
    Heard heard;
    // Two numberings meet here: a listener registers under the host's number, while
    // TABNOT_fire_callback_reason takes the table's own number and translates it.
    CALLBACK_add_function(TABNOT_ask_callback_reason(TABNOT_add_row_reason), &Listen, &heard);
    int payload = 0;
    TABNOT_fire_callback_reason(TABNOT_add_row_reason, &payload);
    TABNOT_fire_callback_reason(TABNOT_remove_row_reason, &payload);
    // Zero lies outside the table's reasons. The call has to end without reaching a listener, just
    // like the remove-row reason, for which nobody has registered.
    TABNOT_fire_callback_reason(0, &payload);
    EXPECT_EQ(heard.reasons, std::vector<int>{TABNOT_ask_callback_reason(TABNOT_add_row_reason)});
    EXPECT_EQ(heard.data, std::vector<void*>{&payload});
}

TEST_F(TableModuleTest, StartsAgainAfterASessionResetAndOnceWithinOne) {
    // Undoes the start made in SetUp, so the next lines see a session in which the module has not
    // been started.
    Host::ResetSession();
    EXPECT_EQ(TABNOT_ask_callback_reason(TABNOT_add_row_reason), 0)
        << "reasons died with the session";
    TABNOT_fire_callback_reason(TABNOT_add_row_reason, nullptr);  // nothing to fire, no fault

    TABNOT_init_module();
    // The second start in one session must add nothing. The rest of the test looks for doubles in
    // three places: a listener called twice, a fault reported twice and a debug token registered
    // twice.
    TABNOT_init_module();
    Heard heard;
    CALLBACK_add_function(TABNOT_ask_callback_reason(TABNOT_add_row_reason), &Listen, &heard);
    TABNOT_fire_callback_reason(TABNOT_add_row_reason, nullptr);
    EXPECT_EQ(heard.reasons.size(), 1u);

    // One checker, so one message for one fault.
    Grid grid = Grid::Build(1, 1);
    // Leaves the row with no cell against one column, a single fault. If the checker had been
    // registered twice, it would be reported in two messages.
    grid.rows[0]->erase_items(0);
    EXPECT_EQ(RM_run_entity_checkers(grid.table->GetTag()), 5);
    EXPECT_EQ(Host::Recorded().checkMessages.size(), 1u);

    const auto& tokens = RDEBUG_ask_registered_tokens();
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "TABNOT_spreadsheet"), 1);
}

TEST_F(TableModuleTest, OldClassesMoveIntoTheLoadOnlySchemasOnce) {
    // SetUp has already started the module once, so this is a second start after a reset. The
    // moves must still be found exactly once each, which fails if a new session declares them
    // again.
    Host::ResetSession();
    TABNOT_init_module();
    struct Move {
        const char* oldSchema;
        std::uint32_t oldVersion;
        const char* oldClass;
        const char* newSchema;
        const char* newClass;
    };
    const Move expected[] = {
        {"TABNOT", 2, "TABNOT_entity", "TABNOT_OLD", "TABNOT_entity"},
        {"TABNOT", 2, "TABNOT_cell", "TABNOT_OLD", "TABNOT_pre_qj2_cell"},
        {"TABNOT", 2, "TABNOT_client_object", "TABNOT_OLD", "TABNOT_client_object"},
        {"TABNOT_XESS", 1, "TABNOT_xess_client_object", "TABNOT_OLD2", "TABNOT_xess_client_object"},
    };
    for (const Move& move : expected) {
        SCOPED_TRACE(move.oldClass);
        int found = 0;
        for (const OM::ClassMove& declared : OM::Registry::Moves()) {
            // Picks the declaration by old schema and old class together. The other fields are
            // compared only after that, so a wrong version or target shows as a failed value and
            // not as a missing move.
            if (declared.oldSchema == move.oldSchema && declared.oldClass == move.oldClass) {
                ++found;
                EXPECT_EQ(declared.oldVersion, move.oldVersion);
                EXPECT_EQ(declared.newSchema, move.newSchema);
                EXPECT_EQ(declared.newVersion, 1u);
                EXPECT_EQ(declared.newClass, move.newClass);
            }
        }
        EXPECT_EQ(found, 1);
    }
}

TEST_F(TableModuleTest, TableClassesHaveTheirEntityTypes) {
    struct Case {
        ClassId cls;
        int type;
        int subtype;
    };
    // Table, section, row and column share type 165 and differ in the subtype. The three cell
    // classes share the whole pair 218 and 2, so the pair alone does not tell a plain cell from a
    // shadow cell.
    const Case cases[] = {
        {TABNOTClassId, 165, 1},
        {TABNOT_sectionClassId, 165, 0},
        {TABNOT_rowClassId, 165, 2},
        {TABNOT_colClassId, 165, 3},
        {TABNOT_cellClassId, 218, 2},
        {TABNOT_ss_cellClassId, 218, 2},
        {TABNOT_shadow_cellClassId, 218, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(OM::Registry::Get(c.cls).name);
        const RM_type_subtype_t pair =
            RM_ask_type_and_subtype(TAG_ask_pointer_of_tag(OM_create_object(c.cls)));
        EXPECT_EQ(pair.type, c.type);
        EXPECT_EQ(pair.subtype, c.subtype);
    }
}

// ---- The grid-consistency checker ------------------------------------------------------------

TEST_F(TableModuleTest, CheckerReportsTheFirstBreakOfTheGrid) {
    // A case damages a sound grid of 2 rows and 3 columns and names the one message expected. The
    // message is a function because the tags it contains exist only once that case's grid has been
    // built.
    struct Case {
        const char* name;
        std::function<void(Grid&)> breakGrid;
        std::function<std::string(const Grid&)> message;  // empty: the grid holds together
    };
    const char* const rowCount = "Incorrect number of cells %d on row %u";
    const char* const colCount = "Incorrect number of cells %d on column %u";
    // The first number is the row's position in the table and the second the column's. For row 1
    // with a foreign cell in column 0 the message reads 1 and 0, with the tags of that row and
    // that column.
    const char* const mismatch =
        "The cell in position %d of row tag=%u does not match the cell in position %d in col "
        "tag=%u";
    const Case cases[] = {
        {"consistent", [](Grid&) {}, nullptr},
        {"row missing a cell", [](Grid& g) { g.rows[1]->erase_items(2); },
         [&](const Grid& g) { return Format(rowCount, 2, g.Row(1)); }},
        {"row with a cell too many",
         [](Grid& g) { g.rows[0]->insert_items(3, Make<TABNOT_cell>()->GetTag()); },
         [&](const Grid& g) { return Format(rowCount, 4, g.Row(0)); }},
        {"column with a cell too many",
         [](Grid& g) { g.cols[1]->insert_items(2, Make<TABNOT_cell>()->GetTag()); },
         [&](const Grid& g) { return Format(colCount, 3, g.Col(1)); }},
        {"column missing a cell", [](Grid& g) { g.cols[2]->erase_items(0); },
         [&](const Grid& g) { return Format(colCount, 1, g.Col(2)); }},
        {"row holding another cell",
         [](Grid& g) { g.rows[1]->store_items(0, Make<TABNOT_cell>()->GetTag()); },
         [&](const Grid& g) { return Format(mismatch, 1, g.Row(1), 0, g.Col(0)); }},
        {"column with its cells swapped",
         [](Grid& g) {
             // Both cells stay in the column, so the counts are right and only the order is wrong.
             // The break shows first at row 0, where the column now holds the cell of row 1.
             g.cols[2]->store_items(0, g.cells[1][2]->GetTag());
             g.cols[2]->store_items(1, g.cells[0][2]->GetTag());
         },
         [&](const Grid& g) { return Format(mismatch, 0, g.Row(0), 2, g.Col(2)); }},
        {"column listed twice", [](Grid& g) { g.table->insert_cols(3, g.cols[0]->GetTag()); },
         [&](const Grid& g) { return Format("Array tag=%u is listed more than once", g.Col(0)); }},
        {"row whose index is not its position", [](Grid& g) { g.rows[1]->set_index(5); },
         [&](const Grid& g) {
             return Format("Array tag=%u has index %d at position %d", g.Row(1), 5, 1);
         }},
        {"body row also a header row",
         [](Grid& g) { g.table->insert_header_rows(0, g.rows[0]->GetTag()); },
         [&](const Grid& g) { return Format("Array tag=%u is listed more than once", g.Row(0)); }},
        // A row is checked before the columns it crosses.
        {"short row and long column",
         [](Grid& g) {
             // Row 0 is left with 2 cells for 3 columns, and column 0 gets 3 cells for 2 rows.
             // Both are faults, but only the row's message may appear.
             g.rows[0]->erase_items(0);
             g.cols[0]->insert_items(0, Make<TABNOT_cell>()->GetTag());
         },
         [&](const Grid& g) { return Format(rowCount, 2, g.Row(0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one session, so messages of the case before have to be cleared. Its grid
        // may stay, since the checkers are run on the new table's tag alone.
        Host::Recorded().checkMessages.clear();
        Grid grid = Grid::Build(2, 3);
        c.breakGrid(grid);
        const int answer = RM_run_entity_checkers(grid.table->GetTag());
        if (!c.message) {
            EXPECT_EQ(answer, 0);
            EXPECT_TRUE(CheckTexts().empty());
            continue;
        }
        // A broken grid answers 5 and a sound one 0. Comparing the whole list of texts also proves
        // that the checker stops after the first break.
        EXPECT_EQ(answer, 5);
        EXPECT_EQ(CheckTexts(), std::vector<std::string>{c.message(grid)});
        ASSERT_EQ(Host::Recorded().checkMessages.size(), 1u);
        EXPECT_EQ(Host::Recorded().checkMessages[0].object, grid.table->GetTag());
    }
}

TEST_F(TableModuleTest, CheckerPassesATableWithoutBodyRows) {
    Grid grid = Grid::Build(0, 2);
    // One cell in a column of a table with no rows would be a wrong count by the rule used for
    // other tables. With no body rows the column counts are not held against the table.
    grid.cols[0]->insert_items(0, Make<TABNOT_cell>()->GetTag());
    EXPECT_EQ(RM_run_entity_checkers(grid.table->GetTag()), 0);
    EXPECT_TRUE(CheckTexts().empty());
}

TEST_F(TableModuleTest, CheckerLeavesPartlyLoadedPartsAndOccurrencesAlone) {
    const Tag part = PART_create_part("bracket", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    Grid inPart = Grid::Build(1, 1);
    inPart.rows[0]->erase_items(0);
    // The same damaged grid is first seen to fail. Without this step the zero further down could
    // just as well mean that the fault was never there.
    EXPECT_EQ(RM_run_entity_checkers(inPart.table->GetTag()), 5) << "a loaded part is checked";
    Host::Recorded().checkMessages.clear();
    PART_set_fully_loaded(part, false);
    EXPECT_EQ(RM_run_entity_checkers(inPart.table->GetTag()), 0);

    // The second grid is built with no work part, so that its zero comes from being an occurrence
    // and not from the part that was just marked as partly loaded.
    CONTEXT_set_work_part(NULL_TAG);
    Grid occurrence = Grid::Build(1, 1);
    // The occurrence itself has the faulty row, while its prototype is a bare table. The checker
    // must pass over the occurrence without looking at its lists.
    occurrence.rows[0]->erase_items(0);
    const Tag prototype = Make<TABNOT>()->GetTag();
    OCC_made_occurrenced(prototype);
    OCC_make_occurrence_for_test(prototype, occurrence.table->GetTag());
    EXPECT_EQ(RM_run_entity_checkers(occurrence.table->GetTag()), 0);
    EXPECT_TRUE(CheckTexts().empty());
}

TEST_F(TableModuleTest, CheckerWantsASectionOverflowDirectionOfOneToFive) {
    struct Case {
        int direction;
        int answer;
    };
    // Covers both ends of the range, one value inside it and the nearest values outside, 0 and 6.
    // The direction is stored in eight bits, so 255 is the largest that can be tried, and it has
    // to appear in the message as 255 and not as a negative number.
    const Case cases[] = {{0, 5}, {1, 0}, {3, 0}, {5, 0}, {6, 5}, {255, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        Host::Recorded().checkMessages.clear();
        TABNOT_section* section = Make<TABNOT_section>();
        section->store_overflow_direction(static_cast<std::uint8_t>(c.direction));
        EXPECT_EQ(RM_run_entity_checkers(section->GetTag()), c.answer);
        if (c.answer == 0) {
            EXPECT_TRUE(CheckTexts().empty());
        } else {
            EXPECT_EQ(CheckTexts(), std::vector<std::string>{Format(
                                        "Invalid section overflow direction %d", c.direction)});
        }
    }
}

TEST_F(TableModuleTest, CheckerPassesRowsColumnsAndCells) {
    // Their own lists are the table's to check.
    Grid grid = Grid::Build(1, 2);
    // After these two lines row 0 holds one cell of two, column 1 is empty and cell (0, 0) is
    // listed by its column but no longer by its row. Run on the table, the checker would report
    // this; run on the row, the column or the cell, it answers 0.
    grid.rows[0]->erase_items(0);
    grid.cols[1]->erase_items(0);
    for (Tag tag : {grid.Row(0), grid.Col(1), grid.cells[0][0]->GetTag()}) {
        EXPECT_EQ(RM_run_entity_checkers(tag), 0);
    }
    EXPECT_TRUE(CheckTexts().empty());
}

// ---- Grid lookups and walks ------------------------------------------------------------------

TEST_F(TableModuleTest, CellAtRowAndColumnNeedsTheColumnInsideTheRow) {
    Grid grid = Grid::Build(2, 3);
    EXPECT_EQ(TABNOT_ask_cell_at_row_col(grid.rows[1], grid.cols[2]), grid.cells[1][2]);
    EXPECT_EQ(TABNOT_ask_cell_at_row_col(grid.rows[0], grid.cols[0]), grid.cells[0][0]);

    // A header row with fewer cells than there are columns.
    TABNOT_row* header = Make<TABNOT_row>();
    // The header has one cell and column 1 asks for the entry at index 1, one past the end. The
    // lookup must answer null there. The row is not in the table, so the answer can rest only on
    // the row's items and the column's index.
    header->insert_items(0, Make<TABNOT_cell>()->GetTag());
    EXPECT_EQ(TABNOT_ask_cell_at_row_col(header, grid.cols[1]), nullptr);

    // A removed column keeps its cells but has index -2.
    grid.cols[1]->set_index(-2);
    EXPECT_EQ(TABNOT_ask_cell_at_row_col(grid.rows[0], grid.cols[1]), nullptr);

    EXPECT_EQ(TABNOT_ask_cell_at_row_col(nullptr, grid.cols[0]), nullptr);
    EXPECT_EQ(TABNOT_ask_cell_at_row_col(grid.rows[0], nullptr), nullptr);
}

struct Visits {
    std::vector<Tag> seen;
    // Compared with the number of objects seen so far, which is at least 1 by then, so zero never
    // matches and the walk runs to its end.
    std::size_t stopAt = 0;  // the visit whose callback answers false; 0 for none
};

template <class T>
bool Visit(T* object, void* data) {
    // The object is noted before the answer is worked out, so the one that is refused is still in
    // the list: with stopAt = 2 two tags are recorded and the walk ends there.
    auto* visits = static_cast<Visits*>(data);
    visits->seen.push_back(object->GetTag());
    return visits->seen.size() != visits->stopAt;
}

std::vector<Tag> Tags(const auto& objects) {
    std::vector<Tag> tags;
    for (const auto* object : objects) tags.push_back(object->GetTag());
    return tags;
}

TEST_F(TableModuleTest, WalksVisitInOrderAndStopAtTheFirstRefusal) {
    Grid grid = Grid::Build(3, 2);
    std::vector<TABNOT_section*> sections = {Make<TABNOT_section>(), Make<TABNOT_section>()};
    for (int i = 0; i < 2; ++i)
        grid.table->insert_sections(i, sections[static_cast<std::size_t>(i)]->GetTag());
    std::vector<TABNOT_cell*> cells;
    // Flattens the grid row by row, which is the order the cell walk must keep: (0, 0), (0, 1),
    // (1, 0) and so on, never down a column first.
    for (const auto& row : grid.cells) cells.insert(cells.end(), row.begin(), row.end());

    struct Walk {
        const char* name;
        std::function<bool(Visits&)> run;
        std::vector<Tag> all;
    };
    const Walk walks[] = {
        {"rows", [&](Visits& v) { return TABNOT_for_all_rows(grid.table, &Visit<TABNOT_row>, &v); },
         Tags(grid.rows)},
        {"columns",
         [&](Visits& v) { return TABNOT_for_all_cols(grid.table, &Visit<TABNOT_col>, &v); },
         Tags(grid.cols)},
        {"sections",
         [&](Visits& v) { return TABNOT_for_all_sections(grid.table, &Visit<TABNOT_section>, &v); },
         Tags(sections)},
        {"cells",
         [&](Visits& v) { return TABNOT_for_all_cells(grid.table, &Visit<TABNOT_cell>, &v); },
         Tags(cells)},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.name);
        Visits all;
        EXPECT_TRUE(walk.run(all));
        EXPECT_EQ(all.seen, walk.all);

        Visits stopped;
        // Each of the four lists has at least two entries, so the second visit takes place in
        // every walk. For columns and sections it is also the last one, and the walk must still
        // answer false although nothing was left to visit.
        stopped.stopAt = 2;
        EXPECT_FALSE(walk.run(stopped));
        EXPECT_EQ(stopped.seen, std::vector<Tag>(walk.all.begin(), walk.all.begin() + 2));
    }
}

TEST_F(TableModuleTest, WalksOfAnEmptyTableCallNothing) {
    // Columns without body rows still have no cells to visit.
    Grid grid = Grid::Build(0, 2);
    Visits visits;
    // Makes the very first visit a refusal, so a walk that did call back would answer false as
    // well as leave a tag behind.
    visits.stopAt = 1;
    EXPECT_TRUE(TABNOT_for_all_rows(grid.table, &Visit<TABNOT_row>, &visits));
    EXPECT_TRUE(TABNOT_for_all_cells(grid.table, &Visit<TABNOT_cell>, &visits));
    EXPECT_TRUE(TABNOT_for_all_sections(grid.table, &Visit<TABNOT_section>, &visits));
    // The grid above has two columns and would be walked, so the column walk needs a table that
    // has none.
    Grid none = Grid::Build(0, 0);
    EXPECT_TRUE(TABNOT_for_all_cols(none.table, &Visit<TABNOT_col>, &visits));
    EXPECT_TRUE(visits.seen.empty());
}

TEST_F(TableModuleTest, InvalidSectionReferencesAreDropped) {
    Grid grid = Grid::Build(1, 1);
    TABNOT_section* first = Make<TABNOT_section>();
    TABNOT_section* second = Make<TABNOT_section>();
    // A row where a section belongs, an empty entry, and a row again at the end.
    const std::vector<Tag> entries = {grid.Row(0), first->GetTag(), NULL_TAG, second->GetTag(),
                                      grid.Row(0)};
    // Bad entries stand at the start, in the middle and at the end, and one of them occurs twice.
    // What remains must be the two sections in their old order, so removing an entry may not make
    // the pass skip the next.
    grid.table->assign_sections(entries);
    TABNOT_delete_invalid_section_references(grid.table);
    EXPECT_EQ(grid.table->att_sections().ToVector(),
              (std::vector<Tag>{first->GetTag(), second->GetTag()}));

    // The number of undo records is taken after the mark and compared after a second pass. Storing
    // the same list again would leave the contents equal but add a record, so this catches a write
    // that a comparison of the sections would miss.
    OM::OM_UNDO_set_mark();
    const std::size_t records = OM::OM_UNDO_ask_nm_records();
    TABNOT_delete_invalid_section_references(grid.table);
    EXPECT_EQ(OM::OM_UNDO_ask_nm_records(), records) << "a valid list is left untouched";
}

}  // namespace
