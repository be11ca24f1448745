/*
 * Checks the maps between automation and table values. The enumeration maps run from one table of
 * cases, which tests each pair in both directions and expects an error for values just outside.
 * Text alignment has its own test because it falls back instead of raising. The increment tests
 * follow a value and its percentage flag into a formula suffix and back, including missing and odd
 * suffixes.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/no/ind/table_enum_maps.hpp"
#include "zentrak/error.hpp"

namespace {

// One enumeration pair seen as plain integers: the pairs it maps and values on both sides that
// lie outside it.
struct MapCase {
    const char* name;
    // Takes an automation value to the table's value; the next member goes the other way.
    std::function<int(int)> from;
    std::function<int(int)> to;
    std::vector<std::pair<int, int>> pairs;  // automation, table
    // Values that must be refused, held apart for each direction because the two sides can have
    // different ranges.
    std::vector<int> badAutomation;
    std::vector<int> badTable;
    // Both directions must raise with this same text.
    const char* text;
};

// Wraps a typed map as a function from int to int, so maps over different enumerations fit in one
// list. The casts also let out-of-range numbers reach the map, which the refusal checks need.
template <class R, class A>
std::function<int(int)> Plain(R (*map)(A)) {
    return [map](int v) { return static_cast<int>(map(static_cast<A>(v))); };
}

// Both ends are included: Identity(0, 2) gives the pairs 0-0, 1-1 and 2-2.
std::vector<std::pair<int, int>> Identity(int first, int last) {
    std::vector<std::pair<int, int>> pairs;
    for (int v = first; v <= last; ++v) pairs.emplace_back(v, v);
    return pairs;
}

// Not every pairing is a fixed offset: header 2 maps to 0, and continuation 2, 3 and 4 map to 4, 5
// and 3. Each such pair is therefore written out, and Identity is used only where both sides have
// equal numbers.
std::vector<MapCase> Cases() {
    return {
        {"method",
         Plain(JAX_TABULAR_NOTE_map_from_JA_show_locked_deleted_row_method),
         Plain(JAX_TABULAR_NOTE_map_to_JA_show_locked_deleted_row_method),
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}},
         {-1, 4},
         {0, 5},
         "Invalid show locked deleted row method specified."},
        {"header",
         Plain(JAX_TABLE_SECTION_map_from_JA_header_location),
         Plain(JAX_TABLE_SECTION_map_to_JA_header_location),
         {{0, 1}, {1, 2}, {2, 0}},
         {-1, 3},
         {-1, 3},
         "Invalid header location specified."},
        {"continuation",
         Plain(JAX_TABLE_SECTION_map_from_JA_continuation_property),
         Plain(JAX_TABLE_SECTION_map_to_JA_continuation_property),
         {{0, 1}, {1, 2}, {2, 4}, {3, 5}, {4, 3}},
         {-1, 5},
         {0, 6},
         "Invalid continuation property specified."},
        {"alignment",
         Plain(JAX_TABLE_SECTION_map_from_JA_alignment_position),
         Plain(JAX_TABLE_SECTION_map_to_JA_alignment_position),
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}},
         {-1, 4},
         {0, 5},
         "Invalid alignment position specified."},
        {"note",
         Plain(JAX_TABLE_SECTION_map_from_JA_display_continuation_note),
         Plain(JAX_TABLE_SECTION_map_to_JA_display_continuation_note),
         Identity(0, 2),
         {-1, 3},
         {-1, 3},
         "Invalid display continuation note option specified."},
        {"format",
         Plain(JAX_TABLE_CELL_map_from_JA_format),
         Plain(JAX_TABLE_CELL_map_to_JA_format),
         Identity(1, 24),
         {0, 25},
         {0, 25},
         "Invalid format type specified."},
        {"zero",
         Plain(JAX_TABLE_CELL_map_from_JA_zero_display),
         Plain(JAX_TABLE_CELL_map_to_JA_zero_display),
         Identity(0, 2),
         {-1, 3},
         {-1, 3},
         "Invalid zero display specified."},
        {"border",
         Plain(JAX_TABLE_CELL_map_from_JA_border_location),
         Plain(JAX_TABLE_CELL_map_to_JA_border_location),
         Identity(0, 6),
         {-1, 7},
         {-1, 7},
         "Invalid border location specified."},
    };
}

void ExpectRefused(const std::function<int(int)>& map, int value, const char* text,
                   const char* name) {
    try {
        (void)map(value);
        // Reached only if the map returned instead of raising. The failure is not fatal, so the
        // remaining values are still tried.
        ADD_FAILURE() << name << " took " << value;
    } catch (const Orvik::Error::Exception& e) {
        // The code is the same for all maps, so the text is what tells which one refused.
        EXPECT_EQ(e.askCode(), 3655004) << name;
        EXPECT_EQ(e.askText(), text) << name;
    }
}

TEST(EnumMaps, BothDirectionsAndRefusals) {
    for (const MapCase& c : Cases()) {
        for (const auto& [automation, table] : c.pairs) {
            EXPECT_EQ(c.from(automation), table) << c.name << " " << automation;
            EXPECT_EQ(c.to(table), automation) << c.name << " " << table;
        }
        for (int bad : c.badAutomation) ExpectRefused(c.from, bad, c.text, c.name);
        for (int bad : c.badTable) ExpectRefused(c.to, bad, c.text, c.name);
    }
}

// Alignments 1 to 9 run row by row through a 3 by 3 grid: 6 is horizontal 3, vertical 2, and 7
// starts the third row with horizontal 1, vertical 3. The values 0 and 10 lie outside and give 1,
// 1 without an error.
TEST(EnumMaps, TextAlignmentNeverFails) {
    struct Case {
        int alignment, horizontal, vertical;
    };
    for (const Case c : {Case{1, 1, 1}, Case{5, 2, 2}, Case{6, 3, 2}, Case{7, 1, 3}, Case{9, 3, 3},
                         Case{0, 1, 1}, Case{10, 1, 1}}) {
        // Both start at 0, which no case expects, so a result the map failed to write would show.
        TABNOT_just_t h{}, v{};
        JAX_TABLE_CELL_map_from_JA_text_alignment(
            static_cast<JA_TABLE_CELL_STYLE_BUILDER_text_alignment_type>(c.alignment), &h, &v);
        EXPECT_EQ(h, c.horizontal) << c.alignment;
        EXPECT_EQ(v, c.vertical) << c.alignment;
    }
    // Back by the vertical value first; values outside the justifications give the first of a row.
    EXPECT_EQ(JAX_TABLE_CELL_map_to_JA_text_alignment(TABNOT_JUST_RIGHT, TABNOT_JUST_MIDDLE), 6);
    // Horizontal 0 is no justification, so the bottom row answers with its first alignment, 7.
    EXPECT_EQ(
        JAX_TABLE_CELL_map_to_JA_text_alignment(static_cast<TABNOT_just_t>(0), TABNOT_JUST_BOTTOM),
        7);
    // Vertical 7 is outside the range and is treated as the top row, where centre is alignment 2.
    EXPECT_EQ(
        JAX_TABLE_CELL_map_to_JA_text_alignment(TABNOT_JUST_CENTER, static_cast<TABNOT_just_t>(7)),
        2);
}

std::string Suffix(const TABNOT_cell_prefs_t& prefs) {
    return prefs.formula_suffix ? TEXT_convert_to_utf8(prefs.formula_suffix) : "<null>";
}

TEST(EnumMaps, IncrementRoundTrips) {
    struct Case {
        double value;
        bool percentage;
        const char* suffix;
    };
    // A percentage becomes a factor: 5 gives 1 + 5/100, written "*1.050000". A plain increment is
    // written after "+" with its own sign kept, so -2 gives "+-2.000000".
    for (const Case c : {Case{5, true, "*1.050000"}, Case{-2, false, "+-2.000000"},
                         Case{0.5, false, "+0.500000"}}) {
        TABNOT_cell_prefs_t prefs{};
        JAX_TABLE_CELL_map_from_JA_increment_value_and_is_percentage(c.value, c.percentage, true,
                                                                     &prefs);
        EXPECT_EQ(Suffix(prefs), c.suffix);
        EXPECT_TRUE(prefs.is_a_formula);
        // The outputs start with values opposite to the expected ones, so a map that leaves one
        // unwritten fails the test.
        double value = 99;
        bool percentage = !c.percentage, formula = false;
        JAX_TABLE_CELL_map_to_JA_increment_value_and_is_percentage(&prefs, &value, &percentage,
                                                                   &formula);
        // A tolerance is needed because the number has passed through decimal text with six
        // places.
        EXPECT_NEAR(value, c.value, 1e-6);
        EXPECT_EQ(percentage, c.percentage);
        EXPECT_TRUE(formula);
        // The suffix made by the map belongs to the record's holder, so each case frees its own.
        TEXT_free(prefs.formula_suffix);
    }
}

// The steps share one record and depend on their order: the first marks it as a formula, which the
// following reads need in order to look at the suffix at all.
TEST(EnumMaps, IncrementEdges) {
    TABNOT_cell_prefs_t prefs{};
    prefs.formula_suffix = TEXT_create("*2");
    // A tiny value keeps the suffix and only marks the formula.
    JAX_TABLE_CELL_map_from_JA_increment_value_and_is_percentage(1e-10, false, true, &prefs);
    EXPECT_EQ(Suffix(prefs), "*2");
    EXPECT_TRUE(prefs.is_a_formula);
    // "+" is looked for before "*".
    TEXT_free(prefs.formula_suffix);
    // The text holds both marks. Reading from "+" gives 4 as a plain increment; reading from "*"
    // first would have reported a percentage.
    prefs.formula_suffix = TEXT_create("*3+4");
    double value = 0;
    bool percentage = true, formula = false;
    JAX_TABLE_CELL_map_to_JA_increment_value_and_is_percentage(&prefs, &value, &percentage,
                                                               &formula);
    EXPECT_DOUBLE_EQ(value, 4);
    EXPECT_FALSE(percentage);
    // Neither mark: 0 and a percentage; an empty suffix: not a percentage.
    TEXT_free(prefs.formula_suffix);
    prefs.formula_suffix = TEXT_create("x");
    JAX_TABLE_CELL_map_to_JA_increment_value_and_is_percentage(&prefs, &value, &percentage,
                                                               &formula);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(percentage);
    TEXT_free(prefs.formula_suffix);
    // The pointer is cleared by hand after the free, since the next read looks at it. The
    // percentage flag is still true from the step before, so the false below must come from this
    // call.
    prefs.formula_suffix = nullptr;
    JAX_TABLE_CELL_map_to_JA_increment_value_and_is_percentage(&prefs, &value, &percentage,
                                                               &formula);
    EXPECT_FALSE(percentage);
    // Not a formula: the suffix goes; read back leaves value and percentage alone.
    prefs.formula_suffix = TEXT_create("+1");
    // With the formula flag false the value 3 is not written anywhere; the old suffix is dropped
    // and the pointer becomes null.
    JAX_TABLE_CELL_map_from_JA_increment_value_and_is_percentage(3, false, false, &prefs);
    EXPECT_EQ(prefs.formula_suffix, nullptr);
    EXPECT_FALSE(prefs.is_a_formula);
    // Marker values: they must come back unchanged, while the formula flag alone is written.
    value = 7;
    percentage = true;
    JAX_TABLE_CELL_map_to_JA_increment_value_and_is_percentage(&prefs, &value, &percentage,
                                                               &formula);
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(percentage);
    EXPECT_FALSE(formula);
    // Missing arguments: nothing happens.
    JAX_TABLE_CELL_map_from_JA_increment_value_and_is_percentage(1, true, true, nullptr);
    // Neither call has an expectation after it; returning normally with a null record or a null
    // value pointer is the whole check.
    JAX_TABLE_CELL_map_to_JA_increment_value_and_is_percentage(&prefs, nullptr, &percentage,
                                                               &formula);
}

}  // namespace
