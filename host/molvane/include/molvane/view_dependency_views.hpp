#pragma once
// The views an entity is dependent in (molvane/view_dependency.hpp), oldest record first.
#include <vector>

#include "zentrak/tag.hpp"

int ES_VDG_ask_view_count(Tag entity);
std::vector<Tag> ES_VDG_ask_all_views(Tag entity);
