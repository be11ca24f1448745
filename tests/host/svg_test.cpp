// Pictures of sheets: a split table drawn onto a sheet and written as SVG.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/display.hpp"
#include "orlith/measure.hpp"
#include "orlith/svg_render.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/split_table.hpp"

using namespace Orvik;

namespace {

constexpr double kSheetSize[2] = {11, 17};  // height, width in inches
constexpr double kFullScale[2] = {1, 1};

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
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
    EXPECT_NE(svg.find("viewBox=\"0 0 17.000000 11.000000\""), std::string::npos);
    EXPECT_NE(svg.find(">Continued at right</text>"), std::string::npos);

    // Each body text stands where its cell anchors it, its baseline one character height down.
    for (int s = 0; s < 2; ++s) {
        const TABNOT_section* section = table->ask_ith_section(s);
        const Math::Point3 n = section->ask_normalized_origin();
        for (int i = 1; i < section->ask_nm_rows(); ++i) {
            const TABNOT_cell* cell = section->ask_ith_row(i)->ask_ith_cell(2);
            TEXT_s* eval = cell->ask_eval_string();
            const std::string label = TEXT_convert_to_utf8(eval);
            TEXT_free(eval);
            const std::regex found(
                "<text transform=\"translate\\(([-0-9.]+) ([-0-9.]+)\\) rotate\\([-0-9.]+\\) "
                "scale\\(([-0-9.e]+) 1\\)\""
                "[^>]*textLength=\"([-0-9.e]+)\"[^>]*>" +
                label + "<");
            std::smatch match;
            ASSERT_TRUE(std::regex_search(svg, match, found)) << label;
            const auto& p = cell->att_text_position();
            EXPECT_NEAR(std::stod(match[1]), n.x + p[0], 1e-5) << label;
            EXPECT_NEAR(std::stod(match[2]), 11 - (n.y + p[1] - cell->att_text_height()), 1e-5)
                << label;
            TC_DRAFT_symbol_data_t symbol;
            TC_DRAFT_text_data_t textData;
            textData.height = cell->att_text_height();
            textData.aspect_ratio = cell->att_text_aspect_ratio();
            textData.char_space_factor = cell->att_char_space_factor();
            TC_DRAFT_settings_t settings;
            TC_DRAFT_init_settings(symbol, textData, &settings);
            TC_text_box_t box;
            TC_calc_text_box({label}, settings, &box);
            TC_DRAFT_free_settings(&settings);
            // Squeezed and stretched to the measured width, whether textLength is honoured or not.
            EXPECT_NEAR(std::stod(match[3]) * std::stod(match[4]), box.width, 1e-5) << label;
        }
    }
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
