#pragma once
// Curve groups: curves made from other geometry (an edge taken off a component, say) and kept
// together as a group, each curve remembering the objects it was made from (its parents). Session
// state; every answer is a hash look-up.
#include <vector>

#include "zentrak/tag.hpp"

// The curve group the curve belongs to; 0 for none.
Tag CRVGRP_ask_group_of_curve(Tag curve);
// A new group (an Orvik::GROUP in the part) of the curves, which must be live and in no group.
Tag CRVGRP_create_for_test(Tag part, const std::vector<Tag>& curves);

// The parents of the object of the kind asked, one list per parent slot; none for an object
// that was given none of that kind.
std::vector<std::vector<Tag>> SO_ask_parents(Tag object, int kind);
void SO_set_parents_for_test(Tag object, int kind, std::vector<std::vector<Tag>> parents);
