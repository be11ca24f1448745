/*
 * Remembers, for the session, the wcs of a part, the matrix of an entity and one origin, and
 * passes matrix and layer changes on to displayable entities. All three share one state, which a
 * session reset returns to empty maps and a zero origin. Lookups read the maps alone, so a tag
 * that was not recorded gives NULL_TAG.
 */
#include "hostrel/wcs.hpp"

#include <unordered_map>

#include "hostrel/entity.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace {

struct State {
    std::unordered_map<Tag, Tag> wcsOfPart;
    std::unordered_map<Tag, Tag> matrixOf;
    double origin[3] = {0, 0, 0};
};
State& Get() {
    static State state;
    return state;
}
[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Get() = State{}; }), true);

}  // namespace

Tag ES_find_wcs_in_part(Tag part) {
    const auto found = Get().wcsOfPart.find(part);
    return found == Get().wcsOfPart.end() ? NULL_TAG : found->second;
}

void ES_set_wcs_of_part_for_test(Tag part, Tag wcs, Tag matrix) {
    Get().wcsOfPart[part] = wcs;
    // The wcs shares the map used for entities, so ES_ask_matrix_tag_of_entity answers for it too.
    Get().matrixOf[wcs] = matrix;
}

Tag ES_ask_matrix_tag_of_entity(Tag entity) {
    const auto found = Get().matrixOf.find(entity);
    return found == Get().matrixOf.end() ? NULL_TAG : found->second;
}

void ES_set_matrix_of_entity(Tag entity, Tag matrix) {
    auto* displayable = dynamic_cast<Orvik::RM_displayable_entity*>(TAG_ask_pointer_of_tag(entity));
    if (!displayable) Orvik::OM::ThrowBadObjectError(entity, "Orvik::RM_displayable_entity");
    displayable->set_matrix_tag(matrix);
    // Recorded last, so an object of the wrong class raises its error before the map changes.
    Get().matrixOf[entity] = matrix;
}

void ES_layer_move_entity(Tag entity, int layer) {
    auto* displayable = dynamic_cast<Orvik::RM_displayable_entity*>(TAG_ask_pointer_of_tag(entity));
    if (!displayable) Orvik::OM::ThrowBadObjectError(entity, "Orvik::RM_displayable_entity");
    displayable->process_move_layer(layer);
}

void WCS_ask_origin(double origin[3]) {
    for (int i = 0; i < 3; ++i) origin[i] = Get().origin[i];
}

void WCS_set_origin(const double origin[3]) {
    for (int i = 0; i < 3; ++i) Get().origin[i] = origin[i];
}
