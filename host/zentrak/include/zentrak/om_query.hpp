#pragma once
#include <vector>

#include "zentrak/om.hpp"

// Queries of the object manager beyond single objects: who refers to an object, stubs of objects
// that are not loaded, and the tombstone that stands for objects that are gone.

// The objects of the class (or a subclass) that refer to the target, earliest referrer first;
// O(referrers).
std::vector<Tag> OM_ask_referencing_top_objects(Tag target, ClassId cls);
// Every live object that refers to the target, each once, earliest first; from the reverse
// index, O(referrers), never a walk of all objects.
std::vector<Tag> OM_ask_referencing_objects(Tag target);

namespace Orvik::OM {

extern ClassId StubClassId;
extern ClassId TombstoneClassId;

// The stand-in of an object whose part is not loaded: it has a tag and nothing else.
class Stub : public TaggedObject {
public:
    using TaggedObject::TaggedObject;
    static ClassRegistrant* Register();
};

// The one object that references to deleted objects of a partly loaded part point at.
class Tombstone : public TaggedObject {
public:
    using TaggedObject::TaggedObject;
    static ClassRegistrant* Register();
};

}  // namespace Orvik::OM

bool OM_is_stub(const Orvik::OM::Object* object);
// Whether the tag is a live object that is loaded: neither deleted nor a stub.
bool TAG_ask_tag_loaded(Tag tag);
// The session's tombstone, made at the first call.
Orvik::OM::Object* OM_ask_tombstone();
// A stub in the part (0: the creation part), as loading a part that refers to an unloaded one
// leaves it.
Tag OM_create_stub_for_test(Tag part);
