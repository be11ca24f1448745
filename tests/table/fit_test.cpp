// The fit methods of a forced cell update against the stand-in's measurement: with height 1,
// aspect ratio 1 and no character spacing an "x" is 0.5 wide, a blank 0.278, an "ä" 0.6, and
// the table's border spaces are 0.5 each way.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "molvane/drawings.hpp"
#include "orlith/lettering.hpp"
#include "table/no/ind/tabnot_cell_fit.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/rowcol_grid.hpp"
#include "zentrak/om.hpp"

using namespace Orvik;
using RowColTest::BuildGrid;
using RowColTest::Grid;

namespace {

struct TextFree {
    void operator()(TEXT_s* text) const { TEXT_free(text); }
};
using OwnedText = std::unique_ptr<TEXT_s, TextFree>;

std::string EvalOf(const TABNOT_cell* cell) {
    const OwnedText text(cell->ask_eval_string());
    return TEXT_ask_utf8(text.get());
}

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

struct Style {
    double height = 1.0;
    int horizJust = TABNOT_JUST_LEFT;
    int vertJust = TABNOT_JUST_TOP;
    std::vector<int> methods;
};

class FitTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
        liveTexts = TEXT_ask_nm_live_texts();
    }
    void TearDown() override {
        EXPECT_EQ(TEXT_ask_nm_live_texts(), liveTexts) << "texts leaked";
        HostTest::TearDown();
    }
    void Build(const std::vector<double>& heights, const std::vector<double>& widths) {
        grid = BuildGrid(heights, widths);
        UpdateAutomatically();
    }
    void UpdateAutomatically() {
        Table::Note::TabularNotePreferences prefs;
        grid.table->AskPreferences(&prefs);
        prefs.automatic_update = true;
        grid.table->SetPreferences(&prefs);
    }
    static void SetStyle(TABNOT_cell* cell, const Style& style) {
        TABNOT_cell_prefs_t prefs{};
        cell->ask_prefs(&prefs);
        prefs.text_height = style.height;
        prefs.text_aspect_ratio = 1.0;
        prefs.line_space_factor = 0.0;
        prefs.char_space_factor = 0.0;
        prefs.horiz_just = style.horizJust;
        prefs.vert_just = style.vertJust;
        prefs.nm_fit_methods = static_cast<int>(style.methods.size());
        std::ranges::copy(style.methods, prefs.fit_methods);
        cell->set_prefs(&prefs);
        cell->free_prefs(&prefs);
    }
    static void SetText(TABNOT_cell* cell, const std::string& text) {
        const OwnedText owned(TEXT_create(text.c_str()));
        cell->set_cell_text_dont_notify(owned.get());
    }
    // The cell's text through a forced update; answers the eval string.
    static std::string Update(TABNOT_cell* cell) {
        cell->init_update();
        cell->do_update(true);
        return EvalOf(cell);
    }

    Grid grid;
    std::size_t liveTexts = 0;
};

// ---- Wrap data
// -----------------------------------------------------------------------------------

struct WrapCase {
    const char* name;
    const char* text;
    double width;
    bool cutOff;
    const char* result;
};

TEST_F(FitTest, WrapDataBreaksOrCutsEachTooWideLine) {
    Build({5.0}, {3.0});
    TABNOT_cell* cell = grid.cell(0, 0);
    SetStyle(cell, {});
    // Five "x" fit a width of 3 with the border space once.
    const WrapCase cases[] = {
        {"one long word", "xxxxxxxx", 3.0, false, "xxxxx\nxxx"},
        {"word twice too long", "xxxxxxxxxxxx", 3.0, false, "xxxxx\nxxxxx\nxx"},
        {"break at the last blank", "xxx xxxx", 3.0, false, "xxx\nxxxx"},
        {"only the too-wide line", "xx\nxxxxxxx", 3.0, false, "xx\nxxxxx\nxx"},
        {"a line that fits", "xxxxx", 3.0, false, "xxxxx"},
        {"cut off drops the lines after", "xxxxxxxx\nyy", 3.0, true, "xxxxx"},
        {"cut off of a fitting first line", "xx\nxxxxxxxx\nyy", 3.0, true, "xx\nxxxxx"},
        {"narrower than one character", "xxx", 0.7, false, "x\nx\nx"},
        {"narrower than one character, cut", "xxx", 0.7, true, "x"},
        {"a first line narrower than one character, cut", "xx\nx", 0.7, true, "x"},
        {"characters are code points", "\u00e4\u00e4\u00e4\u00e4", 2.0, false,
         "\u00e4\u00e4\n\u00e4\u00e4"},
        {"a first blank is no break", " xxxxxxx", 3.0, false, " xxxx\nxxx"},
        {"a blank after the first character breaks", "x xxxxxxx", 2.0, false, "x\nxxx\nxxx\nx"},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Alike when the caller gives the whole text's width: it stands only for a line that is
        // all of the text.
        TEXT_s* given = TEXT_create(c.text);
        double height = 0.0;
        double whole = 0.0;
        cell->ask_text_sizes(given, true, &height, &whole);
        for (const std::optional<double> wholeWidth : {std::optional<double>{}, {whole}}) {
            TEXT_s* text = TEXT_copy(given);
            TABNOT_add_wrap_data(cell, &text, 5.0, c.width, c.cutOff, 1, wholeWidth);
            EXPECT_STREQ(TEXT_ask_utf8(text), c.result) << (wholeWidth ? "whole width given" : "");
            TEXT_free(text);
        }
        TEXT_free(given);
    }
}

TEST_F(FitTest, WrapDataNeedsAHeightAndAWidth) {
    Build({5.0}, {3.0});
    SetStyle(grid.cell(0, 0), {});
    for (const auto& [height, width] : {std::pair{0.0, 3.0}, {5.0, 1e-7}}) {
        TEXT_s* text = TEXT_create("xxxxxxxx");
        TABNOT_add_wrap_data(grid.cell(0, 0), &text, height, width, false, 1);
        EXPECT_STREQ(TEXT_ask_utf8(text), "xxxxxxxx");
        TEXT_free(text);
    }
}

TEST_F(FitTest, RemoveWrapDataBlanksBellsAndVerticalTabs) {
    TEXT_s* text = TEXT_create("a\ab\vc\nd");
    TABNOT_remove_wrap_data(&text);
    EXPECT_STREQ(TEXT_ask_utf8(text), "a b c\nd");
    TEXT_free(text);
}

// ---- The shared fit tests -----------------------------------------------------------------------

// Five "x" are 2.5 wide and 1 high; each border space is 0.5.
TEST_F(FitTest, FitsCountsTheBorderSpaceFactorTimesEachWay) {
    const struct {
        const char* name;
        double rowHeight;
        double colWidth;
        double factor;
        bool fits;
    } cases[] = {
        {"width room for one space", 5.0, 3.2, 1, true},
        {"width room for one space, two asked", 5.0, 3.2, 2, false},
        {"height room for one space", 1.8, 10.0, 1, true},
        {"height room for one space, two asked", 1.8, 10.0, 2, false},
        {"no space asked", 1.05, 2.6, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host::ResetSession();
        TABNOT_init_module();
        Build({c.rowHeight}, {c.colWidth});
        TABNOT_cell* cell = grid.cell(0, 0);
        SetStyle(cell, {});
        const OwnedText text(TEXT_create("xxxxx"));
        cell->set_eval_string(text.get());
        EXPECT_EQ(TABNOT_cell_fits(cell, c.factor), c.fits);
        EXPECT_EQ(TABNOT_cell_fits_height(cell, c.factor) && TABNOT_cell_fits_width(cell, c.factor),
                  c.fits);
    }
}

// ---- Methods that reshape the text
// ---------------------------------------------------------------

struct MethodCase {
    const char* name;
    const char* text;
    double width;
    Style style;
    const char* shown;
    double rowHeight = 5.0;
};

TEST_F(FitTest, MethodsReshapeTheText) {
    const MethodCase cases[] = {
        {"truncate left counts the border once", "xxxxxx", 3.0, {.methods = {8}}, "xxxxx"},
        {"truncate centred ignores the border",
         "xxxxxx",
         3.0,
         {.horizJust = TABNOT_JUST_CENTER, .methods = {8}},
         "xxxxxx"},
        {"truncate centred cuts at the width",
         "xxxxxxxx",
         3.0,
         {.horizJust = TABNOT_JUST_CENTER, .methods = {8}},
         "xxxxxx"},
        {"truncate keeps the start of the first line",
         "xxxxxxxx\nxx",
         3.0,
         {.methods = {8}},
         "xxxxx"},
        {"abbreviate", "Extra Large Bolt", 6.0, {.methods = {4}}, "Extr Lrg Blt"},
        {"abbreviate a text that fits", "Extra", 6.0, {.methods = {4}}, "Extra"},
        {"remove spaces keeps a leading blank", " a\u3000b c", 3.6, {.methods = {5}}, " abc"},
        {"wrap", "xxx xxxx", 3.0, {.methods = {3}}, "xxx\nxxxx"},
        {"overwrite border then truncate", "xxxxxxxxxxxx", 3.0, {.methods = {1, 8}}, "xxxxx"},
        // Too high for its row, so the "#" row would show if auto size text could bring it back.
        {"a method failing after truncate", "xxxxxxxx", 3.0, {.methods = {8, 2}}, "xxxxx", 1.2},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host::ResetSession();
        TABNOT_init_module();
        Build({c.rowHeight}, {c.width});
        TABNOT_cell* cell = grid.cell(0, 0);
        SetStyle(cell, c.style);
        SetText(cell, c.text);
        EXPECT_EQ(Update(cell), c.shown);
    }
}

// Below version 51 only U+0020 is a blank.
TEST_F(FitTest, RemoveSpacesTakesTheBlanksOfTheCellsVersion) {
    DRAWINGS_set_version_objects(true);
    Build({5.0}, {3.6});
    TABNOT_cell* cell = grid.cell(0, 0);
    SetStyle(cell, {.methods = {5}});
    cell->SetAlgorithmVersion(50);
    SetText(cell, " a\u3000b c");
    EXPECT_EQ(Update(cell), " a\u3000bc");
}

// Twelve "x" wrap into three lines, too high for a row of 2; the truncate after shows which
// text wrap left.
TEST_F(FitTest, WrapKeepsItsLinesOnlyWhenAutoSizeRowFollows) {
    struct Case {
        std::vector<int> methods;
        const char* shown;
        double rowHeight;
    } const cases[] = {
        {{3, 6, 8}, "xxxxx\nxxxxx\nxx", 4.0},
        {{6, 3, 8}, "xxxxx", 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.methods.front());
        Host::ResetSession();
        TABNOT_init_module();
        Build({2.0}, {3.0});
        TABNOT_cell* cell = grid.cell(0, 0);
        SetStyle(cell, {.methods = c.methods});
        SetText(cell, Repeat('x', 12));
        grid.rows[0]->init_update();
        EXPECT_EQ(Update(cell), c.shown);
        EXPECT_NEAR(grid.rows[0]->ask_height(), c.rowHeight, 1e-6);
    }
}

// ---- Auto size text
// ------------------------------------------------------------------------------

class AutoSizeTextTest : public FitTest {
protected:
    void SetUp() override {
        FitTest::SetUp();
        ANN_GBL_lettering_t lettering;
        lettering.aspect_ratio = 1.0;
        // A part's default ratio is the lettering's when its table root is made.
        ANN_GBL_set_lettering_preferences_for_test(lettering);
        Build({5.0}, {10.0});
        cell = grid.cell(0, 0);
        SetStyle(cell, {.methods = {2}});
    }
    double Ratio() const { return cell->att_text_aspect_ratio(); }
    TABNOT_cell* cell = nullptr;
};

// The ratio settles where the text and twice the border space (kept at the starting ratio) fill
// the width; the floor stops the narrowing one pass before it would go below 0.2.
TEST_F(AutoSizeTextTest, NarrowsTheTextToTheWidthAndStopsAtTheFloor) {
    struct Case {
        int characters;
        double ratio;
        const char* name;
    } const cases[] = {
        {20, 0.9, "converges"},
        {96, 10.0 / 49.0, "floor"},
        {10, 1.0, "fits at the default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TABNOT_cell_prefs_t prefs{};
        cell->ask_prefs(&prefs);
        prefs.text_aspect_ratio = 1.0;
        cell->set_prefs(&prefs);
        cell->free_prefs(&prefs);
        SetText(cell, Repeat('x', c.characters));
        EXPECT_EQ(Update(cell), Repeat('x', c.characters));
        EXPECT_NEAR(Ratio(), c.ratio, 1e-5);
        EXPECT_GE(Ratio(), 0.2);
    }
}

TEST_F(AutoSizeTextTest, ATextThatGotShorterWidensAgain) {
    SetText(cell, Repeat('x', 20));
    Update(cell);
    ASSERT_LT(Ratio(), 0.95);
    SetText(cell, "xx");
    Update(cell);
    EXPECT_DOUBLE_EQ(Ratio(), 1.0);
}

// The defaults are those of the cell's part, also when no part or another part is the work
// part; a part whose default ratio is 0 leaves the cell's ratio alone.
TEST_F(AutoSizeTextTest, DefaultRatioIsTheCellsPartsAndNeverZero) {
    SetText(cell, "xx");
    const Tag other = PART_create_part("other", PART_UNITS_INCH);
    for (const Tag work : {NULL_TAG, other}) {
        CONTEXT_set_work_part(work);
        cell->store_text_aspect_ratio(0.5f);
        Update(cell);
        EXPECT_DOUBLE_EQ(Ratio(), 1.0);
        EXPECT_EQ(CONTEXT_ask_work_part(), work);
        EXPECT_EQ(OM::OM_ask_creation_part(), work);
    }
    CONTEXT_set_work_part(cell->GetOwningPart());
    TABNOT_cell_prefs_t zero{};
    TABNOT_cell_ask_default_prefs(&zero);
    zero.text_aspect_ratio = 0.0;
    TABNOT_cell_set_default_prefs(&zero);
    TABNOT_cell_free_prefs(&zero);
    CONTEXT_set_work_part(other);
    cell->store_text_aspect_ratio(0.5f);
    Update(cell);
    EXPECT_DOUBLE_EQ(Ratio(), 0.5);
}

// ---- Overwrite border
// ----------------------------------------------------------------------------

using RowColTest::Pos;

// Three rows of 1 and four columns of 2; texts 0.5 high, so the border spaces are 0.25 and
// twenty "x" with one border space are 5.25 wide.
class OverwriteBorderTest : public FitTest {
protected:
    void SetUp() override {
        FitTest::SetUp();
        Build({1.0, 1.0, 1.0}, {2.0, 2.0, 2.0, 2.0});
    }
    TABNOT_cell* At(Pos pos) const { return RowColTest::At(grid, pos); }
    Pos PosOf(const TABNOT_cell* cell) const { return RowColTest::PosOf(grid, cell); }
    std::vector<Pos> ChildrenOf(Pos parent) const { return RowColTest::ChildrenOf(grid, parent); }
    // The text overwriting its neighbours; answers the fit state it ends with.
    TABNOT_fit_state_t Overwrite(Pos pos, const std::string& text, int horizJust = 1,
                                 int vertJust = 1) {
        TABNOT_cell* cell = At(pos);
        SetStyle(cell,
                 {.height = 0.5, .horizJust = horizJust, .vertJust = vertJust, .methods = {1}});
        SetText(cell, text);
        Update(cell);
        TABNOT_fit_state_t state;
        cell->update_merge_children();
        TABNOT_cell_overwrite_border(cell, &state);
        return state;
    }
    bool Temporary(Pos pos) const { return At(pos)->att_is_temp_merge_child(); }
};

TEST_F(OverwriteBorderTest, TextTakesTheEmptyCellsToItsRightUntilTheNextUpdate) {
    const TABNOT_fit_state_t state = Overwrite({0, 0}, Repeat('x', 20));
    EXPECT_TRUE(state.fitted);
    EXPECT_FALSE(state.fallbackAllowed);
    EXPECT_EQ(ChildrenOf({0, 0}), (std::vector<Pos>{{0, 1}, {0, 2}}));
    EXPECT_TRUE(Temporary({0, 1}) && Temporary({0, 2}));

    SetText(At({0, 0}), "x");
    Update(At({0, 0}));
    EXPECT_TRUE(ChildrenOf({0, 0}).empty());
    EXPECT_FALSE(Temporary({0, 1}) || Temporary({0, 2}));
}

TEST_F(OverwriteBorderTest, ForcedUpdateSpillsWithoutTheHashRow) {
    TABNOT_cell* cell = At({0, 0});
    SetStyle(cell, {.height = 0.5, .methods = {1}});
    SetText(cell, Repeat('x', 20));
    EXPECT_EQ(Update(cell), Repeat('x', 20));
    EXPECT_EQ(ChildrenOf({0, 0}), (std::vector<Pos>{{0, 1}, {0, 2}}));
}

TEST_F(OverwriteBorderTest, NeighbourWithTextBlocksAndNoHashRowFollows) {
    SetText(At({0, 2}), "y");
    const TABNOT_fit_state_t state = Overwrite({0, 0}, Repeat('x', 20));
    EXPECT_FALSE(state.fitted);
    EXPECT_FALSE(state.fallbackAllowed);
    EXPECT_EQ(ChildrenOf({0, 0}), (std::vector<Pos>{{0, 1}}));
    EXPECT_EQ(EvalOf(At({0, 0})), Repeat('x', 20));
}

// Each direction takes half the text against half the cell: eleven "x" with the border space
// are 3 wide, half a column over on each side.
TEST_F(OverwriteBorderTest, CentredTextSpillsBothWays) {
    for (const int characters : {20, 11}) {
        SCOPED_TRACE(characters);
        Host::ResetSession();
        TABNOT_init_module();
        Build({1.0, 1.0, 1.0}, {2.0, 2.0, 2.0, 2.0});
        const TABNOT_fit_state_t state =
            Overwrite({0, 1}, Repeat('x', characters), TABNOT_JUST_CENTER);
        EXPECT_TRUE(state.fitted);
        EXPECT_EQ(ChildrenOf({0, 1}), (std::vector<Pos>{{0, 0}, {0, 2}}));
        EXPECT_TRUE(Temporary({0, 0}) && Temporary({0, 2}));
    }
}

TEST_F(OverwriteBorderTest, TableEdgeBlocks) {
    struct Case {
        Pos pos;
        int horizJust;
        int vertJust;
        std::vector<Pos> children;
    } const cases[] = {
        {{0, 3}, TABNOT_JUST_LEFT, TABNOT_JUST_TOP, {}},
        {{0, 0}, TABNOT_JUST_RIGHT, TABNOT_JUST_TOP, {}},
        {{0, 2}, TABNOT_JUST_LEFT, TABNOT_JUST_TOP, {{0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pos));
        Host::ResetSession();
        TABNOT_init_module();
        Build({1.0, 1.0, 1.0}, {2.0, 2.0, 2.0, 2.0});
        const TABNOT_fit_state_t state = Overwrite(c.pos, Repeat('x', 20), c.horizJust, c.vertJust);
        EXPECT_FALSE(state.fitted);
        EXPECT_EQ(ChildrenOf(c.pos), c.children);
    }
}

// A user's merge set next to the text, its cells empty, stops the spill and stays as it was.
TEST_F(OverwriteBorderTest, AdjacentUserMergeSurvives) {
    struct Case {
        Pos parent;
        Pos child;
        std::vector<Pos> spill;
    } const cases[] = {
        {{0, 2}, {0, 3}, {{0, 1}}},
        {{0, 3}, {0, 2}, {{0, 1}}},
        {{1, 1}, {0, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.parent));
        Host::ResetSession();
        TABNOT_init_module();
        Build({1.0, 1.0, 1.0}, {2.0, 2.0, 2.0, 2.0});
        TABNOT_cell* child = At(c.child);
        ASSERT_EQ(At(c.parent)->add_merge_children(1, &child), 0);
        const TABNOT_fit_state_t state = Overwrite({0, 0}, Repeat('x', 28));
        EXPECT_FALSE(state.fitted);
        EXPECT_EQ(ChildrenOf({0, 0}), c.spill);
        EXPECT_EQ(ChildrenOf(c.parent), std::vector<Pos>{c.child});
        EXPECT_FALSE(Temporary(c.child));

        SetText(At({0, 0}), "x");
        Update(At({0, 0}));
        EXPECT_EQ(ChildrenOf(c.parent), std::vector<Pos>{c.child});
    }
}

// A spill never cuts or bends the cell's own merge set: it grows it where the result is a
// rectangle holding the set, else it does not spill at all and counts as blocked.
TEST_F(OverwriteBorderTest, OwnUserMergeIsKeptWhole) {
    struct Case {
        const char* name;
        std::vector<Pos> own;  // the cell (0, 0)'s user children
        std::string text;
        bool fitted;
        std::vector<Pos> children;  // after the spill
    } const cases[] = {
        {"two rows, text spilling right", {{1, 0}}, Repeat('x', 20), false, {{1, 0}}},
        {"two columns, text spilling further right",
         {{0, 1}},
         Repeat('x', 28),
         true,
         {{0, 1}, {0, 2}, {0, 3}}},
        // The spill runs along the text's own row: beside a set of two rows it would bend it.
        {"two by two, text spilling right",
         {{0, 1}, {1, 0}, {1, 1}},
         Repeat('x', 28),
         false,
         {{0, 1}, {1, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host::ResetSession();
        TABNOT_init_module();
        Build({1.0, 1.0, 1.0}, {2.0, 2.0, 2.0, 2.0});
        std::vector<TABNOT_cell*> own;
        for (const Pos pos : c.own) own.push_back(At(pos));
        ASSERT_EQ(At({0, 0})->add_merge_children(static_cast<int>(own.size()), own.data()), 0);
        const TABNOT_fit_state_t state = Overwrite({0, 0}, c.text);
        EXPECT_EQ(state.fitted, c.fitted);
        EXPECT_FALSE(state.fallbackAllowed);
        std::vector<Pos> children = ChildrenOf({0, 0});
        std::vector<Pos> expected = c.children;
        const auto byPlace = [](const Pos& a, const Pos& b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        };
        std::sort(children.begin(), children.end(), byPlace);
        std::sort(expected.begin(), expected.end(), byPlace);
        EXPECT_EQ(children, expected);

        // The next update drops the spill and keeps the user's set.
        SetText(At({0, 0}), "x");
        Update(At({0, 0}));
        EXPECT_EQ(ChildrenOf({0, 0}), c.own);
    }
}

// A text higher than its row at the top-left spills down as well.
TEST_F(OverwriteBorderTest, TallTextSpillsOverRowsBelow) {
    const TABNOT_fit_state_t state = Overwrite({0, 0}, "x\nx");
    EXPECT_TRUE(state.fitted);
    EXPECT_EQ(ChildrenOf({0, 0}), (std::vector<Pos>{{1, 0}}));
}

}  // namespace
