/*
 * Decodes UTF-8 one sequence at a time. SequenceLength holds all the rules of well-formedness, and
 * CountCharacters and IsValid walk the text with it; they differ in that a bad byte counts as one
 * character in the first and ends the second.
 */
#include "text_utf8.hpp"

#include <algorithm>

namespace Orvik::Text::Detail {
namespace {

// Describes one multi-byte form: a lead byte belongs to it when its bits under mask equal pattern,
// and the bits outside mask start the code point.
struct LeadForm {
    unsigned char mask;
    unsigned char pattern;
    std::size_t length;
    char32_t minimum;  // below it the sequence is overlong
};
constexpr LeadForm kLeadForms[] = {
    {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};

}  // namespace

// The position must lie inside the text, as the lead byte is read unchecked.
std::size_t SequenceLength(std::string_view utf8, std::size_t at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) return 1;
    for (const LeadForm& form : kLeadForms) {
        if ((lead & form.mask) != form.pattern) continue;
        if (utf8.size() - at < form.length) return 0;
        char32_t value = lead & static_cast<unsigned char>(~form.mask);
        for (std::size_t i = 1; i < form.length; ++i) {
            const auto byte = static_cast<unsigned char>(utf8[at + i]);
            if ((byte & 0xC0) != 0x80) return 0;
            // E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC, above the three-byte
            // minimum of 0x800.
            value = (value << 6) | (byte & 0x3F);
        }
        const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
        if (value < form.minimum || surrogate || value > 0x10FFFF) return 0;
        return form.length;
    }
    return 0;
}

std::size_t CountCharacters(std::string_view utf8) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < utf8.size(); ++count) {
        // Steps at least one byte, or a malformed one would stop the loop from advancing.
        at += std::max<std::size_t>(SequenceLength(utf8, at), 1);
    }
    return count;
}

bool IsValid(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = SequenceLength(utf8, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

bool IsAscii(std::string_view utf8) {
    return std::all_of(utf8.begin(), utf8.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace Orvik::Text::Detail
