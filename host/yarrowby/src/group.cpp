#include "yarrowby/group.hpp"

namespace Orvik {

constinit OM::ClassId GROUPClassId = 0;

namespace {

OM::Object* CreateGroup(void* memory, int value, void* pointer) {
    return memory ? new (memory) GROUP(value, pointer) : nullptr;
}
std::uint64_t GroupSize(void*) { return sizeof(GROUP); }

struct GroupRegistration {
    OM::ClassRegistrant* holder = GROUP::Register();
    ~GroupRegistration() { OM::ClassRegistrant::Destroy(holder); }
} registration;

}  // namespace

GROUP::GROUP(int value, void* pointer) : RM_entity(value, pointer) {}
GROUP::~GROUP() = default;
OM::ClassRegistrant* GROUP::Register() {
    return new OM::ClassRegistrant("Orvik::GROUP", 0, nullptr, GROUPClassId, 2000,
                                   OM::CLASS_ORDINARY, 0, nullptr, "Orvik::RM_entity", "Orvik::XS",
                                   0, nullptr, 1, &CreateGroup, &GroupSize, nullptr, nullptr);
}

}  // namespace Orvik
