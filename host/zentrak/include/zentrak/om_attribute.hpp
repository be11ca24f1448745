#pragma once
// Attribute access by attribute identifier, for callers that know an attribute but not the class
// that holds it. Every set goes through the object manager's store (range check, undo record).
#include <string>
#include <vector>

#include "zentrak/om.hpp"
#include "zentrak/text.hpp"

namespace Orvik::Error {
inline constexpr int OM_ERR_ATTRIBUTE_TYPE = 580201;  // the attribute is not of the type asked
}  // namespace Orvik::Error

// The attribute's type code (zentrak/om_types.hpp: 9 for a tag, ...).
int OM_ask_attribute_type(const Orvik::OM::AttributeId& id);
// The ids of the object's attributes, from the most derived class's table to the root's.
std::vector<Orvik::OM::AttributeId> OM_ask_attributes(const Orvik::OM::Object* object);

// Strings: a new text the caller frees; a null text stores "".
TEXT_s* OM_ask_text(Tag object, const Orvik::OM::AttributeId& id);
void OM_set_text(Tag object, const Orvik::OM::AttributeId& id, const TEXT_s* text);
int OM_ask_int(Tag object, const Orvik::OM::AttributeId& id);
void OM_set_int(Tag object, const Orvik::OM::AttributeId& id, int value);
std::vector<int> OM_ask_ints(Tag object, const Orvik::OM::AttributeId& id);
double OM_ask_real(Tag object, const Orvik::OM::AttributeId& id);
void OM_set_logical(Tag object, const Orvik::OM::AttributeId& id, bool value);
// Single references and tags.
Tag OM_ask_pointer(Tag object, const Orvik::OM::AttributeId& id);
void OM_set_pointer(Tag object, const Orvik::OM::AttributeId& id, Tag target);
void OM_set_tag(Tag object, const Orvik::OM::AttributeId& id, Tag target);
// The object the holder's single reference refers to is deleted and the reference cleared, both
// undoably, as one change; nothing when it refers to nothing.
void OM_delete_referenced_object(Tag holder, const Orvik::OM::AttributeId& id);
// Arrays of references or tags, whole.
std::vector<Tag> OM_ask_tags(Tag object, const Orvik::OM::AttributeId& id);
void OM_set_tags(Tag object, const Orvik::OM::AttributeId& id, std::vector<Tag> targets);

// A new object of the same class in the same part holding the same values.
Tag OM_copy_object(Tag object);
// Whether the address of an object the object manager made is still that of a live object.
bool OM_valid_pointer(const void* address);
