#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// How a cell shows the value its text reads as.
enum TABNOT_format_t : int {
    TABNOT_FORMAT_TEXT = 1,
    TABNOT_FORMAT_FLOAT = 2,
    TABNOT_FORMAT_FIXED = 3,
    TABNOT_FORMAT_GENERAL = 4,
    TABNOT_FORMAT_MONETARY = 5,
    TABNOT_FORMAT_COMMA = 6,
    TABNOT_FORMAT_FRACTION_HALF_SIZE = 7,
    TABNOT_FORMAT_FRACTION_THREE_QUARTER_SIZE = 8,
    TABNOT_FORMAT_FRACTION_FULL_SIZE = 9,
    TABNOT_FORMAT_PERCENT = 10,
    TABNOT_FORMAT_DEGREES = 11,
    TABNOT_FORMAT_HEX = 12,
    TABNOT_FORMAT_LOGIC = 13,
    TABNOT_FORMAT_DATE_DMY = 14,
    TABNOT_FORMAT_DATE_DM = 15,
    TABNOT_FORMAT_DATE_MY = 16,
    TABNOT_FORMAT_DATE_MDY = 17,
    TABNOT_FORMAT_DATE_YMD = 18,
    TABNOT_FORMAT_DATE_Y4MD = 19,
    TABNOT_FORMAT_DATE_DMY_DOT = 20,
    TABNOT_FORMAT_TIME_HM = 21,
    TABNOT_FORMAT_TIME_HMS = 22,
    TABNOT_FORMAT_HIDDEN = 23,
    TABNOT_FORMAT_CUSTOM = 24,
};

namespace Orvik::Table::Note {

// Splits an ASCII text into its leading run of control sequences ("<...>", nested brackets
// counted), the core up to the next "<", and the rest. A text that is not all ASCII is all core.
void StripLeadingTrailingControlSequencesFromCell(std::string_view text, std::string& core,
                                                  std::string& leading, std::string& trailing);

}  // namespace Orvik::Table::Note

namespace Orvik::Table::CellFormat {

// What the formatting needs to know of the cell and of the lettering preferences.
struct Settings {
    int format = TABNOT_FORMAT_TEXT;  // TABNOT_format_t
    std::uint8_t precision = 0;
    int zero_display = 0;  // TABNOT_zero_display_t
    int algorithm_version = 61;
    int decimal_point_char = 1;  // anything but 1 writes "," as the decimal point
};

// The cell text (UTF-8, already resolved) as the cell shows it: a core that reads as a number is
// formatted, control sequences around it are kept.
std::string format_text(const Settings& settings, std::string_view text);

// format_text wrapped in the cell's prefix and suffix, as the cell's eval string holds it.
std::string FormatWithAffixes(const Settings& settings, std::string_view text,
                              std::string_view prefix, std::string_view suffix);

}  // namespace Orvik::Table::CellFormat
