#pragma once
#include <string>

#include "zentrak/text.hpp"

// Whether the text holds an attribute reference "<Wobject@title>" (either case of the W); the
// first one's title into title when given.
bool PMTEXT_get_attribute_from_string(const TEXT_s* text, std::string* title);
// References of parametric texts: "<W...@...>" user attributes and "<X...@...>" expressions,
// the letters in either case.
#include "zentrak/tag.hpp"

// True when the tag is a parametric text and every reference in its raw string resolves.
bool PMTEXT_validate_all_references(Tag text);
