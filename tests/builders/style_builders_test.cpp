/*
 * Checks the style builders for cells, sections and whole tables without making a table. Values go
 * in through setters, style records or property lists and are read back by another of these
 * routes, which shows what a conversion keeps, limits or refuses. Bad values fail in two ways:
 * validate_nothrow returns a message number, while a value without a counterpart in the record
 * raises an error, which ErrorCode turns into its code. The table style builder joins the smaller
 * builders, and its tests cover their order and how a sub-builder finds the style it belongs to.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "builder_fixture.hpp"
#include "table/no/ind/table_builder_support.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "zentrak/error.hpp"

namespace {

using namespace Orvik::Table;
using Orvik::Property::Value;
using Orvik::Table::Builder::HeldAllPreferences;

class StyleBuilderTest : public BuilderTest {
protected:
    TableCellStyleBuilder* Cell() { return TableCellStyleBuilderFactory::Create(part, NULL_TAG); }
    TableSectionStyleBuilder* Section() {
        return TableSectionStyleBuilderFactory::Create(part, NULL_TAG);
    }
    // The list length and the count are set separately, so a test can give a count that validation
    // must refuse, such as -1 with an empty list. The length is set before the indexed writes.
    static void SetFitMethods(TableCellStyleBuilder* cell, int count, std::vector<int> methods) {
        cell->SetLengthFitMethods(static_cast<int>(methods.size()));
        for (std::size_t i = 0; i < methods.size(); ++i)
            cell->SetFitMethods(static_cast<int>(i), methods[i]);
        cell->SetNumberOfFitMethods(count);
    }
};

int ErrorCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const Orvik::Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

TEST_F(StyleBuilderTest, FitMethodCountsThroughValidationRecordAndProperties) {
    // recordCount is what reaches the fixed array of the style record, listed the length of the
    // vector in the property list; the two differ once the record is full.
    struct Case {
        int count;
        std::vector<int> methods;
        int message;
        int recordCount;
        std::size_t listed;
    };
    // Valid methods run from 1 to 8 without repeats: {3, 8, 3} is refused, as are 0 and 9. A count
    // of 9 is refused too, and the record then takes the first 8 methods while the property list
    // still shows 9. A count of -1 becomes 0 in the record.
    const std::vector<Case> cases = {
        {0, {}, 0, 0, 0},
        {3, {3, 8, 6}, 0, 3, 3},
        {3, {3, 8, 3}, 1175061, 3, 3},
        {1, {0}, 1175061, 1, 1},
        {1, {9}, 1175061, 1, 1},
        {8, {1, 2, 3, 4, 5, 6, 7, 8}, 0, 8, 8},
        {9, {1, 2, 3, 4, 5, 6, 7, 8, 1}, 1175061, 8, 9},
        {-1, {}, 1175061, 0, 0},
    };
    for (const Case& c : cases) {
        TableCellStyleBuilder* cell = Cell();
        SetFitMethods(cell, c.count, c.methods);
        EXPECT_EQ(cell->validate_nothrow(), c.message) << c.count;
        Orvik::Table::Note::HeldCellPrefs prefs;
        // Reading the record works even after validation has refused the values, so the count must
        // be brought into 0 to 8 on this path as well; a raw 9 would run past the array.
        cell->GetStyleData(&prefs.record);
        EXPECT_EQ(prefs.record.nm_fit_methods, c.recordCount) << c.count;
        for (int i = 0; i < c.recordCount; ++i)
            EXPECT_EQ(prefs.record.fit_methods[i], c.methods[static_cast<std::size_t>(i)]);
        const auto list = cell->GetPropertyList();
        EXPECT_EQ(list->GetProperty("NumFitMethods")->value.GetInteger(), c.count);
        EXPECT_EQ(list->GetProperty("FitMethods")->value.GetIntegerVector().size(), c.listed)
            << c.count;
    }
}

TEST_F(StyleBuilderTest, CellRecordRoundTripKeepsWhatTheBuilderDoesNotHold) {
    const std::size_t liveTexts = TEXT_ask_nm_live_texts();
    {
        Orvik::Table::Note::HeldCellPrefs given;
        TABNOT_cell_prefs_t& in = given.record;
        in.format = 3;
        in.precision = 2;
        // Right and middle become the single alignment value 6 in the builder and must split into
        // the same pair again on the way out.
        in.horiz_just = TABNOT_JUST_RIGHT;
        in.vert_just = TABNOT_JUST_MIDDLE;
        in.zero_display = 1;
        in.prefix = TEXT_create("(");
        in.suffix = TEXT_create(" mm)");
        in.url = TEXT_create("http://x");
        in.is_a_formula = true;
        // The increment is read out of this suffix: the factor 1.05 means 5 percent, from (1.05 -
        // 1) * 100, and the leading * makes it a percentage.
        in.formula_suffix = TEXT_create("*1.050000");
        in.border_location = 3;
        in.border_color = 4;
        in.border_font = 2;
        in.border_width = 1;
        in.nm_fit_methods = 2;
        in.fit_methods[0] = 3;
        in.fit_methods[1] = 6;
        TableCellStyleBuilder* cell = Cell();
        cell->SetStyleData(&in);
        EXPECT_EQ(cell->GetTextAlignment(), 6);
        EXPECT_NEAR(cell->GetIncrementValue(), 5, 1e-9);
        EXPECT_TRUE(cell->GetIncrementIsPercentage());

        Orvik::Table::Note::HeldCellPrefs out;
        out.record.text_height = 0.3;  // not the builder's: stays
        cell->GetStyleData(&out.record);
        EXPECT_EQ(out.record.format, 3);
        EXPECT_EQ(out.record.precision, 2);
        EXPECT_EQ(out.record.horiz_just, TABNOT_JUST_RIGHT);
        EXPECT_EQ(out.record.vert_just, TABNOT_JUST_MIDDLE);
        EXPECT_EQ(TEXT_convert_to_utf8(out.record.suffix), " mm)");
        EXPECT_EQ(TEXT_convert_to_utf8(out.record.formula_suffix), "*1.050000");
        EXPECT_EQ(out.record.border_location, 3);
        EXPECT_EQ(out.record.border_color, 4);
        EXPECT_EQ(out.record.nm_fit_methods, 2);
        EXPECT_EQ(out.record.fit_methods[1], 6);
        EXPECT_EQ(out.record.text_height, 0.3);
    }
    EXPECT_EQ(TEXT_ask_nm_live_texts(), liveTexts);
}

TEST_F(StyleBuilderTest, PropertyListsInOrderWithSourceAndOwner) {
    TableCellStyleBuilder* cell = Cell();
    const auto list = cell->GetPropertyList();
    std::vector<std::string> names;
    for (const auto& p : *list) {
        names.emplace_back(p.name.utf8_str());
        EXPECT_EQ(p.source, 4);
        EXPECT_EQ(p.owner, cell->GetTag());
        EXPECT_EQ(p.ownerClass, TableCellStyleBuilderClassId);
    }
    // The order matters beyond looks: the reader applies the increment when its value and
    // percentage flag directly follow IsAFormula, so an entry moved in between would lose it.
    const std::vector<std::string> expected = {
        "Format",     "Precision",      "TextAlignment",
        "Suffix",     "Prefix",         "ZeroDisplay",
        "IsAFormula", "IncrementValue", "IncrementIsPercentage",
        "Url",        "BorderLocation", "BorderColor",
        "BorderFont", "BorderWidth",    "NumFitMethods",
        "FitMethods"};
    EXPECT_EQ(names, expected);

    TableStyleBuilder* style = TableStyleBuilderFactory::Create(part, NULL_TAG);
    const auto table = style->GetTablePropertyList();
    ASSERT_EQ(table->size(), 3u);
    EXPECT_STREQ((*table)[0].name.utf8_str(), "TabularNote");
    EXPECT_STREQ((*table)[2].name.utf8_str(), "Cell");
    EXPECT_EQ((*table)[1].value.GetList().size(), 9u);
}

// Makes a property list with the entries in the given order, since order is what the reading tests
// vary. Owner and class are left empty, and the caller gets ownership, which it passes on to a
// Value.
std::unique_ptr<Orvik::Property::List> ListOf(std::vector<std::pair<const char*, Value>> entries) {
    auto list = std::make_unique<Orvik::Property::List>();
    for (auto& [name, value] : entries) list->Append(NULL_TAG, 0, name, "", value, 4, nullptr);
    return list;
}

TEST_F(StyleBuilderTest, CellPreferencesFromProperties) {
    TableCellStyleBuilder* cell = Cell();
    {  // The increment applies only when its two properties follow "IsAFormula".
        Orvik::Table::Note::HeldCellPrefs prefs;
        const Value followed =
            Value::MakeList(ListOf({{"IsAFormula", Value::MakeLogical(true)},
                                    {"IncrementValue", Value::MakeDouble(2)},
                                    {"IncrementIsPercentage", Value::MakeLogical(false)},
                                    {"Format", Value::MakeInteger(10)},
                                    {"Prefix", Value::MakeTextString("#")}}));
        cell->GetPreferencesFromProperty(followed, &prefs.record);
        // A plain increment of 2 becomes a + suffix with six decimals; a percentage takes the form
        // of a * factor, as in the round-trip test.
        EXPECT_EQ(TEXT_convert_to_utf8(prefs.record.formula_suffix), "+2.000000");
        EXPECT_EQ(prefs.record.format, 10);
        EXPECT_EQ(TEXT_convert_to_utf8(prefs.record.prefix), "#");
    }
    {
        Orvik::Table::Note::HeldCellPrefs prefs;
        // The old suffix is there to show that it survives. Precision stands between the flag and
        // its increment, so the 2 is not applied, yet the flag and the precision themselves still
        // are.
        prefs.record.formula_suffix = TEXT_create("*3");
        const Value apart =
            Value::MakeList(ListOf({{"IsAFormula", Value::MakeLogical(true)},
                                    {"Precision", Value::MakeInteger(4)},
                                    {"IncrementValue", Value::MakeDouble(2)},
                                    {"IncrementIsPercentage", Value::MakeLogical(false)}}));
        cell->GetPreferencesFromProperty(apart, &prefs.record);
        EXPECT_EQ(TEXT_convert_to_utf8(prefs.record.formula_suffix), "*3");
        EXPECT_TRUE(prefs.record.is_a_formula);
        EXPECT_EQ(prefs.record.precision, 4);
    }
    {  // A count the record cannot hold is left out; the vector is read up to the count.
        Orvik::Table::Note::HeldCellPrefs prefs;
        // The 9 is skipped and the earlier 2 stays, so 5 and 6 are read and the third slot keeps
        // its 0.
        const Value methods =
            Value::MakeList(ListOf({{"NumFitMethods", Value::MakeInteger(2)},
                                    {"NumFitMethods", Value::MakeInteger(9)},
                                    {"FitMethods", Value::MakeIntegerVector({5, 6, 7})}}));
        cell->GetPreferencesFromProperty(methods, &prefs.record);
        EXPECT_EQ(prefs.record.nm_fit_methods, 2);
        EXPECT_EQ(prefs.record.fit_methods[1], 6);
        EXPECT_EQ(prefs.record.fit_methods[2], 0);
    }
    Orvik::Table::Note::HeldCellPrefs prefs;
    const Value refused = Value::MakeList(ListOf({{"Format", Value::MakeInteger(25)}}));
    EXPECT_EQ(ErrorCode([&] { cell->GetPreferencesFromProperty(refused, &prefs.record); }),
              3655004);
}

TEST_F(StyleBuilderTest, SectionLimitsAndTinyNegatives) {
    struct Case {
        double height, spacing;
        int message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A value of -1e-11 passes as zero while -1e-9 is refused, so the tolerance lies between them.
    // NaN and infinity are refused with the same message as a real negative.
    for (const Case c :
         {Case{-1e-11, 0, 0}, Case{0, -1e-11, 0}, Case{-1e-9, 0, 1175061}, Case{0, -1e-9, 1175061},
          Case{nan, 0, 1175061}, Case{0, inf, 1175061}, Case{3, 1, 0}}) {
        TableSectionStyleBuilder* section = Section();
        section->SetMaximumHeight(c.height);
        section->SetContinuationSpacing(c.spacing);
        EXPECT_EQ(section->validate_nothrow(), c.message) << c.height << " " << c.spacing;
        // An accepted tiny negative must not reach the record as it is: it has to come out as 0 or
        // more.
        if (c.message == 0) {
            Orvik::Table::Note::HeldSectionPrefs prefs;
            section->GetStyleData(&prefs.record);
            EXPECT_GE(prefs.record.max_height, 0.0);
            EXPECT_GE(prefs.record.overflow_spacing, 0.0);
        }
    }
    TableSectionStyleBuilder* section = Section();
    section->SetHeaderLocation(3);
    Orvik::Table::Note::HeldSectionPrefs prefs;
    EXPECT_EQ(ErrorCode([&] { section->GetStyleData(&prefs.record); }), 3655004);
}

TEST_F(StyleBuilderTest, TableStyleValidatesSubBuildersInOrder) {
    TableStyleBuilder* style = TableStyleBuilderFactory::Create(part, NULL_TAG);
    EXPECT_EQ(style->validate_nothrow(), 0);
    style->ask_cell_style()->SetNumberOfFitMethods(-1);
    EXPECT_EQ(style->validate_nothrow(), 1175061);
    // The cell's bad count stays in place on purpose: if the cell were checked first, 1175061
    // would be returned without raising and ErrorCode would give 0.
    style->ask_section_style()->SetHeaderLocation(9);
    // The section comes before the cell: its refused value raises while its record is built.
    EXPECT_EQ(ErrorCode([&] { style->validate_nothrow(); }), 3655004);
}

TEST_F(StyleBuilderTest, TableStyleDataFromDefaultsAndFromProperties) {
    const std::size_t liveTexts = TEXT_ask_nm_live_texts();
    {
        TableStyleBuilder* style = TableStyleBuilderFactory::Create(part, NULL_TAG);
        style->ask_section_style()->SetContinuationNote("MORE");
        style->ask_cell_style()->SetFormat(3);
        HeldAllPreferences all;
        style->GetTableStyleData(&all.record);
        EXPECT_EQ(TEXT_convert_to_utf8(all.record.section_prefs.continuation_note), "MORE");
        EXPECT_EQ(all.record.cell_prefs.format, 3);
        // Nothing above sets this value, so it comes from the defaults that fill the rest of the
        // record.
        EXPECT_EQ(all.record.tabular_note_prefs.locked_deleted_row_method, 1);

        // A fresh record, so the note and the format found in it have travelled through the
        // property list and not through the record above.
        HeldAllPreferences read;
        const Value value = Value::MakeList(style->GetTablePropertyList());
        style->GetTablePreferencesFromProperty(value, &read.record);
        EXPECT_EQ(TEXT_convert_to_utf8(read.record.section_prefs.continuation_note), "MORE");
        EXPECT_EQ(read.record.cell_prefs.format, 3);

        style->SetTableStyleData(&read.record);
        EXPECT_EQ(style->ask_cell_style()->GetFormat(), 3);
    }
    EXPECT_EQ(TEXT_ask_nm_live_texts(), liveTexts);
}

TEST_F(StyleBuilderTest, LocksFromBuilder) {
    EXPECT_FALSE(IsTabularNoteContentLockedFromBuilder(nullptr));
    TableStyleBuilder* style = TableStyleBuilderFactory::Create(part, NULL_TAG);
    TabularNoteStyleBuilder* tabular = style->ask_tabular_note_style();
    // A sub-builder finds the table style that refers to it, and that style's tabular-note part.
    tabular->SetLockedTableContents(true);
    // The lock is set on the tabular-note builder and asked for through the cell builder of the
    // same style. The content lock leaves the format lock off, and a cell builder outside a table
    // style answers false, as null does.
    EXPECT_TRUE(IsTabularNoteContentLockedFromBuilder(style->ask_cell_style()));
    EXPECT_FALSE(IsTabularNoteFormatLockedFromBuilder(style->ask_cell_style()));
    EXPECT_FALSE(IsTabularNoteContentLockedFromBuilder(Cell()));
}

}  // namespace
