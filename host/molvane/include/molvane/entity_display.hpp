#pragma once
#include "zentrak/tag.hpp"

// Copies between drawn entities. Both tags must be live displayable entities, else the deleted-tag
// or bad-object error.

// The source's colour, line font and width become the destination's; its layer stays.
void es0030(Tag source, Tag destination);
// The destination takes the source's coordinate-system matrix.
void ES_replace_matrix_of_entity(Tag destination, Tag source);
