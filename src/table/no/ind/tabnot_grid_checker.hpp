#pragma once
#include "zentrak/tag.hpp"

// The record manager's check of a table entity (host type 165): 5 when a section's layout values
// or a table's grid do not hold together, else 0. Entities of partly loaded parts and occurrences
// pass unchecked.
int TABNOT_check_grid_entity(Tag entity);
