#pragma once
// References of parametric texts: "<W...@...>" user attributes and "<X...@...>" expressions,
// the letters in either case.
#include "zentrak/tag.hpp"

// True when the tag is a parametric text and every reference in its raw string resolves.
bool PMTEXT_validate_all_references(Tag text);
