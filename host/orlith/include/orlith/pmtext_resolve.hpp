#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "zentrak/text.hpp"

// Whether the text holds an attribute reference "<Wobject@title>" (either case of the W); the
// first one's title into title when given.
bool PMTEXT_get_attribute_from_string(const TEXT_s* text, std::string* title);
// References of parametric texts: "<W...@...>" user attributes and "<X...@...>" expressions,
// the letters in either case.
#include "zentrak/tag.hpp"

// How many names the parametric texts' name table keeps: the names given other than a text's
// own default name, and claims standing on another text's default name.
std::size_t PMTEXT_ask_kept_names();
// True when the tag is a parametric text and every reference in its raw string resolves.
bool PMTEXT_validate_all_references(Tag text);

namespace Orvik {
class PMTEXT;
}
// The check above and the text's ask_resulting_view in one pass, each expression's value found
// once, for `source`, all of the text's raw string: whether every reference resolves, and when
// they do the resolved text into `resolved` (of `held` or `source`, as ask_resulting_view
// answers). None, and nothing asked, when the raw string holds a NUL or an attribute reference
// might be in it: an attribute's check and resolution are apart, since its listeners may change
// the text, and a NUL ends the raw string the check reads, not the one resolved.
std::optional<bool> PMTEXT_resolve_expression_references(const Orvik::PMTEXT& text,
                                                         std::string_view source,
                                                         const char* numberFormat,
                                                         std::string& held,
                                                         std::string_view& resolved);
