/*
 * Runs cell text through format_text and FormatWithAffixes and compares the whole output string.
 * Most tests hand ExpectAll a table of Case rows; it builds a Settings for a row, formats the
 * row's text and reports a mismatch with the row's inputs. The exceptions are the split into
 * leading, core and trailing parts, the affixes, and the long outputs, which are checked against
 * snprintf through Printed. The last test repeats a sample of the rows while a CommaLocale object
 * is alive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "comma_locale.hpp"
#include "table/no/ind/tabnot_cell_format.hpp"

namespace {

using Orvik::Table::CellFormat::format_text;
using Orvik::Table::CellFormat::FormatWithAffixes;
using Orvik::Table::CellFormat::Settings;

// The defaults let a row name just what departs from zero display 0, version 61 and decimal point
// 1. Rows are positional, so one that changes the decimal point must also spell out the two fields
// before it, as in {3, 2, "3.14159", "3,14", 0, 61, 2}.
struct Case {
    int format;
    int precision;
    std::string text;
    std::string expected;
    int zero_display = 0;
    int version = 61;
    int decimal_point = 1;
};

// EXPECT_EQ lets the remaining rows run after a mismatch. A failure is reported at the same source
// line whichever row caused it, so the message has to carry the inputs.
void ExpectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The cast is needed because brace initialisation refuses to narrow a runtime int.
        // Precisions in a row must therefore stay within 0 to 255; 256 would wrap to 0.
        const Settings settings{c.format, static_cast<std::uint8_t>(c.precision), c.zero_display,
                                c.version, c.decimal_point};
        EXPECT_EQ(format_text(settings, c.text), c.expected)
            << "format " << c.format << " p " << c.precision << " text \"" << c.text << "\" zero "
            << c.zero_display << " version " << c.version << " point " << c.decimal_point;
    }
}

// The format must take its precision through an asterisk and then the double, in that order. The
// longest use, 1e102 with 255 decimals and a percent sign, needs 360 characters, well inside the
// buffer; snprintf would cut a longer one without failing the test.
std::string Printed(const char* format, int precision, double value) {
    std::vector<char> buffer(2048);
    std::snprintf(buffer.data(), buffer.size(), format, precision, value);
    return buffer.data();
}

// It has 100 characters; the row of 101 ones in WhatReadsAsANumber is one longer and stays text.
const std::string kE99 = "1" + std::string(99, '0');  // the longest core that reads as a number

TEST(CellFormat, StripSplitsLeadCoreAndTrail) {
    struct Strip {
        std::string text, leading, core, trailing;
    };
    // Brackets nest, so <<A>B> is one leading sequence. Once the core has begun, the next opening
    // bracket ends it and the rest goes to the trailing part, plain characters included:
    // "a<b>c<d>" gives the core "a". Text holding a non-ASCII character is not split and comes
    // back whole as the core.
    const Strip cases[] = {
        {"<C>12<N>", "<C>", "12", "<N>"},
        {"12", "", "12", ""},
        {"<A><B>x", "<A><B>", "x", ""},
        {"<<A>B>7<X>tail", "<<A>B>", "7", "<X>tail"},
        {"a<b>c<d>", "", "a", "<b>c<d>"},
        {"<C>", "<C>", "", ""},
        {"", "", "", ""},
        {"<C>1\xc3\xa9<N>", "", "<C>1\xc3\xa9<N>", ""},
    };
    for (const Strip& c : cases) {
        // The outputs start as "x" so that a part left unwritten fails the rows that expect it
        // empty.
        std::string core = "x", leading = "x", trailing = "x";
        // The call takes core before leading, unlike the field order of Strip.
        Orvik::Table::Note::StripLeadingTrailingControlSequencesFromCell(c.text, core, leading,
                                                                         trailing);
        EXPECT_EQ(leading, c.leading) << c.text;
        EXPECT_EQ(core, c.core) << c.text;
        EXPECT_EQ(trailing, c.trailing) << c.text;
    }
}

// Rounding reveals whether a text was read: "1,5" becomes "1.50", while "12a" comes back
// untouched. Reading stops at a space, so "1 2" is 1. A second minus sign does the same for
// version 60, but makes "12-3" plain text for 61.
TEST(CellFormat, WhatReadsAsANumber) {
    ExpectAll({
        {3, 1, "12-3", "12.0", 0, 60},
        {3, 1, "12-3", "12-3"},
        {3, 1, "-12", "-12.0"},
        {3, 0, " 12", "12"},
        {3, 2, "1,5", "1.50"},
        {3, 2, "1 2", "1.00"},
        {3, 2, "12a", "12a"},
        {3, 2, "", ""},
        {3, 2, "1\xc3\xa9", "1\xc3\xa9"},
        {3, 0, std::string(101, '1'), std::string(101, '1')},
        {4, 3, "<C>12.5<N>", "<C>12.5<N>"},
        {3, 2, "<C>12.5<N>", "<C>12.50<N>"},
        {3, 0, "<<A>B>7<X>tail", "<<A>B>7<X>tail"},
        {2, 1, "<C>abc<N>", "<C>abc<N>"},
    });
}

// Mode 1 shows a dash and mode 2 nothing, in place of the core alone, so <C> and <N> remain. Tiny
// values count as zero: 0.00000000001 does, 0.0000000002 does not and is formatted as "0.00".
TEST(CellFormat, ZeroDisplayComesBeforeEveryFormat) {
    ExpectAll({
        {13, 0, "0", "0"},
        {13, 0, "0", "-", 1},
        {13, 0, "0", "", 2},
        {1, 0, "0.00", "-", 1},
        {23, 0, "0", "-", 1},
        {24, 0, "0", "", 2},
        {19, 0, "0", "-", 1},
        {3, 2, "<C>0<N>", "<C>-<N>", 1},
        {3, 2, "<C>0<N>", "<C><N>", 2},
        {3, 2, "0.00000000001", "-", 1},
        {3, 2, "0.0000000002", "0.00", 1},
        {3, 2, "0", "0.00"},
    });
}

// In format 4 the precision counts digits on both sides of the point: 123.456 at 4 gives 123.5,
// and at 2 the whole part still stays complete. Formats 5 and 6 put negatives in parentheses
// instead of writing a minus.
TEST(CellFormat, NumberFormats) {
    // Format 12 drops the fraction and shows a negative in 32 bits if it fits, else in 64; a value
    // too large for that stays as typed. Format 23 blanks numbers, and other text too from version
    // 33 on.
    ExpectAll({
        {1, 0, "12.50", "12.50"},
        {1, 0, "12.50", "12.50", 0, 61, 2},
        {2, 2, "1234.5", "1.23e+03"},
        {2, 0, "1234.5", "1e+03"},
        {2, 3, "-0.5", "-5.000e-01"},
        {3, 2, "3.14159", "3.14"},
        {3, 2, "3.14159", "3,14", 0, 61, 2},
        {3, 0, "2.7", "3"},
        {3, 2, "-3.14159", "-3.14"},
        {4, 4, "123.456", "123.5"},
        {4, 2, "123.456", "123"},
        {4, 4, "0.5", "0.5"},
        {4, 4, "100", "100"},
        {4, 3, "0.00012345", "0"},
        {4, 4, "-123.456", "-123.5"},
        {4, 2, "-123.456", "-123"},
        {4, 4, "-0.5", "-0.5"},
        {5, 2, "-1234.5", "($$1,234.50)"},
        {5, 2, "0.5", "$$0.50"},
        {5, 0, "1234567", "$$1,234,567"},
        {6, 2, "1234567.891", "1,234,567.89"},
        {6, 2, "1234567.891", "1.234.567,89", 0, 61, 2},
        {6, 0, "999", "999"},
        {6, 0, "1000", "1,000"},
        {6, 1, "-0.5", "(0.5)"},
        {10, 1, "0.125", "12.5%"},
        {10, 0, "0.5", "50%"},
        {10, 1, "-0.125", "-12.5%"},
        {12, 0, "255.9", "0xff"},
        {12, 0, "-1", "0xffffffff"},
        {12, 0, "-2147483648", "0x80000000"},
        {12, 0, "1000000000000", "0xe8d4a51000"},
        {12, 0, "-1099511627776", "0xffffff0000000000"},
        {12, 0, kE99, kE99},
        {13, 0, "0.5", "1"},
        {13, 0, "-2", "1"},
        {23, 0, "12.5", ""},
        {23, 0, "<C>12.5<N>", "<C><N>"},
        {23, 0, "abc", ""},
        {23, 0, "abc", "abc", 0, 32},
        {23, 0, "abc", "", 0, 33},
        {23, 0, "abc", "", 0, -61},
        {24, 0, "12.5", "12.5"},
        {24, 0, "12.5", "12,5", 0, 61, 2},
        {24, 0, "1,5", "1.5", 0, 61, 2},
        {0, 2, "12.5", "12.5"},
        {25, 2, "12.5", "12,5", 0, 61, 2},
    });
}

// Precision limits the digits of the denominator: 0.0625 at 1 becomes 1/9, the nearest with a
// denominator up to 9, and at 9 it becomes 1/16. A zero whole part is left out, but its minus sign
// is kept.
TEST(CellFormat, Fractions) {
    ExpectAll({
        {8, 2, "2.5", "2<Q1!2>"},
        {8, 2, "0.75", "<Q3!4>"},
        {8, 1, "3.999", "4"},
        {8, 1, "-3.999", "-4"},
        {7, 1, "-0.5", "-<R1!2>"},
        {9, 3, "1.125", "1<V1!8>"},
        {9, 0, "2.5", "2<V1!2>"},
        {9, 1, "0.0625", "<V1!9>"},
        {9, 9, "0.0625", "<V1!16>"},
        {9, 2, "7", "7"},
        {7, 2, "0.00000000001", "0"},
    });
}

// Input is in radians. Precision 0 shows degrees, 1 adds minutes, 2 adds whole seconds, and higher
// values give precision minus 2 decimals of seconds, so 4 yields 15.25.
TEST(CellFormat, DegreesCarryAndAreSignSymmetric) {
    ExpectAll({
        {11, 0, "1.5707963267948966", "90<$s>"},
        {11, 0, "-1.5707963267948966", "-90<$s>"},
        {11, 0, "-0.000001", "0<$s>"},
        {11, 1, "1.5707963267948966", "90<$s> 0'"},
        {11, 1, "0.794124809657419", "45<$s> 30'"},
        {11, 1, "-0.794124809657419", "-45<$s> 30'"},
        {11, 4, "0.218240090585660", "12<$s> 30'      15.25\""},
        // 10.995 degrees: 59.7 minutes round to the next degree.
        {11, 1, "0.191898951256776", "11<$s> 0'"},
        // 10 degrees 59 minutes 59.97 seconds at one place of seconds.
        {11, 3, "0.191986072275272", "11<$s> 0'        0.0\""},
        // 29.3 seconds round once, to 29.
        {11, 2, "0.180492739781312", "10<$s> 20'         29\""},
    });
}

// The number counts days, with 367 as 1901-01-01, and a fraction does not move the date. Formats
// 14 and 16 write two year digits for 1999 but four for 2000. A value of 1 or less stays a number.
TEST(CellFormat, Dates) {
    ExpectAll({
        {14, 0, "36525", "31-Dec-99"},
        {14, 0, "36526", "01-Jan-2000"},
        {14, 0, "36526.75", "01-Jan-2000"},
        {15, 0, "36526", " 1-Jan"},
        {16, 0, "36525", "Dec-99"},
        {16, 0, "36526", "Jan-2000"},
        {17, 0, "36525", "12/31/99"},
        {18, 0, "36525", "99-12-31"},
        {19, 0, "36526", "2000-01-01"},
        {19, 0, "36525", "1999-12-31"},
        {20, 0, "36525", "31.12.99"},
        {19, 0, "1.5", "1900-01-01"},
        {19, 0, "366", "1900-12-31"},
        {19, 0, "367", "1901-01-01"},
        {19, 0, "1521", "1904-02-29"},
        {19, 0, "1827", "1904-12-31"},
        {19, 0, "1828", "1905-01-01"},
        {19, 0, "36585", "2000-02-29"},
        {19, 0, "36586", "2000-03-01"},
        {19, 0, "73109", "2100-02-28"},
        {19, 0, "2958525", "9999-12-31"},
        // Beyond what a date can show the number stays as it is.
        {19, 0, "2958526", "2958526"},
        {14, 0, "1000000000000000", "1000000000000000"},
        {14, 0, kE99, kE99},
        {14, 0, "1", "1"},
        {14, 0, "-5", "-5"},
    });
}

// The fraction of a day alone counts, so 36526.25 is six o'clock. Seconds round to the nearest:
// 0.0000057 of a day is 0.492 seconds and gives 0, 0.0000058 is 0.501 and gives 1.
TEST(CellFormat, Times) {
    ExpectAll({
        {22, 0, "0.75", "18:00:00"},
        {21, 0, "0.5", "12:00"},
        {22, 0, "36526.25", "06:00:00"},
        {22, 0, "0.99999", "23:59:59"},
        {22, 0, "0.0000057", "00:00:00"},
        {22, 0, "0.0000058", "00:00:01"},
        {22, 0, kE99, "00:00:00"},
    });
}

// A precision of 255 on the largest value a cell reads used to overflow a fixed buffer.
TEST(CellFormat, LongOutputsAreWhole) {
    const std::string nines(100, '9');  // read as 1e100, a digit more than it has
    const double value = 1e100;
    const auto format = [](int f, const std::string& text) {
        return format_text(Settings{f, 255, 0, 61, 1}, text);
    };
    EXPECT_EQ(format(2, nines), Printed("%.*e", 255, value));
    EXPECT_EQ(format(3, nines), Printed("%.*f", 255, value));
    // The minus sign takes one of the 100 characters that can be read, so one nine is dropped and
    // the value is -1e99.
    EXPECT_EQ(format(3, "-" + nines.substr(1)), Printed("%.*f", 255, -1e99));
    EXPECT_EQ(format(10, nines), Printed("%.*f%%", 255, 1e102));
    EXPECT_EQ(format(4, nines), Printed("%.*f", 0, value));
    EXPECT_EQ(format(7, nines), Printed("%.*f", 0, value));

    const std::string fixed = Printed("%.*f", 255, value);
    const std::string comma = format(6, nines);
    std::string digits = comma;
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    EXPECT_EQ(digits, fixed);
    // 1e100 has 101 digits before the point: a first group of two and 33 groups of three, hence 33
    // commas and the start "10,000,0".
    EXPECT_EQ(std::count(comma.begin(), comma.end(), ','), 33);
    EXPECT_EQ(comma.substr(0, 8), "10,000,0");
    EXPECT_EQ(format(5, nines), "$$" + comma);
    EXPECT_EQ(format(5, "-" + nines.substr(1)).substr(0, 7), "($$999,");

    const std::string degrees = format(11, nines);
    EXPECT_EQ(degrees.substr(0, degrees.find('<')), Printed("%.*f", 0, value * 57.29577951308235));
    EXPECT_EQ(degrees.substr(degrees.find('<')), "<$s> 0' 0." + std::string(253, '0') + "\"");
}

// Separators follow the digits written, not those of the value before rounding.
TEST(CellFormat, SeparatorsFollowTheRoundedValue) {
    // 999.996 has three whole digits but is written as 1000.00, so it needs a comma; 999.994 is
    // the counterpart that stays below the step.
    ExpectAll({
        {6, 2, "999.996", "1,000.00"},
        {6, 0, "999999.5", "1,000,000"},
        {5, 2, "9999.999", "$$10,000.00"},
        {5, 2, "-9999.999", "($$10,000.00)"},
        {6, 2, "999.994", "999.99"},
    });
}

// Affixes go outside the control sequences, and they remain when the text is no number or the
// format hides it.
TEST(CellFormat, AffixesWrapTheFormattedText) {
    const Settings fixed{3, 1, 0, 61, 1};
    EXPECT_EQ(FormatWithAffixes(fixed, "<C>2.54<N>", "D=", " mm"), "D=<C>2.5<N> mm");
    EXPECT_EQ(FormatWithAffixes(fixed, "n/a", "D=", " mm"), "D=n/a mm");
    const Settings hidden{23, 0, 0, 61, 1};
    EXPECT_EQ(FormatWithAffixes(hidden, "n/a", "D=", " mm"), "D= mm");
}

}  // namespace

// The host's locale never reaches a cell: the decimal-point preference alone decides the
// character shown.
TEST(CellFormat, ACommaLocaleChangesNothing) {
    // The expected strings are literals and not results of Printed, because snprintf follows the C
    // locale and would write the comma itself.
    const CommaLocale locale;
    SKIP_WITHOUT_COMMA_LOCALE(locale);
    ExpectAll({
        {3, 2, "3.14159", "3.14"},
        {3, 2, "3.14159", "3,14", 0, 61, 2},
        {6, 2, "1234567.891", "1,234,567.89"},
        {6, 2, "1234567.891", "1.234.567,89", 0, 61, 2},
        {5, 2, "-1234.5", "($$1,234.50)"},
        {2, 3, "-0.5", "-5.000e-01"},
        {4, 4, "123.456", "123.5"},
        {10, 1, "0.125", "12.5%"},
        {24, 0, "12.5", "12.5"},
        {24, 0, "1,5", "1.5", 0, 61, 2},
    });
}
