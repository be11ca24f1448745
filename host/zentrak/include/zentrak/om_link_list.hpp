#pragma once
// Optional two-way link lists: an optional attribute of link-list type holds any number of links
// in order (older files keep lists of symbols and views so). Present with no links once emptied,
// until the attribute itself is removed (OM_remove_opt_att). Every change is undo-logged.
#include "zentrak/om.hpp"

namespace Orvik::OM {

// 0 when the attribute is absent.
int OM_ask_link_count(const Object* object, const AttributeId& id);
// The link at *cursor (start at 0), stepping the cursor on; false past the last link.
bool OM_next_link(const Object* object, const AttributeId& id, int* cursor, Tag* link);
// Appends a link, making the attribute present.
void OM_add_link(Object* object, const AttributeId& id, Tag target);
// Drops every link; the attribute stays present.
void OM_remove_all_links(Object* object, const AttributeId& id);

}  // namespace Orvik::OM

// Elements first .. first + count - 1 of a reference array take the targets (one undo record);
// elements outside the array's length are refused before anything changes.
void OM_set_pointers(Tag object, const Orvik::OM::AttributeId& id, int first, int count,
                     const Tag* targets);
