#pragma once
// The text of an object's user attribute as a parametric text shows it.
#include "zentrak/tag.hpp"
#include "zentrak/text.hpp"

// A string attribute gives its text, a number attribute the number with at most the decimals the
// format "0.N" names (trailing zeros dropped). False, and *text null, when the object has no
// attribute of the title; otherwise *text is a new text the caller frees.
bool PMTEXT_ask_attr_string(Tag object, const char* title, const char* format, TEXT_s** text);
