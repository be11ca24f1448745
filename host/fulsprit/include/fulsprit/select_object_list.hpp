#pragma once
#include <span>
#include <vector>

#include "zentrak/om.hpp"

// Selection lists: the objects a user or a client picked, kept by a transient object of a part
// so that a builder can link one and hand it out.

namespace Orvik {

extern OM::ClassId SELECT_OBJECT_listClassId;

class SELECT_OBJECT_list : public OM::TaggedObject {
public:
    SELECT_OBJECT_list(int value, void* pointer);
    ~SELECT_OBJECT_list() override;
    static OM::AttributeId objectsAttId;
    static OM::ClassRegistrant* Register();

    // The objects in the order picked, each once.
    std::span<const Tag> ask_objects() const { return m_objects.Get(); }
    int ask_nm_objects() const { return static_cast<int>(m_objects.size()); }
    // Picking an object already in the list changes nothing.
    void add_object(Tag object);
    void remove_object(Tag object);
    void clear();

private:
    static const OM::ClassAttributeStruct* AttributeTable();
    OM::RefVla m_objects;
};

}  // namespace Orvik

// A new, empty selection list in the part.
Orvik::SELECT_OBJECT_list* SELECT_OBJECT_list_create(Tag part);
