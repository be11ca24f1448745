#pragma once
// The assembly library's display state of components.
#include "zentrak/tag.hpp"

// Whether the component's geometry shows (a component shown only by its facets answers false).
// Every component's does in a fresh session.
bool ASSY_is_geom_visible(Tag component);
void ASSY_set_geom_visible_for_test(Tag component, bool visible);
