// Numbers written without the locale: the same text as C-locale printf of the same format.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "comma_locale.hpp"
#include "zentrak/format.hpp"

namespace {

using Orvik::Text::FormatC;
using Orvik::Text::FormatFixed;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class... A>
std::string Printf(const char* format, A... args) {
    char buffer[2048];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}
template <class... A>
std::string Ours(const char* format, A... args) {
    return FormatC(format, args...);
}
#pragma GCC diagnostic pop

const double kValues[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.5,
                          2.5,
                          1.005,
                          3.14159,
                          -3.14159,
                          0.125,
                          999.995,
                          123456789.125,
                          1e-7,
                          1e21,
                          1e300,
                          -1e-300,
                          DBL_MAX,
                          DBL_MIN,
                          5e-324,
                          std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::infinity(),
                          1234567.891,
                          -0.0005};
// 112 and 113: the most digits written on the stack with the largest double, and one more.
const int kPrecisions[] = {0, 1, 2, 3, 6, 10, 17, 112, 113, 400};
const int kWidths[] = {0, 5, 12, -8};

// Every output of the table, through the given printer, as one list to compare.
template <class P>
std::vector<std::string> Table(P print) {
    std::vector<std::string> out;
    for (const double value : kValues) {
        for (const char* format : {"%f", "%e", "%g", "%a", "%.0f", "%.6g", "%E", "%G", "%+f", "% e",
                                   "%#.0f", "%010.3f", "%-12.2f|", "%.0f<$s>"})
            out.push_back(print(format, value));
        for (const int precision : kPrecisions) {
            out.push_back(print("%.*f", precision, value));
            out.push_back(print("%.*e", precision, value));
            out.push_back(print("%.*g", precision, value));
            out.push_back(print("%10.*f\"", precision, value));
            for (const int width : kWidths) {
                out.push_back(print("%*.*f", width, precision, value));
                out.push_back(print("$$%*.*f", width, precision, value));
                out.push_back(print("%*.*e", width, precision, value));
                out.push_back(print("%*.*f%%", width, precision, value));
            }
        }
    }
    for (const int value : {0, 7, -7, 42, 1999, -2147483647 - 1, 2147483647}) {
        for (const char* format : {"%d", "%02d", "%04d", "%2d", "%-5d|", "%+d", "% d", "%.3d", "%x",
                                   "%X", "%#x", "%o", "0x%x", "%u"})
            out.push_back(print(format, value));
    }
    for (const long long value : {0LL, 255LL, 1000000000000LL, -1099511627776LL})
        out.push_back(print("0x%llx", value));
    out.push_back(print("%zu|%hd|%hhu|%ld", std::size_t{42}, 70000, 300, -5L));
    out.push_back(print("%2s-%02d-%02d", "26", 3, 9));
    out.push_back(print("%4s|%-4s|%.2s|%c", "ab", "cd", "efgh", 'x'));
    return out;
}

}  // namespace

TEST(FormatC, EqualsCLocalePrintfOverTheFormatTable) {
    const auto ours = Table([](const char* format, auto... args) { return Ours(format, args...); });
    const auto theirs =
        Table([](const char* format, auto... args) { return Printf(format, args...); });
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], theirs[i]) << "row " << i;
}

// Fixed notation of up to 18 places is worked out in integers for a value below
// 2^62 / 10^places, rounding its exact value half to even: around that bound (on both sides,
// and one place beyond 18), at halfway cases, for values far below one place and for values
// with many digits it still equals printf.
TEST(FormatC, FixedPlacesEqualPrintfAroundTheShortcutsBounds) {
    std::vector<double> values = {0.125,
                                  0.375,
                                  2.675,
                                  1.005,
                                  0.045,
                                  1e-5,
                                  9.995,
                                  99.5,
                                  0.5,
                                  1.5,
                                  2.5,
                                  0x1p50,
                                  0x1p50 - 0.5,
                                  0x1p47 + 0.125,
                                  0x1p40 / 3,
                                  1e13 + 0.1,
                                  1e15 - 1,
                                  1e16,
                                  4503599627370495.5,
                                  1.0 / 3};
    // Values of every size from a fixed sequence, some of them whole numbers of cents.
    std::uint64_t state = 88172645463325252ULL;
    for (int i = 0; i < 4000; ++i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        const double unit = static_cast<double>(state >> 11) * 0x1p-53;
        const double value = std::pow(10.0, -8 + 24 * unit) * (i % 2 ? 1 : -1);
        values.push_back(value);
        values.push_back(std::round(value * 100) / 100);
        values.push_back(std::nextafter(value, 0.0));
    }
    for (const double tiny : {5e-324, DBL_MIN, 0x1p-67, 0x1p-60, 5e-19, 1.5e-18}) {
        values.push_back(tiny);
        values.push_back(-tiny);
    }
    for (int precision = 0; precision <= 19; ++precision) {
        const double bound = 0x1p62 / std::pow(10.0, precision);
        for (const double value : {bound, std::nextafter(bound, 0.0), std::nextafter(bound, 1e300)})
            for (const int places : {precision - 1, precision, precision + 1})
                ASSERT_EQ(Ours("%.*f", places, value), Printf("%.*f", places, value))
                    << value << " to " << places << " places";
    }
    for (const double value : values)
        for (int precision = 0; precision <= 19; ++precision)
            ASSERT_EQ(Ours("%.*f", precision, value), Printf("%.*f", precision, value))
                << value << " to " << precision << " places";
}

// Without a format to read, the fixed notation of a width and a precision given as arguments is
// the format's, negative ones included (a left-justified width, no precision).
TEST(FormatC, FixedOfWidthAndPrecisionEqualsTheStarFormat) {
    for (const double value : kValues)
        for (const int precision : {-1, 0, 1, 2, 3, 6, 10, 17, 113})
            for (const int width : {-8, 0, 5, 12})
                EXPECT_EQ(FormatFixed(width, precision, value),
                          Ours("%*.*f", width, precision, value))
                    << value << " width " << width << " precision " << precision;
}

TEST(FormatC, IgnoresACommaLocale) {
    const auto plain =
        Table([](const char* format, auto... args) { return Ours(format, args...); });
    const CommaLocale locale;
    SKIP_WITHOUT_COMMA_LOCALE(locale);
    EXPECT_EQ(Printf("%.2f", 3.14159), "3,14") << "the locale is in force";
    EXPECT_EQ(Table([](const char* format, auto... args) { return Ours(format, args...); }), plain);
}
