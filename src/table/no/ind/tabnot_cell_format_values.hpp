#pragma once
#include <optional>
#include <string>

// Formatting of one value in formats 2 to 23; shared by the units of the cell format.
namespace Orvik::Table::CellFormat {

// printf into a string sized to what the output needs.
std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The value in `format` with `precision`; nothing when the format cannot show the value.
std::optional<std::string> FormatValue(int format, int precision, double value);

// Formats 14 to 20 of a serial day number; nothing outside the days a four-digit year can show.
std::optional<std::string> FormatDate(int format, double serial);
// Formats 21 and 22 of the fraction of a day.
std::string FormatTime(int format, double value);

}  // namespace Orvik::Table::CellFormat
