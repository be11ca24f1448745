// Numbers written without the locale: the same text as C-locale printf of the same format.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "comma_locale.hpp"
#include "zentrak/format.hpp"

namespace {

using Orvik::Text::FormatC;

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

TEST(FormatC, IgnoresACommaLocale) {
    const auto plain =
        Table([](const char* format, auto... args) { return Ours(format, args...); });
    const CommaLocale locale;
    SKIP_WITHOUT_COMMA_LOCALE(locale);
    EXPECT_EQ(Printf("%.2f", 3.14159), "3,14") << "the locale is in force";
    EXPECT_EQ(Table([](const char* format, auto... args) { return Ours(format, args...); }), plain);
}
