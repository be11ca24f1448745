// What the host asks of a cell besides its value: creation, references to symbols, images and
// other parts, merges of parts, its listing and clipboard answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/expression.hpp"
#include "hostrel/part.hpp"
#include "hostrel/record.hpp"
#include "hostrel/update.hpp"
#include "orlith/info.hpp"
#include "orlith/user_symbol.hpp"
#include "rowcol_grid.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "yarrowby/font.hpp"

using namespace Orvik;

namespace {

// Puts one cell of a small grid through the questions and notices a host sends it, and checks the
// answers against the host's own records. SetRaw and SetEval write the two texts a cell holds, the
// raw text and its evaluated form; Raw and Eval read them back as UTF-8. Reading the evaluated
// form is not a plain read, since ask_eval_string first puts the symbol data of the raw text into
// it. Where a test needs the stored string, it reads att_eval_string.
class CellHooksTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Two rows and two columns. The tested cell is the second of its row, which leaves cell
        // (0, 0) free to act as another cell that asks about it.
        grid = RowColTest::BuildGrid({1.0, 1.0}, {2.0, 2.0});
        cell = grid.cell(0, 1);
    }
    static void SetRaw(TABNOT_cell* cell, const char* raw) {
        const TEXT_owned_t text(TEXT_create(raw));
        cell->set_cell_text(text.get());
    }
    static void SetEval(TABNOT_cell* cell, const char* eval) {
        const TEXT_owned_t text(TEXT_create(eval));
        cell->set_eval_string(text.get());
    }
    static std::string Eval(const TABNOT_cell* cell) {
        return TEXT_convert_to_utf8(TEXT_owned_t(cell->ask_eval_string()).get());
    }
    static std::string Raw(const TABNOT_cell* cell) {
        return TEXT_convert_to_utf8(TEXT_owned_t(cell->ask_cell_text()).get());
    }
    RowColTest::Grid grid;
    TABNOT_cell* cell = nullptr;
};

TEST_F(CellHooksTest, NewCellIsNamedRecordedAndReadyForUpdate) {
    ASSERT_FALSE(cell->GetName().empty());
    // The evaluation's named-object lookup finds the cell by its name.
    EXPECT_EQ(grid.cell(0, 0)->GetNamedObject(cell->GetName()), cell->GetTag());
    EXPECT_NE(grid.cell(0, 0)->GetName(), cell->GetName());
    const RM_write_display_t display = RM_ask_display_record(cell->GetTag());
    EXPECT_EQ(display.mode, 5);
    EXPECT_EQ(display.flag, 0);
    EXPECT_FALSE(cell->att_has_updated());
    EXPECT_EQ(cell->GetParentObject(), grid.section->GetTag());
    EXPECT_TRUE(cell->can_copy());
    EXPECT_TRUE(cell->can_cut());
    EXPECT_TRUE(cell->can_paste_over());
}

TEST_F(CellHooksTest, QuotedAttributeReferenceBecomesAReferenceToken) {
    const TEXT_owned_t text(TEXT_create("a\"<WMASS@P1>\"b\"<Wbare>\""));
    const TC_PARSE_data_p data = cell->CreateParseData(text.get());
    // Four tokens and not five: the quotes around a reference go into its token, so nothing is
    // left over after the last one. Inside the token, MASS@P1 splits at the "@" into title and
    // object name; bare has no "@" and gets an empty object name.
    ASSERT_EQ(data->tokens.size(), 4u);
    EXPECT_EQ(data->tokens[1]->kind, TC_TOKEN_ATTRIBUTE);
    EXPECT_EQ(data->tokens[1]->title, "MASS");
    EXPECT_EQ(data->tokens[1]->object_name, "P1");
    EXPECT_EQ(data->tokens[3]->kind, TC_TOKEN_ATTRIBUTE);
    EXPECT_EQ(data->tokens[3]->title, "bare");
    EXPECT_EQ(data->tokens[3]->object_name, "");
    // The text itself is kept whole.
    const TEXT_owned_t joined(TC_PARSE_ask_string(data.get()));
    EXPECT_STREQ(TEXT_ask_utf8(joined.get()), TEXT_ask_utf8(text.get()));
}

TEST_F(CellHooksTest, TextOfAnotherPartsExpressionIsExpandedWhenSet) {
    const Tag other = PART_create_part("other", PART_UNITS_MM);
    Tag expression = NULL_TAG;
    ASSERT_EQ(EXP_create_system_exp(other, "len=12.5", &expression), EXP_OK);
    SetRaw(cell, "L=<X6.2@other::len> <X6.2@nowhere::len>");
    // Width 6 with two decimals writes 12.5 as " 12.50", so the blank after "=" is padding of the
    // number. There is no part named nowhere, and that reference stays as it was written.
    EXPECT_EQ(Raw(cell), "L= 12.50 <X6.2@nowhere::len>");
    // References of the cell's own part stay references.
    SetRaw(cell, "<X6.2@len>");
    EXPECT_EQ(Raw(cell), "<X6.2@len>");
}

TEST_F(CellHooksTest, SymbolsAndImagesOfTheText) {
    Annot::UserSymbolFactory::object(grid.part, "BOLT", false);
    Annot::ImageFactory::object(grid.part, "LOGO");
    struct Case {
        const char* raw;
        bool image, symbol;
    };
    // A name counts once the part has a symbol or image of that name: BOLT is found with its "@2"
    // cut off, NONE is not found. The lone "<" in "a<b" opens no control and must not end the
    // search.
    for (const Case& c :
         {Case{"plain", false, false}, Case{"<#LOGO>", true, false}, Case{"<%BOLT@2>", false, true},
          Case{"<%NONE>", false, false}, Case{"<#LOGO><%BOLT>", true, true},
          // Found behind other controls, not only at the first "<".
          Case{"<X@A1>*<X@B1> <%BOLT@2>", false, true}, Case{"a<b <X@A1><#LOGO>", true, false}}) {
        SCOPED_TRACE(c.raw);
        SetRaw(cell, c.raw);
        EXPECT_EQ(cell->DoesCellReferenceImage(), c.image);
        EXPECT_EQ(cell->DoesCellReferenceCustomSymbol(), c.symbol);
    }
}

TEST_F(CellHooksTest, AskingForSymbolsOfATextNestedTooDeepRaisesAsItsParseDoes) {
    std::string deep;
    // Runs one time more than the limit, so the text is nested one level deeper than a parse
    // accepts.
    for (int i = 0; i <= TC_PARSE_MAX_DEPTH; ++i) deep = "<B" + deep + ">";
    // Setting the text refuses it; a text read from elsewhere may hold it all the same.
    cell->replace(TEXT_owned_t(TEXT_create(deep.c_str())).get());
    try {
        cell->DoesCellReferenceCustomSymbol();
        FAIL() << "a text nested too deep was taken as naming no symbol";
    } catch (const Orvik::Error::Exception& error) {
        EXPECT_EQ(error.askCode(), Orvik::Error::TC_PARSE_ERR_TOO_DEEP);
    }
}

TEST_F(CellHooksTest, SymbolDataOfTheRawTextReachTheEvalString) {
    Annot::UserSymbolFactory::object(grid.part, "BOLT", false);
    SetRaw(cell, "<%BOLT@2.5> and <%BOLT@3>");
    SetEval(cell, "x<%BOLT@1>y<%BOLT@1>z\nsecond");
    // Symbols are paired in order: the first takes 2.5, the second 3, and x, y and z stay. The
    // result ends before the line feed of the eval string, whereas the string without symbols
    // further down keeps both lines.
    EXPECT_EQ(TEXT_convert_to_utf8(TEXT_owned_t(cell->UpdateSymbolTokenDataInCell()).get()),
              "x<%BOLT@2.5>y<%BOLT@3>z");
    // ask_eval_string of a text naming a user symbol goes the same way.
    EXPECT_EQ(Eval(cell), "x<%BOLT@2.5>y<%BOLT@3>z");
    // Nothing to replace: the eval string as it stands.
    SetEval(cell, "no symbol\nhere");
    EXPECT_EQ(TEXT_convert_to_utf8(TEXT_owned_t(cell->UpdateSymbolTokenDataInCell()).get()),
              "no symbol\nhere");
}

TEST_F(CellHooksTest, PartMergeUpdatesSymbolsAndLogsTablesOfUnifiedOnes) {
    Annot::UserSymbolFactory::object(grid.part, "OLD", false);
    SetRaw(cell, "<%OLD@2>");
    SetEval(cell, "<%OLD@1>");
    // Setting the texts may have logged the table already; it is taken off so that the check below
    // sees what the merge hook itself does.
    UPDATE_unlog_object(grid.table->GetTag());
    cell->PostProcessMerge();
    // Read as stored: asking through Eval would fill in the symbol data itself and hide a hook
    // that did nothing.
    EXPECT_EQ(cell->att_eval_string(), "<%OLD@2>");
    EXPECT_FALSE(UPDATE_is_object_logged(grid.table->GetTag()));

    Annot::UserSymbolFactory::object(grid.part, "NEW", true);
    SetRaw(cell, "<%NEW>");
    cell->PostProcessMerge();
    EXPECT_TRUE(UPDATE_is_object_logged(grid.table->GetTag()));
}

TEST_F(CellHooksTest, FontMapAfterAMergeKeepsOnlyFontsOfThePart) {
    int second = 0;
    ZTFONT_add_font("second", 0, ZTFONT_ask_fte_of_object(cell->GetTag()), &second);
    ASSERT_EQ(second, 2);
    // Entry n - 1 gives the new number of font n. The cell starts with font 1, so the first call
    // reads map[0] = 2 and the second map[1] = 9; a refused number leaves font 2 in place.
    const int map[] = {2, 9};
    cell->MapCellTextFontPostMerge(map, 2);  // font 1 maps to 2, a font of the part
    EXPECT_EQ(cell->att_text_font(), 2);
    cell->MapCellTextFontPostMerge(map, 2);  // font 2 maps to 9, which the part has not
    EXPECT_EQ(cell->att_text_font(), 2);
    cell->MapCellTextFontPostMerge(map, 1);  // font 2 lies outside a map of one entry
    EXPECT_EQ(cell->att_text_font(), 2);
}

TEST_F(CellHooksTest, ListingShowsTextsThenPreferences) {
    SetRaw(cell, "raw");
    SetEval(cell, "shown");
    ANNOT_INFO_data_t* data = ANNOT_INFO_allocate_data();
    cell->annotation_info(data);
    ANNOT_INFO_process_to_listing_window(data);
    ANNOT_INFO_free_data(data);
    const auto& lines = ANNOT_INFO_listing_for_test();
    // The lines are taken by index below, so a short listing must stop the test here.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].kind, ANNOT_INFO_line_kind::Blank);
    const std::vector<std::pair<std::string, std::string>> texts = {
        {lines[1].label, lines[1].value},
        {lines[2].label, lines[2].value},
        {lines[3].label, lines[3].value},
        {lines[4].label, lines[4].value}};
    EXPECT_EQ(texts[0], (std::pair<std::string, std::string>{"Cell Text", "raw"}));
    EXPECT_EQ(texts[1], (std::pair<std::string, std::string>{"Evaluated Text", "shown"}));
    EXPECT_EQ(texts[2], (std::pair<std::string, std::string>{"Cell Preferences", ""}));
    EXPECT_EQ(texts[3].first, "Cell Format");
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].level, 3) << i;
}

}  // namespace
