#pragma once
#include <memory>
#include <string>
#include <vector>

#include "zentrak/property.hpp"

// Property owners by automation class name: each answers for its class's properties and hands
// every other name to the owner of its superclass. The host's own owners end the chains:
// "TaggedObject"; "Builder" and "DisplayableObject" on it; "Annotations.Annotation" on
// "DisplayableObject"; "Annotations.StyleBuilder" on "Builder".

namespace Orvik::Error {
// A property name no owner of the chain knows, written.
inline constexpr int JAM_ERR_NO_SUCH_PROPERTY = 3670002;
// A property owner registered twice under one name, or without a name.
inline constexpr int JAM_ERR_BAD_OWNER = 3670003;
// A property value text that does not read as the property's kind.
inline constexpr int JAM_ERR_BAD_VALUE_TEXT = 3670004;
}  // namespace Orvik::Error

namespace Orvik::JAM {

// The base of every owner of tagged objects; unregisters itself when it goes.
class TaggedObjectPropertyOwner : public Property::Owner {
public:
    ~TaggedObjectPropertyOwner() override;
};

class PropertyMapper {
public:
    // Raises JAM_ERR_BAD_OWNER for a missing name or owner, or a name already taken.
    static void RegisterPropertyOwner(const char* name, const char* superclass,
                                      TaggedObjectPropertyOwner* owner);
    // Only the owner registered under its name is taken away.
    static void UnregisterPropertyOwner(const TaggedObjectPropertyOwner* owner);
    // Null for a name without an owner.
    static TaggedObjectPropertyOwner* GetPropertyOwner(const char* name);
    // The owner of the owner's superclass; null at the end of the chain.
    static TaggedObjectPropertyOwner* GetSuperclassOwner(const TaggedObjectPropertyOwner* owner);
    // The host owners' calls, "Builder SetProperty Style", for tests to read; a host reset empties
    // it.
    static const std::vector<std::string>& HostOwnerTrace();
};

}  // namespace Orvik::JAM

// Sets the object's property from its text, read as the property's kind (read first through the
// owner of the object's automation class): integers and reals locale-free, logicals as "true",
// "false", "1" or "0", enumerations by member name in any case or by integer, texts as they stand.
// The write goes through the owner, journalled unless a JournalPauser is in place. Raises
// JAM_ERR_NO_SUCH_PROPERTY, JAM_ERR_BAD_VALUE_TEXT, or the owner's error.
void JAM_set_named_attribute_value(Orvik::OM::TaggedObject* object, const char* property,
                                   const char* value);
