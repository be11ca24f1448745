// Registers the record manager's classes at load, from one place, and unregisters them in
// reverse order at unload.
#include "hostrel/builder.hpp"
#include "hostrel/entity.hpp"
#include "hostrel/legacy_note.hpp"
#include "hostrel/matrix.hpp"
#include "hostrel/part.hpp"
#include "zentrak/host_class.hpp"

namespace {

const Orvik::OM::HostClassRegistrations registration{
    Orvik::RM_entity::Register(),         Orvik::RM_displayable_entity::Register(),
    Orvik::ES_base_parameter::Register(), Orvik::PART::Register(),
    Orvik::JAX_BASE_BUILDER::Register(),  Orvik::JAX_BUILDER::Register(),
    Orvik::ES_matrix::Register(),         Orvik::RM_legacy_note_register()};
// The note's entity type and record handler need its class registered.
[[maybe_unused]] const bool noteTypes = (Orvik::RM_legacy_note_declare_types(), true);

}  // namespace
