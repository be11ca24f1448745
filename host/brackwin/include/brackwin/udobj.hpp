#pragma once
#include <span>
#include <string>
#include <vector>

#include "hostrel/entity.hpp"

// A new user-defined object in the owner's part (a part or an object of one).
Tag UDOBJ_create(Tag owner, const char* className, const std::vector<Tag>& topObjects);

namespace Orvik {

extern OM::ClassId UDOBJClassId;

// A user-defined object: an object of a class the user names, tied to the objects it is about
// (its top objects).
class UDOBJ : public RM_entity {
public:
    static OM::AttributeId class_nameAttId;
    static OM::AttributeId top_objectsAttId;

    UDOBJ(int value, void* pointer);
    ~UDOBJ() override;
    static OM::ClassRegistrant* Register();

    const std::string& ask_class_name() const { return m_className; }
    std::span<const Tag> ask_top_objects() const { return m_topObjects.Get(); }

private:
    friend Tag(::UDOBJ_create)(Tag owner, const char* className,
                               const std::vector<Tag>& topObjects);
    static const OM::ClassAttributeStruct* AttributeTable();
    std::string m_className;
    OM::RefVla m_topObjects;
};

}  // namespace Orvik
