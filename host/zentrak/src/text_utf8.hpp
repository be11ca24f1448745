#pragma once
#include <cstddef>
#include <string_view>

// UTF-8 questions shared by TEXT_s and Orvik::UString.
namespace Orvik::Text::Detail {

// Code points in the text; each byte that does not belong to a well-formed sequence (stray
// continuation, truncated, overlong, surrogate or beyond U+10FFFF) counts as one character.
std::size_t CountCharacters(std::string_view utf8);
bool IsAscii(std::string_view utf8);
// Every byte belongs to a well-formed sequence.
bool IsValid(std::string_view utf8);
// Length of the well-formed sequence starting at `at`, or 0 when it is not one.
std::size_t SequenceLength(std::string_view utf8, std::size_t at);

}  // namespace Orvik::Text::Detail
