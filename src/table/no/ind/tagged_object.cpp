#include "table/no/ind/tagged_object.hpp"

#include "zentrak/error.hpp"

namespace {
constexpr const char* kTypeName = "Orvik::OM::TaggedObject";
}

Orvik::OM::TaggedObject* TaggedObjectFromTag(Tag tag) {
    using Orvik::OM::TaggedObject;
    if (tag == NULL_TAG) return nullptr;
    if (MACH__checking_level > 0) OM_check_tag_class(tag, TaggedObject::ThisClassId);
    Orvik::OM::Object* object = TAG_ask_pointer_of_tag(tag);
    if (!object) Orvik::OM::ThrowDeletedTagError(tag, kTypeName);
    // The registered lineage mirrors the C++ one, so a passed class test makes the cast safe.
    if (!Orvik::OM::IsSubClass(object->GetClassId(), TaggedObject::ThisClassId))
        Orvik::OM::ThrowBadObjectError(tag, kTypeName);
    return static_cast<TaggedObject*>(object);
}
