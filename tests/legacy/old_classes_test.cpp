// The load-only classes of the oldest tables: how their files load, how their cells are
// addressed, the old value formats, and the placeholder rows and columns of converted tables.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "hostrel/entity_type.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/update.hpp"
#include "old_note_support.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_pre_qj2_col.hpp"
#include "table/no/ind/tabnot_pre_qj2_row.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/om_file.hpp"

using namespace Orvik;
using LegacyTest::MakeCell;
using LegacyTest::MakeNote;
using LegacyTest::OldNoteTest;

namespace {

// Reads the bytes as they are stored, without any conversion of line ends. A file that cannot be
// opened gives an empty string, not an error.
std::string Fixture(const char* name) {
    std::ifstream file(std::string(GRIDMARK_TESTS_DIR "/legacy/parts/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Tag Load(const std::string& text) {
    std::istringstream in(text);
    return PART_load_from_stream(in);
}

// Replaces each occurrence and goes on searching behind the inserted text, so a replacement that
// contains the searched text is not replaced again. The searched text must not be empty, or the
// loop would find a match at every place. Without a match the text comes back unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

using OldFileTest = OldNoteTest;

TEST_F(OldFileTest, AnOldPlainNoteLoadsIntoTheLoadOnlyClasses) {
    // Named as a file of the last old release, it loads without its conversion.
    const Tag loaded = Load(Replaced(Fixture("old_plain_note.part"), " 0 v18\n", " 0 qj6\n"));
    const std::vector<Tag> notes = ES_cycle_entities_by_type(loaded, 165);
    std::vector<TABNOT_entity*> old;
    // The entity type alone does not single out the notes, as the placeholder rows and columns
    // carry 165 too. The cast picks the objects of the old note class.
    for (Tag tag : notes)
        if (auto* note = dynamic_cast<TABNOT_entity*>(TAG_ask_pointer_of_tag(tag)))
            old.push_back(note);
    ASSERT_EQ(old.size(), 1u);
    const TABNOT_entity* note = old[0];
    EXPECT_EQ(note->att_nm_rows(), 3);
    EXPECT_EQ(note->att_nm_alloc_cols(), 2);
    // Three rows of two columns, stored row by row.
    ASSERT_EQ(note->att_cells().size(), 6u);
    // Slot 1 is row 0, column 1. An empty cell keeps its slot as a null tag, so the later cells do
    // not move up.
    EXPECT_EQ(note->att_cells()[1], NULL_TAG);
    // Row 1, column 1 is slot 1 * 2 + 1 = 3.
    const TABNOT_pre_qj2_cell* cell = TABNOT_old_ask_cell(note, 1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(LegacyTest::TextOf(cell), "B1");
    EXPECT_TRUE(cell->att_is_bold() && cell->att_is_italic() && cell->att_is_underlined());
    // The old cells keep the entity type they were stored under.
    EXPECT_EQ(RM_ask_type_and_subtype(cell).type, 218);
}

TEST_F(OldFileTest, OldClassesUnderNewerSchemaVersionsAreRefusedWhileCurrentOnesLoad) {
    const std::string plain = Fixture("old_plain_note.part");
    // Only the version in the schema line differs from the file that loads, so the version is what
    // causes the refusal.
    EXPECT_THROW(Load(Replaced(plain, "schema \"TABNOT\" 2", "schema \"TABNOT\" 3")),
                 Error::Exception);
    const std::string sheet = Fixture("old_spreadsheet_note.part");
    EXPECT_THROW(Load(Replaced(sheet, "schema \"TABNOT_XESS\" 1", "schema \"TABNOT_XESS\" 2")),
                 Error::Exception);
    // A current class under the short schema name of version 3 is no old class.
    const std::string current =
        "gridmark-part 1\npart \"current\" 0\ngridmark-objects 1\nschema \"TABNOT\" 3\n"
        "class 1 \"TABNOT_col\" \"TABNOT\" 5000\nobject 1 1\nend\nend-objects\n";
    const Tag part = Load(current);
    // The one object of the text has become one object of the current column class.
    EXPECT_EQ(OM::OM_ask_objects_of_class_in_part(part, TABNOT_colClassId).size(), 1u);
}

TEST_F(OldFileTest, AnOldCellArrayHoldsOnlyWhatTheOldCellClassLoadsAs) {
    // The array's stored class is the old cell class, which loads as the old cell; a client
    // object in it is refused, naming the attribute.
    const std::string sheet = Fixture("old_spreadsheet_note.part");
    const std::size_t at = sheet.find(" 1025 FFFF0004 4 ");
    // The edit below depends on this record, so the test stops if the fixture no longer has it.
    ASSERT_NE(at, std::string::npos);
    // The first entry of the array begins right behind the searched text.
    const std::size_t first = at + std::string(" 1025 FFFF0004 4 ").size();
    std::string bad = sheet;
    // Puts object 1 in place of the first cell. The entry runs up to the next blank, which gives
    // the length to replace.
    bad.replace(first, bad.find(' ', first) - first, "1");
    try {
        Load(bad);
        ADD_FAILURE() << "loaded";
    } catch (const Error::Exception& error) {
        EXPECT_NE(error.askText().find("attribute cells"), std::string::npos) << error.askText();
    }
    // The failed load must not leave a half-built part behind under its name.
    EXPECT_EQ(PART_find_by_name("old_spreadsheet_note"), NULL_TAG);
}

TEST_F(OldNoteTest, OldAddressesBecomeIndexes) {
    // Four rows and three columns give 3 and 2 as the last indexes, which the address -2 has to
    // reach.
    TABNOT_entity* note = MakeNote(4, 3, {});
    note->store_start_row(5);
    note->store_start_col(2);
    struct Case {
        int address, row, col;
    };
    // -1 the first, -2 the last; one row above the first is row 1, a column there stays -1.
    for (const Case c : {Case{-1, 0, 0}, Case{-2, 3, 2}, Case{7, 2, 5}, Case{4, 1, 2},
                         Case{1, -4, -1}, Case{2, -3, 0}}) {
        SCOPED_TRACE(c.address);
        // Other addresses count from the start row: 7 - 5 = 2, and 1 - 5 = -4 stays negative.
        EXPECT_EQ(TABNOT_old_row_index(note, c.address), c.row);
        // Columns count from their own start, so the same address 7 gives 7 - 2 = 5, although the
        // note has only three columns. The index is not held to the note's size here.
        EXPECT_EQ(TABNOT_old_col_index(note, c.address), c.col);
    }
}

TEST_F(OldNoteTest, CellsAreAddressedRowByRowAndNothingOutsideTheArrayIsRead) {
    std::vector<Tag> cells;
    // Each cell's text is its slot number, so the text found below tells which slot was read.
    for (int k = 0; k < 6; ++k) cells.push_back(MakeCell(std::to_string(k).c_str())->GetTag());
    // Slot 4 is row 1, column 1 of three columns, which gives one empty place within the array.
    cells[4] = NULL_TAG;
    TABNOT_entity* note = MakeNote(2, 3, cells);
    struct Case {
        int row, col;
        const char* text;  // null: no cell
    };
    for (const Case c :
         {Case{0, 0, "0"}, Case{1, 2, "5"}, Case{1, 1, nullptr}, Case{0, 3, "3"}, Case{1, -1, "2"},
          Case{2, 0, nullptr}, Case{0, -1, nullptr}, Case{-1, 0, nullptr}, Case{-3, 0, nullptr},
          Case{0, -3, nullptr}, Case{INT_MAX, INT_MAX, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        // The slot is row * 3 + column, and it is the slot that is held to the array, not the
        // column. So (0, 3) reads slot 3 and (1, -1) reads slot 2, while (2, 0) gives slot 6 and
        // (0, -1) slot -1, both outside. The largest integers must not wrap round to a slot that
        // exists.
        const TABNOT_pre_qj2_cell* cell = TABNOT_old_ask_cell(note, c.row, c.col);
        // With a text expected, a missing cell is compared as "none", so it shows as a failed
        // check and the null pointer is not followed.
        if (!c.text)
            EXPECT_EQ(cell, nullptr);
        else
            EXPECT_EQ(cell ? LegacyTest::TextOf(cell) : "none", c.text);
    }
}

TEST(OldFormats, EveryOldCodeHasItsFormat) {
    // The text matters for code 0: "=A1" and "7 m" give 2, while other text, empty text and null
    // give 1. Several codes share a format, as 4, 20 and 21 all give 5, so the old code cannot be
    // won back from the result. Codes outside the table, such as -1, 25 and 120, fall back to 1.
    struct Case {
        int code;
        const char* text;
        int format;
    };
    for (const Case c :
         {Case{0, "=A1", 2},   Case{0, "7 m", 2}, Case{0, "x", 1},  Case{0, "", 1},
          Case{0, nullptr, 1}, Case{1, "", 2},    Case{2, "", 3},   Case{3, "", 4},
          Case{4, "", 5},      Case{5, "", 6},    Case{6, "", 12},  Case{7, "", 13},
          Case{8, "", 14},     Case{9, "", 15},   Case{10, "", 16}, Case{11, "", 17},
          Case{12, "", 23},    Case{13, "", 21},  Case{14, "", 10}, Case{15, "", 1},
          Case{16, "", 18},    Case{17, "", 20},  Case{18, "", 21}, Case{19, "", 8},
          Case{20, "", 5},     Case{21, "", 5},   Case{22, "", 19}, Case{23, "", 11},
          Case{24, "", 24},    Case{120, "", 1},  Case{25, "", 1},  Case{-1, "", 1}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TABNOT_old_format(c.code, c.text), c.format);
    }
}

TEST_F(OldNoteTest, PlaceholdersMapToTheirTypeAndStartEmpty) {
    TABNOT* table = TABNOTFactory::object(part, {0, 0, 0}, nullptr);
    TABNOT_pre_qj2_row* row = TABNOT_pre_qj2_rowFactory::object(table->GetTag());
    TABNOT_pre_qj2_col* col = TABNOT_pre_qj2_colFactory::object(table->GetTag());
    // The casts give both pointers one type, which the braced list of the loop needs.
    for (const OM::Object* object :
         {static_cast<const OM::Object*>(row), static_cast<const OM::Object*>(col)}) {
        const RM_type_subtype_t type = RM_ask_type_and_subtype(object);
        EXPECT_EQ(type.type, 165);
        EXPECT_EQ(type.subtype, 999);
    }
    EXPECT_EQ(row->ask_height(), 0.0);
    // Made for the table but not yet added to it, the row has no place, and both indexes say so
    // with -2.
    EXPECT_EQ(row->ask_index(), -2);
    EXPECT_EQ(row->ask_local_index(), -2);
    int display[3];
    row->ask_header_line_display(display);
    EXPECT_EQ(display[0], -1);
    EXPECT_EQ(display[1], 0);
    EXPECT_EQ(display[2], 3);
    EXPECT_EQ(col->ask_width(), 0.0);
    EXPECT_EQ(col->ask_index(), -2);
}

TEST_F(OldNoteTest, OnlyPlaceholderRowsAndColumnsAreLoggedForDeletion) {
    TABNOT* table = TABNOTFactory::object(part, {0, 0, 0}, nullptr);
    // Position -1 appends. The two placeholder rows stand next to each other, so a deletion that
    // skips the neighbour of a removed row would show. The placeholder column stands before the
    // real one, so that the real one has to move.
    table->add_row(-1, TABNOT_rowFactory::object(table->GetTag(), 5.0));
    table->add_row(-1, TABNOT_pre_qj2_rowFactory::object(table->GetTag()));
    table->add_row(-1, TABNOT_pre_qj2_rowFactory::object(table->GetTag()));
    table->add_col(-1, TABNOT_pre_qj2_colFactory::object(table->GetTag()));
    table->add_col(-1, TABNOT_colFactory::object(table->GetTag(), 20.0));
    // The tags are noted before the deletion, because an index does not stay with its object: the
    // kept column goes from 1 to 0.
    const Tag keptRow = table->ask_ith_row(0)->GetTag();
    const Tag keptCol = table->ask_ith_col(1)->GetTag();
    TABNOT_delete_pre_qj2_rows_and_cols(table);
    // The call before only logs the deletions. This update carries them out, so the counts are
    // checked after it.
    UPDATE_do_update();
    ASSERT_EQ(table->ask_nm_rows(), 1);
    EXPECT_EQ(table->ask_ith_row(0)->GetTag(), keptRow);
    ASSERT_EQ(table->ask_nm_cols(), 1);
    EXPECT_EQ(table->ask_ith_col(0)->GetTag(), keptCol);
}

}  // namespace
