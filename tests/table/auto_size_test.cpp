// Auto size row and column: the need of a cell against the need of its row or column, the
// minimum size by the part's units, merge sets, and the rules by table version.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "table/no/ind/tabnot_cell_fit.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/rowcol_grid.hpp"

using namespace Orvik;
using RowColTest::BuildGrid;
using RowColTest::Grid;

namespace {

struct TextFree {
    void operator()(TEXT_s* text) const { TEXT_free(text); }
};
using OwnedText = std::unique_ptr<TEXT_s, TextFree>;

// Lines of "x": with no line spacing a text of n lines is n text heights high.
std::string Lines(int n) {
    std::string text = "x";
    for (int i = 1; i < n; ++i) text += "\nx";
    return text;
}

class AutoSizeTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
    }
    void Build(const std::vector<double>& heights, const std::vector<double>& widths,
               int units = PART_UNITS_MM, int headerRows = 0) {
        grid = BuildGrid(heights, widths, headerRows);
        static_cast<PART*>(TAG_ask_pointer_of_tag(grid.part))->store_units(units);
    }
    // Border spaces are half the text height (times the aspect ratio 1) each way.
    static void Style(TABNOT_cell* cell, double height, const std::string& eval,
                      std::vector<int> methods = {6}) {
        TABNOT_cell_prefs_t prefs{};
        cell->ask_prefs(&prefs);
        prefs.text_height = height;
        prefs.text_aspect_ratio = 1.0;
        prefs.line_space_factor = 0.0;
        prefs.char_space_factor = 0.0;
        prefs.nm_fit_methods = static_cast<int>(methods.size());
        std::ranges::copy(methods, prefs.fit_methods);
        cell->set_prefs(&prefs);
        cell->free_prefs(&prefs);
        const OwnedText text(TEXT_create(eval.c_str()));
        cell->set_eval_string(text.get());
    }
    static TABNOT_fit_state_t Row(TABNOT_cell* cell, bool fitted = false) {
        TABNOT_fit_state_t state;
        state.fitted = fitted;
        TABNOT_cell_auto_size_row(cell, &state);
        return state;
    }
    static TABNOT_fit_state_t Col(TABNOT_cell* cell) {
        TABNOT_fit_state_t state;
        TABNOT_cell_auto_size_col(cell, &state);
        return state;
    }
    void SetVersion(int version) { grid.section->set_algorithm_version(version); }

    Grid grid;
};

TEST_F(AutoSizeTest, NeedIsNeverBelowTheMinimumOfThePartsUnits) {
    struct Case {
        const char* name;
        int units;
        double textHeight;
        double height;
    } const cases[] = {
        {"inch minimum", PART_UNITS_INCH, 0.015, 0.0625},
        {"millimetre minimum", PART_UNITS_MM, 0.015, 1.0},
        {"inch text", PART_UNITS_INCH, 0.25, 0.5},
        {"millimetre text", PART_UNITS_MM, 2.0, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host::ResetSession();
        TABNOT_init_module();
        Build({5.0}, {10.0}, c.units);
        Style(grid.cell(0, 0), c.textHeight, "x");
        const TABNOT_fit_state_t state = Row(grid.cell(0, 0));
        EXPECT_NEAR(grid.rows[0]->ask_height(), c.height, 1e-6);
        EXPECT_TRUE(state.fitted);
        EXPECT_TRUE(state.fallbackAllowed);
    }
}

// Texts 0.1 high (border space 0.05 each way): A of 4 lines needs 0.5, B of 7 lines 0.8.
TEST_F(AutoSizeTest, RowNeedByTableVersion) {
    struct Case {
        const char* name;
        int version;
        double rowHeight;
        bool aRuns;
        std::vector<int> bMethods;
        double after;
    } const cases[] = {
        {"the largest need sets the row", 33, 0.3, false, {6}, 0.8},
        {"a smaller need leaves a small row", 33, 0.3, true, {6}, 0.3},
        {"a smaller need shrinks a large row", 33, 1.0, true, {6}, 0.8},
        {"version 32 shrinks too", 32, 1.0, true, {6}, 0.8},
        {"version 31 does not shrink", 31, 1.0, true, {6}, 1.0},
        {"an overwriting cell holds no row open", 33, 1.0, true, {1}, 0.5},
        {"it does under the older rule", 32, 1.0, true, {1}, 0.8},
        {"older rule, no shrink", 31, 1.0, true, {1}, 1.0},
        {"an overwriting cell that also sizes the row", 33, 1.0, true, {1, 6}, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host::ResetSession();
        TABNOT_init_module();
        Build({c.rowHeight}, {10.0, 10.0}, PART_UNITS_INCH);
        SetVersion(c.version);
        Style(grid.cell(0, 0), 0.1, Lines(4));
        Style(grid.cell(0, 1), 0.1, Lines(7), c.bMethods);
        Row(grid.cell(0, c.aRuns ? 0 : 1));
        EXPECT_NEAR(grid.rows[0]->ask_height(), c.after, 1e-6);
    }
}

// Once a cell of the cycle has sized the row, later cells only grow it, and not when an earlier
// method already fitted their text.
TEST_F(AutoSizeTest, ResizedRowOnlyGrows) {
    Build({0.3}, {10.0, 10.0}, PART_UNITS_INCH);
    Style(grid.cell(0, 0), 0.1, Lines(4));
    Style(grid.cell(0, 1), 0.1, Lines(9));
    // As an earlier cell of the cycle leaves it.
    grid.rows[0]->set_height(0.8);
    Row(grid.cell(0, 0));
    EXPECT_NEAR(grid.rows[0]->ask_height(), 0.8, 1e-6);
    Row(grid.cell(0, 1), true);
    EXPECT_NEAR(grid.rows[0]->ask_height(), 0.8, 1e-6);
    Row(grid.cell(0, 1));
    EXPECT_NEAR(grid.rows[0]->ask_height(), 1.0, 1e-6);
}

// A parent over two rows of 1 whose text needs 4 (3 lines of 1 and the border space): only the
// last row grows, by what the text needs beyond the first.
TEST_F(AutoSizeTest, TwoRowMergeGrowsOnlyItsLastRow) {
    Build({1.0, 1.0}, {10.0, 10.0});
    TABNOT_cell* parent = grid.cell(0, 0);
    TABNOT_cell* child = grid.cell(1, 0);
    ASSERT_EQ(parent->add_merge_children(1, &child), 0);
    Style(parent, 1.0, Lines(3));
    EXPECT_TRUE(Row(parent).fitted);
    EXPECT_NEAR(grid.rows[0]->ask_height(), 1.0, 1e-6);
    EXPECT_NEAR(grid.rows[1]->ask_height(), 3.0, 1e-6);

    // The child only reports its text fitted.
    const double before = grid.rows[1]->ask_height();
    EXPECT_TRUE(Row(child).fitted);
    EXPECT_EQ(grid.rows[1]->ask_height(), before);
}

// Ten "x" 1 high are 5 wide, 6 with the border spaces.
TEST_F(AutoSizeTest, HeaderCellWidensItsColumn) {
    Build({1.0}, {2.0}, PART_UNITS_MM, 1);
    TABNOT_cell* header = TABNOT_ask_cell_at_row_col(grid.headers[0], grid.cols[0]);
    ASSERT_NE(header, nullptr);
    Style(header, 1.0, std::string(10, 'x'), {7});
    Style(grid.cell(0, 0), 1.0, "x", {7});

    Col(header);
    EXPECT_NEAR(grid.cols[0]->ask_width(), 6.0, 1e-6);

    // A body cell needing less shrinks a wide column only to the header's need.
    grid.cols[0]->set_width(10.0);
    grid.cols[0]->init_update();
    Col(grid.cell(0, 0));
    EXPECT_NEAR(grid.cols[0]->ask_width(), 6.0, 1e-6);
}

}  // namespace
