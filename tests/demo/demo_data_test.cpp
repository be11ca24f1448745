// The demo's data reader: a good file read whole, and every malformed input refused with the
// line to blame.
#include "demo_data.hpp"
#include "demo_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "table/no/ind/tabnot_cell_format.hpp"
#include "temp_path.hpp"

namespace {

const std::string kHead =
    "title,Parts\n"
    "header,Item,Name,Qty,Price,Total\n"
    "width,10,40,12,20.5,20\n";

// The second argument is just the name that messages start with; no file is opened.
Demo::Data Read(const std::string& text) {
    std::istringstream in(text);
    return Demo::ReadData(in, "parts.csv");
}

// What reading the data and building its part refuse.
std::string ErrorOf(const std::string& text) {
    // The building step is included so that faults found at either stage come out as one message.
    // Exceptions other than DataError are not caught and fail the test.
    try {
        static int parts = 0;  // a refused build may leave its part loaded
        Demo::BuildPart(Read(text), "demo" + std::to_string(++parts), "parts.csv");
    } catch (const Demo::DataError& error) {
        return error.what();
    }
    // Lets an input that was wrongly accepted show up as a plain difference in the text
    // comparison.
    return "no error";
}

class DemoDataTest : public HostTest {};

TEST_F(DemoDataTest, GoodFileIsReadWhole) {
    const std::string text =
        "# a comment, then a blank line\n"
        "\n"
        "title,\"Parts, \"\"small\"\" ones\"\n"
        "header,Item,Name,Qty,Price,Total\n"
        "width, 10 ,40,12,20.5,20\n"
        "format,text,,fixed 0,monetary 2,comma 2\n"
        "fit,,wrap auto_size_text,,truncate,\n"
        "row,1,\"Bolt, M8\",4,0.25,=C1*D1\n"
        "row,2,Nut,10,0.05,=C2*D2+C1\n";
    const Demo::Data data = Read(text);
    EXPECT_EQ(data.title, "Parts, \"small\" ones");
    ASSERT_EQ(data.columns.size(), 5u);
    const std::vector<std::string> names = {"Item", "Name", "Qty", "Price", "Total"};
    const std::vector<double> widths = {10, 40, 12, 20.5, 20};
    // An empty format field means text with precision 0, while "monetary 2" splits into a format
    // and a precision. Fit fields come back as the text given.
    const std::vector<int> formats = {TABNOT_FORMAT_TEXT, TABNOT_FORMAT_TEXT, TABNOT_FORMAT_FIXED,
                                      TABNOT_FORMAT_MONETARY, TABNOT_FORMAT_COMMA};
    const std::vector<int> precisions = {0, 0, 0, 2, 2};
    const std::vector<std::string> fits = {"", "wrap auto_size_text", "", "truncate", ""};
    for (std::size_t j = 0; j < 5; ++j) {
        EXPECT_EQ(data.columns[j].name, names[j]) << j;
        EXPECT_EQ(data.columns[j].width, widths[j]) << j;
        EXPECT_EQ(data.columns[j].format, formats[j]) << j;
        EXPECT_EQ(data.columns[j].precision, precisions[j]) << j;
        EXPECT_EQ(data.columns[j].fit, fits[j]) << j;
    }
    ASSERT_EQ(data.rows.size(), 2u);
    EXPECT_EQ(data.rows[0].line, 8);
    // Formulas are kept as written, with their equals sign; reading does not replace them by a
    // result.
    EXPECT_EQ(data.rows[0].values,
              (std::vector<std::string>{"1", "Bolt, M8", "4", "0.25", "=C1*D1"}));
    EXPECT_EQ(data.rows[1].line, 9);
}

TEST_F(DemoDataTest, FormatAndFitLinesAreOptional) {
    // Without the two optional lines a column is text with no fit methods, the same as an empty
    // field gives.
    const Demo::Data data = Read(kHead + "row,1,Bolt,4,0.25,1\n");
    for (const Demo::Column& column : data.columns) {
        EXPECT_EQ(column.format, TABNOT_FORMAT_TEXT);
        EXPECT_EQ(column.fit, "");
    }
}

TEST_F(DemoDataTest, FormulaAddressesAreOneCapitalAndARowNumber) {
    // Three addresses are taken: F1, G12 and B2. AB3 has two letters, x1 a small one, G0 a row
    // below 1, and Z9_a goes on after the number, so none of these may yield a partial match such
    // as B3 or Z9.
    const std::vector<Demo::Reference> refs = Demo::ReferencesOf("=F1*G12+AB3+x1+G0+Z9_a+(B2)");
    ASSERT_EQ(refs.size(), 3u);
    const std::vector<std::string> addresses = {Demo::AddressOf(refs[0]), Demo::AddressOf(refs[1]),
                                                Demo::AddressOf(refs[2])};
    EXPECT_EQ(addresses, (std::vector<std::string>{"F1", "G12", "B2"}));
    // Column and row count from 0: G is 6 and row 12 is 11.
    EXPECT_EQ(refs[1].column, 6);
    EXPECT_EQ(refs[1].row, 11);
}

TEST_F(DemoDataTest, MalformedInputNamesTheLine) {
    const std::string row = "row,1,Bolt,4,0.25,=C1*D1\n";
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    // Faults tied to a line give its number, while a missing title, header, width or row line is
    // reported for the file as a whole; when all are missing, the title is named, as the empty
    // input shows. One-column inputs check the singular wording. The NUL case passes the length 21
    // explicitly, because a plain literal would end at the NUL. Division by 0 is tried both
    // written out and with the 0 coming from a cell.
    const std::vector<Case> cases = {
        {"unknown kind", kHead + "rows,1,2,3,4,5\n",
         "parts.csv:4: unknown line \"rows\" (a line starts with title, header, width, format, "
         "fit or row)"},
        {"too few values", kHead + "row,1,Bolt,4\n",
         "parts.csv:4: 3 values, the header has 5 columns"},
        {"too many widths", "title,T\nheader,A\nwidth,1,2\nrow,x\n",
         "parts.csv:3: 2 widths, the header has 1 column"},
        {"width not a number", "title,T\nheader,A\nwidth,wide\nrow,x\n",
         "parts.csv:3: width \"wide\" of column \"A\" is not a number of millimetres above 0 and "
         "up to 1000"},
        {"width zero", "title,T\nheader,A\nwidth,0\nrow,x\n",
         "parts.csv:3: width \"0\" of column \"A\" is not a number of millimetres above 0 and up "
         "to 1000"},
        {"unknown format", kHead + "format,text,text,fixd 0,text,text\n" + row,
         "parts.csv:4: unknown format \"fixd\" of column \"Qty\""},
        {"bad precision", kHead + "format,text,text,fixed 1.5,text,text\n" + row,
         "parts.csv:4: format \"fixed 1.5\" of column \"Qty\": the precision must be a whole "
         "number from 0 to 15"},
        {"precision too high", kHead + "format,text,text,fixed 16,text,text\n" + row,
         "parts.csv:4: format \"fixed 16\" of column \"Qty\": the precision must be a whole "
         "number from 0 to 15"},
        {"unknown fit method", kHead + "fit,,squeeze,,,\n" + row,
         "parts.csv:4: unknown fit method \"squeeze\" of column \"Name\""},
        {"too many fit methods",
         kHead + "fit,,wrap wrap wrap wrap wrap wrap wrap wrap wrap,,,\n" + row,
         "parts.csv:4: column \"Name\" has more than 8 fit methods"},
        {"unclosed quote", kHead + "row,1,\"Bolt,4,0.25,1\n",
         "parts.csv:4: a quoted field is not closed"},
        {"text after a quote", kHead + "row,1,\"Bolt\" M8,4,0.25,1\n",
         "parts.csv:4: text follows a quoted field before the next comma"},
        {"second title", kHead + "title,Again\n" + row,
         "parts.csv:4: a second title (the first is on line 1)"},
        {"second header", kHead + "header,A,B,C,D,E\n" + row,
         "parts.csv:4: a second header line (the first is on line 2)"},
        {"title of two fields", "title,a,b\n",
         "parts.csv:1: the title is one field (quote it if it has commas)"},
        {"formula reads a text", kHead + "row,1,Bolt,4,0.25,=B1*C1\n",
         "parts.csv:4: formula \"=B1*C1\" refers to B1, which is not a number"},
        {"formula outside the table", kHead + "row,1,Bolt,4,0.25,=C2*D1\n",
         "parts.csv:4: formula \"=C2*D1\" refers to C2, which is outside the table"},
        {"formula reads a formula", kHead + row + "row,2,Nut,1,0.5,=E1*2\n",
         "parts.csv:5: formula \"=E1*2\" refers to E1, which is not a number"},
        {"formula of an unknown name", kHead + "row,1,Bolt,4,0.25,=foo+1\n",
         "parts.csv:4: formula \"=foo+1\" names \"foo\", which is not a cell address (a column "
         "letter and a row number from 1)"},
        {"formula of row 0", kHead + "row,1,Bolt,4,0.25,=B0*2\n",
         "parts.csv:4: formula \"=B0*2\" names \"B0\", which is not a cell address (a column "
         "letter and a row number from 1)"},
        {"formula of two letters", kHead + "row,1,Bolt,4,0.25,=AA1*2\n",
         "parts.csv:4: formula \"=AA1*2\" names \"AA1\", which is not a cell address (a column "
         "letter and a row number from 1)"},
        {"formula without a value", kHead + "row,1,Bolt,4,0.25,=1/0\n",
         "parts.csv:4: formula \"=1/0\" has no finite value"},
        {"formula dividing by a cell of 0", kHead + "row,1,Bolt,0,0.25,=D1/C1\n",
         "parts.csv:4: formula \"=D1/C1\" has no finite value"},
        {"NUL in a cell", kHead + std::string("row,1,Bo\0lt,4,0.25,1\n", 21),
         "parts.csv:4: a NUL character"},
        {"header without columns", "title,T\nheader\nwidth\nrow\n",
         "parts.csv:2: the header names no columns"},
        {"no title", "header,A\nwidth,1\nrow,x\n", "parts.csv: no title line"},
        {"no header", "title,T\nwidth,1\nrow,x\n", "parts.csv: no header line"},
        {"no widths", "title,T\nheader,A\nrow,x\n", "parts.csv: no width line"},
        {"no rows", kHead, "parts.csv: no row lines"},
        {"empty", "", "parts.csv: no title line"},
    };
    // Compares the whole message, so changing a word in the reader means changing the case here
    // too.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.what;
}

TEST_F(DemoDataTest, FilesAreReadAndAMissingOneIsNamed) {
    const std::filesystem::path folder = TempPathOfThisProcess("demo_data_test");
    std::filesystem::create_directories(folder);
    const std::filesystem::path good = folder / "good.csv";
    // The temporary stream closes at the end of the statement, so the content is written out
    // before the file is read.
    std::ofstream(good) << kHead << "row,1,Bolt,4,0.25,=C1*D1\n";
    EXPECT_EQ(Demo::ReadDataFile(good.string()).rows.size(), 1u);

    const std::filesystem::path bad = folder / "bad.csv";
    std::ofstream(bad) << kHead << "row,1,Bolt\n";
    const std::filesystem::path missing = folder / "missing.csv";
    // Messages start with the path as it was passed in. A folder has a message of its own, since
    // on some platforms opening one as a file succeeds and only reading it fails.
    const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
        {bad, bad.string() + ":4: 2 values, the header has 5 columns"},
        {missing, missing.string() + ": cannot be opened"},
        {folder, folder.string() + ": is a folder"},
    };
    for (const auto& [path, message] : cases) {
        try {
            Demo::ReadDataFile(path.string());
            // Records the failure and goes on, so the remaining cases run and the folder is still
            // removed.
            ADD_FAILURE() << path << " was read";
        } catch (const Demo::DataError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
