#pragma once
// The constraint library's tests of curve shape. They read the curve's own definition: an
// occurrence is neither circular nor closed here.
#include "zentrak/tag.hpp"

// An arc, or a conic whose axes are equal.
bool CONSTRAINT_is_circular(Tag curve);
// An arc or conic whose range covers a whole turn (to within 1e-9 radians); lines and solid
// edges are open.
bool CONSTRAINT_is_curve_closed(Tag curve);
