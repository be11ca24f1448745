/*
 * Runs table updates on small two by two grids and checks which steps ran, in what order, and what
 * they left behind. A test usually builds a grid, spoils some state that a step should repair,
 * logs the table with a set of flag bits, calls UPDATE_do_update, and then compares the reasons
 * fired and the state of rows, columns and cells. The steps run in the update and not at logging,
 * so grid changes and callbacks must be in place before it. Callbacks capture nothing and get
 * their state through a pointer.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/update.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "table/update_test_support.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/text.hpp"

using namespace Orvik;
using RowColTest::BuildGrid;
using RowColTest::Grid;
using UpdateTest::ReasonLog;
using UpdateTest::SetAutomaticUpdate;

namespace {

// Sets up the host first and the table module on top of it, and makes the grid whose marks tell
// whether the row and column steps ran.
class UpdateCycleTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
    }
    // Rows and columns start resized and with a stale grid position, so that their update steps
    // show.
    Grid MakeGrid(ClassId tableClass = TABNOTClassId) {
        // Row heights 1.0 and 2.0, column widths 3.0 and 4.0. A column step that runs therefore
        // leaves 3.0 + 4.0 = 7.0 as the grid position of the second column.
        Grid grid = BuildGrid({1.0, 2.0}, {3.0, 4.0}, 0, tableClass);
        // Writing back the height a row already has marks it as resized without changing the
        // layout.
        for (TABNOT_row* row : grid.rows) row->set_height(row->ask_height());
        for (TABNOT_col* col : grid.cols) {
            col->set_width(col->ask_width());
            // No sum of the widths gives 99.0, so finding it after a cycle means that the column
            // step did not run.
            col->set_grid_x(99.0);
        }
        return grid;
    }
};

// Spelt as ReasonLog writes them and in row order, the order expected of the cell pass. The digits
// at positions 5 and 7 are read back as row and column, so both indices must stay below ten.
const std::vector<std::string> kCells = {"cell 0,0", "cell 0,1", "cell 1,0", "cell 1,1"};

// Puts the table's own two reasons round the inner ones: Around({}) is "pre", "post", and
// Around(kCells) has six entries.
std::vector<std::string> Around(const std::vector<std::string>& inner) {
    std::vector<std::string> events{"pre"};
    events.insert(events.end(), inner.begin(), inner.end());
    events.push_back("post");
    return events;
}

// One set of logged flags with the table's settings, and the outcome: the events in order, and
// whether the marks set by MakeGrid on rows and columns were cleared.
struct CycleCase {
    const char* name;
    int flags;
    bool automaticUpdate;
    bool subclass;
    std::vector<std::string> events;
    bool rowsInitialised;
    bool colsUpdated;
};

TEST_F(UpdateCycleTest, FlagsChooseTheStepsOfTheCycle) {
    // 0x5F holds the row bit 0x1, the column bit 0x4 and both cell bits, 0x8 and 0x10, so all the
    // effects show at once. The three cell cases give equal events; how they differ is tested
    // separately below. With automatic update off not even "pre" and "post" fire, unless the extra
    // bit in 0x10005F is set or the table is of the subclass.
    const CycleCase cases[] = {
        {"nothing logged set", 0x5F, true, false, Around(kCells), true, true},
        {"cells", 0x8, true, false, Around(kCells), false, false},
        {"cells too", 0x10, true, false, Around(kCells), false, false},
        {"cells initialised first", 0x18, true, false, Around(kCells), false, false},
        {"rows", 0x1, true, false, Around({}), true, false},
        {"columns", 0x4, true, false, Around({}), false, true},
        {"split without new sections", 0x22, true, false, Around({}), false, false},
        {"automatic update off", 0x5F, false, false, {}, false, false},
        {"automatic update off, forced", 0x10005F, false, false, Around(kCells), true, true},
        {"automatic update off, subclass", 0x5F, false, true, Around(kCells), true, true},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid = MakeGrid(c.subclass ? RowColTest::SubTableClassId : TABNOTClassId);
        SetAutomaticUpdate(grid.table, c.automaticUpdate);
        // Built after the grid, whose cells it names. It is destroyed at the end of each pass
        // through the loop, which removes its callbacks before the next case.
        ReasonLog log(grid);
        TABNOT_log(grid.table, c.flags);
        UPDATE_do_update();

        EXPECT_EQ(log.events, c.events);
        for (const TABNOT_row* row : grid.rows)
            EXPECT_EQ(row->ask_has_resized(), !c.rowsInitialised);
        // The columns share the proof: the first shows whether the resized mark was cleared, the
        // second whether the stale position was replaced.
        EXPECT_EQ(grid.cols[0]->ask_has_resized(), !c.colsUpdated);
        EXPECT_DOUBLE_EQ(grid.cols[1]->ask_grid_x(), c.colsUpdated ? 7.0 : 99.0);
        // More events than "pre" and "post" means that cells took part.
        const bool cellsRan = c.events.size() > 2;
        for (const std::string& name : kCells) {
            // For "cell 1,0" the characters at 5 and 7 are '1' and '0', which gives row 1, column
            // 0.
            const TABNOT_cell* cell = grid.cell(name[5] - '0', name[7] - '0');
            // New cells wait for an update, so one that still waits was not reached by the cell
            // pass.
            EXPECT_EQ(cell->should_update(), !cellsRan) << name;
        }
    }
}

// With both cell bits every cell is initialised before the first one updates, so a cell that
// updated before the cycle is already waiting when the first cell runs.
TEST_F(UpdateCycleTest, BothCellBitsInitialiseEveryCellBeforeTheFirstUpdate) {
    // lastWaiting is what the first cell's pre-update call must find. With a single cell bit the
    // last cell has not been reset by then and still counts as updated.
    for (const auto& [flags, lastWaiting] : {std::pair{0x8, false}, {0x10, false}, {0x18, true}}) {
        SCOPED_TRACE(flags);
        Grid grid = MakeGrid();
        TABNOT_cell* last = grid.cell(1, 1);
        // Updated alone beforehand, so that a waiting state seen later must come from the cycle's
        // own initialising.
        last->do_update(true);
        ASSERT_FALSE(last->should_update());
        struct Probe {
            TABNOT_cell* first;
            TABNOT_cell* last;
            std::vector<bool> seen;
        } probe{grid.cell(0, 0), last, {}};
        const CALLBACK_handle_t handle = CALLBACK_add_function(
            TABNOT_ask_callback_reason(TABNOT_cell_pre_update_reason),
            [](int, void* data, void* self) {
                auto* p = static_cast<Probe*>(self);
                // The reason fires for the other cells too; the comparison picks out the call for
                // the first one.
                if (data == p->first) p->seen.push_back(p->last->should_update());
                return 0;
            },
            &probe);
        TABNOT_log(grid.table, flags);
        UPDATE_do_update();
        // probe lives only for this pass of the loop, so the callback that points to it must go
        // first.
        CALLBACK_remove_function(handle);
        // Comparing with a vector of one entry also proves that the first cell ran exactly once.
        EXPECT_EQ(probe.seen, std::vector<bool>{lastWaiting});
    }
}

// The loggings stay two entries, and 0x1 and 0x4 are united to 0x5 when the flags are asked for.
// The object given with a logging is stored at its entry's index: NULL_TAG at 0 for the plain
// logging, the cell's tag at 1.
TEST_F(UpdateCycleTest, FlagsOfTwoLoggingsAreUnitedAndNothingLoggedGivesTheTableSet) {
    Grid grid = MakeGrid();
    EXPECT_EQ(grid.table->ask_update_flags(), TABNOT_FLAGS_NOTHING_LOGGED);
    TABNOT_log(grid.table, 0x1);
    TABNOT_log_with_object(grid.table, 0x4, grid.cell(0, 0));
    EXPECT_EQ(grid.table->ask_update_flags(), 0x5);
    EXPECT_EQ(UPDATE_ask_int_app_data_object(grid.table->GetTag(), 0), NULL_TAG);
    EXPECT_EQ(UPDATE_ask_int_app_data_object(grid.table->GetTag(), 1), grid.cell(0, 0)->GetTag());

    // 0x5 has no cell bit, so no cell event may stand between "pre" and "post".
    ReasonLog log(grid);
    UPDATE_do_update();
    EXPECT_EQ(log.events, Around({}));
    // The table's update logs its section for the host's update.
    EXPECT_EQ(UPDATE_ask_updated_objects_for_test(),
              (std::vector<Tag>{grid.table->GetTag(), grid.section->GetTag()}));
}

// The section and the row are passed over silently, while for a table or a cell the class chooses
// the flags. The subclass grid shows that a derived table counts as a table.
TEST_F(UpdateCycleTest, EditOperationsLogTablesAndCellsOnly) {
    Grid grid = MakeGrid(RowColTest::SubTableClassId);
    TABNOT_log_for_edit_operation(grid.section);
    TABNOT_log_for_edit_operation(grid.rows[0]);
    EXPECT_FALSE(UPDATE_is_object_logged(grid.section->GetTag()));
    EXPECT_FALSE(UPDATE_is_object_logged(grid.rows[0]->GetTag()));

    TABNOT_log_for_edit_operation(grid.table);
    TABNOT_log_for_edit_operation(grid.cell(0, 1));
    EXPECT_EQ(grid.table->ask_update_flags(), TABNOT_FLAGS_EDIT_TABLE);
    EXPECT_EQ(grid.cell(0, 1)->ask_update_flags(), TABNOT_FLAGS_EDIT_CELL);

    // A cell of a derived class is logged as a cell.
    const Tag shadow = OM_create_object(TABNOT_shadow_cellClassId);
    // This cell was put in no grid, so its flags are read from the host's log by tag: one entry,
    // holding the cell flags.
    TABNOT_log_for_edit_operation(TAG_ask_pointer_of_tag(shadow));
    EXPECT_EQ(UPDATE_ask_int_app_data_count(shadow), 1);
    EXPECT_EQ(UPDATE_ask_int_app_data_item(shadow, 0), TABNOT_FLAGS_EDIT_CELL);
}

// PerformUpdate runs at once, without a logging or UPDATE_do_update, and gets past the setting
// that leaves a logged table untouched. The table must not stay logged afterwards, or it would
// come up again in the host's next update.
TEST_F(UpdateCycleTest, PerformUpdateRunsTheWholeCycleOfATableWhoseAutomaticUpdateIsOff) {
    Grid grid = MakeGrid();
    SetAutomaticUpdate(grid.table, false);
    ReasonLog log(grid);
    grid.table->PerformUpdate();
    EXPECT_EQ(log.events, Around(kCells));
    EXPECT_FALSE(UPDATE_is_object_logged(grid.table->GetTag()));
}

// A table logged again after its update in a run is updated again in the same run.
TEST_F(UpdateCycleTest, LoggingAfterTheUpdateStartsANewEntry) {
    Grid grid = MakeGrid();
    // Counts the post-update calls and logs the table again from inside the first of them.
    struct Relog {
        TABNOT* table;
        int times;
    } relog{grid.table, 0};
    CALLBACK_add_function(
        TABNOT_ask_callback_reason(TABNOT_post_update_reason),
        [](int, void*, void* self) {
            auto* r = static_cast<Relog*>(self);
            // The first call takes times from 0 to 1 and logs; the second takes it from 1 to 2 and
            // does not. Logging in every call would keep the run from ending.
            if (r->times++ == 0) TABNOT_log(r->table, 0x1);
            return 0;
        },
        &relog);
    TABNOT_log(grid.table, 0x8);
    UPDATE_do_update();
    EXPECT_EQ(relog.times, 2);
}

// Settings of the table and its first row, and how many of the two rows remain after the rows
// step.
struct RemovedRowCase {
    const char* name;
    bool subclass;
    bool locked;
    bool contentsLocked;
    int rowsLeft;
};

// A removed unlocked row goes; a locked one is shown by the table's method; a table whose
// contents are locked, or a subclass, keeps it.
TEST_F(UpdateCycleTest, RowsTheUserRemovedAreHandledByTheRowsStep) {
    const RemovedRowCase cases[] = {
        {"unlocked", false, false, false, 1},
        {"locked, struck through", false, true, false, 2},
        {"contents locked", false, false, true, 2},
        {"subclass", true, false, false, 2},
    };
    for (const RemovedRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid = MakeGrid(c.subclass ? RowColTest::SubTableClassId : TABNOTClassId);
        // Read first and written back whole, so that the preferences not set here keep their
        // values.
        Table::Note::TabularNotePreferences prefs;
        grid.table->AskPreferences(&prefs);
        prefs.lock_contents = c.contentsLocked;
        prefs.locked_deleted_row_method = Table::Note::LockedDeletedRowMethodStrikeThrough;
        grid.table->SetPreferences(&prefs);
        // The mark alone removes nothing; the row stays in the table until the rows step deals
        // with it.
        grid.rows[0]->SetManuallyRemoved(true);
        grid.rows[0]->store_m_locked(c.locked);
        TABNOT_log(grid.table, 0x1);
        UPDATE_do_update();
        EXPECT_EQ(grid.table->ask_nm_rows(), c.rowsLeft);
        if (c.rowsLeft == 2) {
            // Looked at only while both rows remain, since grid.rows[0] is the row that may have
            // gone. A row kept for another reason than its lock must not be struck through.
            EXPECT_EQ(grid.rows[0]->att_m_strikethru(), c.locked);
        }
    }
}

// The user did not remove the second row, so nothing sets the marks again after the reset and both
// must be gone at the end.
TEST_F(UpdateCycleTest, TheRowsStepResetsTheDisplayOfRowsFirst) {
    Grid grid = MakeGrid();
    grid.rows[1]->SetStrikethru(true);
    grid.rows[1]->SetBlanked(true);
    TABNOT_log(grid.table, 0x1);
    UPDATE_do_update();
    EXPECT_FALSE(grid.rows[1]->att_m_strikethru());
    EXPECT_FALSE(grid.rows[1]->IsBlanked());
}

// Cells blanked by an earlier cycle are shown and updated again; those of a locked row the user
// removed are blanked by the table's method and left out. Without a listener the cells are reset
// in the cell pass itself, with one before the pre-update call: both give the same cells.
TEST_F(UpdateCycleTest, TheCellPassShowsCellsAgainAndLeavesOutThoseOfBlankedRows) {
    for (const bool listened : {false, true}) {
        for (const bool removedRow : {false, true}) {
            SCOPED_TRACE(std::string(listened ? "listened" : "unheard") +
                         (removedRow ? ", removed row" : ""));
            Grid grid = MakeGrid();
            Table::Note::TabularNotePreferences prefs;
            grid.table->AskPreferences(&prefs);
            prefs.locked_deleted_row_method = Table::Note::LockedDeletedRowMethodBlank;
            grid.table->SetPreferences(&prefs);
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 2; ++c) {
                    // Updated and then blanked, the state in which an earlier cycle's hidden cell
                    // would be found.
                    grid.cell(r, c)->do_update(true);
                    grid.cell(r, c)->SetBlanked(true);
                }
            // Both marks are needed: without the lock the rows step would remove the row and not
            // blank it.
            if (removedRow) {
                grid.rows[0]->SetManuallyRemoved(true);
                grid.rows[0]->store_m_locked(true);
            }
            // The listener does nothing; its being registered is what changes the way the cells
            // are reset. 0 stands for no handle, which the removal below relies on.
            const CALLBACK_handle_t handle =
                listened ? CALLBACK_add_function(
                               TABNOT_ask_callback_reason(TABNOT_pre_update_reason),
                               [](int, void*, void*) { return 0; }, nullptr)
                         : 0;
            TABNOT_log(grid.table, TABNOT_FLAGS_EDIT_TABLE);
            UPDATE_do_update();
            if (handle) CALLBACK_remove_function(handle);
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 2; ++c) {
                    // Cells of the removed row must stay blanked and end waiting, the sign that
                    // the pass left them out. The others must end shown and updated.
                    const bool hidden = removedRow && r == 0;
                    EXPECT_EQ(grid.cell(r, c)->IsBlanked(), hidden) << r << "," << c;
                    EXPECT_EQ(grid.cell(r, c)->should_update(), hidden) << r << "," << c;
                }
        }
    }
}

}  // namespace

namespace {

// What an update leaves in a grid's cells and lines.
struct Outcome {
    std::vector<std::string> evals;
    std::vector<float> aspects;
    // Row heights in row order, then column widths.
    std::vector<double> sizes;
    // Compares exactly, with no tolerance: both ways of updating must give the same numbers, not
    // merely close ones.
    bool operator==(const Outcome&) const = default;
};

// Texts and ratios go in row by row, so with two columns entry 3 belongs to the cell at 1,1.
Outcome OutcomeOf(const Grid& grid) {
    Outcome outcome;
    for (int r = 0; r < static_cast<int>(grid.rows.size()); ++r) {
        outcome.sizes.push_back(grid.rows[r]->ask_height());
        for (int c = 0; c < static_cast<int>(grid.cols.size()); ++c) {
            TEXT_owned_t eval(grid.cell(r, c)->ask_eval_string());
            outcome.evals.emplace_back(TEXT_ask_utf8(eval.get()));
            outcome.aspects.push_back(grid.cell(r, c)->att_text_aspect_ratio());
        }
    }
    for (const TABNOT_col* col : grid.cols) outcome.sizes.push_back(col->ask_width());
    return outcome;
}

// GoogleTest finds this function by its name and uses it when a comparison fails. Aspect ratios
// are compared but not printed, so outcomes that print alike may still differ.
void PrintTo(const Outcome& outcome, std::ostream* out) {
    for (const std::string& eval : outcome.evals) *out << '"' << eval << "\" ";
    for (const double size : outcome.sizes) *out << size << ' ';
}

}  // namespace

// Every cell logged for its own update, then the table: the table's cell pass leaves out the cells
// that updated alone right before it only where updating them again would change nothing. A
// listener of the cells' logging keeps it from leaving any out, so both must end the same.
TEST_F(UpdateCycleTest, CellsUpdatedAloneRightBeforeTheTableEndAsIfUpdatedAgain) {
    struct Cell {
        int row, col;
        const char* text;
        std::vector<int> fitMethods;
    };
    // Must outlive cases, which keeps pointers taken from wordy.c_str().
    const std::string wordy = "words that take more than one line of this cell when wrapped";
    const struct {
        const char* name;
        std::vector<Cell> cells;
    } cases[] = {
        {"texts only", {{0, 0, "1.5", {}}, {0, 1, "abc", {}}, {1, 1, "x  ", {}}}},
        // The later cell's update sizes the line of the earlier one.
        {"wrapped beside a growing row",
         {{0, 0, "one two three four", {3}}, {0, 1, wordy.c_str(), {3, 6}}}},
        {"truncated above a widening column",
         {{0, 0, "one two three four", {8}}, {1, 0, wordy.c_str(), {7}}}},
    };
    for (const auto& c : cases) {
        // Indexed by listened: 0 where cells may be left out, 1 where the listener makes them all
        // run again.
        Outcome outcomes[2];
        for (const bool listened : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (listened ? ", listened" : ""));
            // Lines about one line of text high and a dozen characters wide.
            Grid grid = BuildGrid({0.1, 0.1}, {0.5, 0.5});
            for (const Cell& cell : c.cells) {
                TEXT_owned_t text(TEXT_create(cell.text));
                grid.cell(cell.row, cell.col)->set_cell_text_dont_notify(text.get());
                grid.cell(cell.row, cell.col)
                    ->set_fit_methods(static_cast<int>(cell.fitMethods.size()),
                                      cell.fitMethods.data());
            }
            // Has to be registered before the cells are logged below, as it is their logging that
            // it listens to.
            const CALLBACK_handle_t handle =
                listened ? CALLBACK_add_function(
                               TABNOT_ask_callback_reason(TABNOT_cell_post_log_reason),
                               [](int, void*, void*) { return 0; }, nullptr)
                         : 0;
            // The cells go before the table, so that they update alone just ahead of its cell
            // pass.
            for (int r = 0; r < 2; ++r)
                for (int col = 0; col < 2; ++col) TABNOT_log_for_edit_operation(grid.cell(r, col));
            TABNOT_log_for_edit_operation(grid.table);
            UPDATE_do_update();
            if (handle) CALLBACK_remove_function(handle);
            // Whether left out or updated again, no cell may still be waiting.
            for (int r = 0; r < 2; ++r)
                for (int col = 0; col < 2; ++col)
                    EXPECT_FALSE(grid.cell(r, col)->should_update()) << r << "," << col;
            outcomes[listened] = OutcomeOf(grid);
        }
        EXPECT_EQ(outcomes[0], outcomes[1]) << c.name;
    }
}
