// Table listings: padded, comma- and tab-separated text and HTML, the rows left out, and the
// checks made before anything is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part_file.hpp"
#include "oskaline/listwin.hpp"
#include "table/no/ind/tabnot_list.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/rowcol_grid.hpp"
#include "table/ss_support.hpp"
#include "temp_path.hpp"
#include "zentrak/user_name.hpp"

using namespace Orvik;
using RowColTest::BuildGrid;
using RowColTest::Grid;
using SsTest::MakeText;

namespace {

// Runs the host set-up first and then initialises the table module, so each test starts with both
// in place.
class ListTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
    }
};

// The object returned by MakeText lives until the end of the full expression, so the pointer from
// get() is valid for the whole call.
void Show(TABNOT_cell* cell, const char* text) { cell->set_eval_string(MakeText(text).get()); }

// A 2 x 2 grid with the texts given row by row.
Grid Listable(const std::vector<const char*>& texts, int rows = 2, int cols = 2) {
    Grid grid = BuildGrid(std::vector<double>(static_cast<std::size_t>(rows), 5.0),
                          std::vector<double>(static_cast<std::size_t>(cols), 20.0));
    // Needs at least rows * cols texts, since the index is not checked. With 3 rows and 2 columns,
    // cell (2,1) takes text 2 * 2 + 1 = 5, the last of six.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            Show(grid.cell(i, j), texts[static_cast<std::size_t>(i * cols + j)]);
    return grid;
}

// Returns the exact bytes written, so tests can compare separators and line ends. For a listing to
// the window there is no file to read back, and that test calls TABNOT_list itself.
std::string Listed(const TABNOT* table, int location, int format) {
    std::FILE* file = std::tmpfile();
    TABNOT_list(table, location, file, format);
    std::string out;
    // The listing leaves the position at the end of the file, and a stream must be repositioned
    // between writing and reading.
    std::rewind(file);
    // The int keeps EOF distinct from a byte such as 0xE9, which a char could hold as a negative
    // value.
    for (int c; (c = std::fgetc(file)) != EOF;) out += static_cast<char>(c);
    std::fclose(file);
    return out;
}

}  // namespace

TEST_F(ListTest, TextListingsLineByLine) {
    Grid grid = Listable({"ab\ncd", "x", "1", "22"});
    struct Case {
        int format;
        const char* expected;
    };
    // A cell of two lines makes its row two lines high, with the neighbour blank on the second,
    // and the separator also follows the last column. In the padded case column 0 takes 10
    // characters, the 5 of "ab\ncd" with its newline plus 5, and column 1 takes 7, the 2 of "22"
    // plus 5.
    const Case cases[] = {
        {0,
         "ab        x      \n"
         "cd               \n"
         "1         22     \n"},
        {1, "ab, x, \ncd, , \n1, 22, \n"},
        {2, "ab\tx\t\ncd\t\t\n1\t22\t\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Listed(grid.table, TABNOT_OUTPUT_TEXT_FILE, c.format), c.expected);
    }
}

TEST_F(ListTest, PaddingCountsCharactersAndLongFieldsStayWhole) {
    Grid grid = Listable({"é", "x", "long text", "y"});
    grid.cols[0]->set_width(20.0);
    // Column 0 is 9 characters wide; "é" is one character, two bytes.
    const std::string listed = Listed(grid.table, TABNOT_OUTPUT_TEXT_FILE, 0);
    // Both rows put column 1 at position 14: 9 characters and 5 blanks below, 1 character and 13
    // blanks above. Counting the two UTF-8 bytes would leave the first row one blank short.
    EXPECT_EQ(listed, std::string("\xE9") + "             x     \nlong text     y     \n");
}

TEST_F(ListTest, ListingWindowGetsLinesAsData) {
    Grid grid = Listable({"%s%n", "b", "c", "d"});
    // The window needs no file, hence the null. The text holds printf conversions, which come out
    // unchanged only if the line is never used as a format string.
    TABNOT_list(grid.table, TABNOT_OUTPUT_LISTING_WINDOW, nullptr, 2);
    // Lines reach the window without a newline at the end.
    EXPECT_EQ(BASE_LISTWIN_lines_for_test(), (std::vector<std::string>{"%s%n\tb\t", "c\td\t"}));
    EXPECT_FALSE(BASE_LISTWIN_is_open());
}

TEST_F(ListTest, ZeroWidthColumnsAndRemovedLockedRowsAreLeftOut) {
    Grid grid = Listable({"a", "b", "c", "d", "e", "f"}, 3, 2);
    grid.cols[0]->set_width(0.0);
    grid.rows[1]->SetLocked(true);
    grid.rows[1]->SetManuallyRemoved(true);
    // Column 0 leaves no empty field or separator behind, and "d" goes with its row.
    EXPECT_EQ(Listed(grid.table, TABNOT_OUTPUT_TEXT_FILE, 1), "b, \nf, \n");
    // The rows after it keep the colours they would have had; column 0 opens no row of its own.
    const std::string html = Listed(grid.table, TABNOT_OUTPUT_HTML_FILE, 0);
    // Two rows of the same colour stand together because row 1 still uses up #CCCCFF although it
    // is not written.
    EXPECT_NE(html.find("<TR BGCOLOR=\"#FFCCCC\">\n            <TD COLSPAN=\"1\", ROWSPAN=\"1\", "
                        "ALIGN=\"LEFT\" "
                        "VALIGN=\"TOP\">\n                b<BR>\n            </TD>\n        </TR>\n"
                        "        <TR BGCOLOR=\"#FFCCCC\">"),
              std::string::npos)
        << html;
    // Locked alone, or removed alone, the row stays.
    grid.rows[1]->SetLocked(false);
    // The row is still marked as manually removed here, and "d" is back once the lock is gone.
    EXPECT_EQ(Listed(grid.table, TABNOT_OUTPUT_TEXT_FILE, 1), "b, \nd, \nf, \n");
}

TEST_F(ListTest, HtmlPageEscapesTextsAndSpansMergedCells) {
    Grid grid = Listable({"a<b & c", "", "", "x>y"});
    OM::UserObjectName::Set(grid.table->GetTag(), UString("Bolts <M8>"));
    // Merging these three into cell (0,0) makes it span 2 by 2. Their own texts are not listed, so
    // "x>y" does not appear in the expected page.
    TABNOT_cell* children[] = {grid.cell(0, 1), grid.cell(1, 0), grid.cell(1, 1)};
    ASSERT_EQ(grid.cell(0, 0)->add_merge_children(3, children), 0);
    const std::string html = Listed(grid.table, TABNOT_OUTPUT_HTML_FILE, 1);
    // Row 1 still opens and closes its TR, in its own colour, though all its cells are merged
    // away. Format 1 shows in the page as the comma after the cell's text, without the blank that
    // follows it in a text listing.
    const std::string expected =
        "<HTML>\n<HEAD>\n<TITLE>Brondel Tabular Note from part " +
        PART_ask_filename_of_part(grid.part) +
        "</TITLE>\n</HEAD>\n\n<BODY>\n"
        "<CENTER><FONT SIZE=\"+1\"><B>Bolts &lt;M8&gt;</B></FONT></CENTER>\n"
        "    <TABLE BORDER=\"1\" WIDTH=\"100%\" CELLPADDING=\"5\" CELLSPACING=\"0\">\n"
        "        <TR BGCOLOR=\"#FFCCCC\">\n"
        "            <TD COLSPAN=\"2\", ROWSPAN=\"2\", ALIGN=\"LEFT\" VALIGN=\"TOP\">\n"
        "                a&lt;b &amp; c,<BR>\n"
        "            </TD>\n"
        "        </TR>\n"
        "        <TR BGCOLOR=\"#CCCCFF\">\n"
        "        </TR>\n"
        "    </TABLE>\n</BODY>\n</HTML>\n";
    EXPECT_EQ(html, expected);
}

TEST_F(ListTest, TheFixupCutsAtItsMark) {
    // The whole mark <Z1><Z> is needed for a cut: <Z1> alone stays in the text, and a text that
    // starts with the mark becomes empty.
    const std::pair<const char*, const char*> cases[] = {
        {"abc<Z1><Z>def", "abc"}, {"<Z1><Z>", ""}, {"abc<Z1>", "abc<Z1>"}, {"", ""}};
    for (auto [in, out] : cases) {
        EXPECT_EQ(SsTest::Utf8(TABNOT_fixup_string(MakeText(in).get())), out) << in;
    }
    Grid grid = Listable({"abc<Z1><Z>def", "é<Z1><Z>x", "1", "2"});
    // All-ASCII texts are cut in text listings, every text in HTML.
    EXPECT_EQ(Listed(grid.table, TABNOT_OUTPUT_TEXT_FILE, 2), "abc\t\xE9<Z1><Z>x\t\n1\t2\t\n");
    const std::string html = Listed(grid.table, TABNOT_OUTPUT_HTML_FILE, 2);
    // The break directly after the character shows that the mark and the "x" behind it are gone,
    // though the text listing kept both.
    EXPECT_NE(html.find("                \xE9<BR>\n"), std::string::npos);
}

TEST_F(ListTest, BadArgumentsAreRefusedBeforeAnythingIsWritten) {
    Grid grid = Listable({"a", "b", "c", "d"});
    // With no rows to list, a bad location must still be reported, so the check cannot depend on
    // reaching a row.
    Grid empty = BuildGrid({}, {});
    struct Case {
        const char* name;
        const TABNOT* table;
        int location;
        bool file;
        int format;
        int code;
        const char* text;
    };
    // Each case has one thing wrong, so the code tells which check answered. A null text means
    // that the message is not compared.
    const Case cases[] = {
        {"bad location", grid.table, 3, true, 0, Error::ERR_INTERNAL,
         "Invalid output location type 3"},
        {"bad location, no rows", empty.table, -1, true, 0, Error::ERR_INTERNAL,
         "Invalid output location type -1"},
        {"bad format", grid.table, 1, true, 3, TABNOT_LIST_ERR_BAD_FORMAT, nullptr},
        {"text file without a file", grid.table, 1, false, 0, TABNOT_LIST_ERR_NO_FILE, nullptr},
        {"HTML file without a file", grid.table, 2, false, 0, TABNOT_LIST_ERR_NO_FILE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* file = c.file ? std::tmpfile() : nullptr;
        try {
            TABNOT_list(c.table, c.location, file, c.format);
            // Reached only when the call returns normally. The failure is not fatal, so the file
            // is still closed and the remaining cases run.
            ADD_FAILURE() << "no error";
        } catch (const Error::Exception& error) {
            EXPECT_EQ(error.askCode(), c.code);
            if (c.text) {
                EXPECT_STREQ(error.what(), c.text);
            }
        }
        if (file) {
            // Position 0 shows that not even the start of a page was written before the error.
            EXPECT_EQ(std::ftell(file), 0);
            std::fclose(file);
        }
        EXPECT_TRUE(BASE_LISTWIN_lines_for_test().empty());
        EXPECT_FALSE(BASE_LISTWIN_is_open());
    }
    // A file that refuses writes raises.
    const std::filesystem::path path = TempPathOfThisProcess("gridmark_list_readonly.txt");
    // Creates the file empty, because opening with "r" fails if it does not exist. The arguments
    // below are otherwise valid, so the error can only come from writing.
    std::ofstream(path) << "";
    std::FILE* readOnly = std::fopen(path.c_str(), "r");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_THROW(TABNOT_list(grid.table, TABNOT_OUTPUT_TEXT_FILE, readOnly, 0), Error::Exception);
    std::fclose(readOnly);
    std::filesystem::remove(path);
}
