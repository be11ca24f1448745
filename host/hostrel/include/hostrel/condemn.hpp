#pragma once
#include "zentrak/tag.hpp"

// Condemned entities belong to another object that draws them; they never stand in their part
// by themselves (listings and pictures of the part leave them out). Session state.
void RM_condemn_entity(Tag entity);
bool RM_is_condemned(Tag entity);
