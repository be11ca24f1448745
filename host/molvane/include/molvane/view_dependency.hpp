#pragma once
#include <vector>

#include "zentrak/tag.hpp"

// View dependency: an entity that is dependent in views is drawn in those views only. An entity
// has one record per view it is dependent in, in the order made: each view lists its dependent
// entities, so records are undone and saved with the view, and the object manager's reverse index
// answers an entity's views (after a load, in the order the views were loaded). The
// view-dependency display bit belongs to the entity's display record: adding or removing records
// leaves it as it is; bits last until the session resets.

// Records that the entity (a live displayable entity) is dependent in the view (a live view);
// bad tags raise the deleted-tag or bad-object error. Nothing changes when the record exists.
void ES_VDG_make_dependent(Tag entity, Tag view);
// Removes the entity's record for that view; true when there was one.
bool ES_VDG_remove_dependent_in_view(Tag entity, Tag view);
// As ES_VDG_remove_dependent_in_view, but view 0 removes every record of the entity; true when
// any was removed.
bool ES_VDG_remove(Tag entity, Tag view);
// The view of the entity's oldest record; 0 when it is dependent in no view.
Tag ES_VDG_ask_first_view(Tag entity);
bool ES_VDG_is_dependent_in_view(Tag entity, Tag view);
// The views the entity is dependent in, oldest record first, and their number; none for a tag
// that is not alive. Answered from the reverse index: O(the entity's referrers).
int ES_VDG_ask_view_count(Tag entity);
std::vector<Tag> ES_VDG_ask_all_views(Tag entity);
// The entities dependent in the view, in no particular order; costs what it answers.
std::vector<Tag> ES_VDG_ask_dependents(Tag view);

// Setting the bit needs a live displayable entity, as for making it dependent.
void ES_VDG_set_display_bit(Tag entity, bool on);
bool ES_VDG_ask_display_bit(Tag entity);

// The entity becomes dependent in the view (as ES_VDG_make_dependent).
void ES_VDG_make_dependent_in_view(Tag entity, Tag view);
// The entity's record for the first view becomes one for the second; an entity not dependent in
// the first view becomes dependent in the second all the same.
void ES_VDG_move_view_dependency(Tag entity, Tag fromView, Tag toView);
