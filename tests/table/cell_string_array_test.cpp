// A cell text as lines: the breaks, slant markers and end marks, and that measuring a cell sees
// the lines the wrap saw.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host_fixture.hpp"
#include "orlith/measure.hpp"
#include "rowcol_grid.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_string_array.hpp"

namespace {

std::vector<std::string> Build(const std::string& text, double slant, bool endMark, bool keep) {
    const TEXT_owned_t source{TEXT_create(text.c_str())};
    TEXT_s** lines = nullptr;
    int* flags = nullptr;
    int count = 0;
    TABNOT_cell_build_string_array(source.get(), slant, endMark, keep, &lines, &flags, &count);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(TEXT_convert_to_utf8(lines[i]));
        EXPECT_EQ(flags[i], 0);
    }
    TABNOT_cell_free_string_array(lines, flags, count);
    return out;
}

class CellStringArrayTest : public HostTest {};

TEST_F(CellStringArrayTest, BreaksSlantAndEndMarks) {
    struct Case {
        std::string text;
        double slant;
        bool endMark, keep;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", 0, false, false, {""}},
        {"ab", 0, false, false, {"ab"}},
        {"a\nb", 0, false, false, {"a", "b"}},
        {"a\nb", 0, false, true, {"a\n", "b"}},
        // Each of the four breaks; a closing LF starts no line.
        {"a\rb\x07"
         "c\n",
         0,
         false,
         true,
         {"a\n", "b\n", "c\n"}},
        {"a\rb\x07"
         "c\n",
         0,
         false,
         false,
         {"a", "b", "c"}},
        // Counting stops at the first VT: what follows is not shown, and VT keeps no break.
        {"a\vb\nc", 0, false, true, {"a"}},
        {"a\nb\vc", 0, false, true, {"a\n", "b"}},
        {"a\n\nb", 0, false, false, {"a", "", "b"}},
        {"a\nb", 0.25, false, false, {"<I0.250000>a", "b<I>"}},
        {"a", -0.5, false, false, {"<I-0.500000>a<I>"}},
        {"a", 1e-11, false, false, {"a"}},
        {"a\nb", 0.25, true, true, {"<I0.250000>a\n\x03", "b<I>\x03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" slant " << c.slant);
        EXPECT_EQ(Build(c.text, c.slant, c.endMark, c.keep), c.lines);
        // Split into lines held before, more and longer: none of them is left over.
        std::vector<std::string> held = {"a line held before, longer than a short string", "b",
                                         "\x03", "<I0.250000>d"};
        TABNOT_cell_split_lines(c.text, c.slant, c.endMark, c.keep, held);
        EXPECT_EQ(held, c.lines);
    }
}

TEST_F(CellStringArrayTest, CellTextJoinsLinesAndDropsClosingFeeds) {
    std::vector<TEXT_owned_t> owned;
    std::vector<TEXT_s*> lines;
    for (const char* line : {"a", "b\n", "\n"}) {
        owned.emplace_back(TEXT_create(line));
        lines.push_back(owned.back().get());
    }
    const TEXT_owned_t joined{TABNOT_cell_build_cell_text(lines.data(), 3)};
    EXPECT_STREQ(TEXT_ask_utf8(joined.get()), "a\nb");
    const TEXT_owned_t none{TABNOT_cell_build_cell_text(nullptr, 0)};
    EXPECT_STREQ(TEXT_ask_utf8(none.get()), "");
}

TEST_F(CellStringArrayTest, CarriageReturnIsALineWhenTheCellIsMeasured) {
    const auto grid = RowColTest::BuildGrid({1.0}, {5.0});
    Orvik::TABNOT_cell* cell = grid.rows[0]->ask_ith_cell(0);
    TABNOT_cell_prefs_t prefs{};
    cell->ask_prefs(&prefs);
    prefs.text_height = 0.1;
    prefs.text_aspect_ratio = 1.0;
    prefs.line_space_factor = 0.0;
    cell->set_prefs(&prefs);
    cell->free_prefs(&prefs);
    double height = 0.0;
    double width = 0.0;
    const TEXT_owned_t crText{TEXT_create("AB\rAB")};
    cell->ask_text_sizes(crText.get(), false, &height, &width);
    double oneHeight = 0.0;
    double oneWidth = 0.0;
    const TEXT_owned_t oneLine{TEXT_create("AB")};
    cell->ask_text_sizes(oneLine.get(), false, &oneHeight, &oneWidth);
    EXPECT_DOUBLE_EQ(height, 2 * oneHeight);
    EXPECT_DOUBLE_EQ(width, oneWidth);
}

// A text is used in place as its own line unless it holds a break (LF, CR, BEL or VT), wherever
// the break stands (the test passes over whole words of eight bytes) and whatever else it holds.
TEST(CellSingleLineTest, ABreakAnywhereInTheTextIsSeen) {
    const std::string filler = "Ab3 <$s>\xC3\xA9\t\x1f~\x7f";
    for (const char inserted : {'\n', '\r', '\a', '\v', '\0', '\t', '\x1f', ' ', '\xFF'}) {
        const bool breaks = std::string_view("\n\r\a\v").find(inserted) != std::string_view::npos;
        for (std::size_t length = 0; length <= 19; ++length) {
            for (std::size_t at = 0; at <= length; ++at) {
                std::string text;
                for (std::size_t k = 0; k < length; ++k) text += filler[k % filler.size()];
                text.insert(at, 1, inserted);
                EXPECT_EQ(TABNOT_cell_is_single_line(text, 0, false), !breaks)
                    << "byte " << static_cast<int>(inserted) << " at " << at << " of " << length;
            }
        }
    }
    EXPECT_FALSE(TABNOT_cell_is_single_line("plain", 0, true));
    EXPECT_FALSE(TABNOT_cell_is_single_line("plain", 0.2, false));
}

}  // namespace
