// Old tabular notes become current tables: the grid, the cells' preferences and texts, the title
// row, and nothing half converted when a note cannot be.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "hostrel/part_file.hpp"
#include "hostrel/update.hpp"
#include "old_note_support.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_legacy.hpp"
#include "table/no/ind/tabnot_old_convert.hpp"
#include "table/no/ind/tabnot_old_sets.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_ss_cell.hpp"
#include "zentrak/error.hpp"
#include "zentrak/fault.hpp"

using namespace Orvik;
using LegacyTest::MakeCell;
using LegacyTest::MakeClient;
using LegacyTest::MakeNote;
using LegacyTest::OldNoteTest;

namespace {

// The file is read in binary mode so the loader gets the bytes unchanged. A file that does not
// open gives an empty string, because the stream iterator then equals the end iterator at once.
std::string Fixture(const char* name) {
    std::ifstream file(std::string(GRIDMARK_TESTS_DIR "/legacy/parts/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The static_cast relies on the class query answering with nothing but TABNOT objects.
std::vector<TABNOT*> TablesOf(Tag part) {
    std::vector<TABNOT*> tables;
    for (OM::Object* object : OM::OM_ask_objects_of_class(TABNOTClassId, part))
        tables.push_back(static_cast<TABNOT*>(object));
    return tables;
}

std::string CellText(const TABNOT* table, int i, int j) {
    const TABNOT_cell* cell =
        TABNOT_ask_cell_at_row_col(table->ask_ith_row(i), table->ask_ith_col(j));
    if (!cell) return "<none>";
    const TEXT_owned_t text(cell->ask_raw_string());
    return TEXT_convert_to_utf8(text.get());
}

// The cell at (i, j) must exist: unlike CellText, this has no answer for a missing one.
TABNOT_cell_prefs_t PrefsOf(const TABNOT* table, int i, int j) {
    TABNOT_cell_prefs_t prefs{};
    const TABNOT_cell* cell =
        TABNOT_ask_cell_at_row_col(table->ask_ith_row(i), table->ask_ith_col(j));
    cell->ask_prefs(&prefs);
    TABNOT_cell_free_prefs(&prefs);  // the texts are not compared; the rest of the record stays
    return prefs;
}

using ConvertTest = OldNoteTest;

// No conversion is called here: loading the part is what leaves the table. The title takes row 0,
// so the old cells move down by one and A1 is found at row 1.
TEST_F(ConvertTest, APlainNoteWithItsTitleAboveTheRangeBecomesATableWithAMergedTitleRow) {
    std::istringstream in(Fixture("old_plain_note.part"));
    const Tag loaded = PART_load_from_stream(in);
    const std::vector<TABNOT*> tables = TablesOf(loaded);
    ASSERT_EQ(tables.size(), 1u);
    const TABNOT* table = tables[0];
    ASSERT_EQ(table->ask_nm_rows(), 3);
    ASSERT_EQ(table->ask_nm_cols(), 2);
    EXPECT_EQ(CellText(table, 0, 0), "TITLE");
    EXPECT_EQ(CellText(table, 1, 0), "A1");
    EXPECT_EQ(CellText(table, 1, 1), "<U>B1<U>");
    EXPECT_EQ(CellText(table, 2, 0), "A2");
    EXPECT_DOUBLE_EQ(table->ask_ith_row(0)->ask_height(), 10.0);
    EXPECT_DOUBLE_EQ(table->ask_ith_row(1)->ask_height(), 8.0);
    EXPECT_DOUBLE_EQ(table->ask_ith_col(1)->ask_width(), 40.0);
    const TABNOT_cell_prefs_t bold = PrefsOf(table, 1, 1);
    EXPECT_EQ(bold.text_density, TABNOT_WIDTH_HEAVY);
    EXPECT_DOUBLE_EQ(bold.text_slant, 15.0);
    EXPECT_EQ(bold.format, 1);
    const TABNOT_cell_prefs_t wrapped = PrefsOf(table, 2, 0);
    // The count is asserted first because the next two checks read entries 0 and 1.
    ASSERT_GE(wrapped.nm_fit_methods, 2);
    EXPECT_EQ(wrapped.fit_methods[0], 3);
    EXPECT_EQ(wrapped.fit_methods[1], 1);
    // The title spans the row.
    const TABNOT_cell* title =
        TABNOT_ask_cell_at_row_col(table->ask_ith_row(0), table->ask_ith_col(0));
    // The children are the covered cells without the title cell itself, so a title across two
    // columns has one.
    EXPECT_EQ(title->att_merged_cell_children().size(), 1u);
    // The old objects go with the next update.
    UPDATE_do_update();
    EXPECT_TRUE(OM::OM_ask_objects_of_class(TABNOT_entityClassId, loaded).empty());
    EXPECT_TRUE(OM::OM_ask_objects_of_class(TABNOT_pre_qj2_cellClassId, loaded).empty());
}

TEST_F(ConvertTest, ASpreadsheetNoteBecomesATableOfSpreadsheetCells) {
    std::istringstream in(Fixture("old_spreadsheet_note.part"));
    const Tag loaded = PART_load_from_stream(in);
    const std::vector<TABNOT*> tables = TablesOf(loaded);
    ASSERT_EQ(tables.size(), 1u);
    const TABNOT* table = tables[0];
    ASSERT_EQ(table->ask_nm_rows(), 2);
    // A dynamic_cast of null gives null, so a missing cell fails this check just as a plain cell
    // does.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NE(dynamic_cast<const TABNOT_ss_cell*>(
                          TABNOT_ask_cell_at_row_col(table->ask_ith_row(i), table->ask_ith_col(j))),
                      nullptr);
    // The old objects only go with the update, so the two class queries have to come after it.
    UPDATE_do_update();
    EXPECT_TRUE(OM::OM_ask_objects_of_class(TABNOT_xess_client_objectClassId, loaded).empty());
    EXPECT_TRUE(OM::OM_ask_objects_of_class(TABNOT_pre_qj2_cellClassId, loaded).empty());
}

TEST(OldFitMethods, AMethodDroppedLeavesOverwriteBorderOrBothAutoSizes) {
    struct Case {
        std::vector<int> methods;
        int drop;
        std::vector<int> result;
    };
    // Every occurrence of the dropped method goes and the others keep their order. Then 1 is
    // appended, unless 1 or both 6 and 7 are left: {6, 7, 6} without 6 is {7} and becomes {7, 1},
    // while {6, 7, 3} without 3 stays {6, 7}. The last case already has eight entries and gets no
    // 1.
    const Case cases[] = {
        {{}, 7, {1}},
        {{3, 6, 7}, 7, {3, 6, 1}},
        {{6, 7, 6}, 6, {7, 1}},
        {{3, 1, 7}, 7, {3, 1}},
        {{6, 7, 3}, 3, {6, 7}},
        {{7}, 7, {1}},
        {{2, 3, 4, 5, 8, 2, 3, 4}, 9, {2, 3, 4, 5, 8, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.methods));
        // The array has full capacity and not just the size of the case, since the list is changed
        // in place and may grow: the empty list comes back with one entry.
        int methods[TABNOT_MAX_FIT_METHODS] = {};
        std::copy(c.methods.begin(), c.methods.end(), methods);
        // The returned count is the new length; entries behind it are not compared.
        const int count =
            TABNOT_old_drop_fit_method(static_cast<int>(c.methods.size()), methods, c.drop);
        EXPECT_EQ(std::vector<int>(methods, methods + count), c.result);
    }
}

TEST_F(ConvertTest, TheRangeIsClampedToTheGrid) {
    struct Case {
        std::array<int, 4> range;  // old addresses; start row and column 1
        int rows, cols;            // of the plain table made from a 3 x 3 note
    };
    // A range is start row, start column, end row, end column. {2, 1, 9, 9} has its end cut to 3,
    // which leaves rows 2 to 3 and columns 1 to 3, so 2 x 3. A start of -7 counts as 1, and a
    // start of 9, beyond the grid, gives the full three rows or columns.
    const Case cases[] = {
        {{-1, -1, -2, -2}, 3, 3}, {{2, 2, 3, 3}, 2, 2}, {{2, 1, 9, 9}, 2, 3},
        {{9, 1, 3, 3}, 3, 3},     {{1, 9, 3, 3}, 3, 3}, {{-7, -7, 2, 2}, 2, 2},
        {{1, 1, 1, 1}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.range));
        std::vector<Tag> cells;
        for (int k = 0; k < 9; ++k) cells.push_back(MakeCell("x")->GetTag());
        TABNOT_entity* note = MakeNote(3, 3, cells);
        note->store_tabnote_range(c.range);
        const TABNOT* table = TABNOT_old_create_table(note);
        ASSERT_NE(table, nullptr);
        // Cells outside the range make a spreadsheet table whose outside rows and columns are
        // placeholders.
        int rows = 0;
        int cols = 0;
        // Only rows that are not placeholders count, so the sum is the size of the range and not
        // of the table.
        for (int i = 0; i < table->ask_nm_rows(); ++i)
            rows += Table::Note::IsLegacyRow(table->ask_ith_row(i)) ? 0 : 1;
        for (int j = 0; j < table->ask_nm_cols(); ++j)
            cols += Table::Note::IsLegacyCol(table->ask_ith_col(j)) ? 0 : 1;
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(cols, c.cols);
        // A narrower range does not shorten the table: the rows outside it are still there as
        // placeholders.
        EXPECT_EQ(table->ask_nm_rows(), 3);
    }
}

TEST_F(ConvertTest, InconsistentAddressingIsRefusedBeforeAnythingIsMade) {
    struct Case {
        const char* what;
        void (*spoil)(TABNOT_entity*);
        const char* attribute;  // null: the index-out-of-range error
    };
    // Each entry spoils one property of a good 2 x 2 note. In the last, 5 allocated rows of 2
    // columns would need 10 entries where the note has 4.
    const Case cases[] = {
        {"short heights", [](TABNOT_entity* n) { n->set_length_row_heights(1); }, "row_heights"},
        {"short widths", [](TABNOT_entity* n) { n->set_length_col_widths(1); }, "col_widths"},
        {"negative rows", [](TABNOT_entity* n) { n->store_nm_alloc_rows(-2); }, "nm_alloc_rows"},
        {"negative cols", [](TABNOT_entity* n) { n->store_nm_alloc_cols(-1); }, "nm_alloc_cols"},
        {"short array", [](TABNOT_entity* n) { n->store_nm_alloc_rows(5); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Tag> cells;
        for (int k = 0; k < 4; ++k)
            cells.push_back(MakeCell("x", MakeClient(1, 0, false))->GetTag());
        TABNOT_entity* note = MakeNote(2, 2, cells);
        c.spoil(note);
        // Counted anew for each case, because all cases make their notes in the same part.
        const std::size_t tables = TablesOf(part).size();
        try {
            // The set lives inside the try block, so it is already destroyed when the checks
            // behind the catch look at the note and its clients.
            Table::Note::HeldClientSet clients(part);
            TABNOT_old_convert_table(note, clients);
            ADD_FAILURE() << "converted";
        } catch (const Error::Exception& error) {
            // For the case without an attribute it is enough that the error is thrown.
            if (c.attribute) {
                EXPECT_NE(error.askText().find(c.attribute), std::string::npos) << error.askText();
                EXPECT_NE(error.askText().find(std::to_string(note->GetTag())), std::string::npos);
            }
        }
        EXPECT_EQ(TablesOf(part).size(), tables);
        EXPECT_FALSE(UPDATE_is_object_logged_for_delete(note->GetTag()));
        // The cell must still have its client: a refused note has given nothing away.
        EXPECT_NE(TABNOT_old_ask_cell(note, 0, 0)->ask_client(), nullptr);
    }
}

TEST_F(ConvertTest, ATitleCellWithoutARowHeightIsRefused) {
    std::vector<Tag> cells;
    for (int k = 0; k < 6; ++k) cells.push_back(MakeCell("x")->GetTag());
    TABNOT_entity* note = MakeNote(2, 2, cells);
    // Three allocated rows of two columns match the six cells, but MakeNote stored heights for two
    // rows only. The title at row index 2 therefore finds entry 2 * 2 + 0 = 4 among the cells and
    // no third height.
    note->store_nm_alloc_rows(3);
    note->store_use_title_cell(true);
    note->store_title_cell({3, 1});  // row index 2: a cell, but no height
    try {
        TABNOT_old_create_table(note);
        ADD_FAILURE() << "converted";
    } catch (const Error::Exception& error) {
        EXPECT_NE(error.askText().find("row_heights"), std::string::npos) << error.askText();
    }
    EXPECT_TRUE(TablesOf(part).empty());
}

TEST_F(ConvertTest, MoreColumnsThanAllocatedConvertAsAddressed) {
    std::vector<Tag> cells;
    for (const char* text : {"a", "b", "c", "d"}) cells.push_back(MakeCell(text)->GetTag());
    TABNOT_entity* note = MakeNote(2, 3, cells);
    // MakeNote allocated three columns; with two, an entry is row * 2 + column. Cell (1, 0) is
    // then entry 2, the same as (0, 2), and (1, 1) is entry 3, "d".
    note->store_nm_alloc_cols(2);
    note->store_nm_alloc_rows(2);
    const TABNOT* table = TABNOT_old_create_table(note);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CellText(table, 0, 2), "c");  // entry 0 * 2 + 2
    // Row 1 starts at the same entry; its old text went to the first cell that took it.
    EXPECT_EQ(CellText(table, 1, 0), "");
    EXPECT_EQ(CellText(table, 1, 1), "d");
}

TEST_F(ConvertTest, ANoteWithoutRowsLeavesNoOrphans) {
    TABNOT_xess_client_object* client = MakeClient(1, 0, false);
    TABNOT_pre_qj2_cell* cell = MakeCell("x", client);
    TABNOT_entity* note = MakeNote(1, 1, {cell->GetTag()});
    note->store_nm_rows(0);
    // The tag is taken before the conversion because the client is deleted during it and its
    // pointer may not be used afterwards.
    const Tag clientTag = client->GetTag();
    TABNOT_convert_to_qj2();
    EXPECT_EQ(TAG_ask_pointer_of_tag(clientTag), nullptr);
    // The cell can still be asked, since it is only logged for delete until the next update,
    // whereas the client is gone at once.
    EXPECT_EQ(cell->ask_client(), nullptr);
    EXPECT_TRUE(UPDATE_is_object_logged_for_delete(cell->GetTag()));
    EXPECT_TRUE(UPDATE_is_object_logged_for_delete(note->GetTag()));
}

TEST_F(ConvertTest, AFailureKeepsTheLoadedStateAndTheDefaults) {
    TABNOT_cell_prefs_t before{};
    TABNOT_cell_ask_default_prefs(&before);
    std::vector<Tag> cells;
    for (int k = 0; k < 4; ++k) cells.push_back(MakeCell("x", MakeClient(1, 0, false))->GetTag());
    TABNOT_entity* note = MakeNote(2, 2, cells);
    // One cell differs from the 3.5 of the others, and the default text height is compared after
    // each failure to see that the conversion put it back.
    TABNOT_pre_qj2_cell::TaggedObjectFromTag(cells[0])->store_zt_text_height(7.0);
    // Taken after the defaults were read, so the texts held by "before" are part of the number.
    const std::size_t texts = TEXT_ask_nm_live_texts();
    bool failed = false;
    // Fail the conversion at every store in turn until it no longer fails: the last ones come
    // after the note and its old cells are done with.
    for (std::uint64_t nth = 1; nth < 400 && !failed; ++nth) {
        // The counts start again for each attempt, so nth is counted from the beginning of that
        // conversion.
        Host::ClearCallCounts();
        Host::InjectFault(Host::Service::AttributeSet, nth);
        try {
            TABNOT_convert_to_qj2();
            Host::InjectFault(Host::Service::AttributeSet, 0);
            break;
        } catch (const Error::Exception&) {
            // The fault is switched off before the checks, which call the host themselves.
            Host::InjectFault(Host::Service::AttributeSet, 0);
            // Each attempt runs on the same note, so every failure has to leave it as it was
            // loaded for the next one to mean anything.
            EXPECT_TRUE(TablesOf(part).empty());
            EXPECT_FALSE(UPDATE_is_object_logged_for_delete(note->GetTag()));
            EXPECT_EQ(LegacyTest::TextOf(TABNOT_old_ask_cell(note, 0, 0)), "x");
            TABNOT_cell_prefs_t now{};
            TABNOT_cell_ask_default_prefs(&now);
            EXPECT_DOUBLE_EQ(now.text_height, before.text_height);
            // These preferences hold texts too and must be freed before the live texts are
            // counted.
            TABNOT_cell_free_prefs(&now);
            EXPECT_EQ(TEXT_ask_nm_live_texts(), texts);
        }
    }
    TABNOT_cell_free_prefs(&before);
}

}  // namespace
