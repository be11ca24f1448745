// The object manager's own root classes, so that class lineages of every registered class end
// in a known class and IsSubClass walks reach them. They are never created.
#include <array>

#include "zentrak/om.hpp"

namespace Orvik::OM {
namespace {

struct RootClass {
    const char* name;
    const char* base;
    std::uint32_t number;
};

constexpr std::array<RootClass, 6> kRootClasses{{
    {"Orvik::OM::Object", nullptr, 1},
    {"Orvik::OM::TaggedObject", "Orvik::OM::Object", 2},
    {"Orvik::OM::StorableObject", "Orvik::OM::TaggedObject", 3},
    {"Orvik::OM::MethodicObject", "Orvik::OM::Object", 4},
    {"Orvik::OM::VersionedObject", "Orvik::OM::StorableObject", 5},
    {"Orvik::OM::SubObject", "Orvik::OM::StorableObject", 6},
}};

std::array<ClassId, kRootClasses.size()> rootClassIds{};

}  // namespace

ClassId& ObjectClassId = rootClassIds[0];
ClassId& TaggedObject::ThisClassId = rootClassIds[1];

namespace {

struct Registration {
    std::array<ClassRegistrant*, kRootClasses.size()> holders{};
    Registration() {
        for (std::size_t i = 0; i < kRootClasses.size(); ++i) {
            const RootClass& root = kRootClasses[i];
            holders[i] = new ClassRegistrant(root.name, 0, nullptr, rootClassIds[i], root.number,
                                             CLASS_NOT_CREATED, 0, nullptr, root.base, "Orvik::OM",
                                             0, nullptr, 1, nullptr, nullptr, nullptr, nullptr);
        }
    }
    ~Registration() {
        for (auto it = holders.rbegin(); it != holders.rend(); ++it) ClassRegistrant::Destroy(*it);
    }
} registration;

}  // namespace
}  // namespace Orvik::OM
