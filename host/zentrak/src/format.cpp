/*
 * Formats text as C's printf does, but into a std::string. VFormatC walks the format, collects
 * each directive's flags, width, precision and length in a Directive, fetches the argument and
 * hands it to Integer, Real or directly to Pad. Integer and Real split a number into a prefix
 * (sign or base mark) and a body of digits, because Pad may have to put zeros between the two.
 * Real first tries FixedInIntegers for plain fixed notation and falls back on std::to_chars.
 * FormatFixed enters at Real without a format to parse.
 */
#include "zentrak/format.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>

#include "zentrak/error.hpp"

namespace Orvik::Text {

namespace {

// What stands between '%' and the conversion letter. Precision -1 means none was given, which
// differs from 0: integers then allow zero padding, and reals take their default.
struct Directive {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    int precision = -1;
};

// A width given as an argument ('*'): a negative one left-justifies.
void StarWidth(Directive& directive, int width) {
    directive.width = width;
    if (width < 0) directive.left = true, directive.width = -width;
}

// A precision given as an argument: a negative one is none.
int StarPrecision(int precision) { return precision < 0 ? -1 : precision; }

// Pads the converted text to the width: spaces before (or after, left-justified), or zeros
// between the sign or "0x" and the digits.
void Pad(std::string& out, const Directive& directive, std::string_view prefix,
         std::string_view body, bool zeroAllowed) {
    const std::size_t length = prefix.size() + body.size();
    // The signed width is tested before the cast, and the subtraction happens only when it cannot
    // wrap; a text already as long as the width gets no fill and is not cut.
    const std::size_t fill =
        directive.width > 0 && static_cast<std::size_t>(directive.width) > length
            ? static_cast<std::size_t>(directive.width) - length
            : 0;
    // Left justification is tested first, so it beats the zero flag: "%-05d" of 42 gives "42" and
    // three spaces.
    if (directive.left) {
        out.append(prefix).append(body).append(fill, ' ');
    } else if (directive.zero && zeroAllowed) {
        // The prefix goes before the zeros: "%05d" of -42 has length 3, so two zeros go in and the
        // result is "-0042".
        out.append(prefix).append(fill, '0').append(body);
    } else {
        out.append(fill, ' ').append(prefix).append(body);
    }
}

// The caller passes the sign apart from the magnitude, so the lowest signed value needs no special
// case here. The sign flags take effect in base 10 only, the '#' flag in bases 8 and 16 only.
void Integer(std::string& out, const Directive& directive, char conversion,
             std::uintmax_t magnitude, bool negative) {
    const int base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
    char buffer[72];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base).ptr;
    std::string digits(buffer, end);
    if (conversion == 'X')
        std::transform(digits.begin(), digits.end(), digits.begin(), [](char c) {
            return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
        });
    // Precision is the least number of digits, not counting the prefix: "%+.3d" of 7 gives "+007".
    // Zero with precision 0 has no digits at all, though a sign and the width still apply.
    if (directive.precision >= 0) {
        if (directive.precision == 0 && magnitude == 0) digits.clear();
        if (digits.size() < static_cast<std::size_t>(directive.precision))
            digits.insert(0, static_cast<std::size_t>(directive.precision) - digits.size(), '0');
    }
    std::string prefix;
    if (base == 10) {
        if (negative)
            prefix = "-";
        else if (directive.plus)
            prefix = "+";
        else if (directive.space)
            prefix = " ";
    } else if (directive.alternate) {
        // Octal's mark is a leading zero among the digits, added only when they do not start with
        // one. So "%#o" of 8 gives "010", "%#.3o" of 8 stays "010", and "%#.0o" of 0 gets back the
        // "0" that was cleared above.
        if (base == 8 && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
        if (base == 16 && magnitude != 0) prefix = conversion == 'X' ? "0X" : "0x";
    }
    // A given precision turns zero padding off: "%05.3d" of 7 gives two spaces and "007".
    Pad(out, directive, prefix, digits, directive.precision < 0);
}

// Holds the product of a 53-bit mantissa and a power of ten up to 10^18, which does not fit 64
// bits.
__extension__ typedef unsigned __int128 Wide;

// Fixed notation of at most 18 places for a value below 2^62 / 10^places, worked out in
// integers: the value is M * 2^E exactly, so M * 10^places fits 117 bits and its quotient by
// 2^-E, rounded half to even as printf rounds the exact value, is the number written. Much
// cheaper than the general conversion, which the other values take. Null for those.
char* FixedInIntegers(char* first, char* last, double magnitude, int precision) {
    static constexpr std::uint64_t kPowers[] = {1,
                                                10,
                                                100,
                                                1'000,
                                                10'000,
                                                100'000,
                                                1'000'000,
                                                10'000'000,
                                                100'000'000,
                                                1'000'000'000,
                                                10'000'000'000,
                                                100'000'000'000,
                                                1'000'000'000'000,
                                                10'000'000'000'000,
                                                100'000'000'000'000,
                                                1'000'000'000'000'000,
                                                10'000'000'000'000'000,
                                                100'000'000'000'000'000,
                                                1'000'000'000'000'000'000};
    if (precision >= static_cast<int>(std::size(kPowers))) return nullptr;
    const std::uint64_t scale = kPowers[precision];
    // The bound keeps the scaled number within 64 bits; at two places it is about 4.6e16. Written
    // with a negation, the test turns a NaN away too.
    if (!(magnitude < 0x1p62 / static_cast<double>(scale))) return nullptr;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // A normal number has an implied top bit that must be put back; a subnormal one (biased
    // exponent 0) has none and shares the exponent of the smallest normal numbers, hence the fixed
    // 1074.
    const std::uint64_t mantissa = biased ? fraction | std::uint64_t{1} << 52 : fraction;
    const int shift = (biased ? 1075 - biased : 1074);  // the value is mantissa / 2^shift
    const Wide scaled = static_cast<Wide>(mantissa) * scale;
    std::uint64_t number = 0;
    if (shift <= 0) {
        number = static_cast<std::uint64_t>(scaled) << -shift;  // below 2^62 by the bound
    } else if (shift < 120) {
        number = static_cast<std::uint64_t>(scaled >> shift);
        // The exact remainder decides the rounding. 0.125 at two places is 12.5 when scaled: the
        // number is 12, the rest equals half and 12 is even, so it stays 12 and gives "0.12".
        // 0.375 gives 37.5, and the odd 37 goes up to "0.38".
        const Wide rest = scaled - (static_cast<Wide>(number) << shift);
        const Wide half = static_cast<Wide>(1) << (shift - 1);
        if (rest > half || (rest == half && (number & 1))) ++number;
    }  // else below 2^-7 of a place: 0
    char digits[24];
    const int length =
        static_cast<int>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    // Digits left of the point. 12.5 at three places is 12500, five digits, so two are whole:
    // "12.500". It is 0 when the number has no more digits than there are places.
    const int whole = std::max(length - precision, 0);
    const std::size_t needed = static_cast<std::size_t>(std::max(whole, 1) + 1 + precision);
    if (static_cast<std::size_t>(last - first) < needed) return nullptr;
    // Without whole digits a single "0" is written before the point.
    char* at = whole ? std::copy(digits, digits + whole, first) : (*first = '0', first + 1);
    if (precision == 0) return at;
    *at++ = '.';
    // Restores the zeros that the integer lost after the point: 0.05 at two places is the number
    // 5, so one zero goes before it and the result is "0.05".
    at = std::fill_n(at, precision - (length - whole), '0');
    return std::copy(digits + whole, digits + length, at);
}

// Works in lower case throughout and raises the letters at the end. The sign is read from the sign
// bit rather than by comparing with 0, so negative zero keeps its minus.
void Real(std::string& out, const Directive& directive, char conversion, double value) {
    const bool upper = conversion >= 'A' && conversion <= 'Z';
    const char lower = static_cast<char>(upper ? conversion - 'A' + 'a' : conversion);
    // The common case, fixed notation the integers give, straight into the output: its digits
    // hold no letter to raise and, without '#', nothing to add.
    if (lower == 'f' && !directive.alternate && std::isfinite(value)) {
        char digits[64];
        // A null answer means that the value or precision is out of reach for the integers;
        // nothing has been added to the output by then, so the general conversion below can start
        // afresh.
        if (const char* end = FixedInIntegers(digits, digits + sizeof digits, std::fabs(value),
                                              directive.precision < 0 ? 6 : directive.precision)) {
            const std::string_view sign = std::signbit(value) ? "-"
                                          : directive.plus    ? "+"
                                          : directive.space   ? " "
                                                              : "";
            Pad(out, directive, sign, std::string_view(digits, end), true);
            return;
        }
    }
    std::string prefix;
    if (std::signbit(value))
        prefix = "-";
    else if (directive.plus)
        prefix = "+";
    else if (directive.space)
        prefix = " ";
    const double magnitude = std::fabs(value);
    std::string body;
    if (!std::isfinite(value)) {
        body = std::isnan(value) ? "nan" : "inf";
    } else {
        // Hexadecimal notation without a precision keeps -1, which selects the shortest exact form
        // below; the other conversions default to 6 places.
        const int precision =
            directive.precision < 0 ? (lower == 'a' ? -1 : 6) : directive.precision;
        // Fixed notation of the largest double takes 309 digits before the point. Written on the
        // stack unless the precision asks for more: numbers are formatted for every cell shown.
        const std::size_t room = static_cast<std::size_t>(std::max(precision, 0)) + 400;
        char local[512];
        std::unique_ptr<char[]> large;
        // Up to precision 112 the stack buffer is enough (112 + 400 = 512). The heap buffer is
        // left uninitialized, since only the part that to_chars writes is read.
        if (room > sizeof local) large = std::make_unique_for_overwrite<char[]>(room);
        char* first = large ? large.get() : local;
        char* last = first + room;
        std::to_chars_result result{};
        switch (lower) {
            case 'f':  // without '#', what the integers give was written above
                result = std::to_chars(first, last, magnitude, std::chars_format::fixed, precision);
                break;
            case 'e':
                result =
                    std::to_chars(first, last, magnitude, std::chars_format::scientific, precision);
                break;
            case 'g':
                // Here the precision counts significant digits, and 0 is taken as 1.
                result = std::to_chars(first, last, magnitude, std::chars_format::general,
                                       precision == 0 ? 1 : precision);
                break;
            default:
                result =
                    precision < 0
                        ? std::to_chars(first, last, magnitude, std::chars_format::hex)
                        : std::to_chars(first, last, magnitude, std::chars_format::hex, precision);
                // std::to_chars writes hexadecimal digits without "0x". Putting it in the prefix
                // makes padding zeros land behind it.
                prefix += "0x";
                break;
        }
        body.assign(first, result.ptr);
        // With '#' a point is written even when no digits follow it, in front of any exponent:
        // "%#.0f" of 3 gives "3." and "%#.0e" of 100 gives "1.e+02".
        if (directive.alternate && body.find('.') == std::string::npos && lower != 'g') {
            const std::size_t exponent = body.find_first_of("ep");
            body.insert(exponent == std::string::npos ? body.size() : exponent, ".");
        }
    }
    if (upper)
        std::transform(body.begin(), body.end(), body.begin(), [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        });
    if (upper && lower == 'a') prefix.back() = 'X';
    // Infinities and NaN are padded with spaces even under the zero flag, since zeros would make
    // no sense before a word.
    Pad(out, directive, prefix, body, std::isfinite(value));
}

}  // namespace

// Uses up `args` as it goes, in the order printf defines: a '*' width, a '*' precision, then the
// value. The argument types must match the format, as nothing here can check them. `format` must
// not be null.
std::string VFormatC(const char* format, va_list args) {
    std::string out;
    for (const char* at = format; *at; ++at) {
        if (*at != '%') {
            out += *at;
            continue;
        }
        ++at;
        if (*at == '%') {
            out += '%';
            continue;
        }
        Directive directive;
        // Flags may come in any order and repeat. A leading 0 is taken here as a flag, so the
        // width read next starts at a nonzero digit: "%08d" is the zero flag and width 8.
        for (;; ++at) {
            if (*at == '-')
                directive.left = true;
            else if (*at == '+')
                directive.plus = true;
            else if (*at == ' ')
                directive.space = true;
            else if (*at == '#')
                directive.alternate = true;
            else if (*at == '0')
                directive.zero = true;
            else
                break;
        }
        if (*at == '*') {
            StarWidth(directive, va_arg(args, int));
            ++at;
        } else {
            while (*at >= '0' && *at <= '9') directive.width = directive.width * 10 + (*at++ - '0');
        }
        if (*at == '.') {
            ++at;
            // A point with no digits after it means precision 0, not "none".
            directive.precision = 0;
            if (*at == '*') {
                directive.precision = StarPrecision(va_arg(args, int));
                ++at;
            } else {
                while (*at >= '0' && *at <= '9')
                    directive.precision = directive.precision * 10 + (*at++ - '0');
            }
        }
        // The length decides which type is fetched for integers. The other conversions do not look
        // at it, so "%lf" reads a double just as "%f" does.
        enum { Int, Char, Short, Long, LongLong, Size, Max, Diff } length = Int;
        if (*at == 'h')
            length = *++at == 'h' ? (++at, Char) : Short;
        else if (*at == 'l')
            length = *++at == 'l' ? (++at, LongLong) : Long;
        else if (*at == 'z')
            ++at, length = Size;
        else if (*at == 'j')
            ++at, length = Max;
        else if (*at == 't')
            ++at, length = Diff;
        const char conversion = *at;
        switch (conversion) {
            case 'd':
            case 'i': {
                std::intmax_t value = 0;
                switch (length) {
                    case Long: value = va_arg(args, long); break;
                    case LongLong: value = va_arg(args, long long); break;
                    case Size: value = static_cast<std::intmax_t>(va_arg(args, std::size_t)); break;
                    case Max: value = va_arg(args, std::intmax_t); break;
                    case Diff: value = va_arg(args, std::ptrdiff_t); break;
                    // Types shorter than int arrive promoted to int, so they are fetched as int
                    // and then narrowed: "%hhd" of 300 prints 44.
                    case Char: value = static_cast<signed char>(va_arg(args, int)); break;
                    case Short: value = static_cast<short>(va_arg(args, int)); break;
                    default: value = va_arg(args, int); break;
                }
                const bool negative = value < 0;
                // Negating in unsigned arithmetic is defined for the lowest value too, whose
                // magnitude has no signed counterpart.
                const std::uintmax_t magnitude =
                    negative ? std::uintmax_t{0} - static_cast<std::uintmax_t>(value)
                             : static_cast<std::uintmax_t>(value);
                Integer(out, directive, 'd', magnitude, negative);
                break;
            }
            case 'u':
            case 'o':
            case 'x':
            case 'X': {
                std::uintmax_t value = 0;
                switch (length) {
                    case Long: value = va_arg(args, unsigned long); break;
                    case LongLong: value = va_arg(args, unsigned long long); break;
                    case Size: value = va_arg(args, std::size_t); break;
                    case Max: value = va_arg(args, std::uintmax_t); break;
                    case Diff:
                        value = static_cast<std::uintmax_t>(va_arg(args, std::ptrdiff_t));
                        break;
                    case Char: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
                    case Short: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
                    default: value = va_arg(args, unsigned); break;
                }
                Integer(out, directive, conversion, value, false);
                break;
            }
            case 'c': {
                const char c = static_cast<char>(va_arg(args, int));
                // The view has a fixed length of 1, so a NUL character is written as a byte of the
                // result.
                Pad(out, directive, {}, std::string_view(&c, 1), false);
                break;
            }
            case 's': {
                const char* text = va_arg(args, const char*);
                std::string_view view = text ? text : "(null)";
                if (directive.precision >= 0)
                    view = view.substr(
                        0, std::min(view.size(), static_cast<std::size_t>(directive.precision)));
                Pad(out, directive, {}, view, false);
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A': Real(out, directive, conversion, va_arg(args, double)); break;
            default:
                // A format that ends inside a directive also arrives here, with the NUL as its
                // conversion; the message then shows a '0' in its place.
                GM_INTERNAL("format conversion %%%c is not supported",
                            conversion ? conversion : '0');
        }
    }
    return out;
}

// Gives what "%*.*f" would: a negative width left-justifies and a negative precision means 6
// places. Width 8 and precision 2 turn 3.14159 into four spaces and "3.14".
std::string FormatFixed(int width, int precision, double value) {
    Directive directive;
    StarWidth(directive, width);
    directive.precision = StarPrecision(precision);
    std::string out;
    Real(out, directive, 'f', value);
    return out;
}

std::string FormatC(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = VFormatC(format, args);
    va_end(args);
    return out;
}

}  // namespace Orvik::Text
