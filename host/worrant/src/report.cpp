// The report classes: no attributes of their own, their data is in records.
#include "worrant/report.hpp"

#include "zentrak/host_class.hpp"

namespace Orvik {

// Registers two displayable classes during static initialization, through a shared helper that
// fixes their parent class and schema while each Register supplies its own name, id and number.
constinit OM::ClassId REPRTClassId = 0;
constinit OM::ClassId REPRT_entryClassId = 0;

namespace {

constexpr const char* kSchema = "Orvik::REPRT";

template <class T>
OM::ClassRegistrant* RegisterClass(const char* name, OM::ClassId& id, std::uint32_t number) {
    return OM::RegisterHostClass<T>(name, id, number, "Orvik::RM_displayable_entity", kSchema);
}

// The class ids are constinit, so they already hold zero when this initializer runs, and no later
// initializer can set them back.
const OM::HostClassRegistrations registration{REPRT::Register(), REPRT_entry::Register()};

}  // namespace

REPRT::REPRT(int value, void* pointer) : RM_displayable_entity(value, pointer) {}
REPRT::~REPRT() = default;
OM::ClassRegistrant* REPRT::Register() {
    return RegisterClass<REPRT>("Orvik::REPRT", REPRTClassId, 1000);
}

REPRT_entry::REPRT_entry(int value, void* pointer) : RM_displayable_entity(value, pointer) {}
REPRT_entry::~REPRT_entry() = default;
OM::ClassRegistrant* REPRT_entry::Register() {
    return RegisterClass<REPRT_entry>("Orvik::REPRT_entry", REPRT_entryClassId, 2000);
}

}  // namespace Orvik
