/*
 * Works out where the cells of tables lie on a sheet, and checks a rendered picture of that sheet
 * against them. CellsOn turns a table's sections, rows and cells into DrawnCell rectangles with y
 * running down. ExpectTextsInTheirCells gathers these for several tables, reads the texts back
 * from the SVG, finds the cell that owns a text and tests its characters against that cell's
 * borders. The cells point into the tables, which must therefore outlive them.
 */
#pragma once
// The cells of a table as a sheet's picture places them, y down, for checks that read the SVG.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/svg_text.hpp"
#include "molvane/drawing.hpp"
#include "orlith/measure.hpp"
#include "orlith/svg_render.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_geometry.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"

namespace DrawnCells {

// Absorbs rounding from the y flip and the added origins, so that a character exactly on a border
// still counts as inside.
constexpr double kTolerance = 1e-9;

// A drawn cell on its sheet, y down as in the picture.
struct DrawnCell {
    // Not owned; it is used later to ask for the cell's text settings and text height.
    const Orvik::TABNOT_cell* cell = nullptr;
    // In sheet units with y down, so top is the smaller number and bottom the larger.
    double left = 0, right = 0, top = 0, bottom = 0;
    std::vector<std::string> lines;  // of its eval string

    // Borders belong to the cell, so a point on a line shared by two cells is held by both.
    bool Holds(double x, double y) const {
        return x >= left - kTolerance && x <= right + kTolerance && y >= top - kTolerance &&
               y <= bottom + kTolerance;
    }
};

inline std::vector<DrawnCell> CellsOn(const Orvik::TABNOT* table, Tag sheet, double sheetHeight) {
    std::vector<DrawnCell> cells;
    for (int s = 0; s < table->ask_nm_sections(); ++s) {
        const Orvik::TABNOT_section* section = table->ask_ith_section(s);
        // The sections of one table may lie on different sheets; those drawn elsewhere are left
        // out.
        if (DWG_ask_drawing_of_object(section->GetTag()) != sheet) continue;
        const Orvik::Math::Point3 n = section->ask_normalized_origin();
        for (int i = 0; i < section->ask_nm_rows(); ++i) {
            const Orvik::TABNOT_row* row = section->ask_ith_row(i);
            for (int j = 0; j < row->ask_nm_cells(); ++j) {
                const Orvik::TABNOT_cell* cell = row->ask_ith_cell(j);
                // Skipping merge children keeps a merged area in the list once, through the cell
                // that is not a child.
                if (cell->is_merge_child()) continue;
                double corners[4];
                cell->ask_corners(true, corners);
                TEXT_s* eval = cell->ask_eval_string();
                std::vector<std::string> lines =
                    Orvik::TABNOT_cell_text_lines(eval, cell->att_text_slant(), false);
                // The lines are copies in std::string, so the text can be released before they are
                // moved into the result.
                TEXT_free(eval);
                // Corners are relative to the section's origin, in the order left, low y, right,
                // high y, with y up. Subtracting from the sheet height flips them: on a sheet 297
                // high, y from 200 to 210 becomes top 87 and bottom 97.
                cells.push_back({cell, n.x + corners[0], n.x + corners[2],
                                 sheetHeight - (n.y + corners[3]), sheetHeight - (n.y + corners[1]),
                                 std::move(lines)});
            }
        }
    }
    return cells;
}

// Every text the sheet's picture draws, but those skipped, is one of the lines of a cell of the
// tables, and each of its characters lies inside that cell; counts the characters checked.
inline void ExpectTextsInTheirCells(const std::vector<const Orvik::TABNOT*>& tables, Tag sheet,
                                    const std::vector<std::string>& skipped, int* checked) {
    double size[2];
    double scale[2];
    int units = 0;
    int projection = 0;
    // The first size entry is the height, which CellsOn needs for the flip.
    DWG_ask_parms(sheet, size, scale, &units, &projection);
    std::vector<DrawnCell> cells;
    for (const Orvik::TABNOT* table : tables)
        for (DrawnCell& cell : CellsOn(table, sheet, size[0])) cells.push_back(std::move(cell));
    for (const SvgText::Element& element : SvgText::Read(ORLITH_render_sheet_svg(sheet))) {
        // The first span is read below, so an element without spans has to stop the check here.
        ASSERT_FALSE(element.spans.empty());
        const std::string text = element.Text();
        if (std::find(skipped.begin(), skipped.end(), text) != skipped.end()) continue;
        // The cell the text starts in, holding the text as one of its lines.
        const SvgText::Span& first = element.spans.front();
        // Position alone cannot settle the owner, as neighbours share borders; one of the cell's
        // lines must also match the text. If several cells fit, the last one found is kept.
        const DrawnCell* owner = nullptr;
        std::string line;
        for (const DrawnCell& cell : cells) {
            if (!cell.Holds(element.SheetX(first), element.SheetY(first))) continue;
            TC_DRAFT_settings_t settings = Orvik::TABNOT_cell_text_settings(cell.cell);
            for (const std::string& candidate : cell.lines)
                if (SvgText::ShownText(candidate, settings) == text) {
                    owner = &cell;
                    line = candidate;
                }
            TC_DRAFT_free_settings(&settings);
        }
        ASSERT_NE(owner, nullptr) << DWG_ask_name(sheet) << ": \"" << text << "\" at " << element.x
                                  << ", " << element.y << " is in no cell";

        // The raw line, not its shown form, is measured again with the owner's settings. The
        // settings are freed once the glyphs have been copied out.
        TC_DRAFT_settings_t settings = Orvik::TABNOT_cell_text_settings(owner->cell);
        const std::vector<TC_glyph_t> glyphs =
            SvgText::Shown(line, TC_ask_line_glyphs(line, settings));
        TC_DRAFT_free_settings(&settings);
        // Glyphs and spans are paired by index in the loop below, which needs equal counts.
        ASSERT_EQ(glyphs.size(), element.spans.size()) << text;
        const double capitals = owner->cell->att_text_height();
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            const SvgText::Span& span = element.spans[g];
            const double x = element.SheetX(span);
            const double y = element.SheetY(span);
            // Tests the start and end of the character on its baseline and the point one capital
            // height above the start. At 10, 50 with advance 2 and height 3.5 these are 10, 50,
            // then 12, 50, then 10, 46.5.
            EXPECT_TRUE(owner->Holds(x, y) && owner->Holds(x + glyphs[g].advance, y) &&
                        owner->Holds(x, y - capitals))
                << DWG_ask_name(sheet) << ": \"" << line << "\" character " << g << " at " << x
                << ".." << x + glyphs[g].advance << ", " << y << " leaves its cell " << owner->left
                << ".." << owner->right << ", " << owner->top << ".." << owner->bottom;
            // Adds to the caller's count without resetting it, so a caller can sum several sheets
            // and notice when nothing was checked.
            ++*checked;
        }
    }
}

}  // namespace DrawnCells
