// Private spreadsheets, loading a table into one, and converting tables both ways.
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "orlith/info.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_spreadsheet.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "table/ss_support.hpp"
#include "zentrak/session.hpp"
#include "zentrak/user_name.hpp"

using namespace Orvik;
using Halvex::HalvexOp;
using RowColTest::BuildGrid;
using RowColTest::Grid;
using SsTest::MakeText;
using SsTest::Sheet;
using SsTest::Shown;
using SsTest::Utf8;

namespace {

// Fixture for the conversion tests. The module is initialised once per host session, after the
// base fixture has made the session, so a test that calls Host::ResetSession() must call
// TABNOT_init_module() again before it builds a table.
class SpreadsheetConversionTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
    }
    // Builds two rows of three plain cells and updates the table before handing it out, so a
    // conversion starts from a table already up to date.
    Grid MakeTable() {
        Grid grid = BuildGrid({8.0, 8.0}, {30.0, 30.0, 30.0});
        const char* texts[] = {"a", "b", "c", "1", "2", "3"};
        // Texts go in row by row: cell (1, 0) gets texts[1 * 3 + 0], which is "1".
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                grid.cell(i, j)->set_cell_text(MakeText(texts[i * 3 + j]).get());
        grid.table->PerformUpdate();
        return grid;
    }
};

// Finds spreadsheets by class, not by name, so private and ordinary ones both come back, and an
// empty result means that the part holds none at all.
std::vector<Tag> Spreadsheets(Tag part) {
    std::vector<Tag> sheets;
    for (OM::Object* object : OM::OM_ask_objects_of_part(part))
        if (dynamic_cast<XS_spreadsheet*>(object)) sheets.push_back(object->GetTag());
    return sheets;
}

// Same texts in the same row by row order as MakeTable() sets them. The two lists have to change
// together, because the tests index this one with i * 3 + j.
const std::vector<std::string> kTexts = {"a", "b", "c", "1", "2", "3"};

}  // namespace

// A spreadsheet is private when its name begins with TABNOT_SPREADSHEET, in that case and from the
// first character. A number may follow, but a shorter name or a word in front makes it an ordinary
// one.
TEST_F(SpreadsheetConversionTest, PrivateSpreadsheetsAreKnownByTheirName) {
    const Tag part = PART_create_part("names", PART_UNITS_MM);
    struct Case {
        const char* name;  // null: none
        bool isPrivate;
    };
    const Case cases[] = {
        {nullptr, false},         {"TABNOT_SPREADSHEET", true},   {"TABNOT_SPREADSHEET12", true},
        {"TABNOT_SPREAD", false}, {"tabnot_spreadsheet1", false}, {"A TABNOT_SPREADSHEET", false}};
    // No spreadsheet at all counts as private, unlike a spreadsheet without a name. Cells bound to
    // NULL_TAG are therefore taken up by the loading in the tests below.
    EXPECT_TRUE(TABNOT_is_a_private_ss(NULL_TAG));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "unnamed");
        EXPECT_EQ(TABNOT_is_a_private_ss(XS_create_spreadsheet(part, c.name)), c.isPrivate);
    }
    TABNOT_set_sprdsheet_modified(true);
    EXPECT_TRUE(TABNOT_is_sprdsheet_modified());
    TABNOT_set_sprdsheet_modified(false);
    EXPECT_FALSE(TABNOT_is_sprdsheet_modified());
}

// The information listing of a section says so when its table shows a private spreadsheet.
TEST_F(SpreadsheetConversionTest, ASectionListsThatItsTableReadsAPrivateSpreadsheet) {
    Grid grid = MakeTable();
    // The listing may already hold lines from an earlier call, so its size is noted first and only
    // the first line added by this call is looked at. The size comparison also keeps the index in
    // range when nothing was added.
    const auto listed = [&] {
        ANNOT_INFO_data_t* data = ANNOT_INFO_allocate_data();
        grid.table->ask_first_section()->annotation_info(data);
        const std::size_t before = ANNOT_INFO_listing_for_test().size();
        ANNOT_INFO_process_to_listing_window(data);
        ANNOT_INFO_free_data(data);
        const auto& lines = ANNOT_INFO_listing_for_test();
        return lines.size() > before &&
               lines[before].label == "This table references a private spreadsheet";
    };
    EXPECT_FALSE(listed());
    TABNOT_convert_to_spreadsheet_tabnote(grid.table);
    EXPECT_TRUE(listed());
}

TEST_F(SpreadsheetConversionTest, ATableConvertsToAPrivateSpreadsheetAndBack) {
    Grid grid = MakeTable();
    // Tags are kept rather than pointers because the conversion deletes these cells. A tag can
    // still be looked up afterwards and gives null, whereas a pointer would dangle.
    std::vector<Tag> plain;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) plain.push_back(grid.cell(i, j)->GetTag());
    TABNOT_convert_to_spreadsheet_tabnote(grid.table);

    // The update's completion step made the spreadsheet the cells show; the one the conversion's
    // own loading opened showed nothing and is gone.
    const std::vector<Tag> sheets = Spreadsheets(grid.part);
    ASSERT_EQ(sheets.size(), 1u);
    const Tag spreadsheet = sheets[0];
    EXPECT_TRUE(TABNOT_is_a_private_ss(spreadsheet));
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            // The cells are asked of the table again, since the conversion puts new objects in the
            // place of those the grid was built with.
            auto* cell = dynamic_cast<TABNOT_ss_cell*>(grid.table->ask_ith_row(i)->ask_ith_cell(j));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->att_referenced_spreadsheet(), spreadsheet);
            EXPECT_EQ(cell->att_ss_sheet(), 1);
            // Spreadsheet rows count from 1 and columns from 0, while the table counts both from
            // 0. Table cell (1, 2) is thus bound to row 2, column 2, which holds "3".
            EXPECT_EQ(cell->att_ss_row(), i + 1);
            EXPECT_EQ(cell->att_ss_col(), j);
            EXPECT_EQ(Sheet(spreadsheet)->AskCellContent(1, i + 1, j),
                      kTexts[static_cast<std::size_t>(i * 3 + j)]);
        }
    }
    EXPECT_EQ(Shown(grid), kTexts);
    // The plain cells went with the conversion.
    for (const Tag cell : plain) EXPECT_EQ(TAG_ask_pointer_of_tag(cell), nullptr);

    TABNOT_convert_to_non_spreadsheet_tabnote(grid.table);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j) {
            const TABNOT_cell* cell = grid.table->ask_ith_row(i)->ask_ith_cell(j);
            // The exact class is compared because a spreadsheet cell is a TABNOT_cell too, so a
            // cast would succeed even if the cell had not been converted back.
            EXPECT_TRUE(OM::IsExactClass(cell, TABNOT_cellClassId));
            EXPECT_EQ(Utf8(cell->ask_cell_text()), kTexts[static_cast<std::size_t>(i * 3 + j)]);
        }
    }
    EXPECT_EQ(Shown(grid), kTexts);
    // Converting back also deletes the private spreadsheet, so a round trip leaves no extra object
    // in the part.
    EXPECT_TRUE(Spreadsheets(grid.part).empty());
}

// The two ways of not converting differ for the caller: without a bridge the conversion returns
// quietly, with a failing put it throws. In both cases the table and the undo records must be as
// before.
TEST_F(SpreadsheetConversionTest, WithoutTheBridgeOrWithAFailingPutNothingChanges) {
    for (const bool bridge : {false, true}) {
        SCOPED_TRACE(bridge ? "failing put" : "no bridge");
        // The first pass removes the bridge, so the second needs a new session and module to have
        // one again.
        Host::ResetSession();
        TABNOT_init_module();
        Grid grid = MakeTable();
        // One cell already a spreadsheet cell of no spreadsheet, so that loading has a put to make.
        SsTest::Bind(grid, 0, 0, NULL_TAG, 1, 1, 0)->set_cell_text_dont_notify(MakeText("a").get());
        auto* bound = dynamic_cast<TABNOT_ss_cell*>(grid.table->ask_ith_row(0)->ask_ith_cell(0));
        if (bridge)
            Halvex::HALVEX_raise_on_call_for_test(HalvexOp::Put, 1);
        else
            Halvex::HALVEX_remove();
        // Mark and count are taken after the table is set up, so the comparison below covers only
        // what the conversion itself records.
        const int mark = OM::OM_UNDO_set_mark();
        const std::size_t records = OM::OM_UNDO_ask_nm_records();
        if (bridge) {
            EXPECT_THROW(TABNOT_convert_to_spreadsheet_tabnote(grid.table), Error::Exception);
            const auto& calls = Halvex::HALVEX_calls_for_test();
            ASSERT_FALSE(calls.empty());
            // The spreadsheet opened for loading is closed again without keeping changes before
            // the exception leaves, and the bridge is left with nothing open.
            EXPECT_EQ(calls.back().op, HalvexOp::Close);
            EXPECT_FALSE(calls.back().flag);
            EXPECT_EQ(Halvex::HALVEX_ask_open_spreadsheet(), NULL_TAG);
        } else {
            TABNOT_convert_to_spreadsheet_tabnote(grid.table);
            EXPECT_FALSE(TABNOT_load_cells_into_private_ss(grid.table));
        }
        EXPECT_EQ(OM::OM_UNDO_ask_nm_records(), records);
        EXPECT_EQ(bound->att_referenced_spreadsheet(), NULL_TAG);
        // Still the very same cell object, so no plain cell was replaced before the conversion
        // gave up.
        EXPECT_EQ(grid.table->ask_ith_row(0)->ask_ith_cell(1), grid.cell(0, 1));
        OM::OM_UNDO_undo_to_mark(mark);
    }
}

// Loading translates what it puts: a formula gets a leading equals sign, and an attribute
// reference becomes a ZTATTR call. A cell bound to an ordinary spreadsheet is left out, so three
// cells give two puts.
TEST_F(SpreadsheetConversionTest, LoadingPutsFormulasAndSkipsOtherSpreadsheets) {
    Grid grid = BuildGrid({8.0}, {30.0, 30.0, 30.0});
    const Tag other = XS_create_spreadsheet(grid.part, "Other");
    TABNOT_ss_cell* formula = SsTest::Bind(grid, 0, 0, NULL_TAG, 1, 1, 0);
    formula->set_cell_text_dont_notify(MakeText("2*3").get());
    formula->set_is_a_formula(true);
    TABNOT_ss_cell* reference = SsTest::Bind(grid, 0, 1, NULL_TAG, 1, 1, 1);
    reference->set_cell_text_dont_notify(MakeText("<W@MATERIAL>").get());
    TABNOT_ss_cell* elsewhere = SsTest::Bind(grid, 0, 2, other, 1, 1, 0);
    elsewhere->set_cell_text_dont_notify(MakeText("mine").get());
    Tag loaded = NULL_TAG;
    // The second argument receives the tag of the spreadsheet that was loaded, and the cells taken
    // up are bound to it.
    ASSERT_TRUE(TABNOT_load_cells_into_private_ss(grid.table, &loaded));
    EXPECT_EQ(formula->att_referenced_spreadsheet(), loaded);
    EXPECT_EQ(Sheet(loaded)->AskCellContent(1, 1, 0), "=2*3");
    EXPECT_EQ(Sheet(loaded)->AskCellContent(1, 1, 1), "=ZTATTR(\"PART\",\"MATERIAL\")");
    EXPECT_EQ(elsewhere->att_referenced_spreadsheet(), other);
    EXPECT_EQ(SsTest::CountCalls(HalvexOp::Put), 2);
    EXPECT_EQ(Halvex::HALVEX_calls_for_test().back().op, HalvexOp::Close);
    // After a successful load the spreadsheet is closed with its changes kept, the opposite of the
    // failing case above.
    EXPECT_TRUE(Halvex::HALVEX_calls_for_test().back().flag);
}

TEST_F(SpreadsheetConversionTest, ConvertingBackNotesASecondPrivateSpreadsheet) {
    Grid grid = BuildGrid({8.0}, {30.0, 30.0});
    const Tag first = XS_create_spreadsheet(grid.part, "TABNOT_SPREADSHEET1");
    const Tag second = XS_create_spreadsheet(grid.part, "TABNOT_SPREADSHEET2");
    SsTest::Bind(grid, 0, 0, first, 1, 1, 0);
    SsTest::Bind(grid, 0, 1, second, 1, 1, 1);
    // Dropped so that the count below covers only notes given by the conversion.
    Host::Recorded().notes.clear();
    TABNOT_convert_to_non_spreadsheet_tabnote(grid.table);
    ASSERT_EQ(Host::Recorded().notes.size(), 1u);
    EXPECT_EQ(Host::Recorded().notes[0].text, TABNOT_MULTIPLE_PRIVATE_SS_NOTE);
    // The later one is remembered and deleted; the first one stays.
    EXPECT_EQ(Spreadsheets(grid.part), std::vector<Tag>{first});
}

// Runs the completion step alone by passing only its flag. It has work to do only if a cell shows
// a private spreadsheet and the bridge is there.
TEST_F(SpreadsheetConversionTest, CompletionStepLoadsOnlyTablesShowingThePrivateSpreadsheet) {
    struct Case {
        const char* name;
        bool privateCell;
        bool bridge;
        bool loaded;
    };
    const Case cases[] = {{"private", true, true, true},
                          {"private, no bridge", true, false, false},
                          {"another spreadsheet", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host::ResetSession();
        TABNOT_init_module();
        Grid grid = BuildGrid({8.0}, {30.0, 30.0});
        const Tag other = XS_create_spreadsheet(grid.part, "Other");
        // NULL_TAG serves as the private case here, since no spreadsheet counts as private.
        TABNOT_ss_cell* cell = SsTest::Bind(grid, 0, 1, c.privateCell ? NULL_TAG : other, 1, 1, 1);
        cell->set_cell_text_dont_notify(MakeText("x").get());
        if (!c.bridge) Halvex::HALVEX_remove();
        Halvex::HALVEX_clear_calls_for_test();
        grid.table->do_update(TABNOT_UPDATE_COMPLETE_CONVERSION);
        EXPECT_EQ(SsTest::CountCalls(HalvexOp::Put), c.loaded ? 1 : 0);
        // The cell ends up bound either because it was loaded or because it was bound to the other
        // spreadsheet from the start. Only the private case without a bridge stays unbound.
        EXPECT_EQ(cell->att_referenced_spreadsheet() != NULL_TAG, c.loaded || !c.privateCell);
        // Without the flag the step does not run.
        Halvex::HALVEX_clear_calls_for_test();
        grid.table->do_update(0x5F & ~TABNOT_UPDATE_COMPLETE_CONVERSION);
        EXPECT_EQ(SsTest::CountCalls(HalvexOp::Put), 0);
    }
}
