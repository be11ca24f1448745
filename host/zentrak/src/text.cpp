/*
 * Implements the host's text object, a UTF-8 string behind an opaque pointer. Every new text comes
 * from Make and goes back through TEXT_free, which may keep it for Make to hand out again, while a
 * counter follows the texts in use. The questions read the string through Utf8Of, so a null text
 * behaves as an empty one, whereas the append functions insist on a target. Comparison works on
 * bytes, and the number readers never raise an error for malformed input.
 */
#include "zentrak/text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "text_utf8.hpp"
#include "zentrak/error.hpp"
#include "zentrak/fault.hpp"

struct TEXT_s {
    std::string utf8;
};

namespace {

// Not reset with the session: a reset must not hide a leaked text.
std::size_t g_liveTexts = 0;

// Returns a reference to a shared empty string for null, so callers can hand out views and
// pointers without a null check of their own.
const std::string& Utf8Of(const TEXT_s* text) {
    static const std::string kEmpty;
    return text ? text->utf8 : kEmpty;
}

// Texts are made and freed several times for every cell of an update: freed ones are kept for
// reuse, string buffer and all, so that the common case allocates nothing. Not under the address
// sanitizer, which must see every text freed and never touched again.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kSpareTexts = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kSpareTexts = 0;
#else
constexpr std::size_t kSpareTexts = 256;
#endif
#else
constexpr std::size_t kSpareTexts = 256;
#endif
// A text that grew beyond this goes back to the heap instead of the spares.
constexpr std::size_t kSpareCapacity = 256;

std::vector<TEXT_s*>& Spares() {
    // Never destroyed: a text may be freed by a static's destructor at exit.
    static auto* spares = new std::vector<TEXT_s*>();
    return *spares;
}

TEXT_s* Make(std::string_view utf8) {
    // Comes before a spare is taken or the count raised, so that a failure here leaves both as
    // they were.
    Orvik::Host::FaultPoint(Orvik::Host::Service::TextAllocation);
    std::vector<TEXT_s*>& spares = Spares();
    TEXT_s* text = nullptr;
    if (spares.empty()) {
        text = new TEXT_s{std::string(utf8)};
    } else {
        text = spares.back();
        spares.pop_back();
        // Replaces whatever the previous owner left in the spare, reusing its buffer when that is
        // large enough.
        text->utf8.assign(utf8);
    }
    ++g_liveTexts;
    return text;
}

}  // namespace

TEXT_s* TEXT_create(const char* utf8) { return Make(utf8 ? utf8 : ""); }

// Null stays null here, unlike TEXT_create, which turns a null string into an empty text.
TEXT_s* TEXT_copy(const TEXT_s* text) { return text ? Make(text->utf8) : nullptr; }

void TEXT_append(TEXT_s* text, const TEXT_s* tail) {
    if (!text) GM_INTERNAL("TEXT_append: no text to append to");
    text->utf8 += Utf8Of(tail);
}

void TEXT_append_utf8(TEXT_s* text, const char* utf8) {
    if (!text) GM_INTERNAL("TEXT_append_utf8: no text to append to");
    if (utf8) text->utf8 += utf8;
}

int TEXT_compare(const TEXT_s* a, const TEXT_s* b) {
    const int order = Utf8Of(a).compare(Utf8Of(b));
    // The string comparison promises just a sign, so the result is brought to -1, 0 or 1.
    return (order > 0) - (order < 0);
}

bool TEXT_equal(const TEXT_s* a, const TEXT_s* b) { return Utf8Of(a) == Utf8Of(b); }

// Points into the text's own buffer: the pointer must not be used after the text is changed or
// freed. The same holds for the view below.
const char* TEXT_ask_utf8(const TEXT_s* text) { return Utf8Of(text).c_str(); }

std::string_view TEXT_ask_utf8_view(const TEXT_s* text) { return Utf8Of(text); }

std::string TEXT_convert_to_utf8(const TEXT_s* text) { return Utf8Of(text); }

void TEXT_free(TEXT_s* text) {
    if (!text) return;
    // Counted down whether the object is kept or deleted: spares do not count as live. A kept
    // object can come back from Make as a different text.
    --g_liveTexts;
    std::vector<TEXT_s*>& spares = Spares();
    if (spares.size() < kSpareTexts && text->utf8.capacity() <= kSpareCapacity) {
        spares.push_back(text);
        return;
    }
    delete text;
}

std::size_t TEXT_ask_nm_chars(const TEXT_s* text) {
    return Orvik::Text::Detail::CountCharacters(Utf8Of(text));
}

std::size_t TEXT_count_characters(const TEXT_s* text) { return TEXT_ask_nm_chars(text); }

// Gives one byte per character: code points up to U+00FF keep their value and the rest become '?'.
// Every step writes one byte for at least one read, so the reserved size is enough.
std::string TEXT_ask_locale_string(const TEXT_s* text) {
    const std::string& utf8 = Utf8Of(text);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The size is tested first, so a sequence cut off at the end never reaches the check.
        // Anything malformed is consumed one byte at a time, each giving a '?'.
        if (i + length > utf8.size() ||
            !Orvik::Text::Detail::IsValid(std::string_view(utf8).substr(i, length)))
            length = 1;
        if (length == 2) {
            // The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, which fits in a byte; C4 80 gives 0x100
            // and becomes '?'.
            const unsigned code =
                ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            out += code <= 0xFF ? static_cast<char>(code) : '?';
        } else {
            out += '?';
        }
        i += length;
    }
    return out;
}

bool TEXT_is_ascii(const TEXT_s* text) { return Orvik::Text::Detail::IsAscii(Utf8Of(text)); }

bool TEXT_is_empty(const TEXT_s* text) { return Utf8Of(text).empty(); }

std::size_t TEXT_ask_nm_live_texts() { return g_liveTexts; }

TEXT_s* TEXT_init_string(const char* ascii) { return TEXT_create(ascii); }

int TEXT_strcmp(const TEXT_s* a, const TEXT_s* b) { return TEXT_compare(a, b); }

int TEXT_compare_ascii(const TEXT_s* text, const char* ascii) {
    const int order = std::string_view(Utf8Of(text)).compare(ascii ? ascii : "");
    return (order > 0) - (order < 0);
}

// Reads the longest number at the start of the text and ignores what follows. The extent is
// scanned by hand first, and from_chars then sees just that stretch.
double TEXT_atof(const TEXT_s* text) {
    const std::string_view s = Utf8Of(text);
    std::size_t at = 0;
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) ++at;
    bool negative = false;
    // The sign is taken off here because from_chars does not accept a leading plus; it is put back
    // on return.
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) negative = s[at++] == '-';
    const std::size_t digits = at;
    auto isDigit = [&](std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    while (isDigit(at)) ++at;
    std::size_t mantissa = at - digits;
    if (at < s.size() && s[at] == '.') {
        ++at;
        const std::size_t fraction = at;
        while (isDigit(at)) ++at;
        mantissa += at - fraction;
    }
    // Without a digit before or after the point there is no number. This also keeps words such as
    // "inf" and "nan" from reaching from_chars.
    if (mantissa == 0) return 0.0;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < s.size() && (s[exponent] == '+' || s[exponent] == '-')) ++exponent;
        // An e without digits is not an exponent, so "2em" reads as 2.
        if (isDigit(exponent)) {
            while (isDigit(exponent)) ++exponent;
            at = exponent;
        }
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(s.data() + digits, s.data() + at, value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow and underflow; tell them apart.
        const std::string_view exponentPart = s.substr(digits, at - digits);
        const std::size_t e = exponentPart.find_first_of("eE");
        const bool small = e != std::string_view::npos && e + 1 < exponentPart.size() &&
                           exponentPart[e + 1] == '-';
        value = small ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

// Reads a leading integer; text without one gives 0, because value keeps its initial zero when
// from_chars finds no digits.
int TEXT_atoi(const TEXT_s* text) {
    const std::string_view s = Utf8Of(text);
    std::size_t at = s.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string_view::npos) return 0;
    // from_chars takes a minus but not a plus.
    if (s[at] == '+') ++at;
    long long value = 0;
    const auto [end, error] = std::from_chars(s.data() + at, s.data() + s.size(), value);
    (void)end;
    constexpr long long lowest = std::numeric_limits<int>::min();
    constexpr long long highest = std::numeric_limits<int>::max();
    // Too large even for long long: value was not written, so the sign picks the limit.
    if (error == std::errc::result_out_of_range)
        return static_cast<int>(s[at] == '-' ? lowest : highest);
    // 3000000000 fits in long long and is brought down to 2147483647 here.
    return static_cast<int>(std::clamp(value, lowest, highest));
}

// Strips spaces and tabs, not line breaks. The result is a new text for the caller to free, an
// empty one when nothing remains.
TEXT_s* TEXT_strip_spaces(const TEXT_s* text) {
    const std::string_view s = Utf8Of(text);
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return Make({});
    const std::size_t last = s.find_last_not_of(" \t");
    return Make(s.substr(first, last - first + 1));
}
