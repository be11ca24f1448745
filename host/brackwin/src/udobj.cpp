// User-defined objects.
#include "brackwin/udobj.hpp"

#include <cstddef>

#include "hostrel/part.hpp"
#include "zentrak/host_class.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

// constinit gives these ids their zero before any dynamic initialiser runs, so a value set during
// registration cannot be overwritten by a later start-up step.
constinit OM::ClassId UDOBJClassId = 0;
constinit OM::AttributeId UDOBJ::class_nameAttId{};
constinit OM::AttributeId UDOBJ::top_objectsAttId{};

namespace {

// Exists for its initialiser, which registers the class at start-up.
const OM::HostClassRegistrations registration{UDOBJ::Register()};

}  // namespace

UDOBJ::UDOBJ(int value, void* pointer) : RM_entity(value, pointer) {}
UDOBJ::~UDOBJ() = default;

const OM::ClassAttributeStruct* UDOBJ::AttributeTable() {
    // Each entry ties an attribute id to a member by its offset, so a member whose type changes
    // needs its type word and storage flags changed with it. The table is static because callers
    // keep using the returned pointer.
    static const OM::ClassAttributeStruct table[] = {
        OM::HostAttribute(&UDOBJClassId, &class_nameAttId, "class_name", 1001,
                          offsetof(UDOBJ, m_className), OM::TypeWord(OM::TYPE_STRING),
                          OM::STORAGE_STRING | OM::STORAGE_VARIABLE),
        OM::HostAttribute(&UDOBJClassId, &top_objectsAttId, "top_objects", 1002,
                          offsetof(UDOBJ, m_topObjects),
                          OM::TypeWord(OM::TYPE_TAG, OM::COUNT_VARIABLE),
                          OM::STORAGE_REFERENCE | OM::STORAGE_VARIABLE),
    };
    return table;
}

OM::ClassRegistrant* UDOBJ::Register() {
    return OM::RegisterHostClass<UDOBJ>("Orvik::UDOBJ", UDOBJClassId, 1000, "Orvik::RM_entity",
                                        "Orvik::UDO", 2, AttributeTable());
}

}  // namespace Orvik

Tag UDOBJ_create(Tag owner, const char* className, const std::vector<Tag>& topObjects) {
    // A part owns the new object itself, any other live object passes on its owning part, and a
    // tag with no object behind it falls back to the work part.
    const Orvik::OM::Object* holder = TAG_ask_pointer_of_tag(owner);
    const Tag part = holder && Orvik::OM::IsSubClass(holder->GetClassId(), PART_partClassId) ? owner
                     : holder ? holder->GetOwningPart()
                              : CONTEXT_ask_work_part();
    // Both scopes need names: an unnamed temporary would end with its own statement, before the
    // object is created.
    const Orvik::OM::CreationPartScope scope(part);
    const Orvik::OM::RollbackScope rollback;
    auto* object = static_cast<Orvik::UDOBJ*>(
        Orvik::OM::ObjectFactory::CreateObject(Orvik::UDOBJClassId, 1, nullptr));
    // A null class name is stored as an empty string.
    Orvik::OM::Store::Value(object, Orvik::UDOBJ::class_nameAttId, object->m_className,
                            std::string(className ? className : ""));
    Orvik::OM::Store::RefAssign(object, Orvik::UDOBJ::top_objectsAttId, object->m_topObjects,
                                topObjects);
    return object->GetTag();
}

#pragma GCC diagnostic pop
