#pragma once
// Names users give objects. A name is kept by a small object of the named object's part, so it is
// stored, loaded and undone with that part.
#include <vector>

#include "zentrak/tag.hpp"
#include "zentrak/text.hpp"

namespace Orvik::OM {

class UserObjectName {
public:
    // Empty for an object without a name, or no object.
    static UString Get(Tag object);
    // An empty name takes the name away; an object that is not alive raises the deleted-tag error.
    static void Set(Tag object, const UString& name);
    // The live objects carrying the name, in the order they were named.
    static std::vector<Tag> Find(const UString& name);
};

}  // namespace Orvik::OM
