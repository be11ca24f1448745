// Registers the record manager's classes at load, from one place, and unregisters them in
// reverse order at unload.
#include "hostrel/builder.hpp"
#include "hostrel/entity.hpp"
#include "hostrel/matrix.hpp"
#include "hostrel/part.hpp"
#include "zentrak/host_class.hpp"

namespace {

const Orvik::OM::HostClassRegistrations registration{
    Orvik::RM_entity::Register(),         Orvik::RM_displayable_entity::Register(),
    Orvik::ES_base_parameter::Register(), Orvik::PART::Register(),
    Orvik::JAX_BASE_BUILDER::Register(),  Orvik::JAX_BUILDER::Register(),
    Orvik::ES_matrix::Register()};

}  // namespace
