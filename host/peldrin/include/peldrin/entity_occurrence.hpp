#pragma once
// Entity occurrences of part occurrences: the entities of a component as they show in an
// assembly, each the occurrence of an entity of the component part, placed by its own transform
// (OCC_set_transform_of_occurrence_for_test). Session state; every answer is a hash look-up or
// costs what it lists.
#include <vector>

#include "zentrak/tag.hpp"

// A part occurrence or a shadow part occurrence.
bool OCC_is_part_occurrence(Tag object);
// The real part occurrence a shadow stands for; any other tag answers itself.
Tag OCC_ask_real_part_occ(Tag occurrence);

// The entity occurrences of the part occurrence and of its sub-part occurrences, depth first:
// the occurrence's own in the order made, then each child's in child order. Deleted ones are left
// out; any other tag has none. The walk keeps its own stack, so a deep assembly costs no depth.
std::vector<Tag> OCC_cycle_ents_in_part_occ(Tag partOccurrence);
// The part occurrence (or shadow) an entity occurrence belongs to; 0 for any other tag.
Tag OCC_ask_part_occ_of_entity_occ(Tag entityOccurrence);
// The part occurrence (or shadow) an occurrence stands in: a part occurrence itself, an entity
// occurrence (also one within another, such as an edge of a body occurrence) its owner's; 0 for
// any other tag.
Tag OCC_ask_part_occurrence(Tag occurrence);

// The occurrence, within an entity occurrence, of one of its prototype's parts (an edge or face
// of a body): made on the first ask in the same part occurrence, placed as the parent is then,
// and not listed among the part occurrence's entities. The same pair answers the same occurrence.
Tag OCC_ask_child_entity_occ(Tag parentOccurrence, Tag prototypeChild);
// The entity occurrence a child occurrence was made within; 0 for any other tag.
Tag OCC_ask_parent_entity_occ(Tag childOccurrence);

// A lightweight occurrence carries no geometry of its own: readers go to its prototype.
bool OCC_is_lw_occurrence(Tag occurrence);
void OCC_set_lw_occurrence_for_test(Tag occurrence, bool lightweight);

// A new entity occurrence of the prototype (a live object, made occurrenced here) in the part
// occurrence (or shadow; else the bad-object error), made in its part and appended to its
// entities; it answers the prototype's entity type. A prototype that is a stub answers no type.
Tag OCC_create_entity_occ_for_test(Tag partOccurrence, Tag prototype);
