/*
 * Registers the GROUP class with the object model during static initialisation, as a kind of
 * RM_entity.
 */
#include "yarrowby/group.hpp"

#include "zentrak/host_class.hpp"

namespace Orvik {

// Constant initialisation comes before the dynamic registration below, so it cannot overwrite an
// id.
constinit OM::ClassId GROUPClassId = 0;

namespace {

const OM::HostClassRegistrations registration{GROUP::Register()};

}  // namespace

GROUP::GROUP(int value, void* pointer) : RM_entity(value, pointer) {}
GROUP::~GROUP() = default;
OM::ClassRegistrant* GROUP::Register() {
    return OM::RegisterHostClass<GROUP>("Orvik::GROUP", GROUPClassId, 2000, "Orvik::RM_entity",
                                        "Orvik::XS");
}

}  // namespace Orvik
