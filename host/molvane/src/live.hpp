#pragma once
#include "zentrak/om.hpp"

namespace Orvik::Molvane {

// The live object of the tag as a T; a dead tag or another class raises the object manager's
// deleted-tag or bad-object error naming the expected class.
template <class T>
T& Live(Tag tag, const char* className) {
    OM::Object* object = TAG_ask_pointer_of_tag(tag);
    if (!object) OM::ThrowDeletedTagError(tag, className);
    auto* typed = dynamic_cast<T*>(object);
    if (!typed) OM::ThrowBadObjectError(tag, className);
    return *typed;
}

}  // namespace Orvik::Molvane
