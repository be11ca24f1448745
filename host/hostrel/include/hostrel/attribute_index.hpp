#pragma once
// The host's index of named objects, told of an object whose user name was just set.
#include <vector>

#include "zentrak/tag.hpp"

void at020(Tag object);
// The objects the index was told of since the session started, in order.
const std::vector<Tag>& AT_ask_indexed_objects_for_test();
