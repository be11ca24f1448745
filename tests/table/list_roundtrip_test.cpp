// Listings read back by Python's csv and html.parser give every cell's text, line by line, with
// the spans and colours of the page intact.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "table/no/ind/tabnot_list.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/rowcol_grid.hpp"
#include "table/ss_support.hpp"
#include "temp_path.hpp"

using namespace Orvik;

namespace {

// Returns the text as a quoted JSON string, so a"b becomes "a\"b". Bytes without a case, such as
// the two of an accented letter, pass through unchanged; a control character other than newline,
// return or tab would need a case of its own to stay valid JSON.
std::string Json(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

// The fatal assertion leaves only this function, so after a failed open the calling test still
// goes on. The file is closed before returning, which makes the listing complete on disk for the
// reader.
void Write(const TABNOT* table, int location, int format, const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    TABNOT_list(table, location, file, format);
    std::fclose(file);
}

}  // namespace

class ListRoundTripTest : public HostTest {};

TEST_F(ListRoundTripTest, EveryReaderGetsTheCellsBack) {
    TABNOT_init_module();
    // Each text holds something a format could lose: its own separator, quotes, leading blanks,
    // line breaks of both kinds, markup, a percent sign or a character outside ASCII.
    const std::vector<std::vector<std::string>> texts = {
        {"a, b", "tab\there", "say \"hi\""},
        {"  leading", "two\nlines", "crlf\r\nend"},
        {"<b> & c", "100%", "caf\xC3\xA9"},
    };
    RowColTest::Grid grid = RowColTest::BuildGrid({5, 5, 5}, {20, 20, 20});
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = 0; j < texts[i].size(); ++j)
            grid.cell(static_cast<int>(i), static_cast<int>(j))
                ->set_eval_string(SsTest::MakeText(texts[i][j].c_str()).get());
    Table::Note::HeldCellPrefs prefs;
    // The preferences are read first, so that setting them back changes the two justifications and
    // nothing else.
    grid.cell(2, 0)->ask_prefs(&prefs.record);
    prefs.record.horiz_just = 2;
    prefs.record.vert_just = 2;
    grid.cell(2, 0)->set_prefs(&prefs.record);

    const std::filesystem::path dir = TempPathOfThisProcess("gridmark_list_roundtrip");
    std::filesystem::create_directories(dir);
    Write(grid.table, TABNOT_OUTPUT_TEXT_FILE, TABNOT_OUTPUT_COMMA_SEPARATED, dir / "list.csv");
    Write(grid.table, TABNOT_OUTPUT_TEXT_FILE, TABNOT_OUTPUT_TAB_SEPARATED, dir / "list.tsv");
    Write(grid.table, TABNOT_OUTPUT_HTML_FILE, TABNOT_OUTPUT_PADDED, dir / "list.html");

    // One pass builds both halves: plain texts go into json, the cells with their attributes into
    // page, and the two are joined after the loop.
    std::string json = "{\"encoding\": " + Json(TEXT_LOCALE_ENCODING) + ", \"rows\": [";
    std::string page;
    // Colours alternate by row, with one entry needed for each row of texts.
    const char* colours[] = {"#FFCCCC", "#CCCCFF", "#FFCCCC"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        json += i ? ", [" : "[";
        page += std::string(i ? ", " : "") + "{\"bgcolor\": " + Json(colours[i]) + ", \"tds\": [";
        for (std::size_t j = 0; j < texts[i].size(); ++j) {
            json += (j ? ", " : "") + Json(texts[i][j]);
            // Only cell (2,0) had its justification changed above.
            const bool centred = i == 2 && j == 0;
            page += std::string(j ? ", " : "") +
                    "{\"colspan\": \"1\", \"rowspan\": \"1\", \"align\": " +
                    Json(centred ? "CENTER" : "LEFT") +
                    ", \"valign\": " + Json(centred ? "CENTER" : "TOP") +
                    ", \"text\": " + Json(texts[i][j]) + "}";
        }
        json += "]";
        page += "]}";
    }
    json += "], \"html\": [" + page + "]}";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the script is started.
    std::ofstream(dir / "expected.json") << json;

    const std::string command = "python3 " + std::string(GRIDMARK_TESTS_DIR) +
                                "/table/listing_roundtrip.py " + dir.string();
    // A failure here does not end the test, so the directory below is removed either way.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::filesystem::remove_all(dir);
}
