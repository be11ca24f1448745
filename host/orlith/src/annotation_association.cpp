// What an annotation's placement and drawing depend on beyond its own values: the objects its
// origin follows and the expression that decides whether it is drawn.
#include <algorithm>

#include "orlith/annotation.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/om_link_list.hpp"

namespace Orvik {

// The attribute table in annotation.cpp takes the addresses of these two ids. Constant
// initialisation makes them ready whichever file's start-up code runs first.
constinit OM::AttributeId ANNOT_annotation::assoc_origin_objectsAttId{};
constinit OM::AttributeId ANNOT_annotation::conditional_draw_tagAttId{};

// The record comes from SM_alloc and is not kept here, so the caller has to free it, also when
// there is no associative origin.
ASSOC_point_data_s* ANNOT_annotation::ask_origin_data() const {
    auto* data = static_cast<ASSOC_point_data_s*>(SM_alloc(sizeof(ASSOC_point_data_s)));
    *data = ASSOC_point_data_s{ASSOC_ORIGIN_NONE, GetTag(), 0, {}};
    if (!OM::OM_is_opt_att_present(this, assoc_origin_objectsAttId)) return data;
    data->type = ASSOC_ORIGIN_OBJECTS;
    int cursor = 0;
    Tag object = NULL_TAG;
    // The count is tested before the next link is fetched, so objects[] cannot overflow; links
    // past ASSOC_MAX_OBJECTS are left out.
    while (data->nm_objects < ASSOC_MAX_OBJECTS &&
           OM::OM_next_link(this, assoc_origin_objectsAttId, &cursor, &object))
        data->objects[data->nm_objects++] = object;
    return data;
}

// Replaces the whole list rather than adding to it. The checks come before the removal, so refused
// data leaves the old links in place.
void ANNOT_annotation::set_associative_origin(const ASSOC_point_data_s* data) {
    if (!data || data->annotation != GetTag())
        GM_RAISE(Error::OM_ERR_BAD_OBJECT, "associative origin data of %u given to %u",
                 data ? data->annotation : NULL_TAG, GetTag());
    if (data->type != ASSOC_ORIGIN_NONE &&
        (data->type != ASSOC_ORIGIN_OBJECTS || data->nm_objects < 0 ||
         data->nm_objects > ASSOC_MAX_OBJECTS))
        GM_RAISE(Error::OM_ERR_BAD_OBJECT, "bad associative origin of type %d with %d objects",
                 data->type, data->nm_objects);
    if (OM::OM_is_opt_att_present(this, assoc_origin_objectsAttId))
        OM::OM_remove_opt_att(this, assoc_origin_objectsAttId);
    if (data->type == ASSOC_ORIGIN_NONE) return;
    // Null tags are skipped. If all of them are null, no link is added after the removal, and
    // ask_origin_data then answers ASSOC_ORIGIN_NONE.
    for (int k = 0; k < data->nm_objects; ++k)
        if (data->objects[k]) OM::OM_add_link(this, assoc_origin_objectsAttId, data->objects[k]);
}

Tag ANNOT_annotation::ask_conditional_draw_tag() const {
    return OM::OM__ask_opt_att_value(this, conditional_draw_tagAttId);
}

// A null tag is expressed by removing the attribute, not by storing a null value.
void ANNOT_annotation::set_conditional_draw_tag(Tag expression) {
    if (expression == NULL_TAG) {
        if (OM::OM_is_opt_att_present(this, conditional_draw_tagAttId))
            OM::OM_remove_opt_att(this, conditional_draw_tagAttId);
        return;
    }
    OM::OM_set_opt_att(this, conditional_draw_tagAttId, expression);
}

}  // namespace Orvik
