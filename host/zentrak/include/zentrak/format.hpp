#pragma once
// printf's conversions without the process's locale: the output equals C-locale printf of the
// same format, widths and padding included, whatever setlocale the host has made. Conversions:
// d i u o x X c s f F e E g G a A % with the flags - + space # 0, a width and a precision (digits
// or *) and the length modifiers hh h l ll z j t. Reals go through std::to_chars.
#include <cstdarg>
#include <string>

namespace Orvik::Text {

std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* format, va_list args);
// FormatC("%*.*f", width, precision, value), without a format to read: a number is written so
// for every cell shown.
std::string FormatFixed(int width, int precision, double value);

}  // namespace Orvik::Text
