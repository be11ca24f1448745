#include <cmath>
#include <cstdint>

#include "table/no/ind/tabnot_cell_format.hpp"
#include "table/no/ind/tabnot_cell_format_values.hpp"

namespace Orvik::Table::CellFormat {
namespace {

// Serial days count from 1900 as the common spreadsheets count them (36526 is 1 January 2000).
// The reckoning below makes every fourth year a leap year; in it this serial is 31 December
// 9999, the last day a four-digit year shows.
constexpr double kLastDateSerial = 2958525.0;

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

std::optional<std::string> FormatDate(int format, double serial) {
    if (!(serial > 1.0 && serial < kLastDateSerial + 1.0)) {
        return std::nullopt;
    }
    std::int64_t days = static_cast<std::int64_t>(serial - 2.0);
    // One leap day taken out for every four years after the first year, found at once.
    std::int64_t leapBase = 1460;
    if (const std::int64_t afterFirstYear = days - 365; afterFirstYear > 1460) {
        const std::int64_t leapDays = afterFirstYear / 1461;
        days -= leapDays;
        leapBase += 1460 * leapDays;
    }
    std::int64_t year = days / 365;
    bool leap = year != 0 && year % 4 == 0;
    std::int64_t dayOfYear = days % 365;
    if (dayOfYear == 0 && days - leapBase == 365) {
        --year;
        leap = true;
        dayOfYear = 365;
    }
    const std::string yearText = year < 100 && format != TABNOT_FORMAT_DATE_Y4MD
                                     ? StringPrintf("%02d", static_cast<int>(year))
                                     : StringPrintf("%04d", static_cast<int>(year + 1900));
    int month = 0;  // from 0 for the tables
    for (; month < 11; ++month) {
        const int length = kMonthDays[month] + (month == 1 && leap ? 1 : 0);
        if (dayOfYear - length < 0) {
            break;
        }
        dayOfYear -= length;
    }
    const int day = static_cast<int>(dayOfYear) + 1;
    const char* name = kMonthNames[month];
    const char* y = yearText.c_str();
    switch (format) {
        case TABNOT_FORMAT_DATE_DMY: return StringPrintf("%02d-%2s-%2s", day, name, y);
        case TABNOT_FORMAT_DATE_DM: return StringPrintf("%2d-%2s", day, name);
        case TABNOT_FORMAT_DATE_MY: return StringPrintf("%2s-%2s", name, y);
        case TABNOT_FORMAT_DATE_MDY: return StringPrintf("%02d/%02d/%2s", month + 1, day, y);
        case TABNOT_FORMAT_DATE_YMD: return StringPrintf("%2s-%02d-%02d", y, month + 1, day);
        case TABNOT_FORMAT_DATE_Y4MD: return StringPrintf("%4s-%02d-%02d", y, month + 1, day);
        default: return StringPrintf("%02d.%02d.%2s", day, month + 1, y);
    }
}

std::string FormatTime(int format, double value) {
    // Half a second added so that the truncations below round to the second.
    const double hours = (value - std::trunc(value) + 5.787037037037037e-06) * 24.0;
    const int wholeHours = static_cast<int>(hours);
    const double minutes = (hours - wholeHours) * 60.0;
    const int wholeMinutes = static_cast<int>(minutes);
    if (format == TABNOT_FORMAT_TIME_HM) {
        return StringPrintf("%02d:%02d", wholeHours, wholeMinutes);
    }
    return StringPrintf("%02d:%02d:%02d", wholeHours, wholeMinutes,
                        static_cast<int>((minutes - wholeMinutes) * 60.0));
}

}  // namespace Orvik::Table::CellFormat
