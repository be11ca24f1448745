#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "orlith/measure.hpp"
#include "zentrak/error.hpp"

namespace {

class TextMeasureTest : public HostTest {
protected:
    TC_text_box_t measure(const std::vector<std::string>& lines, double height = 1.0,
                          double aspect = 1.0, double charSpace = 0.0, double lineSpace = 0.0) {
        TC_DRAFT_text_data_t text;
        text.height = height;
        text.aspect_ratio = aspect;
        text.char_space_factor = charSpace;
        text.line_space_factor = lineSpace;
        TC_DRAFT_settings_t settings;
        TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, text, &settings);
        TC_text_box_t box;
        TC_calc_text_box(lines, settings, &box);
        TC_DRAFT_free_settings(&settings);
        return box;
    }
};

TEST_F(TextMeasureTest, WidthIsLinearInHeightAspectAndCharSpace) {
    // H and I advance 0.722 and 0.278 nominal widths; one gap between them.
    const double base = measure({"HI"}).width;
    EXPECT_DOUBLE_EQ(base, 1.0);
    EXPECT_DOUBLE_EQ(measure({"HI"}, 2.5).width, 2.5 * base);
    EXPECT_DOUBLE_EQ(measure({"HI"}, 1.0, 0.6).width, 0.6 * base);
    EXPECT_DOUBLE_EQ(measure({"HI"}, 2.0, 0.5, 1.0).width, 2.0 * 0.5 * (base + 0.1));
    EXPECT_DOUBLE_EQ(measure({"HI"}, 2.5).height, 2.5);
    EXPECT_LT(measure({"iii"}).width, measure({"WWW"}).width);
}

TEST_F(TextMeasureTest, ControlSequencesHaveNoWidth) {
    const double plain = measure({"AB"}, 1.0, 1.0, 1.0).width;
    EXPECT_DOUBLE_EQ(measure({"<C0.5>A<F2>B<F>"}, 1.0, 1.0, 1.0).width, plain);
    EXPECT_DOUBLE_EQ(measure({"<$s>"}).width, 0.0);
    // A "<" that nothing closes is an ordinary character.
    EXPECT_GT(measure({"A<B"}).width, plain);
}

// The gaps stand between the characters that have a width, however they are written.
TEST_F(TextMeasureTest, GapsStandBetweenCharactersWithAWidth) {
    // A, e acute and B: 0.667 + 0.6 + 0.667, and two gaps of 0.1.
    EXPECT_DOUBLE_EQ(measure({"A\x01\xC3\xA9<F2>B"}, 1.0, 1.0, 1.0).width, 2.134);
    EXPECT_DOUBLE_EQ(measure({"<F2>\xC3\xA9\t"}, 1.0, 1.0, 1.0).width, 0.6);
}

// Lines far longer than any cell's: the advances of three million W (2.832e9 thousandths) pass
// what a 32-bit total holds, and a run of a million and more one-byte characters before a wide
// one is counted whole.
TEST_F(TextMeasureTest, LongLinesKeepEveryAdvance) {
    struct Case {
        std::string line;
        double width;  // in nominal widths, no gaps
    };
    const Case cases[] = {
        {std::string(3'000'000, 'W'), 2'832'000.0},
        {std::string((1 << 20) + 5, 'i') + "\xC3\xA9W",
         (((1 << 20) + 5) * 222 + 600 + 944) / 1000.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(measure({c.line}).width, c.width) << c.line.size();
}

TEST_F(TextMeasureTest, OtherCodePointsTakeTheDefaultWidth) {
    EXPECT_DOUBLE_EQ(measure({"\xC3\xA9"}).width, 0.6);          // e acute: one character
    EXPECT_DOUBLE_EQ(measure({"\xE2\x82\xAC\xC3"}).width, 1.2);  // euro sign, then a stray byte
    EXPECT_DOUBLE_EQ(measure({"\t\r"}).width, 0.0);
}

TEST_F(TextMeasureTest, MultiLineBox) {
    struct Case {
        std::vector<std::string> lines;
        int nmLines;
        std::string widest;
    };
    const std::vector<Case> cases = {
        {{}, 0, ""},
        {{""}, 1, ""},
        {{"A", "WWW"}, 2, "WWW"},
        {{"WWW\nA"}, 2, "WWW"},
        {{"A\n", "WWW"}, 2, "WWW"},  // a line feed ending an entry adds no line
        {{"A\n\nWW"}, 3, "WW"},
        {{"WWW\n\x03", "A\x03"}, 2, "WWW"},  // nor one followed by its line's end mark
        {{"\x03"}, 1, ""},
        {{"A\n\x03B"}, 2, "A"},
    };
    for (const Case& c : cases) {
        const TC_text_box_t box = measure(c.lines, 2.0, 1.0, 0.0, 0.5);
        const double n = c.nmLines;
        EXPECT_DOUBLE_EQ(box.height, n == 0 ? 0.0 : n * 2.0 + (n - 1) * 0.5 * 2.0 / 2) << c.nmLines;
        EXPECT_DOUBLE_EQ(box.width, measure({c.widest}, 2.0).width) << c.widest;
    }
}

// A cell measures its one-line texts without making a list: the box must be the list's.
TEST_F(TextMeasureTest, OneEntryMeasuresAsAListOfIt) {
    TC_pin_text_box_for_test("PART NAME", 9.0, 0.5);
    TC_DRAFT_text_data_t text;
    text.height = 2.0;
    text.aspect_ratio = 0.8;
    text.char_space_factor = 1.0;
    text.line_space_factor = 0.5;
    TC_DRAFT_settings_t settings;
    TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, text, &settings);
    for (const std::string entry : {"", "A", "WWW\nA", "A\n", "A\n\nWW", "WWW\n\x03", "\x03",
                                    "A\n\x03B", "<C0.5>A<F2>B<F>", "PART NAME"}) {
        TC_text_box_t listed;
        TC_calc_text_box({entry}, settings, &listed);
        TC_text_box_t single;
        TC_calc_text_box_of_entry(entry, settings, &single);
        EXPECT_EQ(single.width, listed.width) << entry;
        EXPECT_EQ(single.height, listed.height) << entry;
    }
    TC_DRAFT_free_settings(&settings);
    TC_text_box_t box;
    EXPECT_THROW(TC_calc_text_box_of_entry("A", settings, &box), Orvik::Error::Exception);
}

// One text measured after another, the lettering changing in between (as auto size text narrows
// it pass by pass): each box is the one its list gives.
TEST_F(TextMeasureTest, OneEntryAfterAnotherMeasuresAsAListOfIt) {
    struct Step {
        std::string entry;
        double height, aspect, charSpace, lineSpace;
    };
    const std::vector<Step> steps = {
        {"WWW", 1, 1, 0, 0},   {"WWW", 1, 1, 0, 0},       {"WWW", 2, 0.5, 0, 0},
        {"WWW", 2, 0.5, 1, 0}, {"WWW", 2, 0.5, -0.0, 0},  {"MMM", 2, 0.5, 0, 0},
        {"WW", 2, 0.5, 0, 0},  {"WWW\nA", 2, 0.5, 0, 0},  {"WWW\nA", 2, 0.5, 0, 0.5},
        {"", 2, 0.5, 0, 0},    {"W<F2>WW", 2, 0.5, 1, 0}, {"WWW", 2, 0.5, 1, 0},
    };
    for (const Step& step : steps) {
        TC_DRAFT_text_data_t text;
        text.height = step.height;
        text.aspect_ratio = step.aspect;
        text.char_space_factor = step.charSpace;
        text.line_space_factor = step.lineSpace;
        TC_DRAFT_settings_t settings;
        TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, text, &settings);
        TC_text_box_t single;
        TC_calc_text_box_of_entry(step.entry, settings, &single);
        TC_text_box_t listed;
        TC_calc_text_box({step.entry}, settings, &listed);
        TC_DRAFT_free_settings(&settings);
        EXPECT_EQ(single.width, listed.width) << step.entry << " " << step.charSpace;
        EXPECT_EQ(single.height, listed.height) << step.entry << " " << step.lineSpace;
    }
}

TEST_F(TextMeasureTest, PinnedBoxesWinOverMeasurement) {
    TC_pin_text_box_for_test("PART NAME", 9.0, 0.5);
    TC_pin_text_box_for_test("A\nB", 3.0, 4.0);
    const TC_text_box_t pinned = measure({"PART NAME"}, 1.0, 1.0);
    EXPECT_EQ(pinned.width, 9.0);
    EXPECT_EQ(pinned.height, 0.5);
    EXPECT_EQ(measure({"A", "B"}).width, 3.0);
    EXPECT_EQ(measure({"A\n", "B"}).height, 4.0);
    EXPECT_NE(measure({"PART"}).width, 9.0);

    Orvik::Host::ResetSession();
    EXPECT_NE(measure({"PART NAME"}).width, 9.0);
}

// Each measured character starts where the advances and gaps before it end, and the last one ends
// at the box's width, so that whoever places characters one by one fills the measured box.
TEST_F(TextMeasureTest, GlyphsTileTheMeasuredLine) {
    struct Case {
        std::string line;
        std::vector<std::string> glyphs;  // the characters measured, in order
    };
    const std::vector<Case> cases = {
        {"HI", {"H", "I"}},
        {"A B", {"A", " ", "B"}},
        {"<C0.5>A<F2>B<F>", {"A", "B"}},  // control sequences have no place
        {"x\t\ry", {"x", "y"}},           // nor control characters
        {"\xC3\xA9t\xE2\x82\xAC", {"\xC3\xA9", "t", "\xE2\x82\xAC"}},
        {"A<B", {"A", "<", "B"}},
        {"<$s>", {}},
    };
    for (const double charSpace : {0.0, 1.5}) {
        TC_DRAFT_text_data_t text;
        text.height = 2.5;
        text.aspect_ratio = 0.8;
        text.char_space_factor = charSpace;
        TC_DRAFT_settings_t settings;
        TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, text, &settings);
        for (const Case& c : cases) {
            const std::vector<TC_glyph_t> glyphs = TC_ask_line_glyphs(c.line, settings);
            ASSERT_EQ(glyphs.size(), c.glyphs.size()) << c.line;
            const double gap = 0.1 * charSpace * 2.5 * 0.8;
            double x = 0.0;
            for (std::size_t i = 0; i < glyphs.size(); ++i) {
                EXPECT_EQ(c.line.substr(glyphs[i].offset, glyphs[i].length), c.glyphs[i]) << c.line;
                EXPECT_NEAR(glyphs[i].x, x, 1e-12) << c.line << " #" << i;
                EXPECT_GT(glyphs[i].advance, 0.0) << c.line << " #" << i;
                x = glyphs[i].x + glyphs[i].advance + gap;
            }
            const double end = glyphs.empty() ? 0.0 : glyphs.back().x + glyphs.back().advance;
            EXPECT_NEAR(end, measure({c.line}, 2.5, 0.8, charSpace).width, 1e-12) << c.line;
        }
        TC_DRAFT_free_settings(&settings);
    }
}

TEST_F(TextMeasureTest, SettingsMustBeInitialised) {
    TC_DRAFT_settings_t settings;
    TC_text_box_t box;
    EXPECT_THROW(TC_calc_text_box({"A"}, settings, &box), Orvik::Error::Exception);
    TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, TC_DRAFT_text_data_t{}, &settings);
    TC_DRAFT_free_settings(&settings);
    EXPECT_THROW(TC_calc_text_box({"A"}, settings, &box), Orvik::Error::Exception);
}

}  // namespace
