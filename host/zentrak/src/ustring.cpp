/*
 * Wraps a UTF-8 std::string and converts it to and from the host's texts. A null source gives an
 * empty string, and ToText returns a new text that the caller frees.
 */
#include "text_utf8.hpp"
#include "zentrak/text.hpp"

namespace Orvik {

UString::UString(const char* utf8) : m_utf8(utf8 ? utf8 : "") {}

UString::UString(std::string utf8) : m_utf8(std::move(utf8)) {}

UString::UString(const TEXT_s* text) : m_utf8(TEXT_convert_to_utf8(text)) {}

TEXT_s* UString::ToText() const { return TEXT_create(m_utf8.c_str()); }

std::size_t UString::length() const { return Text::Detail::CountCharacters(m_utf8); }

UString& UString::operator+=(const UString& tail) {
    m_utf8 += tail.m_utf8;
    return *this;
}

}  // namespace Orvik
