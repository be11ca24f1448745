// The demo's sheets as pictures: every character the SVG places lies inside the box of the cell
// whose text it belongs to, whichever font a renderer uses for it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "demo_data.hpp"
#include "demo_table.hpp"
#include "host/svg_text.hpp"
#include "host_fixture.hpp"
#include "molvane/drawing.hpp"
#include "orlith/measure.hpp"
#include "orlith/svg_render.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_geometry.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"

using namespace Orvik;

namespace {

constexpr double kTolerance = 1e-9;

std::string WithoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

// A drawn cell on its sheet, y down as in the picture.
struct DrawnCell {
    const TABNOT_cell* cell = nullptr;
    double left = 0, right = 0, top = 0, bottom = 0;
    std::vector<std::string> lines;  // of its eval string

    bool Holds(double x, double y) const {
        return x >= left - kTolerance && x <= right + kTolerance && y >= top - kTolerance &&
               y <= bottom + kTolerance;
    }
};

std::vector<DrawnCell> CellsOn(const TABNOT* table, Tag sheet, double sheetHeight) {
    std::vector<DrawnCell> cells;
    for (int s = 0; s < table->ask_nm_sections(); ++s) {
        const TABNOT_section* section = table->ask_ith_section(s);
        if (DWG_ask_drawing_of_object(section->GetTag()) != sheet) continue;
        const Math::Point3 n = section->ask_normalized_origin();
        for (int i = 0; i < section->ask_nm_rows(); ++i) {
            const TABNOT_row* row = section->ask_ith_row(i);
            for (int j = 0; j < row->ask_nm_cells(); ++j) {
                const TABNOT_cell* cell = row->ask_ith_cell(j);
                if (cell->is_merge_child()) continue;
                double corners[4];
                cell->ask_corners(true, corners);
                TEXT_s* eval = cell->ask_eval_string();
                std::vector<std::string> lines =
                    TABNOT_cell_text_lines(eval, cell->att_text_slant(), false);
                TEXT_free(eval);
                cells.push_back({cell, n.x + corners[0], n.x + corners[2],
                                 sheetHeight - (n.y + corners[3]), sheetHeight - (n.y + corners[1]),
                                 std::move(lines)});
            }
        }
    }
    return cells;
}

class DemoSheetsTest : public HostTest {};

TEST_F(DemoSheetsTest, EveryCharacterLiesInsideItsCell) {
    std::ifstream sample(GRIDMARK_SOURCE_DIR "/examples/parts.csv");
    ASSERT_TRUE(sample.is_open());
    const Demo::Data data = Demo::ReadData(sample, "parts.csv");
    const Demo::Built built = Demo::BuildPart(data, "demo", "parts.csv");
    const std::vector<Tag> sheets = Demo::SheetsOf(built.part);
    ASSERT_FALSE(sheets.empty());

    int checked = 0;
    for (const Tag sheet : sheets) {
        double size[2];
        double scale[2];
        int units = 0;
        int projection = 0;
        DWG_ask_parms(sheet, size, scale, &units, &projection);
        const std::vector<DrawnCell> cells = CellsOn(built.table, sheet, size[0]);
        for (const SvgText::Element& element : SvgText::Read(ORLITH_render_sheet_svg(sheet))) {
            ASSERT_FALSE(element.spans.empty());
            const std::string text = element.Text();
            if (text == WithoutSpaces("Continued in the next section")) continue;
            // The cell the text starts in, holding the text as one of its lines.
            const SvgText::Span& first = element.spans.front();
            const DrawnCell* owner = nullptr;
            std::string line;
            for (const DrawnCell& cell : cells) {
                if (!cell.Holds(element.SheetX(first), element.SheetY(first))) continue;
                TC_DRAFT_settings_t settings = TABNOT_cell_text_settings(cell.cell);
                for (const std::string& candidate : cell.lines)
                    if (SvgText::ShownText(candidate, settings) == text) {
                        owner = &cell;
                        line = candidate;
                    }
                TC_DRAFT_free_settings(&settings);
            }
            ASSERT_NE(owner, nullptr) << DWG_ask_name(sheet) << ": \"" << text << "\" at "
                                      << element.x << ", " << element.y << " is in no cell";

            TC_DRAFT_settings_t settings = TABNOT_cell_text_settings(owner->cell);
            const std::vector<TC_glyph_t> glyphs =
                SvgText::Shown(line, TC_ask_line_glyphs(line, settings));
            TC_DRAFT_free_settings(&settings);
            ASSERT_EQ(glyphs.size(), element.spans.size()) << text;
            const double capitals = owner->cell->att_text_height();
            for (std::size_t g = 0; g < glyphs.size(); ++g) {
                const SvgText::Span& span = element.spans[g];
                const double x = element.SheetX(span);
                const double y = element.SheetY(span);
                EXPECT_TRUE(owner->Holds(x, y) && owner->Holds(x + glyphs[g].advance, y) &&
                            owner->Holds(x, y - capitals))
                    << DWG_ask_name(sheet) << ": \"" << line << "\" character " << g << " at " << x
                    << ".." << x + glyphs[g].advance << ", " << y << " leaves its cell "
                    << owner->left << ".." << owner->right << ", " << owner->top << ".."
                    << owner->bottom;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

}  // namespace
