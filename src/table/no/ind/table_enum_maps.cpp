// The maps between automation enumerations and the table's enumerations.
#include "table/no/ind/table_enum_maps.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "zentrak/error.hpp"

namespace {

// One map: automation value k maps to table[k]; the reverse is found by search (tables are short).
template <std::size_t N>
struct EnumMap {
    int first;  // the first automation value
    int table[N];
    const char* text;

    // Subtracting first turns the value into an index: with first at 1 and 24 entries, 24 reads
    // table[23], while 0 and 25 give -1 and 24 and are refused.
    int From(int value) const {
        const int index = value - first;
        if (index < 0 || index >= static_cast<int>(N)) Refuse();
        return table[index];
    }
    // The first match wins, so a table's entries must be distinct for a value to survive both
    // directions. In the header location map, 0 is found at index 2 and gives automation value 2.
    int To(int value) const {
        for (std::size_t i = 0; i < N; ++i)
            if (table[i] == value) return first + static_cast<int>(i);
        // Needs no return after it, because Refuse does not come back.
        Refuse();
    }
    [[noreturn]] void Refuse() const {
        // The text names the enumeration at fault but not the value, so each map carries its own
        // wording.
        GM_RAISE(Orvik::Error::JAX_ERR_BAD_ENUMERATION, "%s", text);
    }
};

constexpr EnumMap<4> kLockedDeletedRowMethod{
    0, {1, 2, 3, 4}, "Invalid show locked deleted row method specified."};
// The order is not plain counting: automation puts "none" last, while the table numbers it 0.
constexpr EnumMap<3> kHeaderLocation{0, {1, 2, 0}, "Invalid header location specified."};
// The last two entries cross over: automation 3 (down) is the table's 5, and 4 (next sheet) is its
// 3.
constexpr EnumMap<5> kContinuationProperty{
    0, {1, 2, 4, 5, 3}, "Invalid continuation property specified."};
constexpr EnumMap<4> kAlignmentPosition{0, {1, 2, 3, 4}, "Invalid alignment position specified."};
constexpr EnumMap<3> kDisplayContinuationNote{
    0, {0, 1, 2}, "Invalid display continuation note option specified."};
// Both sides use the same numbers here, yet going through the map still refuses anything outside 1
// to 24.
constexpr EnumMap<24> kFormat{
    1,
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
    "Invalid format type specified."};
constexpr EnumMap<3> kZeroDisplay{0, {0, 1, 2}, "Invalid zero display specified."};
constexpr EnumMap<7> kBorderLocation{
    0, {0, 1, 2, 3, 4, 5, 6}, "Invalid border location specified."};

// An increment no larger than this in size counts as zero and writes no suffix.
constexpr double kIncrementTolerance = 1e-10;

// The number after the first character of the text; 0 when there is none.
double NumberAfterMark(const std::string& taken) {
    // A mark standing alone has no digits after it.
    if (taken.size() < 2) return 0.0;
    const char* begin = taken.data() + 1;
    const char* end = taken.data() + taken.size();
    if (*begin == '+') ++begin;  // from_chars takes no leading plus sign
    double number = 0.0;
    // On text that is no number, or one out of range, from_chars leaves the zero set above. It
    // stops at the first character that does not belong to the number, so trailing text is
    // ignored.
    std::from_chars(begin, end, number);
    return number;
}

}  // namespace

using namespace Orvik::Table::Note;

// Like the other enumeration wrappers below, this passes the value through its map as an int and
// casts the result; the range test happens in the map, not in the cast.
LockedDeletedRowMethod JAX_TABULAR_NOTE_map_from_JA_show_locked_deleted_row_method(
    JA_TABULAR_NOTE_STYLE_BUILDER_show_locked_deleted_row_method value) {
    return static_cast<LockedDeletedRowMethod>(kLockedDeletedRowMethod.From(value));
}
JA_TABULAR_NOTE_STYLE_BUILDER_show_locked_deleted_row_method
JAX_TABULAR_NOTE_map_to_JA_show_locked_deleted_row_method(LockedDeletedRowMethod value) {
    return static_cast<JA_TABULAR_NOTE_STYLE_BUILDER_show_locked_deleted_row_method>(
        kLockedDeletedRowMethod.To(value));
}

// Above gives 1, below 2 and none 0.
TABNOT_header_location_t JAX_TABLE_SECTION_map_from_JA_header_location(
    JA_TABLE_SECTION_STYLE_BUILDER_location_of_header value) {
    return static_cast<TABNOT_header_location_t>(kHeaderLocation.From(value));
}
JA_TABLE_SECTION_STYLE_BUILDER_location_of_header JAX_TABLE_SECTION_map_to_JA_header_location(
    TABNOT_header_location_t value) {
    return static_cast<JA_TABLE_SECTION_STYLE_BUILDER_location_of_header>(
        kHeaderLocation.To(value));
}

// The arrow directions and the next sheet are numbered differently on the two sides, so a direct
// cast would swap meanings: automation 3 would be read as the next sheet instead of down.
TABNOT_overflow_direction_t JAX_TABLE_SECTION_map_from_JA_continuation_property(
    JA_TABLE_SECTION_STYLE_BUILDER_continuation_property_type value) {
    return static_cast<TABNOT_overflow_direction_t>(kContinuationProperty.From(value));
}
JA_TABLE_SECTION_STYLE_BUILDER_continuation_property_type
JAX_TABLE_SECTION_map_to_JA_continuation_property(TABNOT_overflow_direction_t value) {
    return static_cast<JA_TABLE_SECTION_STYLE_BUILDER_continuation_property_type>(
        kContinuationProperty.To(value));
}

// The table counts the corners from 1, so top left goes from 0 to 1 and bottom right from 3 to 4.
TABNOT_attach_point_t JAX_TABLE_SECTION_map_from_JA_alignment_position(
    JA_TABLE_SECTION_STYLE_BUILDER_alignment_position_type value) {
    return static_cast<TABNOT_attach_point_t>(kAlignmentPosition.From(value));
}
JA_TABLE_SECTION_STYLE_BUILDER_alignment_position_type
JAX_TABLE_SECTION_map_to_JA_alignment_position(TABNOT_attach_point_t value) {
    return static_cast<JA_TABLE_SECTION_STYLE_BUILDER_alignment_position_type>(
        kAlignmentPosition.To(value));
}

// The numbers agree on both sides; the map adds the range test.
DisplayContinuationNote JAX_TABLE_SECTION_map_from_JA_display_continuation_note(
    JA_TABLE_SECTION_STYLE_BUILDER_display_continuation_note_type value) {
    return static_cast<DisplayContinuationNote>(kDisplayContinuationNote.From(value));
}
JA_TABLE_SECTION_STYLE_BUILDER_display_continuation_note_type
JAX_TABLE_SECTION_map_to_JA_display_continuation_note(DisplayContinuationNote value) {
    return static_cast<JA_TABLE_SECTION_STYLE_BUILDER_display_continuation_note_type>(
        kDisplayContinuationNote.To(value));
}

// The table's format travels as a plain int, so the result needs no cast.
int JAX_TABLE_CELL_map_from_JA_format(JA_TABLE_CELL_STYLE_BUILDER_format_type value) {
    return kFormat.From(value);
}
JA_TABLE_CELL_STYLE_BUILDER_format_type JAX_TABLE_CELL_map_to_JA_format(int value) {
    return static_cast<JA_TABLE_CELL_STYLE_BUILDER_format_type>(kFormat.To(value));
}

TABNOT_zero_display_t JAX_TABLE_CELL_map_from_JA_zero_display(
    JA_TABLE_CELL_STYLE_BUILDER_zero_display_type value) {
    return static_cast<TABNOT_zero_display_t>(kZeroDisplay.From(value));
}
JA_TABLE_CELL_STYLE_BUILDER_zero_display_type JAX_TABLE_CELL_map_to_JA_zero_display(
    TABNOT_zero_display_t value) {
    return static_cast<JA_TABLE_CELL_STYLE_BUILDER_zero_display_type>(kZeroDisplay.To(value));
}

// Numbers from 0 to 6 pass unchanged, and others raise before the cast.
TableCellBorderLocation JAX_TABLE_CELL_map_from_JA_border_location(
    JA_TABLE_CELL_STYLE_BUILDER_border_location_type value) {
    return static_cast<TableCellBorderLocation>(kBorderLocation.From(value));
}
JA_TABLE_CELL_STYLE_BUILDER_border_location_type JAX_TABLE_CELL_map_to_JA_border_location(
    TableCellBorderLocation value) {
    return static_cast<JA_TABLE_CELL_STYLE_BUILDER_border_location_type>(kBorderLocation.To(value));
}

// Splits a position in a three by three grid into column and row. Either pointer may be null when
// the caller wants just one of them.
void JAX_TABLE_CELL_map_from_JA_text_alignment(
    JA_TABLE_CELL_STYLE_BUILDER_text_alignment_type alignment, TABNOT_just_t* horizontal,
    TABNOT_just_t* vertical) {
    // Falls back to 1 rather than raising, so the arithmetic below works on 1 to 9.
    const int n = alignment >= 1 && alignment <= 9 ? alignment : 1;
    // The remainder is the column and the quotient the row, both counted from 1: for 6, 5 % 3 + 1
    // is 3 and 5 / 3 + 1 is 2.
    if (horizontal) *horizontal = static_cast<TABNOT_just_t>((n - 1) % 3 + 1);
    if (vertical) *vertical = static_cast<TABNOT_just_t>((n - 1) / 3 + 1);
}

// Rebuilds the grid position from row and column. A justification that is not named here counts as
// top or left, so the result lies in 1 to 9. Middle and right give 1 * 3 + 2 + 1, which is 6.
JA_TABLE_CELL_STYLE_BUILDER_text_alignment_type JAX_TABLE_CELL_map_to_JA_text_alignment(
    TABNOT_just_t horizontal, TABNOT_just_t vertical) {
    const int row = vertical == TABNOT_JUST_MIDDLE ? 1 : vertical == TABNOT_JUST_BOTTOM ? 2 : 0;
    const int column = horizontal == TABNOT_JUST_CENTER  ? 1
                       : horizontal == TABNOT_JUST_RIGHT ? 2
                                                         : 0;
    return static_cast<JA_TABLE_CELL_STYLE_BUILDER_text_alignment_type>(row * 3 + column + 1);
}

// Stores the increment as the text that follows a formula: a factor for a percentage, a signed
// addend otherwise. The suffix is the sole place the value is kept, so the reverse map has to
// parse it again.
void JAX_TABLE_CELL_map_from_JA_increment_value_and_is_percentage(double value, bool isPercentage,
                                                                  bool isAFormula,
                                                                  TABNOT_cell_prefs_t* prefs) {
    if (!prefs) return;
    // A cell that is no formula carries no suffix, whatever the value says. The pointer is cleared
    // after the free so that no later free meets the old text.
    if (!isAFormula) {
        TEXT_free(prefs->formula_suffix);
        prefs->formula_suffix = nullptr;
        prefs->is_a_formula = false;
        return;
    }
    // A zero increment leaves the present suffix in place. The reverse map answers 0 for a suffix
    // without a plus or star, so such a text survives being read and written back.
    if (std::fabs(value) > kIncrementTolerance) {
        // Fixed notation with six decimals, as the formula language reads it.
        char text[400];
        text[0] = isPercentage ? '*' : '+';
        // A percentage becomes a factor: -10 gives 0.9 and the text "*0.900000". A plain -2 keeps
        // its own sign after the mark, as "+-2.000000".
        const double number = isPercentage ? 1.0 + value * 0.01 : value;
        // The largest double needs 309 digits, a sign, a point and six decimals, 317 characters,
        // so the buffer has room. The range ends one byte early to leave space for the terminator.
        const auto written =
            std::to_chars(text + 1, text + sizeof text - 1, number, std::chars_format::fixed, 6);
        *written.ptr = '\0';
        TEXT_free(prefs->formula_suffix);
        prefs->formula_suffix = TEXT_create(text);
    }
    prefs->is_a_formula = true;
}

// Reads the suffix back into an increment. How much it writes depends on the record, so the caller
// should give the value and the percentage flag a start.
void JAX_TABLE_CELL_map_to_JA_increment_value_and_is_percentage(const TABNOT_cell_prefs_t* prefs,
                                                                double* value, bool* isPercentage,
                                                                bool* isAFormula) {
    // With any pointer null nothing is written at all.
    if (!prefs || !value || !isPercentage || !isAFormula) return;
    *isAFormula = prefs->is_a_formula;
    if (!prefs->is_a_formula) return;
    *isPercentage = true;
    *value = 0.0;
    const std::string suffix =
        prefs->formula_suffix ? TEXT_convert_to_utf8(prefs->formula_suffix) : std::string();
    // A formula without a suffix has a plain increment of 0.
    if (suffix.empty()) {
        *isPercentage = false;
        return;
    }
    std::string taken;
    // Plus is looked for before star, so a suffix holding both is read from its first plus as an
    // addend.
    if (const auto plus = suffix.find('+'); plus != std::string::npos) {
        *isPercentage = false;
        taken = suffix.substr(plus);
    } else if (const auto times = suffix.find('*'); times != std::string::npos) {
        taken = suffix.substr(times);
    } else {
        // Neither mark was found: the answer stays at 0 with the percentage flag true.
        return;
    }
    // Undoes the factor: "*1.050000" gives (1.05 - 1) * 100, which is 5 up to rounding, and
    // "+2.000000" gives 2.
    const double number = NumberAfterMark(taken);
    *value = *isPercentage ? (number - 1.0) * 100.0 : number;
}
