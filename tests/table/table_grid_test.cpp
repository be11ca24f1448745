/*
 * Builds tables of chosen sizes, edits them, and checks that rows, columns and header rows still
 * agree about the cells they share. The fixture makes a millimetre part, sets it as the work part
 * and hooks a callback that counts row reasons; its table builder clears those counts, so a test
 * sees what its own edits fire. Successful edits are mostly judged by the grid invariant, refused
 * ones by comparing the table with a snapshot taken before. Side effects are read from the undo
 * records, the update log and the host's recorded assertions, messages and reference deletions.
 * Tests that change the global checking level put it back themselves.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/matrix.hpp"
#include "hostrel/part.hpp"
#include "hostrel/record.hpp"
#include "hostrel/update.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "quimble/defaults.hpp"
#include "table/grid_invariant.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "trivex/math.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

using namespace Orvik;

namespace {

// Counts the add-row and remove-row reasons fired.
struct Reasons {
    int added = 0;
    int removed = 0;
};

// The user pointer is the fixture's Reasons, given when the callback was added, and the cast
// relies on that. Reason numbers are asked of the module at each call, not fixed here; a reason
// that matches neither is ignored.
int CountReason(int reason, void*, void* user) {
    auto* reasons = static_cast<Reasons*>(user);
    if (reason == TABNOT_ask_callback_reason(TABNOT_add_row_reason)) ++reasons->added;
    if (reason == TABNOT_ask_callback_reason(TABNOT_remove_row_reason)) ++reasons->removed;
    return 0;
}

// A rules context of the tests' own: rule based, and remembering which table it was told of.
class RulesContext : public Table::Context {
public:
    using Table::Context::Context;
    // The table passes this answer on: with such a context set it reports itself rule based,
    // without one it does not.
    bool IsRuleBased() const override { return true; }
    void PreUpdate(Tag table) override { calls.push_back({"pre", table}); }
    void PostUpdate(Tag table) override { calls.push_back({"post", table}); }
    // Kept in call order, with the tag each call was given, so a test can check both the order and
    // the table.
    std::vector<std::pair<std::string, Tag>> calls;
};

// Handed to the registrant below; the tests then use it to create contexts and to check their base
// class.
ClassId RulesContextClassId = 0;

// Builds the object in memory that the caller supplies and owns. Null memory gives null and
// constructs nothing.
OM::Object* CreateRulesContext(void* memory, int value, void* pointer) {
    return memory ? new (memory) RulesContext(value, pointer) : nullptr;
}
// Must be the size of the derived class: with the size of the base, the vector of calls would lie
// beyond the memory given to the creator.
std::uint64_t RulesContextSize(void*) { return sizeof(RulesContext); }

// Registers the context class when the file's static objects are built, ahead of the tests that
// use it, and takes it off again when they are destroyed. The base is named by text, so that text
// has to match the registered name of the base class.
struct Registration {
    OM::ClassRegistrant* registrant;
    Registration()
        : registrant(new OM::ClassRegistrant(
              "TableGridTest::RulesContext", 0, nullptr, RulesContextClassId, 1, 0, 0, nullptr,
              "Orvik::Table::Context", "TableGridTest", 0, nullptr, 1, &CreateRulesContext,
              &RulesContextSize, nullptr, nullptr)) {}
    ~Registration() { OM::ClassRegistrant::Destroy(registrant); }
} registration;

// Gives each test a part and a running count of row reasons, with helpers for whole tables and for
// loose rows, columns and cells that no table lists yet.
class TableGridTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // This part is handed to the factories below, and tables, rows, columns and cells are made
        // in it.
        part = PART_create_part("grid", PART_UNITS_MM);
        CONTEXT_set_work_part(part);
        TABNOT_init_module();
        for (int reason : {TABNOT_add_row_reason, TABNOT_remove_row_reason})
            CALLBACK_add_function(TABNOT_ask_callback_reason(reason), &CountReason, &reasons);
    }

    // Makes a table with rows 2 high and columns 10 wide, one section, attached at its top left
    // and overflowing downwards. Either count may be 0.
    TABNOT* MakeTable(int nmRows, int nmCols) {
        const Table::TabularNoteData data(2.0, 10.0, nmRows, nmCols, {0, 0, 0});
        TABNOT_section_prefs_t prefs{};
        prefs.overflow_direction = TABNOT_OVERFLOW_DOWN;
        prefs.attach_point = TABNOT_ATTACH_TOP_LEFT;
        TABNOT* table = TABNOTFactory::FromDataAndPreferences(part, &data, &prefs);
        // Cleared after the factory has run, so whatever creation fires is not counted as part of
        // the test's own edits.
        reasons = {};
        return table;
    }
    // The row has no cells and belongs to no table, which its index of -2 shows. Adding it to a
    // table fills it with one cell per column.
    TABNOT_row* NewRow() { return TABNOT_rowFactory::object(part, 2.0); }
    TABNOT_col* NewCol() { return TABNOT_colFactory::object(part, 10.0); }
    // A loose cell, used to give a row or column a size that does not fit the table.
    TABNOT_cell* NewCell() {
        const TABNOT_cell_prefs_t prefs{};
        return TABNOT_cellFactory::object(part, 61, &prefs);
    }
    // A snapshot of the body rows in order. Tags identify the rows without holding pointers, so it
    // can be compared after edits and undo.
    static std::vector<Tag> RowTags(const TABNOT* table) { return table->att_rows().ToVector(); }

    Tag part = NULL_TAG;
    Reasons reasons;
};

// ---------------------------------------------------------------------------------------------
// Edit scripts, each followed by the whole invariant, on a plain 3 x 3 table and on one with two
// header rows and a second section.

struct Script {
    // Shown in the trace when a check fails, since the scripts run in one loop.
    const char* name;
    // Edits the table; answers the arrays it took out.
    std::function<std::vector<const TABNOT_array*>(TABNOT*)> edit;
    // Sizes expected after the edit. Header rows are not counted, so the same numbers hold for the
    // plain and the decorated table.
    int rows;
    int cols;
};

TEST_F(TableGridTest, EveryEditKeepsTheSharingInvariant) {
    using Removed = std::vector<const TABNOT_array*>;
    // Each script starts from a fresh 3 x 3 table and returns the rows or columns it took out, so
    // that they can be checked together with the table.
    const std::vector<Script> scripts = {
        {"add row at 0",
         [](TABNOT* t) {
             t->add_row(0, TABNOT_rowFactory::object(t->GetTag(), 1));
             return Removed{};
         },
         4, 3},
        {"add row at -1",
         [](TABNOT* t) {
             // Position -1 appends, here the same as position 3.
             t->add_row(-1, TABNOT_rowFactory::object(t->GetTag(), 1));
             return Removed{};
         },
         4, 3},
        {"add row in the middle",
         [](TABNOT* t) {
             t->add_row(1, TABNOT_rowFactory::object(t->GetTag(), 1));
             return Removed{};
         },
         4, 3},
        {"add column at 0",
         [](TABNOT* t) {
             t->add_col(0, TABNOT_colFactory::object(t->GetTag(), 5));
             return Removed{};
         },
         3, 4},
        {"add column in the middle",
         [](TABNOT* t) {
             // Inserting at 2 puts the new column before the old last one, which moves to index 3.
             t->add_col(2, TABNOT_colFactory::object(t->GetTag(), 5));
             return Removed{};
         },
         3, 4},
        {"add column at -1",
         [](TABNOT* t) {
             t->add_col(-1, TABNOT_colFactory::object(t->GetTag(), 5));
             return Removed{};
         },
         3, 4},
        {"remove the middle row",
         [](TABNOT* t) {
             TABNOT_row* row = t->ask_ith_row(1);
             t->remove_row(row);
             return Removed{row};
         },
         2, 3},
        {"remove rows given in any order, twice and already removed",
         [](TABNOT* t) {
             // The pointers are taken before anything is removed: once row 1 is out, the last row
             // sits at index 1 and index 2 is empty.
             TABNOT_row* first = t->ask_ith_row(0);
             TABNOT_row* last = t->ask_ith_row(2);
             TABNOT_row* gone = t->ask_ith_row(1);
             t->remove_row(gone);
             // The last row appears twice and the fourth entry has already left the table. Both
             // must be passed over, leaving 0 rows and 3 columns.
             TABNOT_row* const given[] = {last, first, last, gone};
             t->remove_rows(4, given);
             return Removed{first, last, gone};
         },
         0, 3},
        {"remove the middle column",
         [](TABNOT* t) {
             TABNOT_col* col = t->ask_ith_col(1);
             t->remove_col(col);
             return Removed{col};
         },
         3, 2},
        {"remove the first column",
         [](TABNOT* t) {
             TABNOT_col* col = t->ask_ith_col(0);
             t->remove_col(col);
             return Removed{col};
         },
         3, 2},
        {"replace a row by an empty one",
         [](TABNOT* t) {
             TABNOT_row* old = t->ask_ith_row(1);
             // The replacement arrives without cells, yet the table must still be a sound 3 x 3
             // grid afterwards.
             t->replace_row(old, TABNOT_rowFactory::object(t->GetTag(), 1));
             return Removed{old};
         },
         3, 3},
        {"replace a column by an empty one",
         [](TABNOT* t) {
             TABNOT_col* old = t->ask_ith_col(2);
             t->replace_col(old, TABNOT_colFactory::object(t->GetTag(), 1));
             return Removed{old};
         },
         3, 3},
        {"reorder the rows in a cycle",
         [](TABNOT* t) {
             TABNOT_row* const given[] = {t->ask_ith_row(0), t->ask_ith_row(1), t->ask_ith_row(2)};
             // targets[i] is the new index of given[i]: 0 goes to 1, 1 to 2 and 2 to 0, so the old
             // rows end up in the order 2, 0, 1.
             const int targets[] = {1, 2, 0};
             t->reorder_rows(3, targets, given);
             return Removed{};
         },
         3, 3},
        {"a row added after a column was removed",
         [](TABNOT* t) {
             TABNOT_col* col = t->ask_ith_col(0);
             t->remove_col(col);
             // The new row must be filled for the two columns left, not for the three the table
             // was made with.
             t->add_row(1, TABNOT_rowFactory::object(t->GetTag(), 1));
             return Removed{col};
         },
         4, 2},
    };
    // The second round repeats each script with header rows and another section, which also have
    // to follow a change of columns.
    for (const bool decorated : {false, true}) {
        for (const Script& script : scripts) {
            SCOPED_TRACE(std::string(script.name) +
                         (decorated ? ", header rows and two sections" : ""));
            TABNOT* table = MakeTable(3, 3);
            if (decorated) {
                table->create_header_row(-1);
                // The second header row goes in front of the first, so both the appending and the
                // inserting position are used.
                table->create_header_row(0);
                const TABNOT_section_prefs_t prefs{};
                table->add_section(
                    TABNOT_sectionFactory::object(table->GetTag(), {50, 0, 0}, &prefs), -1);
            }
            // Checked before the edit so that a failure further down can be put down to the script
            // and not to the setup.
            ASSERT_TRUE(GridInvariant::Holds(table));
            const std::vector<const TABNOT_array*> removed = script.edit(table);
            EXPECT_EQ(table->ask_nm_rows(), script.rows);
            EXPECT_EQ(table->ask_nm_cols(), script.cols);
            // Edits of the body must leave the number of header rows alone.
            EXPECT_EQ(table->ask_nm_header_rows(), decorated ? 2 : 0);
            // Each array taken out is passed along with the table, one at a time; the table is
            // then checked once more by itself.
            for (const TABNOT_array* array : removed)
                EXPECT_TRUE(GridInvariant::Holds(table, {array}));
            EXPECT_TRUE(GridInvariant::Holds(table));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Creation

TEST_F(TableGridTest, ARecordOfNoRowsAndThreeColumnsGetsCellsWithItsFirstRow) {
    // Three columns without rows is a valid table, in which the columns exist but hold no cells.
    TABNOT* table = MakeTable(0, 3);
    EXPECT_EQ(table->ask_nm_rows(), 0);
    ASSERT_EQ(table->ask_nm_cols(), 3);
    EXPECT_EQ(table->ask_nm_sections(), 1);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(table->ask_ith_col(j)->ask_nm_cells(), 0);

    TABNOT_row* row = NewRow();
    // The empty row gets its three cells from this call, and each must be the very object that its
    // column lists at index 0, not a copy.
    table->add_row(-1, row);
    ASSERT_EQ(row->ask_nm_cells(), 3);
    for (int j = 0; j < 3; ++j) {
        EXPECT_NE(row->ask_ith_cell(j), nullptr);
        EXPECT_EQ(table->ask_ith_col(j)->ask_ith_cell(0), row->ask_ith_cell(j));
    }
    EXPECT_EQ(reasons.added, 1);
    EXPECT_TRUE(GridInvariant::Holds(table));
}

// A row or column made whole takes the defaults record on every new cell, the first (which
// makes the record's checks) and the others alike.
TEST_F(TableGridTest, EveryNewCellOfAFillTakesTheDefaults) {
    // These six cells are made before the defaults change, and the last check uses one of them to
    // show that existing cells are not touched.
    TABNOT* table = MakeTable(2, 3);
    Table::Note::HeldCellPrefs defaults;
    TABNOT_cell_ask_default_prefs(&defaults.record);
    defaults.record.precision = 4;
    defaults.record.horiz_just = 2;
    defaults.record.text_height = 7.5;
    TABNOT_cell_set_default_prefs(&defaults.record);
    // The order matters for the loops below: the row adds three cells at row 2, then the column
    // adds one to each of the three rows, giving a 3 x 4 grid with six new cells.
    table->add_row(-1, NewRow());
    table->add_col(-1, NewCol());
    std::vector<const TABNOT_cell*> made;
    // Row 2 gives four of the new cells, its corner at column 3 included; the next loop adds the
    // two that column 3 has in the older rows.
    for (int j = 0; j < 4; ++j) made.push_back(table->ask_ith_row(2)->ask_ith_cell(j));
    for (int i = 0; i < 2; ++i) made.push_back(table->ask_ith_row(i)->ask_ith_cell(3));
    for (const TABNOT_cell* cell : made) {
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->att_precision(), 4);
        EXPECT_EQ(cell->att_horiz_just(), 2);
        // 7.5 can be held exactly in a float, so an exact comparison works here.
        EXPECT_EQ(cell->att_text_height(), 7.5f);
    }
    EXPECT_NE(table->ask_ith_row(0)->ask_ith_cell(0)->att_text_height(), 7.5f)
        << "the cells made before keep theirs";
    EXPECT_TRUE(GridInvariant::Holds(table));
}

TEST_F(TableGridTest, CreationSetsTheCommonState) {
    TABNOT* table = MakeTable(2, 2);
    EXPECT_DOUBLE_EQ(table->ask_horiz_border_space_factor(), 0.5);
    EXPECT_DOUBLE_EQ(table->ask_vert_border_space_factor(), 0.5);
    EXPECT_EQ(RM_ask_display_data(table).layer, 1);
    EXPECT_EQ(table->GetOwningPart(), part);
    // The rows, columns and cells take the table's layer.
    EXPECT_EQ(RM_ask_display_data(table->ask_ith_row(1)).layer, 1);
    EXPECT_EQ(RM_ask_display_data(table->ask_ith_col(1)).layer, 1);
    EXPECT_EQ(RM_ask_display_data(table->ask_ith_row(1)->ask_ith_cell(1)).layer, 1);
}

TEST_F(TableGridTest, ATableTakesTheWorkCoordinateSystemThroughAMatrixOfItsPart) {
    // A quarter turn about Z, so a table that ignored the work coordinate system would show the
    // identity and fail.
    const TRIVEX_matrix_t turned{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
    TRIVEX_set_wcs_matrix_for_test(turned);
    TABNOT* first = MakeTable(1, 1);
    TABNOT* second = MakeTable(1, 1);
    const RM_matrix_values_t expected{0, 1, 0, -1, 0, 0, 0, 0, 1};
    EXPECT_EQ(RM_ask_entity_matrix(first), expected);
    EXPECT_EQ(RM_ask_entity_matrix(second), expected);
    // Searching the part by class counts the matrix objects themselves; two tables with equal
    // values must not have made two.
    const std::vector<Tag> matrices = OM::OM_ask_objects_of_class_in_part(part, ES_matrixClassId);
    ASSERT_EQ(matrices.size(), 1u) << "tables of one coordinate system share its matrix";
    // Asking for the same values again must return the matrix already there instead of making
    // another.
    EXPECT_EQ(ES_create_matrix_in_part(part, expected, 3), matrices[0]);
}

TEST_F(TableGridTest, ANullRecordMakesNothing) {
    const TABNOT_section_prefs_t prefs{};
    // A null record still gives a table object, which the caller can query, but it has no sections
    // and no rows.
    TABNOT* table = TABNOTFactory::FromDataAndPreferences(part, nullptr, &prefs);
    EXPECT_EQ(table->ask_nm_sections(), 0);
    EXPECT_EQ(table->ask_nm_rows(), 0);
}

TEST_F(TableGridTest, AnEmptyRecordIsReportedAtCheckingLevelOne) {
    // The level is global, so it is saved here and put back right after the one call that needs
    // it.
    const int saved = MACH__checking_level;
    MACH__checking_level = 1;
    // Cleared so that the single assertion counted below can come from the creation alone.
    Host::Recorded().assertions.clear();
    // The assertion is recorded and does not stop the call. At 0 x 0 both halves of the condition
    // are false; one row or one column would satisfy it.
    MakeTable(0, 0);
    MACH__checking_level = saved;
    ASSERT_EQ(Host::Recorded().assertions.size(), 1u);
    EXPECT_NE(Host::Recorded().assertions[0].find("nmRows >= 1 || nmCols >= 1"), std::string::npos);
}

TEST_F(TableGridTest, TheCreationRecordFillsTheCellsRowByRow) {
    // The default of 7 rows must lose to the 2 given in the creation record, while the row height,
    // which the test does not give, comes from the defaults.
    cdUI_set_default_for_test("Drafting_tabnoteInitialNumberOfRows", CDUI_INTEGER, 7);
    cdUI_set_length_default_for_test("Drafting_tabnoteInitialRowHeight", 1, 4.5);
    // This factory is passed no part, so the current part is set beforehand.
    RM_set_current_part(part);
    // A 2 x 2 grid with three texts: the fourth cell gets none and must read as empty.
    const Table::TableCreationData data(2, 2, {"a", "b", "c"}, {1, 2, 0}, 4, NULL_TAG);
    TABNOT* table = TABNOTFactory::FromTableCreationData(data);
    ASSERT_EQ(table->ask_nm_rows(), 2);
    ASSERT_EQ(table->ask_nm_cols(), 2);
    EXPECT_DOUBLE_EQ(table->ask_ith_row(1)->ask_height(), 4.5);
    TABNOT_section_prefs_t prefs{};
    table->ask_section_prefs(&prefs);
    EXPECT_EQ(prefs.attach_point, 4);
    // Asking fills a record whose contents the caller has to release.
    TABNOT_section_free_prefs(&prefs);
    const char* expected[] = {"a", "b", "c", ""};
    for (int k = 0; k < 4; ++k) {
        // k runs along the rows: k = 2 gives row 1, column 0, which must hold the third text, and
        // k = 3 gives the cell left empty.
        TEXT_s* text = table->ask_ith_row(k / 2)->ask_ith_cell(k % 2)->ask_cell_text();
        EXPECT_EQ(TEXT_convert_to_utf8(text), expected[k]) << k;
        // The text is handed to the caller, who frees it after the comparison.
        TEXT_free(text);
    }
}

// ---------------------------------------------------------------------------------------------
// Refused inserts change nothing

TEST_F(TableGridTest, ARowOfTheWrongSizeIsRefusedNamingTheClassAndBothSizes) {
    TABNOT* table = MakeTable(2, 3);
    const std::vector<Tag> before = RowTags(table);
    TABNOT_row* row = NewRow();
    // Two cells against three columns. A row without cells would be filled by the table, but one
    // that already has some must match in number.
    row->insert_cell(-1, NewCell());
    row->insert_cell(-1, NewCell());
    try {
        table->add_row(1, row);
        // Reached when the row is accepted; FAIL also leaves the test at once.
        FAIL() << "no error";
    } catch (const Error::Exception& error) {
        EXPECT_EQ(error.askCode(), Error::ERR_INTERNAL);
        EXPECT_NE(std::string(error.what())
                      .find("Attempt to insert array of class Orvik::TABNOT_row and size 2 "
                            "into tabular note when expecting size 3"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(RowTags(table), before);
    // The row must still count as belonging to no table, so the refusal has to come before its
    // index is set.
    EXPECT_EQ(row->ask_index(), -2);
    EXPECT_EQ(reasons.added, 0);
    EXPECT_TRUE(GridInvariant::Holds(table));
}

TEST_F(TableGridTest, AColumnOfTheWrongSizeIsRefused) {
    TABNOT* table = MakeTable(2, 3);
    TABNOT_col* col = NewCol();
    // One cell for a table of two rows.
    col->insert_cell(-1, NewCell());
    EXPECT_THROW(table->add_col(0, col), Error::Exception);
    EXPECT_EQ(table->ask_nm_cols(), 3);
    // The section keeps its own count of columns, which must not have moved ahead of the table's.
    EXPECT_EQ(table->ask_first_section()->ask_nm_cols(), 3);
    EXPECT_TRUE(GridInvariant::Holds(table));
}

TEST_F(TableGridTest, ABadPositionIsRefusedAtEveryCheckingLevel) {
    struct Case {
        int level;
        int position;
    };
    const int saved = MACH__checking_level;
    // A 2 x 2 table takes positions -1 to 2, so -2 and 3 are the nearest bad ones on either side.
    // Both are tried with checking off and on, and 100000 is far beyond.
    for (const Case c : {Case{0, -2}, Case{0, 3}, Case{1, -2}, Case{1, 3}, Case{0, 100000}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", position " +
                     std::to_string(c.position));
        TABNOT* table = MakeTable(2, 2);
        const std::vector<Tag> before = RowTags(table);
        // Raised once the table exists, so that creating it does not add to the assertions counted
        // below.
        MACH__checking_level = c.level;
        Host::Recorded().assertions.clear();
        TABNOT_row* row = NewRow();
        TABNOT_col* col = NewCol();
        try {
            table->add_row(c.position, row);
            ADD_FAILURE() << "row accepted";
        } catch (const Error::Exception& error) {
            EXPECT_EQ(error.askCode(), Error::OM_ERR_INDEX_OUT_OF_RANGE);
        }
        // The column goes through the same check as the row, at the same position.
        EXPECT_THROW(table->add_col(c.position, col), Error::Exception);
        MACH__checking_level = saved;
        // At level 1 the row and the column each record one assertion, making 2; at level 0 there
        // is none. The exception comes at both levels.
        EXPECT_EQ(Host::Recorded().assertions.size(), c.level >= 1 ? 2u : 0u);
        EXPECT_EQ(RowTags(table), before);
        EXPECT_EQ(table->ask_nm_cols(), 2);
        // Neither array may have been given cells: the position has to be checked before the
        // filling starts.
        EXPECT_EQ(row->ask_nm_cells(), 0);
        EXPECT_EQ(col->ask_nm_cells(), 0);
        EXPECT_EQ(reasons.added, 0);
        EXPECT_TRUE(GridInvariant::Holds(table));
    }
}

// ---------------------------------------------------------------------------------------------
// Removing and reordering

TEST_F(TableGridTest, RemovingARowFiresItsReasonOnceAndNeverAgain) {
    TABNOT* table = MakeTable(3, 2);
    TABNOT_row* row = table->ask_ith_row(1);
    table->remove_row(row);
    // The row is no longer in the table, so the second call must neither change the grid nor fire
    // the reason again.
    table->remove_row(row);
    EXPECT_EQ(reasons.removed, 1);
    EXPECT_EQ(table->ask_nm_rows(), 2);
    EXPECT_TRUE(GridInvariant::Holds(table, {row}));
}

TEST_F(TableGridTest, RemoveRowsMatchesRemovingOneByOneWithoutReasons) {
    TABNOT* table = MakeTable(6, 2);
    std::vector<TABNOT_row*> all;
    for (int i = 0; i < 6; ++i) all.push_back(table->ask_ith_row(i));
    TABNOT_row* stranger = NewRow();
    // Row 1 is given twice and one row belongs to no table, so five entries take out just three
    // rows: 1, 3 and 4.
    TABNOT_row* const given[] = {all[1], all[4], stranger, all[1], all[3]};
    table->remove_rows(5, given);
    // Unlike remove_row, the call for many rows fires no reason, so listeners do not hear of these
    // removals.
    EXPECT_EQ(reasons.removed, 0);
    const std::vector<Tag> expected = {all[0]->GetTag(), all[2]->GetTag(), all[5]->GetTag()};
    EXPECT_EQ(RowTags(table), expected);
    // Each column lost exactly one item per removed row: the cells of the rows that stay.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(table->ask_ith_col(j)->ask_ith_cell(i),
                      table->ask_ith_row(i)->ask_ith_cell(j));
    // A row that was never in the table must come through untouched.
    EXPECT_EQ(stranger->ask_index(), -2);
    EXPECT_TRUE(GridInvariant::Holds(table, {all[1], all[3], all[4]}));
}

TEST_F(TableGridTest, RemovingManyRowsKeepsColumnsInStepAndUndoesExactly) {
    // Few rows leave their columns one by one, many in one pass: both must leave the same grid.
    for (const int every : {7, 2}) {
        SCOPED_TRACE(every);
        TABNOT* table = MakeTable(700, 3);
        // Rows and columns are recorded separately, since undo has to restore both lists, in the
        // same order.
        std::vector<Tag> rowsBefore = RowTags(table);
        std::vector<std::vector<Tag>> colsBefore;
        for (int j = 0; j < 3; ++j)
            colsBefore.push_back(table->ask_ith_col(j)->att_items().ToVector());
        std::vector<TABNOT_row*> going;
        std::vector<Tag> staying;
        for (int i = 0; i < 700; ++i) {
            TABNOT_row* row = table->ask_ith_row(i);
            // With 7, rows 1, 8, 15 and so on go, 100 in all; with 2, each odd row goes, 350 in
            // all.
            if (i % every == 1)
                going.push_back(row);
            else
                staying.push_back(row->GetTag());
        }
        // Set after the table is built, so the undo below takes back the removal and not the
        // creation.
        const int mark = OM::OM_UNDO_set_mark();
        table->remove_rows(static_cast<int>(going.size()), going.data());
        EXPECT_EQ(RowTags(table), staying);
        EXPECT_TRUE(GridInvariant::Holds(table));
        // ASSERT stops at the first wrong row, where EXPECT could report hundreds.
        for (const TABNOT_row* row : going) ASSERT_EQ(row->ask_index(), -2);
        OM::OM_UNDO_undo_to_mark(mark);
        // The same tags in the same order: the removed rows have to return to their old places,
        // not to the end.
        EXPECT_EQ(RowTags(table), rowsBefore);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(table->ask_ith_col(j)->att_items().ToVector(),
                      colsBefore[static_cast<std::size_t>(j)]);
        EXPECT_TRUE(GridInvariant::Holds(table));
    }
}

TEST_F(TableGridTest, RemovingAColumnDropsTheHeaderCellsAtItsIndex) {
    TABNOT* table = MakeTable(2, 3);
    TABNOT_row* header = table->create_header_row(-1);
    // Tags are kept and not pointers, because this cell is deleted during the test and a pointer
    // to it could no longer be used.
    const Tag headerCell = header->ask_ith_cell(1)->GetTag();
    const Tag kept = header->ask_ith_cell(2)->GetTag();
    table->remove_col(table->ask_ith_col(1));
    ASSERT_EQ(header->ask_nm_cells(), 2);
    // The header row closes up like the body: the cell from index 2 now stands at index 1, under
    // the column that moved there.
    EXPECT_EQ(header->ask_ith_cell(1)->GetTag(), kept);
    // The dropped cell is looked up after an update, by which time its tag must lead to no object.
    UPDATE_do_update();
    EXPECT_EQ(TAG_ask_pointer_of_tag(headerCell), nullptr);
    EXPECT_TRUE(GridInvariant::Holds(table));
}

TEST_F(TableGridTest, ABadReorderIsRefusedBeforeAnyRowMoves) {
    struct Case {
        const char* name;
        // Parallel to the given rows: targets[i] is the index wanted for given[i].
        std::vector<int> targets;
        bool stranger;  // a row that is not in the table is given last
        const char* message;
    };
    const std::vector<Case> cases = {
        {"two rows to one index",
         {1, 1},
         false,
         "Attempt to reorder rows with invalid row index 1"},
        {"an index beyond the rows",
         {0, 7},
         false,
         "Attempt to reorder rows with invalid row index 7"},
        {"a negative index", {-1, 0}, false, "Attempt to reorder rows with invalid row index -1"},
        {"into a slot no given row left",
         {0, 2},
         false,
         "Attempt to reorder rows with invalid row index 2"},
        {"a row not in the table", {1, 0, 2}, true, "which is not in tabular note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TABNOT* table = MakeTable(3, 2);
        const std::vector<Tag> before = RowTags(table);
        // Rows 0 and 1 are given and row 2 is not. In the case {0, 2}, row 1 would land on row 2,
        // which has been given no new place, so that is refused.
        std::vector<TABNOT_row*> given = {table->ask_ith_row(0), table->ask_ith_row(1)};
        // The targets 1, 0, 2 would be a valid order for three rows; the loose row alone makes
        // this case fail.
        if (c.stranger) given.push_back(NewRow());
        try {
            table->reorder_rows(static_cast<int>(given.size()), c.targets.data(), given.data());
            ADD_FAILURE() << "accepted";
        } catch (const Error::Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        // The bad entry can come after good ones, as in {0, 7}, so the whole list has to be
        // checked before the first row moves.
        EXPECT_EQ(RowTags(table), before);
        EXPECT_TRUE(GridInvariant::Holds(table));
    }
}

TEST_F(TableGridTest, ReorderingMovesTheColumnsItemsWithTheRows) {
    TABNOT* table = MakeTable(3, 2);
    TABNOT_row* first = table->ask_ith_row(0);
    TABNOT_row* last = table->ask_ith_row(2);
    TABNOT_row* const given[] = {first, last};
    // Rows 0 and 2 change places. The middle row is not given and stays at index 1, which neither
    // target claims.
    const int targets[] = {2, 0};
    table->reorder_rows(2, targets, given);
    EXPECT_EQ(table->ask_ith_row(0), last);
    EXPECT_EQ(table->ask_ith_row(2), first);
    // Comparing cells through the column shows that its list was reordered too, not just the
    // table's list of rows.
    EXPECT_EQ(table->ask_ith_col(1)->ask_ith_cell(0), last->ask_ith_cell(1));
    EXPECT_TRUE(GridInvariant::Holds(table));
}

// ---------------------------------------------------------------------------------------------
// Header lines of new rows

TEST_F(TableGridTest, ANewRowInheritsItsHeaderLine) {
    struct Case {
        const char* name;
        std::function<void(TABNOT*)> prepare;
        // Where the new row goes in: -1 puts it behind the last row, 0 before the first.
        int position;
        // False clears the work part during the add. The last two cases differ in this alone and
        // give -1, 8, 3 with a work part and 0, 0, 0 without.
        bool workPart;
        std::array<int, 3> expected;
    };
    const std::vector<Case> cases = {
        {"from the previous row",
         [](TABNOT* t) {
             // Values unlike the defaults in the last two cases, so the result can be traced to
             // the neighbouring row.
             const int display[3] = {5, 2, 1};
             t->ask_ith_row(1)->set_header_line_display(display);
         },
         -1,
         true,
         {5, 2, 1}},
        {"from the next row when it is first",
         [](TABNOT* t) {
             const int display[3] = {6, 3, 2};
             t->ask_ith_row(0)->set_header_line_display(display);
         },
         0,
         true,
         {6, 3, 2}},
        {"from the right line of the first header cell",
         [](TABNOT* t) {
             // Row 1 goes before row 0 so that both indexes are still right. With no body rows
             // left, the new row has no neighbour to copy from and the header cell is used.
             t->remove_row(t->ask_ith_row(1));
             t->remove_row(t->ask_ith_row(0));
             TABNOT_cell* cell = t->create_header_row(-1)->ask_ith_cell(0);
             TABNOT_cell_prefs_t prefs{};
             // The whole record is read, changed in three places and written back, so the cell's
             // other preferences stay as they were; the record is then released.
             cell->ask_prefs(&prefs);
             prefs.right_line_cfw[0] = 7;
             prefs.right_line_cfw[1] = 4;
             prefs.right_line_cfw[2] = 0;
             cell->set_prefs(&prefs);
             TABNOT_cell_free_prefs(&prefs);
         },
         -1,
         true,
         {7, 4, 0}},
        {"unset when the default bottom line is unset",
         [](TABNOT* t) {
             t->remove_row(t->ask_ith_row(1));
             t->remove_row(t->ask_ith_row(0));
         },
         -1,
         true,
         {-1, 8, 3}},
        {"from the default right line where the bottom line is set",
         [](TABNOT* t) {
             t->remove_row(t->ask_ith_row(1));
             t->remove_row(t->ask_ith_row(0));
         },
         -1,
         false,
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because an earlier one may have cleared it and the table is
        // made in this part.
        CONTEXT_set_work_part(part);
        TABNOT* table = MakeTable(2, 2);
        c.prepare(table);
        TABNOT_row* row = NewRow();
        {
            // Names the part for new objects during the add, so that the row's cells have a part
            // to go to even when there is no work part.
            const OM::CreationPartScope scope(part);
            if (!c.workPart) CONTEXT_set_work_part(NULL_TAG);
            table->add_row(c.position, row);
        }
        int display[3];
        row->ask_header_line_display(display);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        EXPECT_EQ((std::array<int, 3>{display[0], display[1], display[2]}), c.expected);
    }
}

TEST_F(TableGridTest, HeaderRowsGetOneCellPerColumnAndAColumnAddsOneToEach) {
    TABNOT* table = MakeTable(2, 2);
    TABNOT_row* header = table->create_header_row(-1);
    // A header row is no body row, so it has the same index, -2, as a row in no table.
    EXPECT_EQ(header->ask_index(), -2);
    EXPECT_EQ(header->ask_nm_cells(), 2);
    // Going in at index 1, the column must add one cell to the header row as well as to each body
    // row.
    table->add_col(1, NewCol());
    EXPECT_EQ(header->ask_nm_cells(), 3);
    EXPECT_TRUE(GridInvariant::Holds(table));
    table->remove_header_row(header);
    EXPECT_EQ(table->ask_nm_header_rows(), 0);
}

// ---------------------------------------------------------------------------------------------
// Old addresses

TEST_F(TableGridTest, OldAddressesMapThroughTheStartAndTheTitleCell) {
    struct Case {
        const char* name;
        int rows;
        // The old title record. Two values of 0 or more make a set title, as with {5, 5}; {-1, 7}
        // counts as half set, and a single value as no title.
        std::vector<int> record;
        int oldRow;
        int oldCol;
        // The expected body cell. When the row is -1 the column is not used.
        int row;  // -1: no cell
        int col;
    };
    const std::vector<Case> cases = {
        {"no record: the start is the first cell", 3, {}, 1, 1, 0, 0},
        {"no record: the last cell", 3, {}, 3, 3, 2, 2},
        {"no record: beyond the last row", 3, {}, 4, 1, -1, 0},
        {"no record: before the start", 3, {}, 0, 1, -1, 0},
        {"no record: before the first column", 3, {}, 1, 0, -1, 0},
        {"the title cell is the first cell", 3, {5, 5}, 5, 5, 0, 0},
        {"a set title moves other rows down one", 3, {5, 5}, 1, 1, 1, 0},
        {"a set title pushes the last row out", 3, {5, 5}, 3, 1, -1, 0},
        {"a half-set title moves nothing", 3, {-1, 7}, 1, 1, 0, 0},
        {"a half-set title still names its cell", 3, {-1, 7}, -1, 7, 0, 0},
        {"a record of one value is no title", 3, {5}, 1, 1, 0, 0},
        {"an empty grid has no cell", 0, {}, 1, 1, -1, 0},
        {"an empty grid has no title cell", 0, {2, 2}, 2, 2, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TABNOT* table = MakeTable(c.rows, 3);
        // Old addresses count from this start, so with 1 and 1 the old cell (3, 3) is row 2,
        // column 2. A set title takes the first cell and pushes rows down: old row 1 becomes row
        // 1, and old row 3 falls off the end.
        table->set_start_row(1);
        table->set_start_col(1);
        RM_set_record_values_for_test(table->GetTag(), RM_RECORD_OLD_TABLE_TITLE, c.record);
        // The expected cell is looked up in the grid by index, so the test compares objects and
        // not their contents.
        TABNOT_cell* expected =
            c.row < 0 ? nullptr : table->ask_ith_row(c.row)->ask_ith_cell(c.col);
        EXPECT_EQ(table->ask_cell_of_old_address(c.oldRow, c.oldCol), expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Object-manager events

TEST_F(TableGridTest, DeletingAMiddleRowLogsOnlyTheRowsBehindIt) {
    TABNOT* table = MakeTable(4, 2);
    std::vector<Tag> rows = RowTags(table);
    // Deletes the row object itself, not through the table, so the table has to drop it from its
    // lists in response to the deletion.
    OM_delete_object(rows[1]);
    EXPECT_EQ(table->ask_nm_rows(), 3);
    // Row 0 keeps its index and needs no update; rows 2 and 3 move up to 1 and 2, so they are
    // logged.
    EXPECT_FALSE(UPDATE_is_object_logged(rows[0]));
    EXPECT_TRUE(UPDATE_is_object_logged(rows[2]));
    EXPECT_TRUE(UPDATE_is_object_logged(rows[3]));
    EXPECT_EQ(reasons.removed, 1);
    EXPECT_TRUE(GridInvariant::Holds(table));
    // Deleting a row may record other deletions too, so the list is searched for the one that
    // concerns this table and this row.
    bool heard = false;
    for (const auto& deletion : Host::Recorded().referenceDeletions) {
        if (deletion.referrer == table->GetTag() && deletion.deleted == rows[1]) {
            EXPECT_EQ(deletion.action, OM::REFERENCE_ACTION_REMOVED);
            heard = true;
        }
    }
    EXPECT_TRUE(heard);
}

TEST_F(TableGridTest, DeletingAColumnLogsTheColumnsBehindIt) {
    TABNOT* table = MakeTable(2, 3);
    const std::vector<Tag> cols = table->att_cols().ToVector();
    // Deleting the first column shifts both others, so both must be logged.
    OM_delete_object(cols[0]);
    EXPECT_EQ(table->ask_nm_cols(), 2);
    EXPECT_TRUE(UPDATE_is_object_logged(cols[1]));
    EXPECT_TRUE(UPDATE_is_object_logged(cols[2]));
    EXPECT_TRUE(GridInvariant::Holds(table));
}

TEST_F(TableGridTest, DeletingASectionAsksForAnUpdate) {
    TABNOT* table = MakeTable(1, 1);
    const Tag section = table->ask_first_section()->GetTag();
    OM_delete_object(section);
    // The table lives on without a section; it is not deleted along with it.
    EXPECT_EQ(table->ask_nm_sections(), 0);
    ASSERT_FALSE(Host::Recorded().referenceDeletions.empty());
    bool heard = false;
    for (const auto& deletion : Host::Recorded().referenceDeletions)
        if (deletion.referrer == table->GetTag() && deletion.deleted == section) {
            // For a section the table answers with an update, where for a row it just reports the
            // reference as removed.
            EXPECT_EQ(deletion.action, OM::REFERENCE_ACTION_UPDATE);
            heard = true;
        }
    EXPECT_TRUE(heard);
}

// ---------------------------------------------------------------------------------------------
// Preferences

TEST_F(TableGridTest, PreferencesOutOfRangeAreRefusedWhole) {
    TABNOT* table = MakeTable(1, 1);
    // These values are set first, and the rejected record below differs in each field, so even a
    // partly stored record would show.
    Table::Note::TabularNotePreferences prefs{true, true, 2, false};
    table->SetPreferences(&prefs);
    // 0 and 5 are out of range, and 257 would turn into a legal 1 if it were cut to a byte before
    // the check.
    for (const int method : {0, 5, 257}) {
        SCOPED_TRACE(method);
        const Table::Note::TabularNotePreferences bad{false, false, method, true};
        EXPECT_THROW(table->SetPreferences(&bad), Error::Exception);
        Table::Note::TabularNotePreferences now{};
        table->AskPreferences(&now);
        EXPECT_TRUE(now.lock_contents);
        EXPECT_TRUE(now.lock_format);
        EXPECT_EQ(now.locked_deleted_row_method, 2);
        EXPECT_FALSE(now.automatic_update);
    }
}

TEST_F(TableGridTest, AnArrayATableListsIsRefusedBeforeAnythingChanges) {
    TABNOT* table = MakeTable(2, 2);
    // Has two columns like the first table, so its row would fit by size and can be refused just
    // for being listed elsewhere.
    TABNOT* other = MakeTable(1, 2);
    TABNOT_row* header = table->create_header_row(-1);
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    // The edits are lambdas that look up their rows and columns when run; since each must be
    // refused, the next one finds the tables unchanged.
    const std::vector<Case> cases = {
        {"its own row again", [&] { table->add_row(-1, table->ask_ith_row(0)); }},
        {"its own column again", [&] { table->add_col(0, table->ask_ith_col(1)); }},
        {"a body row as a header row", [&] { table->add_header_row(-1, table->ask_ith_row(1)); }},
        {"a header row as a body row", [&] { table->add_row(-1, header); }},
        {"its header row again", [&] { table->add_header_row(0, header); }},
        {"another table's row", [&] { table->add_row(0, other->ask_ith_row(0)); }},
        {"another table's column", [&] { table->add_col(-1, other->ask_ith_col(0)); }},
        {"replaced by another table's row",
         [&] { table->replace_row(table->ask_ith_row(0), other->ask_ith_row(0)); }},
        {"replaced by its own column",
         [&] { table->replace_col(table->ask_ith_col(0), table->ask_ith_col(1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.edit();
            ADD_FAILURE() << "accepted";
        } catch (const Error::Exception& error) {
            EXPECT_EQ(error.askCode(), Error::ERR_INTERNAL);
        }
        EXPECT_EQ(table->ask_nm_rows(), 2);
        EXPECT_EQ(table->ask_nm_cols(), 2);
        EXPECT_EQ(table->ask_nm_header_rows(), 1);
        EXPECT_TRUE(GridInvariant::Holds(table));
        // The table that owns the row or column must be unharmed as well.
        EXPECT_TRUE(GridInvariant::Holds(other));
    }
    // A removed row may come back.
    TABNOT_row* row = table->ask_ith_row(1);
    table->remove_row(row);
    // Once removed, the row belongs to no table and is accepted again, with its old cells, which
    // still match the two columns.
    table->add_row(0, row);
    EXPECT_EQ(table->ask_ith_row(0), row);
    EXPECT_TRUE(GridInvariant::Holds(table));
}

TEST_F(TableGridTest, SectionPreferencesOutOfRangeAreRefusedWhole) {
    TABNOT* table = MakeTable(1, 1);
    TABNOT_section_prefs_t good{};
    good.max_height = 100;
    good.attach_point = 2;
    good.continuation_note = TEXT_create("more");
    table->set_section_prefs(&good);
    // Freed straight after the call, while the text is still read from the table below, so the
    // table must not depend on the caller's copy.
    TABNOT_section_free_prefs(&good);
    struct Case {
        const char* name;
        std::function<void(TABNOT_section_prefs_t&)> spoil;
    };
    const std::vector<Case> cases = {
        {"display note 3", [](TABNOT_section_prefs_t& p) { p.display_continuation_note = 3; }},
        {"display note 258", [](TABNOT_section_prefs_t& p) { p.display_continuation_note = 258; }},
        {"negative border width", [](TABNOT_section_prefs_t& p) { p.border_width = -1; }},
        {"negative spacing", [](TABNOT_section_prefs_t& p) { p.overflow_spacing = -0.5; }},
        // Beyond their byte: they would be stored wrapped.
        {"overflow direction 258", [](TABNOT_section_prefs_t& p) { p.overflow_direction = 258; }},
        {"overflow direction -1", [](TABNOT_section_prefs_t& p) { p.overflow_direction = -1; }},
        {"attach point 257", [](TABNOT_section_prefs_t& p) { p.attach_point = 257; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TABNOT_section_prefs_t bad{};
        // Legal values that differ from the stored ones, so a record that was stored in part
        // before the refusal would show up in the checks.
        bad.max_height = 5;
        bad.attach_point = 3;
        // Breaks just one field; the rest of the record stays acceptable, which ties the refusal
        // to that field.
        c.spoil(bad);
        EXPECT_THROW(table->set_section_prefs(&bad), Error::Exception);
        TABNOT_section_prefs_t now{};
        table->ask_section_prefs(&now);
        EXPECT_DOUBLE_EQ(now.max_height, 100);
        EXPECT_EQ(now.attach_point, 2);
        EXPECT_EQ(TEXT_convert_to_utf8(now.continuation_note), "more");
        TABNOT_section_free_prefs(&now);
    }
}

TEST_F(TableGridTest, HidingARowMarksItRemovedByTheUser) {
    TABNOT* table = MakeTable(2, 1);
    TABNOT_row* row = table->ask_ith_row(1);
    table->HideRow(row);
    EXPECT_TRUE(row->IsManuallyRemoved());
    table->UnhideRow(row);
    EXPECT_FALSE(row->IsManuallyRemoved());
}

TEST_F(TableGridTest, QueriesOutsideTheListsAnswerNull) {
    TABNOT* table = MakeTable(2, 2);
    // Valid indexes here are 0 and 1, so -1 and 2 are the nearest bad ones. For queries -1 does
    // not mean the last row, as it does when inserting.
    EXPECT_EQ(table->ask_ith_row(-1), nullptr);
    EXPECT_EQ(table->ask_ith_row(2), nullptr);
    EXPECT_EQ(table->ask_ith_col(2), nullptr);
    EXPECT_EQ(table->ask_ith_header_row(0), nullptr);
    EXPECT_EQ(table->ask_ith_section(1), nullptr);
    EXPECT_EQ(table->ask_last_row(), table->ask_ith_row(1));
    // Without rows or columns, first and last have nothing to name and answer null as well.
    TABNOT* empty = MakeTable(0, 0);
    EXPECT_EQ(empty->ask_first_row(), nullptr);
    EXPECT_EQ(empty->ask_last_col(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Rules context

TEST_F(TableGridTest, WithoutAContextTheTableIsNotRuleBased) {
    TABNOT* table = MakeTable(1, 1);
    EXPECT_FALSE(table->IsRuleBased());
    // Nothing to tell: the table is neither changed nor logged.
    OM::OM_UNDO_set_mark();
    const std::size_t records = OM::OM_UNDO_ask_nm_records();
    // Creating the table may have logged it for update, so it is taken off first; otherwise the
    // check below could not tell who logged it.
    UPDATE_unlog_object(table->GetTag());
    table->PreUpdate();
    table->PostUpdate();
    // An unchanged number of undo records shows that neither call opened the table for change.
    EXPECT_EQ(OM::OM_UNDO_ask_nm_records(), records);
    EXPECT_FALSE(UPDATE_is_object_logged(table->GetTag()));
    EXPECT_FALSE(table->HasContext());
}

TEST_F(TableGridTest, TheContextBaseIsRegisteredButNeverMade) {
    const OM::ClassInfo* base = OM::Registry::FindByName("Orvik::Table::Context");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->number, 10000u);
    EXPECT_EQ(base->property, 1u);
    EXPECT_EQ(base->baseName, "Orvik::OM::VersionedObject");
    // Links the class registered at the top of the file to this base, which it names just by text.
    EXPECT_TRUE(OM::IsSubClass(RulesContextClassId, base->id));
}

TEST_F(TableGridTest, TheContextAnswersAndHearsOfItsTable) {
    TABNOT* table = MakeTable(1, 1);
    const Tag tag = OM_create_object(RulesContextClassId);
    // The cast holds because the object was created through this class id, whose creator builds a
    // RulesContext.
    auto* context = static_cast<RulesContext*>(TAG_ask_pointer_of_tag(tag));
    table->SetContext(tag);
    EXPECT_TRUE(table->IsRuleBased());
    table->PreUpdate();
    table->PostUpdate();
    // Each call reaches the context once, in this order and with the table's own tag.
    const std::vector<std::pair<std::string, Tag>> expected = {{"pre", table->GetTag()},
                                                               {"post", table->GetTag()}};
    EXPECT_EQ(context->calls, expected);
}

TEST_F(TableGridTest, ATransferredTableDropsItsContext) {
    TABNOT* table = MakeTable(1, 1);
    const Tag context = OM_create_object(RulesContextClassId);
    table->SetContext(context);
    // Called directly, in place of a real transfer between parts. The table lets go of the
    // context, and the context object itself is gone after the next update.
    table->fixup_xfered_object();
    EXPECT_FALSE(table->HasContext());
    UPDATE_do_update();
    EXPECT_EQ(TAG_ask_pointer_of_tag(context), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Validity

TEST_F(TableGridTest, ValidityMessages) {
    struct Case {
        const char* name;
        // Builds the table when the case runs and not when the list is made, so each table is
        // checked right after it was built.
        std::function<TABNOT*()> make;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a sound table", [this] { return MakeTable(2, 2); }, {}},
        {"a bare object",
         [] { return TABNOT::TaggedObjectFromTag(OM_create_object(TABNOTClassId)); },
         {"Tabular notes must have at least one section.", "Overflow Direction out of valid range.",
          "Attach Point out of valid range."}},
        {"a table of no rows or columns on a layer",
         [this] {
             // Has a section and legal values for overflow direction and attach point, so just the
             // missing rows and columns and the header location of 3 are reported.
             TABNOT* table = MakeTable(0, 0);
             TABNOT_section_prefs_t prefs{};
             prefs.header_location = 3;
             prefs.overflow_direction = 1;
             prefs.attach_point = 1;
             table->set_section_prefs(&prefs);
             return table;
         },
         {"Tabular notes must have at least one row or at least one column.",
          "Header Location out of valid range."}},
        {"a view dependency",
         [this] {
             TABNOT* table = MakeTable(1, 1);
             // The dependency record and the display bit are set separately, as each has a message
             // of its own.
             ES_VDG_make_dependent(table->GetTag(), VIEW_create_for_test(part, "front"));
             ES_VDG_set_display_bit(table->GetTag(), true);
             return table;
         },
         {"Tabular note must not have a view dependency record.",
          "Tabular note's view dependency bit must not be set."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TABNOT* table = c.make();
        // Cleared after the table is made, so that messages from creation do not mix with those of
        // the check.
        Host::Recorded().checkMessages.clear();
        table->check_validity();
        std::vector<std::string> seen;
        for (const auto& message : Host::Recorded().checkMessages) {
            // Other objects may report too; just the messages about the table itself are compared.
            if (message.object != table->GetTag()) continue;
            EXPECT_EQ(message.severity, 5);
            seen.push_back(message.text);
        }
        // Both the wording and the order of the messages have to match, and a sound table must
        // give none.
        EXPECT_EQ(seen, c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Cost of appending

TEST_F(TableGridTest, AppendingLogsNoArrayAlreadyThere) {
    // Appending renumbers nothing: what is undo-logged does not depend on how many rows (for a
    // row) or columns (for a column) are there already.
    std::vector<std::size_t> rowLogs;
    std::vector<std::size_t> colLogs;
    for (const int existing : {3, 30}) {
        // One size varies and the other stays at 4, so both rounds add a row of four cells and a
        // column of four cells, and a difference in cost can come just from what was there before.
        TABNOT* rowTable = MakeTable(existing, 4);
        TABNOT* colTable = MakeTable(4, existing);
        TABNOT_row* row = NewRow();
        TABNOT_col* col = NewCol();
        // The new row and column already exist at this point, so the counts cover the adding and
        // not their creation.
        OM::OM_UNDO_set_mark();
        std::size_t before = OM::OM_UNDO_ask_nm_records();
        rowTable->add_row(-1, row);
        rowLogs.push_back(OM::OM_UNDO_ask_nm_records() - before);
        before = OM::OM_UNDO_ask_nm_records();
        colTable->add_col(-1, col);
        colLogs.push_back(OM::OM_UNDO_ask_nm_records() - before);
    }
    // Equal counts for 3 and 30 mean that no existing row or column was logged one by one.
    EXPECT_EQ(rowLogs[0], rowLogs[1]);
    EXPECT_EQ(colLogs[0], colLogs[1]);
}

}  // namespace
