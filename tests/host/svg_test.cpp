// Pictures of sheets: a split table drawn onto a sheet and written as SVG.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/display.hpp"
#include "orlith/measure.hpp"
#include "orlith/svg_render.hpp"
#include "svg_text.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_geometry.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/split_table.hpp"

using namespace Orvik;

namespace {

constexpr double kSheetSize[2] = {11, 17};  // height, width in inches
constexpr double kFullScale[2] = {1, 1};

std::string WithoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The picture of what `draw` records, drawn on a display list of its own: the session's list is
// emptied before and after.
template <class Draw>
std::string PictureOf(const ORLITH_svg_sheet_t& paper, const Draw& draw) {
    struct Emptied {
        Emptied() { ANN_DISP_take_back_recorded(0); }
        Emptied(const Emptied&) = delete;
        Emptied& operator=(const Emptied&) = delete;
        ~Emptied() { ANN_DISP_take_back_recorded(0); }
    } emptied;
    draw();
    return ORLITH_svg_from_display_list(ANN_DISP_recorded_for_test(), paper);
}

void DrawText(const std::vector<std::string>& text, const Math::Point3& corner,
              const TC_DRAFT_settings_t& settings) {
    const double at[3] = {corner.x, corner.y, corner.z};
    ANN_DISP_render_text(text, at, settings, nullptr);
}

void DrawLine(const Math::Point3& start, const Math::Point3& end) {
    const double a[3] = {start.x, start.y, start.z};
    const double b[3] = {end.x, end.y, end.z};
    ANN_DISP_render_3d_line(a, b, nullptr);
}

class SvgTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        SplitTable::Layout layout;
        layout.units = PART_UNITS_INCH;
        layout.heights = {0.25, 0.25, 0.25, 0.25, 0.25};
        layout.widths = {1.0, 1.5, 2.0};
        layout.headers = 1;
        layout.maxHeight = 1.1;  // the header and three rows, then the header and two
        layout.spacing = 0.75;
        layout.origin = {1, 9, 0};
        table = SplitTable::Make(layout);
        RM_set_current_part(CONTEXT_ask_work_part());
        sheet = DWG_create_drawing_no_display("SH1", kSheetSize, kFullScale, DWG_UNITS_INCH,
                                              DWG_PROJECTION_THIRD_ANGLE);
        TABNOT_section* first = table->ask_first_section();
        first->SetContinuationNoteString(UString("Continued at right"));
        first->SetDisplayContinuationNote(2);
        for (int s = 0; s < table->ask_nm_sections(); ++s)
            ES_VDG_make_dependent(table->ask_ith_section(s)->GetTag(), DWG_ask_drawing_view(sheet));
    }
    TABNOT* table = nullptr;
    Tag sheet = NULL_TAG;
};

TEST_F(SvgTest, OnePathPerLineAndTextsAtTheCellAnchors) {
    ASSERT_EQ(table->ask_nm_sections(), 2);
    const std::size_t mark = ANN_DISP_recorded_for_test().size();
    const std::string svg = ORLITH_render_sheet_svg(sheet);
    // The picture takes what it drew back off the display list; the sections drawn alone show it.
    ASSERT_EQ(ANN_DISP_recorded_for_test().size(), mark);
    for (int s = 0; s < table->ask_nm_sections(); ++s) {
        bool shown = false;
        table->ask_ith_section(s)->render(nullptr, nullptr, NULL_TAG, false, 0, &shown);
    }
    int lines = 0;
    int texts = 0;
    const auto& recorded = ANN_DISP_recorded_for_test();
    for (std::size_t i = mark; i < recorded.size(); ++i) {
        lines += recorded[i].kind == ANN_DISP_kind::Line;
        texts += recorded[i].kind == ANN_DISP_kind::Text;
    }
    // A section of r rows and 3 columns: r row borders, 3 column borders, 2 lines per cell.
    const auto gridLines = [](int r) { return r + 3 + 2 * 3 * r; };
    EXPECT_EQ(lines, gridLines(4) + gridLines(3));  // header and three rows; header and two
    EXPECT_EQ(Count(svg, "<path "), lines);
    EXPECT_EQ(texts, 4 * 3 + 3 * 3 + 1);  // and the continuation note
    EXPECT_EQ(Count(svg, "<text "), texts);
    EXPECT_EQ(Count(svg, "<rect "), 1);
    EXPECT_NE(svg.find("viewBox=\"0 0 17 11\""), std::string::npos);
    const std::vector<SvgText::Element> elements = SvgText::Read(svg);
    ASSERT_EQ(elements.size(), static_cast<std::size_t>(texts));
    EXPECT_EQ(std::count_if(elements.begin(), elements.end(),
                            [](const SvgText::Element& e) {
                                return e.Text() == WithoutSpaces("Continued at right");
                            }),
              1);

    // Each body text stands where its cell anchors it, its baseline one character height down,
    // and each character where the measurement puts it.
    for (int s = 0; s < 2; ++s) {
        const TABNOT_section* section = table->ask_ith_section(s);
        const Math::Point3 n = section->ask_normalized_origin();
        for (int i = 1; i < section->ask_nm_rows(); ++i) {
            const TABNOT_cell* cell = section->ask_ith_row(i)->ask_ith_cell(2);
            TEXT_s* eval = cell->ask_eval_string();
            const std::string label = TEXT_convert_to_utf8(eval);
            TEXT_free(eval);
            const auto found = std::find_if(
                elements.begin(), elements.end(),
                [&](const SvgText::Element& e) { return e.Text() == WithoutSpaces(label); });
            ASSERT_NE(found, elements.end()) << label;
            const auto& p = cell->att_text_position();
            EXPECT_NEAR(found->x, n.x + p[0], 1e-9) << label;
            EXPECT_NEAR(found->y, 11 - (n.y + p[1] - cell->att_text_height()), 1e-9) << label;
            TC_DRAFT_settings_t settings = TABNOT_cell_text_settings(cell);
            const std::vector<TC_glyph_t> glyphs =
                SvgText::Shown(label, TC_ask_line_glyphs(label, settings));
            TC_DRAFT_free_settings(&settings);
            ASSERT_EQ(found->spans.size(), glyphs.size()) << label;
            for (std::size_t g = 0; g < glyphs.size(); ++g)
                EXPECT_NEAR(found->SheetX(found->spans[g]) - found->x, glyphs[g].x, 1e-9)
                    << label << " #" << g;
        }
    }
}

// A text of several lines drawn from the top-left corner of its box: each line stands in the box
// by the justification and its own width, turned with the text.
TEST_F(SvgTest, LinesKeepTheirOwnJustification) {
    struct Case {
        int just;
        double angle;
        double shareOfSlack;
    };
    const std::vector<Case> cases = {
        {1, 0.0, 0.0},  // left
        {2, 0.0, 0.5},  // centre
        {3, 0.0, 1.0},  // right
        {2, std::numbers::pi / 2, 0.5},
        {3, std::numbers::pi / 6, 1.0},
    };
    const ORLITH_svg_sheet_t paper{200, 100, 1.0, 1.0};
    const Math::Point3 corner{20, 80, 0};
    const std::vector<std::string> text = {"WIDE LINE", "ab", "mid\nx"};
    for (const Case& c : cases) {
        TC_DRAFT_text_data_t lettering;
        lettering.height = 4;
        lettering.aspect_ratio = 0.9;
        lettering.angle = c.angle;
        lettering.line_space_factor = 1.0;
        lettering.char_space_factor = 0.5;
        lettering.horiz_just = c.just;
        TC_DRAFT_settings_t settings;
        TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, lettering, &settings);
        const TC_DRAFT_settings_owner_t owner(&settings);
        TC_text_box_t box;
        TC_calc_text_box(text, settings, &box);

        const std::vector<SvgText::Element> elements =
            SvgText::Read(PictureOf(paper, [&] { DrawText(text, corner, settings); }));
        const std::vector<std::string> lines = {"WIDE LINE", "ab", "mid", "x"};
        ASSERT_EQ(elements.size(), lines.size()) << c.just;
        const double pitch = 1.5 * 4;
        const Math::Point3 along{std::cos(c.angle), std::sin(c.angle), 0};
        const Math::Point3 down{std::sin(c.angle), -std::cos(c.angle), 0};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            TC_text_box_t own;
            TC_calc_text_box({lines[i]}, settings, &own);
            const Math::Point3 start = corner + down * (static_cast<double>(i) * pitch + 4) +
                                       along * ((box.width - own.width) * c.shareOfSlack);
            const SvgText::Element& e = elements[i];
            EXPECT_EQ(e.Text(), WithoutSpaces(lines[i]));
            EXPECT_NEAR(e.x, start.x, 1e-9) << c.just << " line " << i;
            EXPECT_NEAR(e.y, 100 - start.y, 1e-9) << c.just << " line " << i;
            EXPECT_NEAR(e.degrees, -c.angle * 180 / std::numbers::pi, 1e-9);
            // The last character ends at the line's measured width, along the text.
            const std::vector<TC_glyph_t> glyphs = TC_ask_line_glyphs(lines[i], settings);
            const SvgText::Span& last = e.spans.back();
            const double end =
                std::hypot(e.SheetX(last) - e.x, e.SheetY(last) - e.y) + glyphs.back().advance;
            EXPECT_NEAR(end, own.width, 1e-9) << c.just << " line " << i;
        }
    }
}

// A left-justified line stands at the box's corner, however wide its box is measured or pinned,
// unless the box is not a number or overflows: then the line's place is not a number either.
TEST_F(SvgTest, LeftJustifiedLinesStandAtTheCornerWhenTheBoxIsFinite) {
    struct Case {
        const char* name;
        double height;
        double aspect;
        double pinnedWidth;  // negative: none pinned
        bool finite;
    };
    // Pins last for the session: the pinned cases come last.
    const std::vector<Case> cases = {
        {"measured", 4, 0.5, -1, true},
        // The line's characters stand at finite places, the box's width overflows.
        {"box overflowing", 1e308, 0.1, -1, false},
        {"pinned narrower than the line", 4, 0.5, 0.5, true},
        {"pinned not a number", 4, 0.5, std::nan(""), false},
    };
    const ORLITH_svg_sheet_t paper{200, 100, 1.0, 1.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pinnedWidth >= 0 || std::isnan(c.pinnedWidth))
            TC_pin_text_box_for_test("WIDE LINE", c.pinnedWidth, 4);
        TC_DRAFT_text_data_t lettering;
        lettering.height = c.height;
        lettering.aspect_ratio = c.aspect;
        lettering.horiz_just = 1;
        TC_DRAFT_settings_t settings;
        TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, lettering, &settings);
        const TC_DRAFT_settings_owner_t owner(&settings);
        const std::string svg = PictureOf(paper, [&] {
            DrawText({"WIDE LINE"}, {20, 80, 0}, settings);
        });
        const std::size_t at = svg.find("translate(");
        ASSERT_NE(at, std::string::npos);
        const std::string x = svg.substr(at + 10, svg.find(' ', at) - at - 10);
        if (c.finite)
            EXPECT_EQ(x, "20");
        else
            EXPECT_NE(x.find("nan"), std::string::npos) << x;
    }
}

// What a text element writes after its place (turn, squeeze, size, colour) is its own: texts of
// other letterings and pens written in turn, in one picture, each write what they write alone.
TEST_F(SvgTest, TextsWrittenInTurnEachKeepTheirOwnStyle) {
    struct Lettering {
        const char* name;
        double height;
        double aspect;
        double angle;
        int color;
    };
    const std::vector<Lettering> letterings = {
        {"plain", 2.5, 1.0, 0.0, 1},       {"taller", 3.5, 1.0, 0.0, 1},
        {"narrower", 2.5, 0.8, 0.0, 1},    {"turned", 2.5, 1.0, 0.5, 1},
        {"another pen", 2.5, 1.0, 0.0, 2}, {"no aspect ratio", 2.5, 0.0, 0.0, 1},
    };
    const ORLITH_svg_sheet_t paper{420, 297, 1.0, 1.0};
    const auto draw = [&](const Lettering& l) {
        TC_DRAFT_text_data_t text;
        text.height = l.height;
        text.aspect_ratio = l.aspect;
        text.angle = l.angle;
        TC_DRAFT_settings_t settings;
        TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, text, &settings);
        const TC_DRAFT_settings_owner_t owner(&settings);
        ANN_DISP_set_cfw({l.color, 1, 1}, nullptr);
        DrawText({"ab"}, {10, 50, 0}, settings);
    };
    // Each text element's head from its turn on.
    const auto styles = [](const std::string& svg) {
        std::vector<std::string> found;
        for (std::size_t at = svg.find("<text "); at != std::string::npos;
             at = svg.find("<text ", at + 1)) {
            const std::size_t from = svg.find(") rotate(", at);
            found.push_back(svg.substr(from, svg.find('>', from) - from + 1));
        }
        return found;
    };
    std::vector<std::string> alone;
    for (const Lettering& l : letterings) {
        const std::vector<std::string> one = styles(PictureOf(paper, [&] { draw(l); }));
        ASSERT_EQ(one.size(), 1u) << l.name;
        alone.push_back(one[0]);
    }
    const std::vector<std::size_t> order = {0, 1, 0, 2, 2, 3, 0, 4, 1, 5, 0};
    const std::vector<std::string> mixed = styles(PictureOf(paper, [&] {
        for (const std::size_t i : order) draw(letterings[i]);
    }));
    ASSERT_EQ(mixed.size(), order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        EXPECT_EQ(mixed[k], alone[order[k]]) << k << ": " << letterings[order[k]].name;
    EXPECT_NE(alone[1], alone[0]);
    EXPECT_NE(alone[4], alone[0]);
}

// A line written again is copied from what was written before: each line, in each lettering and
// at each scale, is written as the first time, however many other lines came between, and no
// two are taken for each other.
TEST_F(SvgTest, LinesWrittenAgainAreWrittenAsTheFirstTime) {
    struct Case {
        const char* name;
        std::string line;
        double height = 2.5;
        double aspect = 1.0;
        double charSpace = 0.0;
        int just = 1;
        double factor = 1.0;
    };
    const std::vector<Case> cases = {
        {"plain", "Written again: Housing"},
        {"one byte other", "Written again: Housinh"},
        {"taller", "Written again: Housing", 3.5},
        {"narrower", "Written again: Housing", 2.5, 0.8},
        {"spaced", "Written again: Housing", 2.5, 1.0, 0.5},
        {"centred", "Written again: Housing", 2.5, 1.0, 0.0, 2},
        {"right", "Written again: Housing", 2.5, 1.0, 0.0, 3},
        {"half scale", "Written again: Housing", 2.5, 1.0, 0.0, 1, 0.5},
        {"shown as the library shows it", "Written again: a$$b <F2>c&\"<d"},
        {"nothing shown", "<F2>"},
        {"longer than a line kept", "Written again: " + std::string(100, 'w')},
    };
    const auto picture = [](const Case& c) {
        TC_DRAFT_text_data_t lettering;
        lettering.height = c.height;
        lettering.aspect_ratio = c.aspect;
        lettering.char_space_factor = c.charSpace;
        lettering.horiz_just = c.just;
        TC_DRAFT_settings_t settings;
        TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, lettering, &settings);
        const TC_DRAFT_settings_owner_t owner(&settings);
        // A wider line beside it: a centred or right-justified line stands by its own width.
        return PictureOf(ORLITH_svg_sheet_t{420, 297, c.factor, 1.0}, [&] {
            DrawText({c.line, "Written again: the widest line of the text"}, {10, 50, 0}, settings);
        });
    };
    const auto others = [](int count) {
        TC_DRAFT_text_data_t lettering;
        lettering.height = 2.5;
        lettering.aspect_ratio = 1.0;
        TC_DRAFT_settings_t settings;
        TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, lettering, &settings);
        const TC_DRAFT_settings_owner_t owner(&settings);
        PictureOf(ORLITH_svg_sheet_t{420, 297, 1.0, 1.0}, [&] {
            for (int i = 0; i < count; ++i)
                DrawText({"other " + std::to_string(i)}, {10, 50, 0}, settings);
        });
    };
    std::vector<std::string> first;
    for (const Case& c : cases) first.push_back(picture(c));
    // Written again in turn, then after many other lines (written twice), then in turn again.
    for (int round = 0; round < 4; ++round) {
        if (round == 2) {
            others(3000);
            others(3000);
        }
        for (std::size_t k = 0; k < cases.size(); ++k)
            EXPECT_EQ(picture(cases[k]), first[k]) << cases[k].name << ", round " << round;
    }
    for (std::size_t a = 0; a < cases.size(); ++a)
        for (std::size_t b = a + 1; b < cases.size(); ++b)
            EXPECT_NE(first[a], first[b]) << cases[a].name << " and " << cases[b].name;
    const std::vector<SvgText::Element> shown = SvgText::Read(first[8]);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Text(), "Writtenagain:a$bc&amp;&quot;&lt;d");
}

// Characters become spans as the annotation library shows them: "$$" one dollar sign, control
// sequences and spaces no span, markup characters escaped; numbers are written shortest.
TEST_F(SvgTest, CharactersAsShownAndNumbersShortest) {
    TC_DRAFT_text_data_t lettering;
    lettering.height = 2.5;
    lettering.aspect_ratio = 1.0;
    TC_DRAFT_settings_t settings;
    TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, lettering, &settings);
    const TC_DRAFT_settings_owner_t owner(&settings);
    const std::string svg = PictureOf(ORLITH_svg_sheet_t{420, 297}, [&] {
        DrawText({"a$$b <F2>c&\"<d"}, {10.5, 50, 0}, settings);
    });

    const std::vector<SvgText::Element> elements = SvgText::Read(svg);
    ASSERT_EQ(elements.size(), 1u);
    std::vector<std::string> spans;
    for (const SvgText::Span& span : elements[0].spans) spans.push_back(span.text);
    EXPECT_EQ(spans,
              (std::vector<std::string>{"a", "$", "b", "c", "&amp;", "&quot;", "&lt;", "d"}));
    EXPECT_NE(svg.find("viewBox=\"0 0 420 297\""), std::string::npos);
    EXPECT_NE(svg.find("translate(10.5 249.5)"), std::string::npos);
    EXPECT_EQ(svg.find("000000 "), std::string::npos);
    EXPECT_EQ(svg.find("textLength"), std::string::npos);
}

// Numbers are written shortest, the same value always the same way: many distinct values, each
// drawn twice, every one read back as the text std::to_chars gives it.
TEST_F(SvgTest, EveryNumberIsTheShortestTextOfItsValue) {
    const ORLITH_svg_sheet_t paper{420, 297, 1.0, 1.0};
    const auto shortest = [](double value) {
        char buffer[32];
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    };
    std::string expected;
    const std::string svg = PictureOf(paper, [&] {
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 1; i <= 3000; ++i) {
                const double x = i / 7.0;
                const double y = 297 - i * 0.1;
                DrawLine({x, y, 0}, {x + 1e-7, y, 0});
                expected += "M " + shortest(x) + ' ' + shortest(297 - y) + " L " +
                            shortest(x + 1e-7) + ' ' + shortest(297 - y) + '\n';
            }
        }
    });
    std::string written;
    for (std::size_t at = svg.find("<path d=\""); at != std::string::npos;
         at = svg.find("<path d=\"", at + 1)) {
        const std::size_t start = at + 9;
        written += svg.substr(start, svg.find('"', start) - start) + '\n';
    }
    EXPECT_EQ(written, expected);
}

// The writer's buffer starts as large as the largest picture before: pictures small and large,
// written in turn, are each written as the first time.
TEST_F(SvgTest, PicturesWrittenInTurnAreEachAsWrittenFirst) {
    const ORLITH_svg_sheet_t paper{420, 297, 1.0, 1.0};
    const auto picture = [&](int lines) {
        return PictureOf(paper, [&] {
            for (int i = 0; i < lines; ++i) DrawLine({i / 3.0, 10, 0}, {i / 3.0, 20, 0});
        });
    };
    const std::vector<int> sizes{1, 20000, 3, 40000, 0, 20000};
    std::vector<std::string> first;
    for (const int lines : sizes) first.push_back(picture(lines));
    for (std::size_t i = sizes.size(); i-- > 0;) EXPECT_EQ(picture(sizes[i]), first[i]) << sizes[i];
    EXPECT_EQ(Count(first[3], "<path"), 40000);
}

TEST_F(SvgTest, SampleSheetIsWrittenNextToTheTests) {
    const std::filesystem::path build =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    const std::filesystem::path path = build / "sample.svg";
    ORLITH_write_sheet_svg(sheet, path.c_str());
    std::ifstream file(path);
    const std::string written((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(written.rfind("<?xml", 0), 0u);
    EXPECT_NE(written.find("</svg>"), std::string::npos);
}

TEST_F(SvgTest, UnwritablePathRaises) {
    EXPECT_THROW(ORLITH_write_sheet_svg(sheet, "/nonexistent-dir/sample.svg"), Error::Exception);
}

}  // namespace
