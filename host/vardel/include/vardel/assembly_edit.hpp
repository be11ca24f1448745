#pragma once
// Assembly edits: adding a component and replacing the component of instances. They tell the
// parts-list module root and the part library's listeners as the host does.
#include <vector>

#include "zentrak/tag.hpp"

// A new occurrence of the component under the parent; the registered parts-list module root is
// offered it with the root occurrence of the parent's part.
Tag ASSY_add_component(Tag parent, Tag component);
// Every live occurrence of the instances (not already waiting for deletion) is logged for
// deletion and a new occurrence of the component is made under the same parent, of the same
// instance. The pre-open-as-part listeners run before, the open-as-part listeners and then the
// open-as-part reason after, each with the instances.
void ASSY_replace_component(const std::vector<Tag>& instances, Tag component);
