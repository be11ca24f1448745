/*
 * Reads and writes attributes of objects named by tag. The typed calls share one path: Live turns
 * the tag into an object or raises, Entry checks that the object's class has the attribute with an
 * accepted type code, IsSingle guards the calls meant for one value, and Member views the object's
 * memory as the matching C++ type. Member verifies nothing itself, so the checks have to come
 * first. Writes hand the member to Store or SetReferencedObject instead of assigning it here.
 */
#include "zentrak/om_attribute.hpp"

#include <cstdint>

#include "om_access.hpp"

namespace {

using Orvik::OM::AttributeId;
using Orvik::OM::ClassAttributeStruct;
using Orvik::OM::Object;

// Callers use the result without a null check and rely on the raise here.
Object* Live(Tag tag) {
    Object* object = TAG_ask_pointer_of_tag(tag);
    if (!object) Orvik::OM::ThrowDeletedTagError(tag, "Orvik::OM::Object");
    return object;
}

// The entry of the attribute when the object has it and it is of one of the codes asked.
const ClassAttributeStruct& Entry(const Object* object, const AttributeId& id,
                                  std::initializer_list<std::uint16_t> codes) {
    // The entry's position is an offset that only makes sense in objects deriving from the class
    // that declares the attribute, hence the class check before anyone computes an address.
    const ClassAttributeStruct& entry = Orvik::OM::Registry::Attribute(id);
    if (!Orvik::OM::IsSubClass(object->GetClassId(), id.GetClassId()))
        Orvik::OM::ThrowBadObjectError(object->GetTag(), entry.name);
    bool typed = false;
    for (std::uint16_t code : codes) typed = typed || Orvik::OM::TypeCodeOf(entry.type) == code;
    // An optional attribute has a negative position and so no member inside the object to read or
    // write; it is refused like a wrong type.
    if (!typed || Orvik::OM::Access::IsOptional(entry))
        GM_RAISE(Orvik::Error::OM_ERR_ATTRIBUTE_TYPE, "attribute %s is not of the type asked",
                 entry.name);
    return entry;
}

// T must be the type the object really holds, which depends on the type code, the count and, for
// strings, the held form.
template <class T>
T& Member(Object* object, const ClassAttributeStruct& entry) {
    return *static_cast<T*>(Orvik::OM::Access::Address(object, entry));
}
template <class T>
const T& Member(const Object* object, const ClassAttributeStruct& entry) {
    return *static_cast<const T*>(Orvik::OM::Access::Address(object, entry));
}

// A count of zero marks a single value; a fixed array of one element has count 1 and is an array
// here.
bool IsSingle(const ClassAttributeStruct& entry) { return Orvik::OM::CountOf(entry.type) == 0; }

}  // namespace

int OM_ask_attribute_type(const AttributeId& id) {
    return Orvik::OM::TypeCodeOf(Orvik::OM::Registry::Attribute(id).type);
}

// Lists the object's own class first and its bases after it, each in table order. Optional and
// transient attributes are included, so not every id returned is accepted by the typed calls
// below.
std::vector<AttributeId> OM_ask_attributes(const Object* object) {
    std::vector<AttributeId> ids;
    if (!object) return ids;
    for (const Orvik::OM::ClassInfo* info : Orvik::OM::Registry::Lineage(object->GetClassId()))
        for (const ClassAttributeStruct& entry : info->attributes)
            ids.push_back(*entry.attributeId);
    return ids;
}

TEXT_s* OM_ask_text(Tag tag, const AttributeId& id) {
    const Object* object = Live(tag);
    const ClassAttributeStruct& entry = Entry(object, id, {Orvik::OM::TYPE_STRING});
    if (!IsSingle(entry))
        GM_RAISE(Orvik::Error::OM_ERR_ATTRIBUTE_TYPE, "%s is an array", entry.name);
    // One string type code covers two member types, CompactText and std::string, and only the held
    // field tells which one lies at the address.
    if (entry.held == Orvik::OM::HELD_COMPACT_TEXT)
        return TEXT_create(Member<Orvik::OM::CompactText>(object, entry).Get().c_str());
    return TEXT_create(Member<std::string>(object, entry).c_str());
}

void OM_set_text(Tag tag, const AttributeId& id, const TEXT_s* text) {
    Object* object = Live(tag);
    const ClassAttributeStruct& entry = Entry(object, id, {Orvik::OM::TYPE_STRING});
    if (!IsSingle(entry))
        GM_RAISE(Orvik::Error::OM_ERR_ATTRIBUTE_TYPE, "%s is an array", entry.name);
    // A null text is stored as an empty string.
    const std::string value(text ? TEXT_ask_utf8(text) : "");
    if (entry.held == Orvik::OM::HELD_COMPACT_TEXT)
        Orvik::OM::Store::Value(object, id, Member<Orvik::OM::CompactText>(object, entry), value);
    else
        Orvik::OM::Store::Value(object, id, Member<std::string>(object, entry), value);
}

int OM_ask_int(Tag tag, const AttributeId& id) {
    const Object* object = Live(tag);
    const ClassAttributeStruct& entry = Entry(object, id, {Orvik::OM::TYPE_INT32});
    if (!IsSingle(entry))
        GM_RAISE(Orvik::Error::OM_ERR_ATTRIBUTE_TYPE, "%s is an array", entry.name);
    return Member<std::int32_t>(object, entry);
}

void OM_set_int(Tag tag, const AttributeId& id, int value) {
    Object* object = Live(tag);
    const ClassAttributeStruct& entry = Entry(object, id, {Orvik::OM::TYPE_INT32});
    if (!IsSingle(entry))
        GM_RAISE(Orvik::Error::OM_ERR_ATTRIBUTE_TYPE, "%s is an array", entry.name);
    Orvik::OM::Store::Value(object, id, Member<std::int32_t>(object, entry), std::int32_t{value});
}

std::vector<int> OM_ask_ints(Tag tag, const AttributeId& id) {
    const Object* object = Live(tag);
    const ClassAttributeStruct& entry = Entry(object, id, {Orvik::OM::TYPE_INT32});
    // Single values are accepted too: count 0 gives a span of one element, count 3 a span of
    // three, and a variable array its current size. The result is a copy, so later writes do not
    // show in it.
    const auto values = Orvik::OM::Access::Elements<std::int32_t>(object, entry);
    return {values.begin(), values.end()};
}

double OM_ask_real(Tag tag, const AttributeId& id) {
    const Object* object = Live(tag);
    const ClassAttributeStruct& entry =
        Entry(object, id, {Orvik::OM::TYPE_REAL4, Orvik::OM::TYPE_REAL8});
    if (!IsSingle(entry))
        GM_RAISE(Orvik::Error::OM_ERR_ATTRIBUTE_TYPE, "%s is an array", entry.name);
    // A 4-byte real has to be read as a float and then widened; reading a double there would take
    // in the bytes after it.
    if (Orvik::OM::TypeCodeOf(entry.type) == Orvik::OM::TYPE_REAL4)
        return Member<float>(object, entry);
    return Member<double>(object, entry);
}

void OM_set_logical(Tag tag, const AttributeId& id, bool value) {
    Object* object = Live(tag);
    const ClassAttributeStruct& entry = Entry(object, id, {Orvik::OM::TYPE_LOGICAL});
    if (!IsSingle(entry))
        GM_RAISE(Orvik::Error::OM_ERR_ATTRIBUTE_TYPE, "%s is an array", entry.name);
    Orvik::OM::Store::Value(object, id, Member<bool>(object, entry), value);
}

Tag OM_ask_pointer(Tag tag, const AttributeId& id) {
    const Object* object = Live(tag);
    // Reference and tag attributes are both held as a Ref, so either code will do.
    const ClassAttributeStruct& entry =
        Entry(object, id, {Orvik::OM::TYPE_REFERENCE, Orvik::OM::TYPE_TAG});
    if (!IsSingle(entry))
        GM_RAISE(Orvik::Error::OM_ERR_ATTRIBUTE_TYPE, "%s is an array", entry.name);
    return Member<Orvik::OM::Ref>(object, entry).Get();
}

void OM_set_pointer(Tag tag, const AttributeId& id, Tag target) {
    Object* object = Live(tag);
    const ClassAttributeStruct& entry =
        Entry(object, id, {Orvik::OM::TYPE_REFERENCE, Orvik::OM::TYPE_TAG});
    if (!IsSingle(entry))
        GM_RAISE(Orvik::Error::OM_ERR_ATTRIBUTE_TYPE, "%s is an array", entry.name);
    Orvik::OM::SetReferencedObject(object, id, Member<Orvik::OM::Ref>(object, entry), target);
}

void OM_set_tag(Tag tag, const AttributeId& id, Tag target) { OM_set_pointer(tag, id, target); }

void OM_delete_referenced_object(Tag holder, const AttributeId& id) {
    const Tag target = OM_ask_pointer(holder, id);
    // With nothing referenced there is nothing to clear or delete, so the rollback scope is not
    // opened.
    if (target == NULL_TAG) return;
    const Orvik::OM::RollbackScope rollback;
    // The holder lets go before the target is deleted, so it no longer refers to the target at
    // that point. Both changes fall within the rollback scope above.
    OM_set_pointer(holder, id, NULL_TAG);
    // Looked up again because the target may no longer exist once the reference is cleared.
    if (TAG_ask_pointer_of_tag(target)) OM_delete_object(target);
}

std::vector<Tag> OM_ask_tags(Tag tag, const AttributeId& id) {
    const Object* object = Live(tag);
    const ClassAttributeStruct& entry =
        Entry(object, id, {Orvik::OM::TYPE_REFERENCE, Orvik::OM::TYPE_TAG});
    // A single null reference comes back as a list holding one NULL_TAG, not as an empty list.
    if (IsSingle(entry)) return {Member<Orvik::OM::Ref>(object, entry).Get()};
    return Member<Orvik::OM::RefVla>(object, entry).ToVector();
}

void OM_set_tags(Tag tag, const AttributeId& id, std::vector<Tag> targets) {
    Object* object = Live(tag);
    const ClassAttributeStruct& entry =
        Entry(object, id, {Orvik::OM::TYPE_REFERENCE, Orvik::OM::TYPE_TAG});
    // Stricter than OM_ask_tags, which also reads a single reference: only a variable list can
    // take a new number of targets.
    if (!Orvik::OM::Access::IsVariable(entry))
        GM_RAISE(Orvik::Error::OM_ERR_ATTRIBUTE_TYPE, "%s is not an array", entry.name);
    Orvik::OM::Store::RefAssign(object, id, Member<Orvik::OM::RefVla>(object, entry),
                                std::move(targets));
}

Tag OM_copy_object(Tag tag) {
    const Object* source = Live(tag);
    // OM_create_object is given only a class, so the scope is what names the source's part for the
    // copy; it has to be opened first.
    const Orvik::OM::CreationPartScope scope(source->GetOwningPart());
    const Tag copy = OM_create_object(source->GetClassId());
    Orvik::OM::OM_copy_attributes(TAG_ask_pointer_of_tag(copy), source);
    return copy;
}

bool OM_valid_pointer(const void* address) {
    if (!address) return false;
    // The tag read from the object must lead back to it: a deleted object's slot is empty.
    const Object* object = static_cast<const Object*>(address);
    // Comparing the pointers, not just testing for null, also rejects an address whose tag now
    // leads to a different object.
    return TAG_ask_pointer_of_tag(object->GetTag()) == object;
}
