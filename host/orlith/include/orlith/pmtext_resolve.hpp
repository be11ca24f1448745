#pragma once
#include <cstddef>
#include <string>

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
