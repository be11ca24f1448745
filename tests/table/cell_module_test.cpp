// Cell-module functions: corner cells, the merge command, spreadsheet formulas as parametric
// text, complex texts, width maps and the information listing of cell preferences.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "orlith/info.hpp"
#include "table/no/ind/tabnot_cell_module.hpp"
#include "table/no/ind/tabnot_line_codes.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/rowcol_grid.hpp"
#include "table/ss_support.hpp"
#include "yarrowby/font.hpp"

using namespace Orvik;
using RowColTest::At;
using RowColTest::BuildGrid;
using RowColTest::Grid;
using RowColTest::Pos;
using RowColTest::PosOf;
using SsTest::MakeText;

namespace {

// Calls the module's free functions with tables of cases and compares what comes back: exchanged
// handles, a return code, a new text or lines of the host's listing. The listing tests go one way:
// allocate the data, have it filled, process it to the listing window, free it, then read the
// lines. The fixture compares the number of live texts before and after each test, so a text that
// is returned and not freed fails a test whose values are right.
class CellModuleTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
        // Counted after the module is initialised, so texts that initialising leaves alive are not
        // taken for leaks of the test.
        texts = TEXT_ask_nm_live_texts();
    }
    void TearDown() override {
        // Locals of the test body are gone by now and the host is still up, so texts that a local
        // frees in its destructor are not counted.
        EXPECT_EQ(TEXT_ask_nm_live_texts(), texts) << "texts leaked";
        HostTest::TearDown();
    }
    std::size_t texts = 0;
};

std::string Converted(const char* text, int places) {
    // A null text goes in as null, which is a case of its own and not the empty text. The input is
    // freed before the result is read, so the result must not lean on it.
    TEXT_s* in = text ? TEXT_create(text) : nullptr;
    TEXT_s* out = TABNOT_cell_convert_ss_text_to_pmtext(in, places);
    TEXT_free(in);
    if (!out) return "<null>";
    return SsTest::Utf8(out);
}

}  // namespace

TEST_F(CellModuleTest, OrderingCellsGivesTheCornersOfTheirRectangle) {
    Grid grid = BuildGrid({1, 1, 1, 1}, {1, 1, 1, 1, 1});
    Grid other = BuildGrid({1}, {1});
    struct Case {
        Pos a, b, first, second;
    };
    // The first case gives neither of its cells back: (3, 1) and (1, 4) become (1, 1), the lesser
    // row and column, and (3, 4), the greater ones. A cell paired with itself stays.
    const Case cases[] = {{{3, 1}, {1, 4}, {1, 1}, {3, 4}},
                          {{0, 0}, {2, 2}, {0, 0}, {2, 2}},
                          {{2, 3}, {0, 0}, {0, 0}, {2, 3}},
                          {{1, 1}, {1, 1}, {1, 1}, {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << c.b);
        TABNOT_cell* first = At(grid, c.a);
        TABNOT_cell* second = At(grid, c.b);
        TABNOT_cell_order_cells(&first, &second);
        EXPECT_EQ(PosOf(grid, first), c.first);
        EXPECT_EQ(PosOf(grid, second), c.second);
    }
    // Handles that cannot be ordered stay as they were.
    Table::Note::HeldCellPrefs prefs;
    grid.cell(0, 0)->ask_prefs(&prefs.record);
    // Owned by the table but inserted into no row, so it has no place to compare. The cells of the
    // other pair have places, but in two different tables.
    TABNOT_cell* loose = TABNOT_cellFactory::object(grid.table->GetTag(), 0, &prefs.record);
    const std::pair<TABNOT_cell*, TABNOT_cell*> unordered[] = {
        {loose, At(grid, {0, 0})}, {At(grid, {3, 4}), other.cell(0, 0)}};
    for (auto [first, second] : unordered) {
        TABNOT_cell* a = first;
        TABNOT_cell* b = second;
        TABNOT_cell_order_cells(&a, &b);
        EXPECT_EQ(a, first);
        EXPECT_EQ(b, second);
    }
}

TEST_F(CellModuleTest, MergeCommandCodes) {
    Grid grid = BuildGrid({1, 1, 1, 1}, {10, 20}, 1);
    TABNOT_section_prefs_t prefs{};
    prefs.header_location = TABNOT_HEADER_LOCATION_ABOVE;
    // Four body rows of height 1 do not fit into a height of 3, so PartitionRows below has to open
    // a second section.
    prefs.max_height = 3;
    prefs.overflow_direction = TABNOT_OVERFLOW_DOWN;
    prefs.attach_point = TABNOT_ATTACH_TOP_LEFT;
    grid.section->set_prefs(&prefs);
    grid.table->PartitionRows(false);
    Grid other = BuildGrid({1}, {1});
    TABNOT_cell* header = grid.headers[0]->ask_ith_cell(0);
    TABNOT_cell* body = grid.cell(0, 0);
    // The body cell's section repeats the header; the last row sits in the second section.
    TABNOT_cell* continued = grid.cell(3, 0);
    ASSERT_NE(continued->ask_section(), grid.table->ask_ith_section(0));

    struct Case {
        const char* name;
        std::vector<TABNOT_cell*> cells;
        int code;
    };
    // The case that merges comes last. The one before it uses the same header cell and must find
    // it unmerged.
    const Case cases[] = {
        {"one cell", {body}, 64},
        {"a null entry", {body, nullptr}, 32},
        {"two tables", {body, other.cell(0, 0)}, 32},
        {"a continued body cell with a repeated header", {continued, header}, 16},
        {"header cells alone", {header, grid.headers[0]->ask_ith_cell(1)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TABNOT_cell_merge_cells(c.cells.data(), static_cast<int>(c.cells.size())),
                  c.code);
        if (c.code == 0) continue;
        // A refused merge must not leave a half-made set behind, so each cell of the call is
        // looked at, except a null entry.
        for (TABNOT_cell* cell : c.cells) {
            if (!cell) continue;
            EXPECT_FALSE(cell->is_merge_parent() || cell->is_merge_child());
        }
    }

    // The parent is the first cell with text.
    grid.cell(1, 1)->set_cell_text(MakeText("kept").get());
    // The empty cell stands first in the list and in the row, yet becomes the child; text outranks
    // order.
    TABNOT_cell* pair[] = {grid.cell(1, 0), grid.cell(1, 1)};
    EXPECT_EQ(TABNOT_cell_merge_cells(pair, 2), 0);
    EXPECT_TRUE(grid.cell(1, 1)->is_merge_parent());
    EXPECT_TRUE(grid.cell(1, 0)->is_merge_child());
}

TEST_F(CellModuleTest, SpreadsheetFormulasBecomeParametricReferences) {
    struct Case {
        const char* text;
        int places;
        const char* expected;
    };
    // The leading "=" or "=@" may be missing, and the function names match in upper or lower case.
    // The number of places fills both halves of the format, 2 giving X2.2; attributes take no
    // places. A name splits at its first "::" and the part before it is quoted, so a::b::c becomes
    // "a"::b::c. PART leaves the object name empty, while bolt is kept. A missing quote or
    // argument, another formula, or a character inside a name that would break the control being
    // built gives no text.
    const Case cases[] = {
        {"=EXPRVAL(\"p1\")", 2, "<X2.2@p1>"},
        {"=@exprval(\"p1::length\")", 2, "<X2.2@\"p1\"::length>"},
        {"EXPRVAL(\"a::b::c\")", 0, "<X0.0@\"a\"::b::c>"},
        {"=ZTATTR(\"PART\",\"MATERIAL\")", 3, "<W@MATERIAL>"},
        {"=ztattr(\"bolt\", \"LENGTH\")", 3, "<Wbolt@LENGTH>"},
        {"=@", 2, "<null>"},
        {"=EXPRVAL(\"p1", 2, "<null>"},
        {"=EXPRVAL(\"a>b\")", 2, "<null>"},
        {"=EXPRVAL(\"a@b\")", 2, "<null>"},
        {"=ZTATTR(\"PART\",\"MAT", 2, "<null>"},
        {"=ZTATTR(\"PART\")", 2, "<null>"},
        {"=ZTATTR(\"<x\",\"T\")", 2, "<null>"},
        {"=A1*2", 2, "<null>"},
        {nullptr, 2, "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        EXPECT_EQ(Converted(c.text, c.places), c.expected);
    }
}

TEST_F(CellModuleTest, ComplexTexts) {
    struct Case {
        const char* text;
        bool numeric;
        bool complex;
    };
    // The flag matters for abc: as text it is plain, as a number it is complex. With the flag set,
    // a number, the empty text, or one W or X reference with blanks around it is plain; a comma, a
    // further word, a second ">" or a Y control is not.
    const Case cases[] = {
        {"12.5", true, false},
        {"12,5", true, true},
        {"", true, false},
        {"abc", false, false},
        {"abc", true, true},
        {"<W@MATERIAL>  \n", true, false},
        {" \t<x2.2@p1>", true, false},
        {"<W@MATERIAL> x", true, true},
        {"<Y@Z>", true, true},
        {"<W@MATERIAL>>", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SsTest::Text text = MakeText(c.text);
        EXPECT_EQ(TABNOT_cell_is_string_complex(text.get(), c.numeric), c.complex);
    }
}

TEST_F(CellModuleTest, AnnotationWidthsMapToCellWidths) {
    // 1 to 3 move down by one. 0 and 7 lie outside that range and fall to 0, the same answer as
    // for 1.
    const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {3, 2}, {0, 0}, {7, 0}};
    for (auto [annotation, cell] : cases)
        EXPECT_EQ(TABNOT_cell_map_ann_width_to_cell(annotation), cell) << annotation;
}

TEST_F(CellModuleTest, InformationListingOfCellPreferencesLineByLine) {
    const Tag part = PART_create_part("info", PART_UNITS_MM);
    const Tag fonts = ZTFONT_ask_fte_tag_of_part(part);
    // Fields left out below stay zero or null and are listed as well, as "0", "No" or "(None)".
    TABNOT_cell_prefs_t prefs{};
    prefs.format = 5;
    prefs.precision = 2;
    prefs.is_a_formula = true;
    prefs.zero_display = 1;
    prefs.text_font = 1;
    prefs.text_height = 3.5;
    prefs.text_aspect_ratio = 1;
    prefs.vert_just = 2;
    prefs.horiz_just = 3;
    prefs.strikethru = true;
    prefs.text_color = -1;
    prefs.text_density = 1;
    // A line is three numbers: colour, font, density. Here 3, 2, 0 is listed as colour 3, Dashed,
    // Normal; for the right line -1 is Entity, and font 9 and density 7 are Unknown.
    prefs.bottom_line_cfw[0] = 3;
    prefs.bottom_line_cfw[1] = 2;
    prefs.bottom_line_cfw[2] = 0;
    prefs.right_line_cfw[0] = -1;
    prefs.right_line_cfw[1] = 9;
    prefs.right_line_cfw[2] = 7;
    prefs.nm_fit_methods = 3;
    prefs.fit_methods[0] = 3;
    prefs.fit_methods[1] = 8;
    prefs.fit_methods[2] = 12;
    prefs.prefix = TEXT_create("$");
    ANNOT_INFO_data_t* data = ANNOT_INFO_allocate_data();
    TABNOT_cell_output_info(data, &prefs, fonts);
    ANNOT_INFO_process_to_listing_window(data);
    ANNOT_INFO_free_data(data);
    TEXT_free(prefs.prefix);
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& line : ANNOT_INFO_listing_for_test()) {
        EXPECT_EQ(line.level, 3);
        lines.emplace_back(line.label, line.value);
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Cell Format", "Currency"},
        {"Number of Places", "2"},
        {"Evaluate as an Expression Formula:", "Yes"},
        {"Method to Display Numeric Zero:", "Dash (-)"},
        {"Text Font", "blockfont"},
        {"Text Height", "3.5"},
        {"Text Aspect Ratio", "1"},
        {"Text Alignment", "Middle Right"},
        {"Text Angle", "0"},
        {"Text Slant", "0"},
        {"Text is Vertical", "##166No"},
        {"Text is Strikethru", "Yes"},
        {"Text Line Space Factor:", "0"},
        {"Text Character Space Factor:", "0"},
        {"Text Color:", "Entity"},
        {"Text Density", "##01Heavy"},
        {"Color of Line Below Cell:", COLOR_ask_color_label(3)},
        {"Font of Line Below Cell:", "Dashed"},
        {"Density of Line Below Cell", "##77Normal"},
        {"Color of Line Right of Cell:", "Entity"},
        {"Font of Line Right of Cell:", "Unknown"},
        {"Density of Line Right of Cell", "Unknown"},
        {"Fit Methods:", "##05Wrap, Truncate, Unknown"},
        {"Spreadsheet Cell", "##165No"},
        {"Prefix", "$"},
        {"Suffix", "(None)"},
        {"URL", "(None)"},
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(CellModuleTest, InformationListingEdgeValues) {
    struct Case {
        const char* name;
        void (*set)(TABNOT_cell_prefs_t&);
        const char* label;
        const char* value;  // null: no such line
    };
    const Case cases[] = {
        {"text format has no places", [](TABNOT_cell_prefs_t& p) { p.format = 1; },
         "Number of Places", nullptr},
        {"unknown format has places", [](TABNOT_cell_prefs_t& p) { p.format = 99; },
         "Number of Places", "0"},
        {"unknown format", [](TABNOT_cell_prefs_t& p) { p.format = 0; }, "Cell Format", "Unknown"},
        {"no alignment outside the nine",
         [](TABNOT_cell_prefs_t& p) {
             // An alignment that is no pair of the nine gets no line at all, unlike a format or
             // zero display out of range, which gets Unknown.
             p.vert_just = 4;
             p.horiz_just = 1;
         },
         "Text Alignment", nullptr},
        {"top left",
         [](TABNOT_cell_prefs_t& p) {
             p.vert_just = 1;
             p.horiz_just = 1;
         },
         "Text Alignment", "Top Left"},
        {"unknown zero", [](TABNOT_cell_prefs_t& p) { p.zero_display = 5; },
         "Method to Display Numeric Zero:", "Unknown"},
        {"no fit methods", [](TABNOT_cell_prefs_t&) {}, "Fit Methods:", "##708None"},
        {"at most eight fit methods",
         [](TABNOT_cell_prefs_t& p) {
             // More than the record's array can hold: the count must be cut to eight, or the
             // listing would read past the last method.
             p.nm_fit_methods = 12;
             for (int& m : p.fit_methods) m = 5;
         },
         "Fit Methods:",
         "Remove Spaces, Remove Spaces, Remove Spaces, Remove Spaces, Remove Spaces, Remove "
         "Spaces, Remove Spaces, Remove Spaces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset session, so the search by label is meant to find lines of
        // this case.
        Host::ResetSession();
        TABNOT_cell_prefs_t prefs{};
        c.set(prefs);
        ANNOT_INFO_data_t* data = ANNOT_INFO_allocate_data();
        TABNOT_cell_output_info(data, &prefs, NULL_TAG);
        ANNOT_INFO_process_to_listing_window(data);
        ANNOT_INFO_free_data(data);
        // Points into value once a line matches, so null means that no line had the label, which
        // an empty value alone could not tell.
        const char* found = nullptr;
        std::string value;
        for (const auto& line : ANNOT_INFO_listing_for_test()) {
            if (line.label == c.label) {
                value = line.value;
                found = value.c_str();
            }
        }
        if (c.value) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(value, c.value);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
}

TEST_F(CellModuleTest, ACellListsItsTextsAndABoundCellItsSpreadsheet) {
    Grid grid = BuildGrid({1}, {1});
    const Tag spreadsheet = XS_create_spreadsheet(grid.part, "S");
    TABNOT_ss_cell* cell = SsTest::Bind(grid, 0, 0, spreadsheet, 2, 3, 4);
    // Set without firing the edit reason, so no listener gets to act on the bound cell.
    cell->set_cell_text_dont_notify(MakeText("raw").get());
    ANNOT_INFO_data_t* data = ANNOT_INFO_allocate_data();
    cell->annotation_info(data);
    ANNOT_INFO_process_to_listing_window(data);
    ANNOT_INFO_free_data(data);
    const auto& lines = ANNOT_INFO_listing_for_test();
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[0].kind, ANNOT_INFO_line_kind::Blank);
    EXPECT_EQ(lines[1].label, "Cell Text");
    EXPECT_EQ(lines[1].value, "raw");
    EXPECT_EQ(lines[2].label, "Evaluated Text");
    EXPECT_EQ(lines[3].label, "Cell Preferences");
    std::vector<std::pair<std::string, std::string>> spreadsheetLines;
    for (const auto& line : lines)
        if (line.label.find("Spreadsheet") != std::string::npos)
            spreadsheetLines.emplace_back(line.label, line.value);
    EXPECT_EQ(spreadsheetLines, (std::vector<std::pair<std::string, std::string>>{
                                    {"Spreadsheet Cell", "Yes"},
                                    {"Referenced Sheet of Spreadsheet", "2"},
                                    {"Spreadsheet Row", "3"},
                                    {"Spreadsheet Column", "4"}}));
}
