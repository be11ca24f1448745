// Record-manager services on the display data and matrix of displayable entities.
#include "hostrel/entity.hpp"

#include <algorithm>

#include "hostrel/part.hpp"

using Orvik::RM_displayable_entity;
namespace OM = Orvik::OM;

namespace {

// Hands back the pointer it was given so that a call can be chained on it. The error carries
// NULL_TAG because a null pointer has no tag to report. As a template it serves const and
// non-const entities alike.
template <class E>
E* Checked(E* entity) {
    if (!entity) OM::ThrowBadObjectError(NULL_TAG, "Orvik::RM_displayable_entity");
    return entity;
}

}  // namespace

RM_display_data_t RM_ask_display_data(const RM_displayable_entity* entity) {
    Checked(entity);
    // Filled by position, so this order must follow the member order of RM_display_data_t.
    return {entity->m_color, entity->m_font, entity->m_width, entity->m_layer, entity->m_blanked};
}

// Writes four values and leaves blanked alone, so writing back data from RM_ask_display_data does
// not restore the blanking. The stores go straight to the attributes: overrides of set_color,
// process_move_layer and the like do not run.
void RM_set_display_data(RM_displayable_entity* entity, int color, int font, int width, int layer) {
    Checked(entity);
    OM::Store::Value(entity, RM_displayable_entity::colorAttId, entity->m_color,
                     std::int32_t{color});
    OM::Store::Value(entity, RM_displayable_entity::fontAttId, entity->m_font, std::int32_t{font});
    OM::Store::Value(entity, RM_displayable_entity::widthAttId, entity->m_width,
                     std::int32_t{width});
    OM::Store::Value(entity, RM_displayable_entity::layerAttId, entity->m_layer,
                     std::int32_t{layer});
}

RM_matrix_values_t RM_ask_entity_matrix(const RM_displayable_entity* entity) {
    return Checked(entity)->m_matrix.Get();
}

void RM_set_entity_matrix(RM_displayable_entity* entity, const RM_matrix_values_t& values) {
    Checked(entity);
    OM::Store::Value(entity, RM_displayable_entity::matrixAttId, entity->m_matrix, values);
}

// Gives an entity the creation defaults of its part. The part comes from partHolder: a part stands
// for itself, another object for its owning part, and NULL_TAG for the work part.
void init_displayable_entity(RM_displayable_entity* entity, Tag partHolder) {
    Checked(entity);
    Tag part = CONTEXT_ask_work_part();
    if (partHolder != NULL_TAG) {
        const OM::Object* holder = TAG_ask_pointer_of_tag(partHolder);
        if (!holder) OM::ThrowDeletedTagError(partHolder, "object");
        part = OM::IsSubClass(holder->GetClassId(), PART_partClassId) ? partHolder
                                                                      : holder->GetOwningPart();
    }
    // The entity must already belong to that part; nothing here moves it.
    GM_ASSERT(entity->GetOwningPart() == part);
    // Without a part there are no defaults to read, and the entity keeps the values it has.
    if (part == NULL_TAG) return;
    // These are the part's general defaults, not the per-type ones of
    // ES_ask_creation_display_data.
    const RM_display_data_t data = PART_ask_creation_display_data(part);
    RM_set_display_data(entity, data.color, data.font, data.width, data.layer);
}

int ES_ask_entity_layer(Tag entity) {
    // A dynamic_cast of null gives null, so a dead tag and an object of another class end in the
    // same error.
    const auto* displayable =
        dynamic_cast<const Orvik::RM_displayable_entity*>(TAG_ask_pointer_of_tag(entity));
    if (!displayable) Orvik::OM::ThrowBadObjectError(entity, "Orvik::RM_displayable_entity");
    return RM_ask_display_data(displayable).layer;
}

void ES_ask_matrix_values_of_entity(Tag entity, double values[9]) {
    const auto* displayable =
        dynamic_cast<const Orvik::RM_displayable_entity*>(TAG_ask_pointer_of_tag(entity));
    if (!displayable) Orvik::OM::ThrowBadObjectError(entity, "Orvik::RM_displayable_entity");
    const RM_matrix_values_t matrix = RM_ask_entity_matrix(displayable);
    // The caller's array must have room for all nine values.
    std::copy(matrix.begin(), matrix.end(), values);
}

void ES_set_object_layer(Tag entity, int layer) {
    auto* displayable = dynamic_cast<Orvik::RM_displayable_entity*>(TAG_ask_pointer_of_tag(entity));
    if (!displayable) Orvik::OM::ThrowBadObjectError(entity, "Orvik::RM_displayable_entity");
    // RM_set_display_data writes all four values, so the other three are read first and written
    // back unchanged. The entity's process_move_layer is not run.
    const RM_display_data_t data = RM_ask_display_data(displayable);
    RM_set_display_data(displayable, data.color, data.font, data.width, layer);
}
