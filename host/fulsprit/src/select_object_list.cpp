// Selection lists of a part.
#include "fulsprit/select_object_list.hpp"
#include "zentrak/host_class.hpp"

#include <algorithm>
#include <cstddef>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

// Both ids are constant-initialised, so they already hold their starting values when the
// registration below runs during dynamic initialisation.
constinit OM::ClassId SELECT_OBJECT_listClassId = 0;
constinit OM::AttributeId SELECT_OBJECT_list::objectsAttId{};

namespace {
const OM::HostClassRegistrations registration{SELECT_OBJECT_list::Register()};
}  // namespace

SELECT_OBJECT_list::SELECT_OBJECT_list(int value, void* pointer)
    : OM::TaggedObject(value, pointer) {}
SELECT_OBJECT_list::~SELECT_OBJECT_list() = default;

const OM::ClassAttributeStruct* SELECT_OBJECT_list::AttributeTable() {
    // Static because the registrant is handed the table's address, which must stay valid after
    // this function returns. The offset ties the attribute to m_objects; the class is not
    // standard-layout, hence the offsetof warning switched off above.
    static const OM::ClassAttributeStruct table[] = {
        OM::HostAttribute(&SELECT_OBJECT_listClassId, &objectsAttId, "objects", 0x80000000u,
                          offsetof(SELECT_OBJECT_list, m_objects),
                          OM::TypeWord(OM::TYPE_TAG, OM::COUNT_VARIABLE),
                          OM::STORAGE_TRANSIENT | OM::STORAGE_VARIABLE | OM::STORAGE_REFERENCE),
    };
    return table;
}

OM::ClassRegistrant* SELECT_OBJECT_list::Register() {
    return new OM::ClassRegistrant("Orvik::SELECT_OBJECT_list", 0, nullptr,
                                   SELECT_OBJECT_listClassId, 0x80000001u, OM::CLASS_TRANSIENT, 1,
                                   AttributeTable(), "Orvik::OM::TaggedObject", "Orvik::SELECT", 0,
                                   nullptr, 0, &OM::CreateHostObject<SELECT_OBJECT_list>,
                                   &OM::HostObjectSize<SELECT_OBJECT_list>, nullptr, nullptr);
}

void SELECT_OBJECT_list::add_object(Tag object) {
    if (std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end()) return;
    // The current count is the index one past the end, so the tag is appended: with two objects in
    // the list the new one goes to index 2. The linear search above keeps each object single.
    OM::TagVla::SetTwoWayTagValue(this, objectsAttId, m_objects, ask_nm_objects(), object);
}

void SELECT_OBJECT_list::remove_object(Tag object) {
    const auto at = std::find(m_objects.begin(), m_objects.end(), object);
    // An object that is not in the list is ignored. Otherwise its distance from the start is the
    // index to erase: removing B from A, B, C erases index 1.
    if (at != m_objects.end())
        OM::Store::RefErase(this, objectsAttId, m_objects,
                            static_cast<int>(at - m_objects.begin()));
}

void SELECT_OBJECT_list::clear() { OM::Store::RefLength(this, objectsAttId, m_objects, 0); }

}  // namespace Orvik

Orvik::SELECT_OBJECT_list* SELECT_OBJECT_list_create(Tag part) {
    // The scope has to be in place before CreateObject runs, since the part is not among that
    // call's arguments.
    const Orvik::OM::CreationPartScope inPart(part);
    return static_cast<Orvik::SELECT_OBJECT_list*>(
        Orvik::OM::ObjectFactory::CreateObject(Orvik::SELECT_OBJECT_listClassId, 1, nullptr));
}

#pragma GCC diagnostic pop
