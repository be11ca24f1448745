#pragma once
#include <compare>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The host's opaque text. Whoever is handed a new TEXT_s owns it and frees it with TEXT_free.
// A null TEXT_s is "no text": read functions take it as the empty text.
struct TEXT_s;

// A new text holding a copy of the UTF-8 bytes; null gives an empty text.
TEXT_s* TEXT_create(const char* utf8);
// A new text equal to `text`; no text copies to no text.
TEXT_s* TEXT_copy(const TEXT_s* text);
void TEXT_append(TEXT_s* text, const TEXT_s* tail);
void TEXT_append_utf8(TEXT_s* text, const char* utf8);
// Negative, zero or positive as `a` sorts before, with or after `b` (code point order).
int TEXT_compare(const TEXT_s* a, const TEXT_s* b);
bool TEXT_equal(const TEXT_s* a, const TEXT_s* b);
// Valid while the text lives and is not changed.
const char* TEXT_ask_utf8(const TEXT_s* text);
// All of the text's bytes, a NUL among them included; valid as TEXT_ask_utf8's answer.
std::string_view TEXT_ask_utf8_view(const TEXT_s* text);
std::string TEXT_convert_to_utf8(const TEXT_s* text);
void TEXT_free(TEXT_s* text);
// Unicode code points; a byte that is not well-formed UTF-8 counts as one character.
std::size_t TEXT_ask_nm_chars(const TEXT_s* text);
bool TEXT_is_ascii(const TEXT_s* text);
// The same count under the name the listing services use.
std::size_t TEXT_count_characters(const TEXT_s* text);
// The locale's encoding of this host, named as codecs know it: Latin-1. A character it cannot
// hold becomes "?", and so does a byte that is not well-formed UTF-8.
inline constexpr const char* TEXT_LOCALE_ENCODING = "latin-1";
std::string TEXT_ask_locale_string(const TEXT_s* text);
bool TEXT_is_empty(const TEXT_s* text);
// Texts made and not yet freed in this process. A session reset leaves it alone so that a test
// can compare the count before and after to catch a leaked text.
std::size_t TEXT_ask_nm_live_texts();

// A new text from an ASCII (or UTF-8) string; null gives an empty text.
TEXT_s* TEXT_init_string(const char* ascii);
// Byte comparison, -1, 0 or 1; a missing text compares as the empty text.
int TEXT_strcmp(const TEXT_s* a, const TEXT_s* b);
// The text against a plain string, as TEXT_strcmp; a null string is the empty string.
int TEXT_compare_ascii(const TEXT_s* text, const char* ascii);
// The decimal number at the start of the text (after blanks): sign, digits, a point and an
// exponent, as far as they form a number; 0 when there is none, +-HUGE_VAL beyond the doubles.
double TEXT_atof(const TEXT_s* text);
// The decimal integer at the start of the text (after blanks, with a sign), as far as it goes;
// 0 when there is none, clamped to the ints beyond them.
int TEXT_atoi(const TEXT_s* text);
// A new text: the text without its leading and trailing blanks (spaces and tabs).
TEXT_s* TEXT_strip_spaces(const TEXT_s* text);

// The one owning handle of a text: frees it when it goes.
struct TEXT_deleter {
    void operator()(TEXT_s* text) const noexcept { TEXT_free(text); }
};
using TEXT_owned_t = std::unique_ptr<TEXT_s, TEXT_deleter>;

namespace Orvik {

// The host's Unicode string, held as UTF-8.
class UString {
public:
    UString() = default;
    UString(const char* utf8);  // null gives the empty string
    UString(std::string utf8);
    explicit UString(const TEXT_s* text);

    const char* utf8_str() const noexcept { return m_utf8.c_str(); }
    // A new text owned by the caller.
    TEXT_s* ToText() const;
    bool empty() const noexcept { return m_utf8.empty(); }
    // In code points, counted as TEXT_ask_nm_chars counts them.
    std::size_t length() const;

    UString& operator+=(const UString& tail);
    bool operator==(const UString& other) const = default;
    // Byte order of UTF-8 is code point order.
    std::strong_ordering operator<=>(const UString& other) const = default;

private:
    std::string m_utf8;
};

}  // namespace Orvik
