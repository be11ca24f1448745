#include "table/no/ind/tabnot_cell_format_values.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>

#include "table/no/ind/tabnot_cell_format.hpp"
#include "zentrak/format.hpp"

namespace Orvik::Table::CellFormat {

// The C locale's output whatever the host's locale: the decimal-point preference alone decides
// the character shown.
std::string StringPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = Text::VFormatC(format, args);
    va_end(args);
    return result;
}

namespace {

constexpr double kZeroTolerance = 1e-10;
constexpr double kDegreesPerRadian = 57.29577951308235;

// Digits before the decimal point of a value, at least 1.
int IntegerDigits(double magnitude) {
    return magnitude > kZeroTolerance ? std::max(static_cast<int>(std::log10(magnitude)) + 1, 1)
                                      : 1;
}

// Significant digits, trailing zeros of the fraction cut.
std::string FormatGeneral(int precision, double value) {
    // The digits come from the magnitude so that a negative value gets as many as a positive one.
    const int places = std::max(precision - IntegerDigits(std::abs(value)), 0);
    std::string text = Text::FormatFixed(places, places, value);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

// Fixed-point with thousands separators, negative values in parentheses.
std::string FormatGrouped(bool monetary, int precision, double value) {
    std::string text =
        (monetary ? "$$" : "") + Text::FormatFixed(precision, precision, std::abs(value));
    // Grouped by the digits actually written, so that rounding up to a further digit
    // (999.995 written as 1000.00) is grouped as that digit's number.
    const std::size_t point = std::min(text.find('.'), text.size());
    const std::size_t digits = point - (monetary ? 2 : 0);
    for (std::size_t k = 1; k <= (digits - 1) / 3; ++k) {
        text.insert(point - 3 * k, 1, ',');
    }
    return value < 0 ? "(" + text + ")" : text;
}

// The whole part and the nearest fraction with a denominator of at most `precision` digits.
std::string FormatFraction(char letter, int precision, double value) {
    const char* sign = value < -kZeroTolerance ? "-" : "";
    const double magnitude = std::abs(value);
    const double whole = std::trunc(magnitude);
    const double fraction = magnitude - whole;
    const int places = std::clamp(precision, 1, 4);
    int maxDenominator = 1;
    for (int i = 0; i < places; ++i) {
        maxDenominator *= 10;
    }
    --maxDenominator;
    int numerator = 1;
    int denominator = 1;
    double bestError = 1.0;
    for (int q = 1; q <= maxDenominator; ++q) {
        const int r = static_cast<int>(q * fraction + 0.5);
        const double error = std::abs(fraction - static_cast<double>(r) / q);
        if (error < bestError) {
            numerator = r;
            denominator = q;
            bestError = error;
        }
        if (error <= kZeroTolerance) {
            break;
        }
    }
    if (numerator == 0 || denominator == 1) {
        // 1/1 is a fraction that rounded up to the next whole number.
        const double shown = numerator == 1 ? std::trunc(magnitude + 1.0) : whole;
        return StringPrintf("%s%.0f", sign, shown);
    }
    if (magnitude <= 0.9999999999) {
        return StringPrintf("%s<%c%d!%d>", sign, letter, numerator, denominator);
    }
    return StringPrintf("%s%.0f<%c%d!%d>", sign, whole, letter, numerator, denominator);
}

// Radians as degrees, minutes and seconds; a part rounded up to 60 carries into the next one.
std::string FormatDegrees(int precision, double value) {
    const double degrees = std::abs(value) * kDegreesPerRadian;
    double whole = std::trunc(degrees);
    const double minutes = (degrees - whole) * 60.0;
    std::string text;
    if (precision == 0) {
        text = StringPrintf("%.0f<$s>", std::floor(degrees + 0.5));
    } else if (precision == 1) {
        int shownMinutes = static_cast<int>(minutes + 0.5);
        if (shownMinutes == 60) {
            shownMinutes = 0;
            whole += 1.0;
        }
        text = StringPrintf("%.0f<$s> %d'", whole, shownMinutes);
    } else {
        const int places = precision - 2;
        int wholeMinutes = static_cast<int>(minutes);
        double seconds = (minutes - wholeMinutes) * 60.0;
        const std::string shown = StringPrintf("%.*f", places, seconds);
        double rounded = 0.0;
        std::from_chars(shown.data(), shown.data() + shown.size(), rounded);
        if (rounded >= 60.0) {
            seconds = 0.0;
            if (++wholeMinutes == 60) {
                wholeMinutes = 0;
                whole += 1.0;
            }
        }
        text = StringPrintf("%.0f<$s> %d' %10.*f\"", whole, wholeMinutes, places, seconds);
    }
    // No sign before an angle that shows as zero.
    const bool shownNonZero = text.find_first_of("123456789") != std::string::npos;
    return value < 0 && shownNonZero ? "-" + text : text;
}

// The value truncated to an integer in hexadecimal: 32 bits when an int holds it, else 64.
std::optional<std::string> FormatHex(double value) {
    const double whole = std::trunc(value);
    if (whole >= INT_MIN && whole <= INT_MAX) {
        return StringPrintf("0x%x", static_cast<unsigned>(static_cast<int>(whole)));
    }
    if (whole > 0 && whole < 0x1p64) {
        return StringPrintf("0x%llx", static_cast<unsigned long long>(whole));
    }
    if (whole < 0 && whole >= -0x1p63) {
        return StringPrintf("0x%llx",
                            static_cast<unsigned long long>(static_cast<long long>(whole)));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FormatValue(int format, int precision, double value) {
    switch (format) {
        case TABNOT_FORMAT_FLOAT: return StringPrintf("%*.*e", precision, precision, value);
        case TABNOT_FORMAT_FIXED: return Text::FormatFixed(precision, precision, value);
        case TABNOT_FORMAT_GENERAL: return FormatGeneral(precision, value);
        case TABNOT_FORMAT_MONETARY:
        case TABNOT_FORMAT_COMMA:
            return FormatGrouped(format == TABNOT_FORMAT_MONETARY, precision, value);
        case TABNOT_FORMAT_FRACTION_HALF_SIZE: return FormatFraction('R', precision, value);
        case TABNOT_FORMAT_FRACTION_THREE_QUARTER_SIZE:
            return FormatFraction('Q', precision, value);
        case TABNOT_FORMAT_FRACTION_FULL_SIZE: return FormatFraction('V', precision, value);
        case TABNOT_FORMAT_PERCENT:
            return Text::FormatFixed(precision, precision, 100.0 * value) + '%';
        case TABNOT_FORMAT_DEGREES: return FormatDegrees(precision, value);
        case TABNOT_FORMAT_HEX: return FormatHex(value);
        case TABNOT_FORMAT_LOGIC: return std::string(std::abs(value) > kZeroTolerance ? "1" : "0");
        case TABNOT_FORMAT_DATE_DMY:
        case TABNOT_FORMAT_DATE_DM:
        case TABNOT_FORMAT_DATE_MY:
        case TABNOT_FORMAT_DATE_MDY:
        case TABNOT_FORMAT_DATE_YMD:
        case TABNOT_FORMAT_DATE_Y4MD:
        case TABNOT_FORMAT_DATE_DMY_DOT: return FormatDate(format, value);
        case TABNOT_FORMAT_TIME_HM:
        case TABNOT_FORMAT_TIME_HMS: return FormatTime(format, value);
        case TABNOT_FORMAT_HIDDEN: return std::string();
        default: return std::nullopt;
    }
}

}  // namespace Orvik::Table::CellFormat
