// The report classes: no attributes of their own, their data is in records.
#include "worrant/report.hpp"

#include <array>

namespace Orvik {

constinit OM::ClassId REPRTClassId = 0;
constinit OM::ClassId REPRT_entryClassId = 0;

namespace {

constexpr const char* kSchema = "Orvik::REPRT";

template <class T>
OM::Object* Create(void* memory, int value, void* pointer) {
    return memory ? new (memory) T(value, pointer) : nullptr;
}
template <class T>
std::uint64_t Size(void*) {
    return sizeof(T);
}

template <class T>
OM::ClassRegistrant* RegisterClass(const char* name, OM::ClassId& id, std::uint32_t number) {
    return new OM::ClassRegistrant(name, 0, nullptr, id, number, OM::CLASS_ORDINARY, 0, nullptr,
                                   "Orvik::RM_displayable_entity", kSchema, 0, nullptr, 1,
                                   &Create<T>, &Size<T>, nullptr, nullptr);
}

struct Registration {
    std::array<OM::ClassRegistrant*, 2> holders{REPRT::Register(), REPRT_entry::Register()};
    ~Registration() {
        for (auto it = holders.rbegin(); it != holders.rend(); ++it)
            OM::ClassRegistrant::Destroy(*it);
    }
} registration;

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
