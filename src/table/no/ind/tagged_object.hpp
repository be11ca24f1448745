#pragma once
#include "zentrak/om.hpp"

// The checked way from a tag to the object it names: null for tag 0, the deleted-tag error for a
// tag whose object is gone, the bad-object error for an object that is no tagged object.
Orvik::OM::TaggedObject* TaggedObjectFromTag(Tag tag);
