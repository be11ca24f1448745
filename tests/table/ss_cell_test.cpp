// Spreadsheet cells: their binding, the refresh through the bridge, and the host's operations.
#include <gtest/gtest.h>

#include <sstream>

#include "host_fixture.hpp"
#include "hostrel/expression.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/update.hpp"
#include "orlith/info.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_spreadsheet.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "table/ss_support.hpp"
#include "table/update_test_support.hpp"
#include "zentrak/session.hpp"
#include "zentrak/user_name.hpp"

using namespace Orvik;
using Halvex::HalvexOp;
using RowColTest::BuildGrid;
using RowColTest::Grid;
using SsTest::Bind;
using SsTest::CountCalls;
using SsTest::MakeText;
using SsTest::Sheet;
using SsTest::Shown;
using SsTest::Utf8;

namespace {

// Fixture for tables whose cells show a spreadsheet. MakeBound() fills the two members the tests
// work on. It appends to the cell list, so a test that resets the session must clear that list
// first, or it would keep pointers to cells of the earlier session.
class SsCellTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
    }
    // A table of one row and the columns given, every cell bound to row 1 of a new spreadsheet.
    Grid MakeBound(int cols, const char* name = "Sheet") {
        // Column j of the table is bound to column j of sheet 1, row 1. With two columns the cells
        // show A1 and B1.
        std::vector<double> widths(static_cast<std::size_t>(cols), 30.0);
        Grid grid = BuildGrid({8.0}, widths);
        spreadsheet = XS_create_spreadsheet(grid.part, name);
        for (int j = 0; j < cols; ++j) cells.push_back(Bind(grid, 0, j, spreadsheet, 1, 1, j));
        return grid;
    }
    Tag spreadsheet = NULL_TAG;
    // Pointers owned by the part, in column order. They stay usable only while the session and the
    // table they came from last.
    std::vector<TABNOT_ss_cell*> cells;
};

// Reduces the recorded bridge calls to their kinds, so a whole sequence can be compared in one
// expectation.
std::vector<HalvexOp> Ops() {
    std::vector<HalvexOp> ops;
    for (const auto& call : Halvex::HALVEX_calls_for_test()) ops.push_back(call.op);
    return ops;
}

}  // namespace

// Follows one table through each way a change can reach it: an edit in the spreadsheet, a changed
// expression, a text typed in the table, saving and loading, undo, and the loss of the bridge.
TEST_F(SsCellTest, EndToEndTheTableFollowsTheSpreadsheetBothWays) {
    Grid grid = MakeBound(2);
    Tag p1 = NULL_TAG;
    ASSERT_EQ(EXP_create_system_exp(grid.part, "p1=10", &p1), EXP_OK);
    XS_spreadsheet* sheet = Sheet(spreadsheet);
    sheet->SetCell(1, 1, 0, "2");
    // A1 is row 1, column 0, so this cell gives 2 * 10 = 20 at first and 3 * 10 = 30 once A1 is 3.
    sheet->SetCell(1, 1, 1, "=A1*EXPRVAL(\"p1\")");
    grid.table->PerformUpdate();
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"2", "20"}));

    sheet->SetCell(1, 1, 0, "3");
    grid.table->PerformUpdate();
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"3", "30"}));

    // The expression changes outside the spreadsheet, so the spreadsheet is recalculated before
    // the table reads it: 3 * 5 = 15.
    dynamic_cast<EXP_expression*>(TAG_ask_pointer_of_tag(p1))->Define("p1", "5");
    sheet->recalculate();
    grid.table->PerformUpdate();
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"3", "15"}));

    const int mark = OM::OM_UNDO_set_mark();
    cells[0]->set_cell_text(MakeText("7").get());
    // Without this flag the update would take the text from the spreadsheet. With it, "7" is
    // written to A1 first, B1 becomes 7 * 5 = 35, and the update clears the flag again.
    cells[0]->SetUpdateSpreadsheetText(true);
    grid.table->PerformUpdate();
    EXPECT_EQ(sheet->AskCellContent(1, 1, 0), "7");
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"7", "35"}));
    EXPECT_FALSE(cells[0]->GetUpdateSpreadsheetText());

    // The part saved and loaded again shows the same, bound to its own spreadsheet.
    std::stringstream file;
    PART_save_to_stream(grid.part, file);
    std::string text = file.str();
    // The original part is still loaded, so the copy needs another name. Both pieces of text are
    // 10 characters long, which leaves the rest of the file in place.
    text.replace(text.find("part \"grid"), 10, "part \"copy");
    std::istringstream renamed(text);
    const Tag copy = PART_load_from_stream(renamed);
    int copies = 0;
    for (OM::Object* object : OM::OM_ask_objects_of_part(copy)) {
        if (auto* cell = dynamic_cast<TABNOT_ss_cell*>(object)) {
            const XS_spreadsheet* loaded = Sheet(cell->att_referenced_spreadsheet());
            ASSERT_NE(loaded, nullptr);
            // The binding has to be resolved within the loaded part. A cell pointing back to the
            // original spreadsheet would show the same texts and pass the other checks.
            EXPECT_EQ(loaded->GetOwningPart(), copy);
            EXPECT_EQ(loaded->AskCellContent(1, 1, cell->att_ss_col()),
                      sheet->AskCellContent(1, 1, cell->att_ss_col()));
            EXPECT_EQ(SsTest::Utf8(cell->ask_eval_string()), cell->att_ss_col() == 0 ? "7" : "35");
            ++copies;
        }
    }
    // Makes sure that the checks in the loop ran for both cells, since a part without any would
    // pass them unnoticed.
    EXPECT_EQ(copies, 2);

    OM::OM_UNDO_undo_to_mark(mark);
    // The undo takes back the spreadsheet's content along with the cells' texts, although the
    // content was written through the bridge.
    EXPECT_EQ(sheet->AskCellContent(1, 1, 0), "3");
    // Asks for the evaluated value. AskCellContent() would give the formula as it was entered.
    EXPECT_EQ(sheet->AskCellShown(1, 1, 1), "15");
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"3", "15"}));

    // Without the bridge the cells keep what they show.
    Halvex::HALVEX_remove();
    // With the bridge this would have led to "4" and "20".
    sheet->SetCell(1, 1, 0, "4");
    grid.table->PerformUpdate();
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"3", "15"}));
}

// Each case updates the first of two cells and compares both the result and the exact bridge
// calls. The result is 0 when the update is skipped, and 1 when the cells were refreshed or the
// cell has no spreadsheet to read.
TEST_F(SsCellTest, UpdateStepsAndTheirBridgeCalls) {
    struct Case {
        const char* name;
        bool automaticUpdate;
        int tableFlags;  // logged with the table; 0 none
        bool alreadyUpdated;
        std::vector<int> data;  // items logged with the cell
        bool bound;
        bool bridge;
        bool openBefore;
        int result;
        std::vector<HalvexOp> ops;
    };
    using enum HalvexOp;
    // One open and one close serve both cells. The first cell's update also reads the second,
    // because they show the same spreadsheet.
    const std::vector<HalvexOp> full = {Open, Read, Read, Close};
    // The second datum logged with the cell decides about closing: 0 leaves the spreadsheet open,
    // 1 closes it even if it was opened elsewhere. Without a second datum the update closes only
    // what it opened itself. A spreadsheet that is already open shows as an OpenTest after the
    // Open.
    const Case cases[] = {
        {"auto update off", false, 0x5F, false, {}, true, true, false, 0, {}},
        {"auto update off, forced by the flags",
         false,
         0x100000,
         false,
         {},
         true,
         true,
         false,
         1,
         full},
        {"already updated", true, 0, true, {}, true, true, false, 0, {}},
        {"no spreadsheet", true, 0, false, {}, false, true, false, 1, {}},
        {"no bridge", true, 0, false, {}, true, false, false, 0, {}},
        {"opens, refreshes both, closes", true, 0, false, {}, true, true, false, 1, full},
        {"one datum closes as none", true, 0, false, {0x1}, true, true, false, 1, full},
        {"second datum 0 keeps it open",
         true,
         0,
         false,
         {0x1, 0},
         true,
         true,
         false,
         1,
         {Open, Read, Read}},
        {"open elsewhere: refresh, no close",
         true,
         0,
         false,
         {},
         true,
         true,
         true,
         1,
         {Open, OpenTest, Read, Read}},
        {"open elsewhere, second datum 1 closes",
         true,
         0,
         false,
         {0x1, 1},
         true,
         true,
         true,
         1,
         {Open, OpenTest, Read, Read, Close}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host::ResetSession();
        TABNOT_init_module();
        cells.clear();
        Grid grid = MakeBound(2);
        Sheet(spreadsheet)->SetCell(1, 1, 0, "a");
        Sheet(spreadsheet)->SetCell(1, 1, 1, "b");
        if (!c.bound) {
            // Preferences are read, changed in one field and set as a whole, so the rest of the
            // cell's settings stays as it was.
            Table::Note::HeldCellPrefs prefs;
            cells[0]->ask_prefs(&prefs.record);
            prefs.record.referenced_spreadsheet = nullptr;
            cells[0]->set_prefs(&prefs.record);
        }
        UpdateTest::SetAutomaticUpdate(grid.table, c.automaticUpdate);
        if (c.tableFlags) TABNOT_log(grid.table, c.tableFlags);
        for (int datum : c.data) UPDATE_log_int_app_data(cells[0]->GetTag(), datum);
        // Clears the mark that a cell was already updated. The next line sets it again by a first
        // update, so that the measured one finds nothing to do.
        for (TABNOT_ss_cell* cell : cells) cell->init_update();
        if (c.alreadyUpdated) cells[0]->do_update(true);
        if (!c.bridge) Halvex::HALVEX_remove();
        if (c.openBefore) {
            Tag handle = spreadsheet;
            TABNOT_ask_halvex()->Open(&handle, 0, 0, 0);
        }
        // Setting up may have used the bridge itself, and those calls must not count in the
        // comparison.
        Halvex::HALVEX_clear_calls_for_test();
        EXPECT_EQ(cells[0]->do_update(true), c.result);
        EXPECT_EQ(Ops(), c.ops);
        if (c.ops == full) {
            // The second cell never had its own update here, so its text can only come from the
            // refresh started by the first.
            EXPECT_EQ(SsTest::Utf8(cells[1]->ask_cell_text()), "b");
        }
    }
}

// Font style 2 makes the text heavy, 3 slants it, 4 does both, and text effect 2 strikes it
// through. One cell is used for all cases, so the last one, {1, 2} after {4, 0}, also shows that
// slant and weight are taken back.
TEST_F(SsCellTest, StyleOfTheSpreadsheetCellSetsTheCellsPreferences) {
    struct Case {
        XS_cell_style_t style;
        bool strikethru;
        bool slanted;
        int density;
    };
    const Case cases[] = {
        {{1, 0}, false, false, TABNOT_WIDTH_THIN}, {{2, 0}, false, false, TABNOT_WIDTH_HEAVY},
        {{3, 2}, true, true, TABNOT_WIDTH_THIN},   {{4, 0}, false, true, TABNOT_WIDTH_HEAVY},
        {{1, 2}, true, false, TABNOT_WIDTH_THIN},
    };
    Grid grid = MakeBound(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style.font_style * 10 + c.style.text_effect);
        Sheet(spreadsheet)->SetCellStyle(1, 1, 0, c.style);
        // Without this the cell would count as already updated from the case before and would not
        // read its new style.
        cells[0]->init_update();
        cells[0]->do_update(true);
        Table::Note::HeldCellPrefs prefs;
        cells[0]->ask_prefs(&prefs.record);
        EXPECT_EQ(prefs.record.strikethru, c.strikethru);
        EXPECT_DOUBLE_EQ(prefs.record.text_slant, c.slanted ? 10.0 : 0.0);
        EXPECT_EQ(prefs.record.text_density, c.density);
    }
}

TEST_F(SsCellTest, AFlaggedTextIsWrittenBeforeAnyCellReads) {
    // The cell that reads the written one comes first in the table.
    Grid grid = MakeBound(2);
    XS_spreadsheet* sheet = Sheet(spreadsheet);
    // A1 reads B1, so reading before writing would show 2 instead of 21 * 2 = 42.
    sheet->SetCell(1, 1, 0, "=B1*2");
    sheet->SetCell(1, 1, 1, "1");
    cells[1]->set_cell_text(MakeText("21").get());
    cells[1]->SetUpdateSpreadsheetText(true);
    Halvex::HALVEX_clear_calls_for_test();
    grid.table->PerformUpdate();
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"42", "21"}));
    EXPECT_EQ(CountCalls(HalvexOp::Write), 1);
    const auto& calls = Halvex::HALVEX_calls_for_test();
    ASSERT_FALSE(calls.empty());
    // The write comes directly after the open and before any read.
    EXPECT_EQ(calls[1].op, HalvexOp::Write);
    // Closed with changes once, then without for the cell whose turn comes later.
    std::vector<bool> closes;
    for (const auto& call : calls)
        if (call.op == HalvexOp::Close) closes.push_back(call.flag);
    EXPECT_EQ(closes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(cells[1]->GetUpdateSpreadsheetText());
}

// Each cell's update refreshes all cells of the same spreadsheet. If the cells did not notice that
// this is already done, 40 cells would cause 40 * 40 = 1600 reads rather than 40.
TEST_F(SsCellTest, ACycleOverBoundCellsCallsTheBridgeLinearly) {
    constexpr int kCells = 40;
    Grid grid = MakeBound(kCells);
    for (int j = 0; j < kCells; ++j) Sheet(spreadsheet)->SetCell(1, 1, j, std::to_string(j));
    Halvex::HALVEX_clear_calls_for_test();
    grid.table->PerformUpdate();
    EXPECT_EQ(CountCalls(HalvexOp::Read), kCells);
    // Allows up to three calls per cell and two more, 122 for 40 cells, so the limit grows with
    // the number of cells and not with its square.
    EXPECT_LE(static_cast<int>(Halvex::HALVEX_calls_for_test().size()), 3 * kCells + 2);
    EXPECT_EQ(Shown(grid).back(), std::to_string(kCells - 1));
}

// Makes each kind of bridge call fail once. The error must reach the caller, and texts,
// spreadsheet content and the number of live text objects must be as before.
TEST_F(SsCellTest, AFailingBridgeCallLeavesTheTableAsItWas) {
    struct Case {
        HalvexOp op;
        bool closesAfter;
    };
    // Only a failing read or write calls for a close afterwards. After a failed open there is
    // nothing to close, a failed close is not tried again, and in the OpenTest case the
    // spreadsheet was opened by someone else.
    const Case cases[] = {{HalvexOp::Open, false},
                          {HalvexOp::Read, true},
                          {HalvexOp::Write, true},
                          {HalvexOp::Close, false},
                          {HalvexOp::OpenTest, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        Host::ResetSession();
        TABNOT_init_module();
        cells.clear();
        Grid grid = MakeBound(2);
        Sheet(spreadsheet)->SetCell(1, 1, 0, "x");
        grid.table->PerformUpdate();
        cells[1]->set_cell_text(MakeText("typed").get());
        // Gives the update something to write. Otherwise the Write case would never reach the call
        // that is to fail.
        cells[1]->SetUpdateSpreadsheetText(true);
        // OpenTest is called only when the spreadsheet is open already, so this case opens it
        // beforehand.
        if (c.op == HalvexOp::OpenTest) {
            Tag handle = spreadsheet;
            TABNOT_ask_halvex()->Open(&handle, 0, 0, 0);
        }
        // Taken after the text is typed, so the comparison is with the state right before the
        // failing update.
        const std::vector<std::string> before = Shown(grid);
        const std::size_t texts = TEXT_ask_nm_live_texts();
        Halvex::HALVEX_clear_calls_for_test();
        Halvex::HALVEX_raise_on_call_for_test(c.op, 1);
        for (TABNOT_ss_cell* cell : cells) cell->init_update();
        try {
            cells[0]->do_update(true);
            // Reached only if the injected error was swallowed on the way.
            ADD_FAILURE() << "no error";
        } catch (const Error::Exception& error) {
            EXPECT_EQ(error.askCode(), Halvex::HALVEX_ERR_INJECTED);
            if (c.closesAfter) {
                ASSERT_FALSE(error.askTrace().empty());
                EXPECT_NE(error.askTrace().back().file.find("tabnot_ss_cell"), std::string::npos);
            }
        }
        const auto& calls = Halvex::HALVEX_calls_for_test();
        const bool closed =
            !calls.empty() && calls.back().op == HalvexOp::Close && !calls.back().flag;
        EXPECT_EQ(closed, c.closesAfter);
        EXPECT_EQ(Shown(grid), before);
        EXPECT_EQ(Sheet(spreadsheet)->AskCellContent(1, 1, 1), "");
        // An unchanged count shows that texts made before the failure were freed when the
        // exception passed through.
        EXPECT_EQ(TEXT_ask_nm_live_texts(), texts);
        // The guard went with the failure: the next update refreshes both cells again.
        Halvex::HALVEX_raise_on_call_for_test(c.op, 0);
        // The OpenTest case still has the spreadsheet open from above, which would change how the
        // next update opens and closes it.
        if (Halvex::HALVEX_ask_open_spreadsheet() != NULL_TAG) TABNOT_ask_halvex()->Close(false);
        for (TABNOT_ss_cell* cell : cells) cell->init_update();
        EXPECT_EQ(cells[0]->do_update(true), 1);
        // The request to write outlives the failure: the flag is still set, so the second update
        // delivers the typed text.
        EXPECT_EQ(Sheet(spreadsheet)->AskCellContent(1, 1, 1), "typed");
    }
}

// The object manager drops a deleted object's references referrer by referrer, so the last cell
// told is the one that finds fewer than two cells showing the spreadsheet.
TEST_F(SsCellTest, DeletingTheSpreadsheetReleasesItOnceForItsLastCell) {
    // One cell and two cells must both lead to a single release, not to one per cell.
    for (int shown : {1, 2}) {
        SCOPED_TRACE(shown);
        Host::ResetSession();
        TABNOT_init_module();
        cells.clear();
        Grid grid = MakeBound(shown, "TABNOT_SPREADSHEET1");
        Halvex::HALVEX_clear_calls_for_test();
        OM_delete_object(spreadsheet);
        EXPECT_EQ(CountCalls(HalvexOp::Release), 1);
        // Compares tags only, which is possible even though the spreadsheet object itself is gone.
        EXPECT_EQ(Halvex::HALVEX_calls_for_test().front().spreadsheet, spreadsheet);
        for (TABNOT_ss_cell* cell : cells) EXPECT_EQ(cell->att_referenced_spreadsheet(), NULL_TAG);
        bool action = false;
        for (const auto& deletion : Host::Recorded().referenceDeletions)
            action = action || (deletion.referrer == cells[0]->GetTag() && deletion.action == 2);
        EXPECT_TRUE(action);
    }
}

TEST_F(SsCellTest, ValidityOfTheSpreadsheetReference) {
    Grid grid = MakeBound(1);
    // Collects only messages that mention a spreadsheet, since the check may report other matters
    // too. It empties the record before returning, so each call sees just what was reported since
    // the last one.
    const auto spreadsheetMessages = [] {
        std::vector<std::string> texts;
        for (const auto& message : Host::Recorded().checkMessages) {
            if (message.text.find("spreadsheet") == std::string::npos) continue;
            EXPECT_EQ(message.severity, 5);
            texts.push_back(message.text);
        }
        Host::Recorded().checkMessages.clear();
        return texts;
    };
    cells[0]->check_validity();
    EXPECT_TRUE(spreadsheetMessages().empty());

    Sheet(spreadsheet)->SetStub(true);
    const Tag other = PART_create_part("other", PART_UNITS_MM);
    // Breaks two rules at once, being a stub and belonging to another part. Both must be reported,
    // so the check may not stop at the first.
    const Tag elsewhere = XS_create_spreadsheet(other, "Elsewhere");
    Sheet(elsewhere)->SetStub(true);
    Table::Note::HeldCellPrefs prefs;
    cells[0]->ask_prefs(&prefs.record);
    // Setting the preferences accepts such a reference. Only check_validity() objects to it.
    prefs.record.referenced_spreadsheet = TAG_ask_pointer_of_tag(elsewhere);
    cells[0]->set_prefs(&prefs.record);
    cells[0]->check_validity();
    EXPECT_EQ(
        spreadsheetMessages(),
        (std::vector<std::string>{"Referenced spreadsheet cannot be a stub.",
                                  "Referenced spreadsheet must be in the same part as the cell."}));
}

// A record is checked in full before anything is stored, so one bad field keeps the good ones from
// being set as well.
TEST_F(SsCellTest, PreferencesCarryTheBindingAndABadRecordStoresNothing) {
    Grid grid = MakeBound(1);
    Table::Note::HeldCellPrefs prefs;
    cells[0]->ask_prefs(&prefs.record);
    EXPECT_EQ(prefs.record.referenced_spreadsheet, TAG_ask_pointer_of_tag(spreadsheet));
    EXPECT_EQ(prefs.record.ss_sheet, 1);
    EXPECT_EQ(prefs.record.ss_row, 1);
    EXPECT_EQ(prefs.record.ss_col, 0);

    struct Bad {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture anything and get the part
        // as an argument.
        void (*spoil)(TABNOT_cell_prefs_t&, Tag part);
    };
    const Bad bad[] = {
        {"sheet", [](TABNOT_cell_prefs_t& p, Tag) { p.ss_sheet = -1; }},
        {"row", [](TABNOT_cell_prefs_t& p, Tag) { p.ss_row = -1; }},
        {"column", [](TABNOT_cell_prefs_t& p, Tag) { p.ss_col = -1; }},
        {"not a spreadsheet",
         [](TABNOT_cell_prefs_t& p, Tag part) {
             // A live object of the wrong class, so a check for null alone would let it through.
             p.referenced_spreadsheet = TAG_ask_pointer_of_tag(part);
         }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        Table::Note::HeldCellPrefs changed;
        cells[0]->ask_prefs(&changed.record);
        // A valid change next to the bad one. If the height were stored before the error was
        // found, the comparison below would show 9.0.
        changed.record.text_height = 9.0;
        b.spoil(changed.record, grid.part);
        EXPECT_THROW(cells[0]->set_prefs(&changed.record), Error::Exception);
        Table::Note::HeldCellPrefs after;
        cells[0]->ask_prefs(&after.record);
        EXPECT_DOUBLE_EQ(after.record.text_height, prefs.record.text_height);
        EXPECT_EQ(after.record.referenced_spreadsheet, TAG_ask_pointer_of_tag(spreadsheet));
    }
}

TEST_F(SsCellTest, HostOperationsOfSpreadsheetCells) {
    Grid grid = MakeBound(1, "TABNOT_SPREADSHEET1");
    // A private spreadsheet's cells stay with their table.
    EXPECT_FALSE(cells[0]->can_copy());
    EXPECT_FALSE(cells[0]->can_cut());
    EXPECT_FALSE(cells[0]->can_paste_over());
    EXPECT_TRUE(grid.rows[0]->has_a_private_ss_cell());
    // One private cell is enough to keep the whole row from being copied.
    EXPECT_FALSE(grid.rows[0]->can_copy());
    // Renaming is all it takes to make the spreadsheet an ordinary one. Cell and row answer from
    // the current name, so neither has to be told.
    OM::UserObjectName::Set(spreadsheet, UString("Costs"));
    EXPECT_TRUE(cells[0]->can_copy());
    EXPECT_FALSE(grid.rows[0]->has_a_private_ss_cell());

    // Empties the update log, so the single item expected below can only come from recreate(). The
    // update after it does the same for fixup_xfered_object().
    UPDATE_do_update();
    EXPECT_EQ(cells[0]->recreate(), 1);
    ASSERT_EQ(UPDATE_ask_int_app_data_count(grid.table->GetTag()), 1);
    EXPECT_EQ(UPDATE_ask_int_app_data_item(grid.table->GetTag(), 0), 0x10000F5F);
    UPDATE_do_update();

    // A transferred cell gives up its binding, and its table is logged for an update as after an
    // edit.
    cells[0]->fixup_xfered_object();
    EXPECT_EQ(cells[0]->att_referenced_spreadsheet(), NULL_TAG);
    EXPECT_EQ(UPDATE_ask_int_app_data_item(grid.table->GetTag(), 0), TABNOT_FLAGS_EDIT_TABLE);

    cells[0]->set_is_a_formula(true);
    EXPECT_TRUE(cells[0]->ask_is_a_formula());
}

// Without a spreadsheet the string comes from the cell's own text and is kept once made, so the
// second call does not take up "second".
TEST_F(SsCellTest, EvalStringOfACellWithoutASpreadsheetIsMadeOnce) {
    Grid grid = MakeBound(1);
    Table::Note::HeldCellPrefs prefs;
    cells[0]->ask_prefs(&prefs.record);
    prefs.record.referenced_spreadsheet = nullptr;
    cells[0]->set_prefs(&prefs.record);
    cells[0]->set_cell_text_dont_notify(MakeText("first").get());
    cells[0]->init_eval_string();
    cells[0]->set_cell_text_dont_notify(MakeText("second").get());
    cells[0]->init_eval_string();
    EXPECT_EQ(Utf8(cells[0]->ask_eval_string()), "first");
}

TEST_F(SsCellTest, TablesShowingASpreadsheetAreMarkedAndListed) {
    Grid grid = MakeBound(1, "TABNOT_SPREADSHEET1");
    // A table without any spreadsheet, to show that marking and listing pass over it.
    Grid unbound = BuildGrid({8.0}, {30.0});
    UPDATE_do_update();
    // The flags are lowered by hand after the update, so a raised one can only come from the call
    // below.
    grid.table->SetOutOfDateFlag(false);
    unbound.table->SetOutOfDateFlag(false);
    Table::Note::LogTabularNotesReferencingSpreadsheet(spreadsheet);
    EXPECT_TRUE(grid.table->GetOutOfDateFlag());
    EXPECT_FALSE(unbound.table->GetOutOfDateFlag());
    // The call only marks the table as out of date. It does not put it in the update log, so no
    // update is asked for by this alone.
    EXPECT_FALSE(UPDATE_is_object_logged(grid.table->GetTag()));

    ANNOT_INFO_data_t* data = ANNOT_INFO_allocate_data();
    // Both sections add to the same data, so the single line counted below must come from the
    // table that shows the private spreadsheet.
    grid.section->annotation_info(data);
    unbound.section->annotation_info(data);
    ANNOT_INFO_process_to_listing_window(data);
    ANNOT_INFO_free_data(data);
    int marked = 0;
    for (const auto& line : ANNOT_INFO_listing_for_test())
        marked += line.label == "This table references a private spreadsheet" && line.value.empty();
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(ANNOT_INFO_listing_for_test().front().label,
              "This table references a private spreadsheet");
}
