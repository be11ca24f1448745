#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "zentrak/om.hpp"

// How host libraries register their classes: one create and size callback pair for any class,
// one registrant for an ordinary class, and one holder that withdraws a library's classes.

namespace Orvik::OM {

// Builds the class's object in the memory the object factory hands it.
template <class T>
Object* CreateHostObject(void* memory, int value, void* pointer) {
    return memory ? new (memory) T(value, pointer) : nullptr;
}
template <class T>
std::uint64_t HostObjectSize(void*) {
    return sizeof(T);
}

// An ordinary class of the schema at version 1, without aliases.
template <class T>
ClassRegistrant* RegisterHostClass(const char* name, ClassId& id, std::uint32_t number,
                                   const char* baseName, const char* schema,
                                   std::uint32_t attributeCount = 0,
                                   const ClassAttributeStruct* attributes = nullptr) {
    return new ClassRegistrant(name, 0, nullptr, id, number, CLASS_ORDINARY, attributeCount,
                               attributes, baseName, schema, 0, nullptr, 1, &CreateHostObject<T>,
                               &HostObjectSize<T>, nullptr, nullptr);
}

// A library's registrants, made at load in the order given (bases first) and destroyed in
// reverse order at unload.
class HostClassRegistrations {
public:
    HostClassRegistrations(std::initializer_list<ClassRegistrant*> registrants)
        : m_registrants(registrants) {}
    ~HostClassRegistrations() {
        for (auto it = m_registrants.rbegin(); it != m_registrants.rend(); ++it)
            ClassRegistrant::Destroy(*it);
    }
    HostClassRegistrations(const HostClassRegistrations&) = delete;
    HostClassRegistrations& operator=(const HostClassRegistrations&) = delete;

private:
    std::vector<ClassRegistrant*> m_registrants;
};

}  // namespace Orvik::OM
