#pragma once
// Work coordinate systems of parts and entity moves between layers.
#include "zentrak/tag.hpp"

// The part's work coordinate system entity; 0 when a test named none.
Tag ES_find_wcs_in_part(Tag part);
void ES_set_wcs_of_part_for_test(Tag part, Tag wcs, Tag matrix);
// The matrix object of an entity that has one (a coordinate system); 0 otherwise.
Tag ES_ask_matrix_tag_of_entity(Tag entity);
// The matrix object becomes the entity's: its values and the tag asked for above.
void ES_set_matrix_of_entity(Tag entity, Tag matrix);
// The origin of the work coordinate system, in absolute coordinates; (0, 0, 0) in a new session.
void WCS_ask_origin(double origin[3]);
void WCS_set_origin(const double origin[3]);
// The entity's process_move_layer with the layer.
void ES_layer_move_entity(Tag entity, int layer);
