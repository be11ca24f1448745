/*
 * Finds the views an entity is dependent in, and their number, by walking its referrer entries and
 * keeping each live view whose dependents list names the entity.
 */
#include "molvane/view_dependency_views.hpp"

#include <algorithm>

#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "zentrak/om.hpp"

// The entity's referrers in the order they came, each view once.
std::vector<Tag> ES_VDG_ask_all_views(Tag entity) {
    std::vector<Tag> views;
    if (!TAG_ask_pointer_of_tag(entity)) return views;
    for (const Tag referrer : Orvik::OM::OM_ask_referrer_entries(entity)) {
        const Orvik::OM::Object* object = TAG_ask_pointer_of_tag(referrer);
        if (!object || !Orvik::OM::IsSubClass(object->GetClassId(), Orvik::VIEW_baseClassId))
            continue;
        // Being a referrer is not enough, as a view also has a reference attribute for its
        // drawing.
        if (std::find(views.begin(), views.end(), referrer) == views.end() &&
            ES_VDG_is_dependent_in_view(entity, referrer))
            views.push_back(referrer);
    }
    return views;
}

int ES_VDG_ask_view_count(Tag entity) {
    return static_cast<int>(ES_VDG_ask_all_views(entity).size());
}
