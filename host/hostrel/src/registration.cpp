// Registers the record manager's classes at load, from one place, and unregisters them in
// reverse order at unload.
#include <array>

#include "hostrel/builder.hpp"
#include "hostrel/entity.hpp"
#include "hostrel/matrix.hpp"
#include "hostrel/part.hpp"

namespace {

struct Registration {
    std::array<Orvik::OM::ClassRegistrant*, 7> holders{};
    Registration() {
        holders[0] = Orvik::RM_entity::Register();
        holders[1] = Orvik::RM_displayable_entity::Register();
        holders[2] = Orvik::ES_base_parameter::Register();
        holders[3] = Orvik::PART::Register();
        holders[4] = Orvik::JAX_BASE_BUILDER::Register();
        holders[5] = Orvik::JAX_BUILDER::Register();
        holders[6] = Orvik::ES_matrix::Register();
    }
    ~Registration() {
        for (auto it = holders.rbegin(); it != holders.rend(); ++it)
            Orvik::OM::ClassRegistrant::Destroy(*it);
    }
} registration;

}  // namespace
