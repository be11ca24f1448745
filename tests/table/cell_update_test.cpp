/*
 * Checks how a table cell works out its evaluated text and how an edit spreads from the cell to
 * its section or table. The fixture holds one small grid; a listener on the post-update reason
 * hands a cell the text to format, and a test then reads the evaluated string, the should_update
 * mark, the update log or the number of undo records. Some tests call init_update and do_update on
 * a cell directly, others log an object and let UPDATE_do_update run the cycle. Listeners and
 * pinned text boxes are registered outside the fixture, so a listener has to be removed before
 * what it points to goes away.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/update.hpp"
#include "molvane/drawings.hpp"
#include "orlith/measure.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "table/update_test_support.hpp"

using namespace Orvik;
using RowColTest::BuildGrid;
using RowColTest::Grid;
using UpdateTest::ReasonLog;

namespace {

// The caller owns the text that ask_eval_string returns. It is converted to UTF-8 before it is
// freed, and skipping the free would trip the leak check in TearDown.
std::string EvalOf(const TABNOT_cell* cell) {
    TEXT_s* text = cell->ask_eval_string();
    const std::string utf8 = TEXT_ask_utf8(text);
    TEXT_free(text);
    return utf8;
}

// One row of height 5 and two columns of width 10; the first cell's text is 1 high with aspect
// ratio 1 and it has no fit methods, so its border spaces are 0.5 each way.
class CellUpdateTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
        grid = BuildGrid({5.0}, {10.0, 10.0});
        // With automatic update off, a cell logged with nothing gets no update flags at all, so
        // the tests of a cell's own update depend on this.
        UpdateTest::SetAutomaticUpdate(grid.table, true);
        cell = grid.cell(0, 0);
        TABNOT_cell_prefs_t prefs{};
        cell->ask_prefs(&prefs);
        prefs.text_height = 1.0;
        prefs.text_aspect_ratio = 1.0;
        prefs.nm_fit_methods = 0;
        cell->set_prefs(&prefs);
        // Freed only after set_prefs has read it, because the structure holds texts of its own,
        // such as the prefix.
        cell->free_prefs(&prefs);
        // Counted last, so that the texts the grid and the new preferences hold belong to the
        // baseline and only later ones count as leaks.
        liveTexts = TEXT_ask_nm_live_texts();
    }
    void TearDown() override {
        // The listener carries a pointer to this fixture, so it must not stay registered after the
        // test ends. A handle of 0 means that none was added.
        if (replacer) CALLBACK_remove_function(replacer);
        EXPECT_EQ(TEXT_ask_nm_live_texts(), liveTexts) << "texts leaked";
        HostTest::TearDown();
    }

    // From now on a listener of the post-update reason hands the cell this text.
    void ReplaceWith(std::string text) {
        // Kept in a member because the listener reads it at every call, long after the argument is
        // gone. Each call creates a new text and leaves it in the record without freeing it; the
        // leak check expects the update to release it.
        replacement = std::move(text);
        // Only one handle is remembered. A test that calls this again must first remove the old
        // listener, or that one stays registered with nothing left to remove it by.
        replacer = CALLBACK_add_function(
            TABNOT_ask_callback_reason(TABNOT_cell_post_update_reason),
            [](int, void* data, void* self) {
                auto* record = static_cast<TABNOT_cell_post_update_data_t*>(data);
                record->replacement =
                    TEXT_create(static_cast<CellUpdateTest*>(self)->replacement.c_str());
                return 0;
            },
            this);
    }
    // A plain function pointer takes only lambdas without captures, so a change cannot read
    // variables of the test.
    void SetPref(void (*change)(TABNOT_cell_prefs_t&)) { SetPrefOf(cell, change); }
    // Reads the preferences out, changes that copy and writes it back whole, so the cell keeps
    // every setting the change does not touch. A text the change puts in is released by free_prefs
    // with the rest.
    static void SetPrefOf(TABNOT_cell* of, void (*change)(TABNOT_cell_prefs_t&)) {
        TABNOT_cell_prefs_t prefs{};
        of->ask_prefs(&prefs);
        change(prefs);
        of->set_prefs(&prefs);
        of->free_prefs(&prefs);
    }
    // The text, 1 high with aspect ratio 1 and no fit methods, in the cell.
    static void SetPlainText(TABNOT_cell* of, const char* text) {
        SetPrefOf(of, [](TABNOT_cell_prefs_t& p) {
            p.text_height = 1.0;
            p.text_aspect_ratio = 1.0;
            p.nm_fit_methods = 0;
        });
        // The owner frees the text when this helper returns, so the pointer is lent only for the
        // call.
        const TEXT_owned_t owned(TEXT_create(text));
        of->set_cell_text(owned.get());
    }
    // init_update sets the cell's mark back first. Without it a second call in the same test would
    // find the cell already updated, and do_update would return 0 and leave the old string.
    std::string ForcedUpdate() {
        cell->init_update();
        cell->do_update(true);
        return EvalOf(cell);
    }

    Grid grid;
    TABNOT_cell* cell = nullptr;
    std::size_t liveTexts = 0;
    std::string replacement;
    CALLBACK_handle_t replacer = 0;
};

// ---- The cell logged by itself -----------------------------------------------------------------

TEST_F(CellUpdateTest, EditedCellWithoutSizeChangeLogsOnlyItsSection) {
    ReasonLog log(grid);
    // The edit is logged before update() runs. With the size unchanged, the cell is updated in
    // place and only its section is logged for what follows; the table stays out of the log.
    TABNOT_log_for_edit_operation(cell);
    EXPECT_EQ(cell->update(), 1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"cell 0,0", "logged 0,0"}));
    EXPECT_FALSE(cell->should_update());
    EXPECT_TRUE(UPDATE_is_object_logged(grid.section->GetTag()));
    EXPECT_FALSE(UPDATE_is_object_logged(grid.table->GetTag()));
}

using Resize = int (*)(int, void*, void*);

TEST_F(CellUpdateTest, SizeThatChangedLogsTheTableWithTheCellFlagsAndTheTableSet) {
    // Each listener resizes in the middle of the cell's update, so the size afterwards differs
    // from the size before: the row goes from 5 to 8, then the column from 10 to 12. The row keeps
    // its 8 in the second case, which leaves the width as the only change there.
    const struct {
        const char* what;
        Resize resize;
    } cases[] = {
        {"row grew",
         [](int, void* data, void*) {
             static_cast<TABNOT_cell_post_update_data_t*>(data)->cell->ask_row()->set_height(8.0);
             return 0;
         }},
        {"column widened",
         [](int, void* data, void*) {
             static_cast<TABNOT_cell_post_update_data_t*>(data)->cell->ask_col()->set_width(12.0);
             return 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves the table logged. Without this the second would start with its
        // flags already there, and the count of one item would prove nothing.
        UPDATE_unlog_object(grid.table->GetTag());
        const CALLBACK_handle_t resize = CALLBACK_add_function(
            TABNOT_ask_callback_reason(TABNOT_cell_post_update_reason), c.resize, nullptr);
        TABNOT_log_for_edit_operation(cell);
        EXPECT_EQ(cell->update(), 1);
        CALLBACK_remove_function(resize);
        ASSERT_EQ(UPDATE_ask_int_app_data_count(grid.table->GetTag()), 1);
        // The two flags arrive joined in a single integer, not as two items.
        EXPECT_EQ(UPDATE_ask_int_app_data_item(grid.table->GetTag(), 0),
                  TABNOT_FLAGS_EDIT_CELL | TABNOT_FLAGS_NOTHING_LOGGED);
        EXPECT_FALSE(UPDATE_is_object_logged(grid.section->GetTag()));
    }
}

TEST_F(CellUpdateTest, MergeParentWatchesTheLastRowAndColumnOfItsRange) {
    const Grid merged = BuildGrid({5.0, 5.0}, {10.0, 10.0});
    UpdateTest::SetAutomaticUpdate(merged.table, true);
    TABNOT_cell* parent = merged.cell(0, 0);
    // The four cells form one merged range, with the parent at row 0, column 0 and the far corner
    // at row 1, column 1.
    parent->insert_merged_cell_children(0, merged.cell(1, 0)->GetTag());
    parent->insert_merged_cell_children(1, merged.cell(0, 1)->GetTag());
    parent->insert_merged_cell_children(2, merged.cell(1, 1)->GetTag());
    const Resize growLast = [](int, void* data, void*) {
        TABNOT_cell* cell = static_cast<TABNOT_cell_post_update_data_t*>(data)->cell;
        TABNOT_row* first = nullptr;
        TABNOT_row* last = nullptr;
        TABNOT_col* firstCol = nullptr;
        TABNOT_col* lastCol = nullptr;
        cell->ask_merge_cell_limits(&first, &last, &firstCol, &lastCol);
        // Only the last row grows, from 5 to 8, while the parent's own row keeps its height. An
        // update that compared just the parent's row and column would miss the change and not log
        // the table.
        last->set_height(8.0);
        return 0;
    };
    const CALLBACK_handle_t resize = CALLBACK_add_function(
        TABNOT_ask_callback_reason(TABNOT_cell_post_update_reason), growLast, nullptr);
    TABNOT_log_for_edit_operation(parent);
    EXPECT_EQ(parent->update(), 1);
    CALLBACK_remove_function(resize);
    // The table cycle that moves the rows below runs.
    ASSERT_TRUE(UPDATE_is_object_logged(merged.table->GetTag()));
    EXPECT_EQ(UPDATE_ask_int_app_data_item(merged.table->GetTag(), 0),
              TABNOT_FLAGS_EDIT_CELL | TABNOT_FLAGS_NOTHING_LOGGED);
}

TEST_F(CellUpdateTest, FlagsOfACellLoggedWithNothingFollowTheTablesAutomaticUpdate) {
    EXPECT_EQ(cell->ask_update_flags(), TABNOT_UPDATE_FORCE_CELL);
    UpdateTest::SetAutomaticUpdate(grid.table, false);
    EXPECT_EQ(cell->ask_update_flags(), 0);
}

// Once the table has run its cycle in this run, the cell's own update leaves it to the table.
TEST_F(CellUpdateTest, CellOfATableAlreadyUpdatedInTheRunIsNotUpdatedAgain) {
    // Both the table and the cell are logged before the run, so the cell has a cycle of its own to
    // skip.
    TABNOT_log(grid.table, 0x1);
    TABNOT_log_for_edit_operation(cell);
    ReasonLog log(grid);
    UPDATE_do_update();
    // No "cell 0,0" entry stands between the two table events, so neither the table's cycle with
    // this flag nor the cell's own turn updated the cell. Its mark therefore stays as it was.
    EXPECT_EQ(log.events, (std::vector<std::string>{"pre", "post"}));
    EXPECT_TRUE(cell->should_update());
}

TEST_F(CellUpdateTest, CellWithoutATableIsNotUpdated) {
    TABNOT_cell_prefs_t prefs{};
    cell->ask_prefs(&prefs);
    // Created straight in the part, so it has no row, column or table to be measured against.
    TABNOT_cell* loose = TABNOT_cellFactory::object(grid.part, 61, &prefs);
    cell->free_prefs(&prefs);
    EXPECT_EQ(loose->update(), 0);
}

// ---- do_update ---------------------------------------------------------------------------------

TEST_F(CellUpdateTest, ListenersReplacementIsFormattedWithoutAffixes) {
    SetPref([](TABNOT_cell_prefs_t& p) {
        // The copy owns its prefix, so the old text has to be freed before the pointer is
        // overwritten. The new one is freed with the copy in SetPrefOf.
        TEXT_free(p.prefix);
        p.prefix = TEXT_create("[");
    });
    ReplaceWith("abc");
    // The result is "abc" and not "[abc": the prefix set above is left off a text that a listener
    // supplied.
    EXPECT_EQ(ForcedUpdate(), "abc");
}

TEST_F(CellUpdateTest, UnforcedUpdateOfAPlainTableKeepsTheEvalString) {
    ReplaceWith("abc");
    const std::unique_ptr<TEXT_s, void (*)(TEXT_s*)> before(TEXT_create("old"), TEXT_free);
    cell->set_eval_string(before.get());
    // Unforced, the call returns 0 before the listener's text is used, so both the string and the
    // mark stay as they were.
    EXPECT_EQ(cell->do_update(false), 0);
    EXPECT_EQ(EvalOf(cell), "old");
    EXPECT_TRUE(cell->should_update());
}

TEST_F(CellUpdateTest, HiddenAndBlankedCellsKeepTheirEvalString) {
    // Both strings end in blanks, so the test also shows that the kept string is not even trimmed.
    ReplaceWith("abc   ");
    const std::unique_ptr<TEXT_s, void (*)(TEXT_s*)> before(TEXT_create("old  "), TEXT_free);
    cell->set_eval_string(before.get());
    SetPref([](TABNOT_cell_prefs_t& p) { p.is_hidden = true; });
    // A hidden cell returns 1 although its string is kept and its mark is not set, so the return
    // value alone does not tell that a text was formatted.
    EXPECT_EQ(cell->do_update(true), 1);
    EXPECT_EQ(EvalOf(cell), "old  ");
    EXPECT_TRUE(cell->should_update());

    SetPref([](TABNOT_cell_prefs_t& p) { p.is_hidden = false; });
    // Hiding is switched off first, so that blanking alone accounts for the 0 below.
    cell->SetBlanked(true);
    EXPECT_EQ(cell->do_update(true), 0);
    EXPECT_EQ(EvalOf(cell), "old  ");
}

TEST_F(CellUpdateTest, ForcedUpdateBringsTheTableUpToDate) {
    grid.table->SetOutOfDate(true);
    // Set after the table was put out of date, so undoing to it brings back that state and not the
    // one before.
    const int mark = OM::OM_UNDO_set_mark();
    EXPECT_EQ(cell->do_update(false), 0);
    EXPECT_TRUE(grid.table->GetOutOfDateFlag()) << "unforced, a plain table's cell does nothing";
    EXPECT_EQ(cell->do_update(true), 1);
    EXPECT_FALSE(grid.table->GetOutOfDateFlag());
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_TRUE(grid.table->GetOutOfDateFlag()) << "the change is undo-logged";
}

TEST_F(CellUpdateTest, SecondUpdateInOneCycleDoesNothing) {
    ReasonLog log(grid);
    EXPECT_EQ(cell->do_update(true), 1);
    // The first call set the cell's mark, so the second returns 0 and fires no further event. Only
    // init_update opens the cell for another update.
    EXPECT_EQ(cell->do_update(true), 0);
    EXPECT_EQ(log.events, std::vector<std::string>{"cell 0,0"});
}

// The text is what the listener supplies, the version is the cell's algorithm version, and trimmed
// is the evaluated string expected.
struct TrimCase {
    const char* text;
    int version;
    bool strikethru;
    const char* trimmed;
};

TEST_F(CellUpdateTest, TrailingBlanksAreTrimmed) {
    // Strikethrough keeps trailing blanks. "<Bx>" goes together with the blank after it but
    // shields the two before it, while "<Cx>" and "<x$>" end the trimming and stay. Version 61
    // also trims the wide blanks U+3000 and U+2003; version 50 takes only the plain blank after
    // U+3000. A text of nothing but blanks keeps its first character, so " \t" becomes " " and
    // never an empty string.
    const TrimCase cases[] = {
        {"ab  ", 61, false, "ab"},
        {"ab \t\n", 61, false, "ab"},
        {"ab  ", 61, true, "ab  "},
        {"ab  <Bx> ", 61, false, "ab  "},
        {"ab  <Cx>", 61, false, "ab  <Cx>"},
        {"ab <x$>", 61, false, "ab <x$>"},
        {"ab\u3000\u2003", 61, false, "ab"},
        {"ab\u3000\u2003", 50, false, "ab\u3000\u2003"},
        {"ab\u3000 ", 50, false, "ab\u3000"},
        {" \t", 61, false, " "},
    };
    // Versioned drawings keep the old version for the blank set.
    DRAWINGS_set_version_objects(true);
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.text);
        cell->SetAlgorithmVersion(c.version);
        const bool strikethru = c.strikethru;
        // The unary plus turns both lambdas into the same function pointer type, which the
        // conditional operator needs. The flag is written in both directions because the cell is
        // reused from case to case.
        SetPref(strikethru ? +[](TABNOT_cell_prefs_t& p) { p.strikethru = true; }
                           : +[](TABNOT_cell_prefs_t& p) { p.strikethru = false; });
        // ReplaceWith overwrites the handle, so the previous case's listener has to go first.
        if (replacer) CALLBACK_remove_function(replacer);
        ReplaceWith(c.text);
        EXPECT_EQ(ForcedUpdate(), c.trimmed);
    }
}

// ---- Fit methods and the "#" row
// -----------------------------------------------------------------

// "#" runs are 2 wide a character; the width 10 less the border space 0.5 takes four.
void PinHashes(int upTo) {
    // Every length gets its own box, so the search for the longest run that fits works with known
    // widths: four characters are 8 wide and fit in 9.5, five are 10 and do not.
    for (int n = 1; n <= upTo; ++n)
        TC_pin_text_box_for_test(std::string(static_cast<std::size_t>(n), '#').c_str(), 2.0 * n, 1);
}

struct FallbackCase {
    const char* name;
    const char* text;
    double textWidth;
    std::vector<int> fitMethods;
    double rowHeight;
    const char* shown;
};

TEST_F(CellUpdateTest, TextThatDoesNotFitShowsAHashPerCharacterCutToTheWidth) {
    // A width of 9.0 fits in 10 - 0.5 = 9.5, but 9.6 does not and gives "####", 8 wide. The two
    // accented letters take four bytes in UTF-8 yet give two hashes, since characters are counted.
    // With a row height of 0 there is no size to cut to, so all eight hashes stay.
    const FallbackCase cases[] = {
        {"fits", "abcdefgh", 9.0, {}, 5.0, "abcdefgh"},
        {"border space counts", "abcdefgh", 9.6, {}, 5.0, "####"},
        {"too wide", "abcdefgh", 20.0, {}, 5.0, "####"},
        {"invalid methods skipped", "abcdefgh", 20.0, {0, 9, -3, 100}, 5.0, "####"},
        {"fewer characters than fit", "\u00e4\u00f6", 20.0, {}, 5.0, "##"},
        {"no size: not cut", "abcdefgh", 20.0, {}, 0.0, "########"},
    };
    PinHashes(8);
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        TC_pin_text_box_for_test(c.text, c.textWidth, 1.0);
        // With an empty list the count is 0, so the pointer, which may then be null, has nothing
        // to offer.
        cell->set_fit_methods(static_cast<int>(c.fitMethods.size()), c.fitMethods.data());
        // Set for every case, so that a height of 0 does not carry over into another one.
        grid.rows[0]->set_height(c.rowHeight);
        if (replacer) CALLBACK_remove_function(replacer);
        ReplaceWith(c.text);
        EXPECT_EQ(ForcedUpdate(), c.shown);
    }
}

TEST_F(CellUpdateTest, TextTooHighAlsoFallsBack) {
    PinHashes(3);
    // The width of 3 fits easily, but 4.6 is more than the 5 - 0.5 = 4.5 of height left. Three
    // hashes are 6 wide and 1 high, so none is cut.
    TC_pin_text_box_for_test("abc", 3.0, 4.6);
    ReplaceWith("abc");
    EXPECT_EQ(ForcedUpdate(), "###");
}

// ---- Algorithm versions
// --------------------------------------------------------------------------

struct VersionCase {
    int version;
    bool versionedDrawings;
    int after;
    int tableUpdates;
};

// The other product's -61 is current: upgrading it again would log the table inside its own
// cycle for ever.
TEST_F(CellUpdateTest, OldCellsUpgradeTheirTableOnceAndCurrentOnesNever) {
    // A current cell costs one table update. From 51 the first cycle upgrades to 61 and logs the
    // table again, which makes two; -51 keeps its sign and ends at -61. With versioned drawings 51
    // stays 51 and one update is enough.
    const VersionCase cases[] = {
        {61, false, 61, 1},   {-61, false, -61, 1}, {51, false, 61, 2},
        {-51, false, -61, 2}, {51, true, 51, 1},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.version);
        DRAWINGS_set_version_objects(c.versionedDrawings);
        for (int i = 0; i < 2; ++i) grid.cell(0, i)->SetAlgorithmVersion(c.version);
        TABNOT_log(grid.table, TABNOT_FLAGS_NOTHING_LOGGED);
        ASSERT_NO_THROW(UPDATE_do_update());
        const auto& updated = UPDATE_ask_updated_objects_for_test();
        // Both cells are old in the upgrade cases, yet the count is 2 and not 3: the table is
        // logged again once, not once for each cell.
        EXPECT_EQ(std::count(updated.begin(), updated.end(), grid.table->GetTag()), c.tableUpdates);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(grid.cell(0, i)->ask_algorithm_version(), c.after);
    }
}

}  // namespace

// ---- The table's cycle ----------------------------------------------------------------------

namespace {

void FullCycle(TABNOT* table) {
    TABNOT_log(table, 0x5F);
    UPDATE_do_update();
}

}  // namespace

// Each mark ends as a reset and a forced update leave it: set for a cell that was updated, set
// back for a hidden one; undo to a mark before the cycle gives back the marks as they were.
TEST_F(CellUpdateTest, TableCycleLeavesEachMarkAsAResetAndAnUpdateWould) {
    TABNOT_cell* hidden = grid.cell(0, 1);
    SetPrefOf(hidden, [](TABNOT_cell_prefs_t& p) { p.is_hidden = true; });
    // Both marks start as the opposite of what the cycle should leave, so a cycle that left them
    // alone would fail. A stored true means that should_update answers false.
    hidden->store_has_updated(true);
    cell->store_has_updated(false);

    const int mark = OM::OM_UNDO_set_mark();
    FullCycle(grid.table);
    EXPECT_FALSE(cell->should_update());
    EXPECT_TRUE(hidden->should_update());
    // The second cycle starts from marks that are already right and must not flip them.
    FullCycle(grid.table);
    EXPECT_FALSE(cell->should_update());
    EXPECT_TRUE(hidden->should_update());
    // One undo reaches back over both cycles, since the mark was set before the first.
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_TRUE(cell->should_update());
    EXPECT_FALSE(hidden->should_update());
}

// A cell logged by itself ends with the mark its reset and update leave: set once updated, set
// back when hidden, and undo gives the old marks back. A listener of its update sees it reset;
// without one an unchanged cell records nothing for its mark.
TEST_F(CellUpdateTest, OwnUpdateLeavesTheMarkAsAResetAndAnUpdateWould) {
    TABNOT_cell* hidden = grid.cell(0, 1);
    SetPrefOf(hidden, [](TABNOT_cell_prefs_t& p) { p.is_hidden = true; });
    // Settles the grid first, so that the records counted later come from the cells' own updates
    // and not from a first formatting.
    FullCycle(grid.table);
    // Runs one whole update for each of the two cells and returns how many undo records they added
    // together.
    const auto ownUpdates = [&] {
        const std::size_t before = OM::OM_UNDO_ask_nm_records();
        for (TABNOT_cell* each : {cell, hidden}) {
            TABNOT_log_for_edit_operation(each);
            UPDATE_do_update();
        }
        return OM::OM_UNDO_ask_nm_records() - before;
    };
    std::size_t records[2] = {};
    for (const bool listened : {false, true}) {
        SCOPED_TRACE(listened);
        std::vector<bool> seen;
        // The address of the vector travels as the listener's data, so the listener is removed at
        // the end of each pass, before the vector goes out of scope.
        const CALLBACK_handle_t listener =
            listened ? CALLBACK_add_function(
                           TABNOT_ask_callback_reason(TABNOT_cell_pre_update_reason),
                           [](int, void* data, void* log) {
                               static_cast<std::vector<bool>*>(log)->push_back(
                                   static_cast<TABNOT_cell*>(data)->should_update());
                               return 0;
                           },
                           &seen)
                     : 0;
        // The hidden cell's mark was set back by the cycle above, so it is set again here and both
        // cells start each pass as updated.
        hidden->store_has_updated(true);
        const int mark = OM::OM_UNDO_set_mark();
        records[listened] = ownUpdates();
        EXPECT_FALSE(cell->should_update());
        EXPECT_TRUE(hidden->should_update());
        if (listened) {
            EXPECT_EQ(seen, (std::vector<bool>{true, true})) << "both seen reset";
        }
        OM::OM_UNDO_undo_to_mark(mark);
        EXPECT_FALSE(cell->should_update());
        EXPECT_FALSE(hidden->should_update());
        if (listener) CALLBACK_remove_function(listener);
    }
    // The hidden cell's change is recorded in both passes and cancels out. With a listener the
    // visible cell's mark really is set back and then set again, which costs one record; without
    // one its mark does not move.
    EXPECT_EQ(records[true] - records[false], 1u) << "the visible cell's mark, set back and again";
}

// A cycle of a table whose cells are up to date and stay so records no undo for the cells: the
// same number of records whatever the number of cells.
TEST_F(CellUpdateTest, UnchangedTableCycleRecordsNothingForItsCells) {
    const auto recordsOfSecondCycle = [](const Grid& table) {
        FullCycle(table.table);
        OM::OM_UNDO_set_mark();
        // The count is taken after the first cycle has brought the cells up to date, so only the
        // second cycle's records are returned.
        const std::size_t before = OM::OM_UNDO_ask_nm_records();
        FullCycle(table.table);
        return OM::OM_UNDO_ask_nm_records() - before;
    };
    const Grid small = BuildGrid({5.0}, {10.0});
    // Twelve cells against one: a single record for each cell would make the two counts differ by
    // 11.
    const Grid large = BuildGrid({5.0, 5.0, 5.0}, {10.0, 10.0, 10.0, 10.0});
    for (const Grid* table : {&small, &large}) UpdateTest::SetAutomaticUpdate(table->table, true);
    EXPECT_EQ(recordsOfSecondCycle(large), recordsOfSecondCycle(small));
}

// The table's walk over its cells measures each against its own row and column: a text that
// fits only the wider columns and the higher row falls back in the others, as each cell's own
// update has it.
TEST_F(CellUpdateTest, TheTablesWalkFitsEachCellToItsOwnRowAndColumn) {
    // The text is 9 wide and 1 high. Less the border space of 0.5, the columns leave 5.5, 11.5 and
    // 23.5 and the rows 4.5 and 0.7, so the text fits only in columns 1 and 2 of row 0.
    const Grid sized = BuildGrid({5.0, 1.2}, {6.0, 12.0, 24.0});
    UpdateTest::SetAutomaticUpdate(sized.table, true);
    PinHashes(8);
    TC_pin_text_box_for_test("abcdefgh", 9.0, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) SetPlainText(sized.cell(i, j), "abcdefgh");
    FullCycle(sized.table);
    std::vector<std::string> walked;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) walked.push_back(EvalOf(sized.cell(i, j)));
    // The strings are stored row by row, three to a row: index 1 is row 0, column 1, and index 4
    // is the cell below it.
    EXPECT_EQ(walked[1], "abcdefgh");
    EXPECT_NE(walked[0], walked[1]) << "the narrow column falls back";
    EXPECT_NE(walked[4], walked[1]) << "the low row falls back";
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE("cell " + std::to_string(i) + ", " + std::to_string(j));
            TABNOT_cell* each = sized.cell(i, j);
            // The walk has set this cell's mark. Without the reset do_update would return at once,
            // and the comparison would only match the walk's string with itself.
            each->init_update();
            each->do_update(true);
            EXPECT_EQ(EvalOf(each), walked[static_cast<std::size_t>(i * 3 + j)]);
        }
}

// A deleted cell leaves its row's later cells one place on, each still an item of its own
// column: the walk fits them to the columns that hold them, as their own updates do, and not to
// the columns of their new places.
TEST_F(CellUpdateTest, TheTablesWalkFitsTheCellsAfterADeletedOneToTheirOwnColumns) {
    // Only the first column is too narrow for the text. If the walk measured by place, the cell
    // that moves to place 0 would get 6 - 0.5 = 5.5 for a text 9 wide and turn into hashes.
    const Grid sized = BuildGrid({5.0}, {6.0, 24.0, 24.0});
    UpdateTest::SetAutomaticUpdate(sized.table, true);
    PinHashes(8);
    TC_pin_text_box_for_test("abcdefgh", 9.0, 1.0);
    for (int j = 0; j < 3; ++j) SetPlainText(sized.cell(0, j), "abcdefgh");
    // Deletes the cell object alone. The column stays, so places in the row and column numbers no
    // longer agree.
    OM_delete_object(sized.cell(0, 0)->GetTag());
    ASSERT_EQ(sized.rows[0]->ask_nm_cells(), 2);
    FullCycle(sized.table);
    for (int i = 0; i < 2; ++i) {
        const TABNOT_cell* each = sized.rows[0]->ask_ith_cell(i);
        // Place i now belongs to column i + 1, which is checked before the text so that a failure
        // shows which of the two went wrong.
        EXPECT_EQ(each->ask_col(), sized.cols[static_cast<std::size_t>(i) + 1]) << i;
        EXPECT_EQ(EvalOf(each), "abcdefgh") << "cell " << i << " of a column 24 wide";
    }
}
