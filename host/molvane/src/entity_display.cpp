// Display attributes and matrices copied from one drawn entity to another.
#include "molvane/entity_display.hpp"

#include "hostrel/entity.hpp"
#include "live.hpp"

namespace {

Orvik::RM_displayable_entity& Drawn(Tag tag) {
    return Orvik::Molvane::Live<Orvik::RM_displayable_entity>(tag, "Orvik::RM_displayable_entity");
}

}  // namespace

// Colour, font and width come from the source, while the layer written is the one just read from
// the destination, so the entity stays on its layer.
void es0030(Tag source, Tag destination) {
    const RM_display_data_t from = RM_ask_display_data(&Drawn(source));
    Orvik::RM_displayable_entity& to = Drawn(destination);
    RM_set_display_data(&to, from.color, from.font, from.width, RM_ask_display_data(&to).layer);
}

// The destination comes first here, the reverse of es0030. A dead destination raises before
// anything is written.
void ES_replace_matrix_of_entity(Tag destination, Tag source) {
    const RM_matrix_values_t matrix = RM_ask_entity_matrix(&Drawn(source));
    RM_set_entity_matrix(&Drawn(destination), matrix);
}
