// User attributes as objects of the carrying object's part: one set per carrier, naming one
// object per attribute, so part files, undo and rollback carry them. A set goes with its carrier.
#include "hostrel/user_attributes.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "zentrak/error.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"
#include "zentrak/user_name.hpp"

#pragma GCC diagnostic push
// Attribute positions are member offsets in these single-inheritance classes.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

using namespace Orvik::OM;

// Constant initialisation gives both ids their zero before any dynamic initialiser runs, so the
// registration further down can use them without a later initialisation wiping the result.
constinit ClassId UserAttributeClassId = 0;
constinit ClassId UserAttributeSetClassId = 0;

class UserAttribute : public StorableObject {
public:
    using StorableObject::StorableObject;
    static AttributeId titleAttId, typeAttId, numberAttId, textAttId;
    std::string m_title;
    std::int32_t m_type = ES_ATTR_TYPE_STRING;
    double m_number = 0.0;
    std::string m_text;

    ES_attribute_value_t Value() const { return {m_type, m_number, m_text}; }
    // Writes type, number and text together, so nothing of the former value survives a change of
    // type: a held text "M6" overwritten by number 2.5 with empty text reads back as 2.5 and "".
    // Each member goes through the object manager with its attribute id rather than by plain
    // assignment. The name before :: is looked up among types and namespaces only, so this
    // function's own name does not get in the way.
    void Store(const ES_attribute_value_t& value) {
        Store::Value(this, typeAttId, m_type, std::int32_t{value.type});
        Store::Value(this, numberAttId, m_number, value.number);
        Store::Value(this, textAttId, m_text, value.text);
    }
    static const ClassAttributeStruct* AttributeTable() {
        // Static, because callers receive a bare pointer into it. That pointer carries no length,
        // so the count given at registration has to equal the number of entries here.
        static const std::array table{
            HostAttribute(&UserAttributeClassId, &titleAttId, "title", 1001,
                          offsetof(UserAttribute, m_title), TypeWord(TYPE_STRING), STORAGE_STRING),
            HostAttribute(&UserAttributeClassId, &typeAttId, "type", 1002,
                          offsetof(UserAttribute, m_type), TypeWord(TYPE_INT32)),
            HostAttribute(&UserAttributeClassId, &numberAttId, "number", 1003,
                          offsetof(UserAttribute, m_number), TypeWord(TYPE_REAL8)),
            HostAttribute(&UserAttributeClassId, &textAttId, "text", 1004,
                          offsetof(UserAttribute, m_text), TypeWord(TYPE_STRING), STORAGE_STRING),
        };
        return table.data();
    }
};

class UserAttributeSet : public StorableObject {
public:
    using StorableObject::StorableObject;
    static AttributeId carrierAttId, attributesAttId;
    Ref m_carrier;
    RefVla m_attributes;  // in the order they were added

    // Linear search with an exact, case-sensitive comparison. An entry whose tag no longer leads
    // to an attribute is skipped, since the cast of a null pointer gives null.
    UserAttribute* Find(const std::string& title) const {
        for (const Tag tag : m_attributes) {
            auto* attribute = dynamic_cast<UserAttribute*>(TAG_ask_pointer_of_tag(tag));
            if (attribute && attribute->m_title == title) return attribute;
        }
        return nullptr;
    }
    // The attributes go with their carrier.
    int on_reference_deleted(Object*, const AttributeId& attribute) override {
        // Only the loss of the carrier ends the set; a deleted entry of the attribute list is left
        // to the default handling.
        if (!(attribute == carrierAttId)) return REFERENCE_ACTION_NONE;
        // Copied first, because the list is a member of the set that the next statement deletes.
        // After that deletion no member may be touched; the loop works on the local copy and asks
        // again whether each attribute still exists.
        const std::vector<Tag> attributes = m_attributes.ToVector();
        OM_delete_object(GetTag());
        for (const Tag tag : attributes)
            if (TAG_ask_pointer_of_tag(tag)) OM_delete_object(tag);
        return REFERENCE_ACTION_REMOVED;
    }
    static const ClassAttributeStruct* AttributeTable() {
        static const std::array table{
            HostAttribute(&UserAttributeSetClassId, &carrierAttId, "carrier", 2001,
                          offsetof(UserAttributeSet, m_carrier), TypeWord(TYPE_REFERENCE),
                          STORAGE_REFERENCE),
            HostAttribute(&UserAttributeSetClassId, &attributesAttId, "attributes", 2002,
                          offsetof(UserAttributeSet, m_attributes),
                          TypeWord(TYPE_REFERENCE, COUNT_VARIABLE), STORAGE_VARIABLE),
        };
        return table.data();
    }
};

constinit AttributeId UserAttribute::titleAttId{}, UserAttribute::typeAttId{},
    UserAttribute::numberAttId{}, UserAttribute::textAttId{};
constinit AttributeId UserAttributeSet::carrierAttId{}, UserAttributeSet::attributesAttId{};

// Registers both classes during static initialisation. The 4 and the 2 are the lengths of the two
// attribute tables and must change with them.
struct Registration {
    HostClassRegistrations classes{
        RegisterHostClass<UserAttribute>("Orvik::RM_user_attribute", UserAttributeClassId, 1000,
                                         "Orvik::OM::StorableObject", "Orvik::RM_ATTR", 4,
                                         UserAttribute::AttributeTable()),
        RegisterHostClass<UserAttributeSet>("Orvik::RM_user_attribute_set", UserAttributeSetClassId,
                                            2000, "Orvik::OM::StorableObject", "Orvik::RM_ATTR", 2,
                                            UserAttributeSet::AttributeTable())};
} registration;

// Where each carrier's set was last found: checked at every use, so undo, loads and deletions
// need not keep it; a carrier with many referrers is not walked at every read.
std::unordered_map<Tag, Tag>& Found() {
    // Local to the function, so the map is built at first use, whichever initialiser or caller
    // comes first.
    static std::unordered_map<Tag, Tag> found;
    return found;
}
[[maybe_unused]] const bool reset = (Orvik::Host::AddSessionReset([] { Found().clear(); }), true);

bool Alive(Tag object) { return object != NULL_TAG && TAG_ask_pointer_of_tag(object); }

// Accepts a tag only if it leads to a live set that still refers to this carrier. This one test
// serves both the remembered tags and the referrer walk, where objects of other classes turn up
// too.
UserAttributeSet* Matching(Tag tag, Tag carrier) {
    auto* set = dynamic_cast<UserAttributeSet*>(TAG_ask_pointer_of_tag(tag));
    return set && set->m_carrier.Get() == carrier ? set : nullptr;
}

// The carrier's set; null when it has no attributes.
UserAttributeSet* SetOf(Tag carrier) {
    if (!Alive(carrier)) return nullptr;
    // A remembered tag that fails the test is not erased; the search continues below and
    // overwrites the entry if it finds a set.
    const auto cached = Found().find(carrier);
    if (cached != Found().end())
        if (UserAttributeSet* set = Matching(cached->second, carrier)) return set;
    // Most objects carry no attributes: answered without a look at their referrers.
    if (OM_ask_nm_referrer_entries_of_class(carrier, UserAttributeSetClassId) == 0) return nullptr;
    for (const Tag referrer : OM_ask_referrer_entries(carrier))
        if (UserAttributeSet* set = Matching(referrer, carrier)) {
            Found()[carrier] = referrer;
            return set;
        }
    return nullptr;
}

// The carrier must be live, since its pointer is used without a test; both callers check first. An
// existing title is updated in place, keeping its object and its position in the list.
void Put(Tag carrier, const std::string& title, const ES_attribute_value_t& value) {
    const Object* object = TAG_ask_pointer_of_tag(carrier);
    UserAttributeSet* set = SetOf(carrier);
    if (UserAttribute* held = set ? set->Find(title) : nullptr) return held->Store(value);
    // New objects are created in the carrier's part, not in whatever part is current, so they are
    // stored together with it.
    const CreationPartScope scope(object->GetOwningPart());
    if (!set) {
        set = static_cast<UserAttributeSet*>(
            TAG_ask_pointer_of_tag(OM_create_object(UserAttributeSetClassId)));
        // This reference is what makes the set findable: it turns the set into a referrer of the
        // carrier, which SetOf relies on once the remembered tag is gone.
        SetReferencedObject(set, UserAttributeSet::carrierAttId, set->m_carrier, carrier);
        Found()[carrier] = set->GetTag();
    }
    auto* attribute =
        static_cast<UserAttribute*>(TAG_ask_pointer_of_tag(OM_create_object(UserAttributeClassId)));
    Store::Value(attribute, UserAttribute::titleAttId, attribute->m_title, title);
    attribute->Store(value);
    // Inserting at the current size appends: with two attributes held, the new one goes to index
    // 2.
    Store::RefInsert(set, UserAttributeSet::attributesAttId, set->m_attributes,
                     static_cast<int>(set->m_attributes.size()), attribute->GetTag());
}

}  // namespace

#pragma GCC diagnostic pop

void ES_add_attribute(Tag object, const char* title, const ES_attribute_value_t& value) {
    if (!Alive(object)) ThrowDeletedTagError(object, "object");
    // ES_ATTR_TYPE_ANY is a wildcard for reading only and is refused here, as are a null and an
    // empty title.
    if (!title || !*title ||
        (value.type != ES_ATTR_TYPE_NUMBER && value.type != ES_ATTR_TYPE_STRING &&
         value.type != ES_ATTR_TYPE_USER_STRING))
        GM_RAISE(Orvik::Error::ES_ERR_BAD_ATTRIBUTE, "bad user attribute \"%s\" of type %d",
                 title ? title : "", value.type);
    Put(object, title, value);
}

bool ES_read_att_by_title(Tag object, const char* title, int type, ES_attribute_value_t* value) {
    if (!title) return false;
    const UserAttributeSet* set = SetOf(object);
    const UserAttribute* found = set ? set->Find(title) : nullptr;
    if (!found) return false;
    const int held = found->m_type;
    // The string match works one way: asking for a user string also accepts a held string, but
    // asking for a string does not accept a held user string.
    const bool matches = type == ES_ATTR_TYPE_ANY || type == held ||
                         (type == ES_ATTR_TYPE_USER_STRING && held == ES_ATTR_TYPE_STRING);
    if (!matches) return false;
    // A null value turns the call into a test for presence. On a false return the caller's value
    // is left untouched.
    if (value) *value = found->Value();
    return true;
}

void ES_copy_all_attributes(Tag source, Tag destination, bool replace) {
    if (!Alive(destination)) ThrowDeletedTagError(destination, "object");
    // Copying an object onto itself does nothing, and a deleted source counts as one without
    // attributes, whereas a deleted destination has already raised an error.
    const UserAttributeSet* set = source == destination ? nullptr : SetOf(source);
    if (!set) return;
    std::vector<std::pair<std::string, ES_attribute_value_t>> copied;
    for (const Tag tag : set->m_attributes)
        if (const auto* attribute = dynamic_cast<const UserAttribute*>(TAG_ask_pointer_of_tag(tag)))
            copied.emplace_back(attribute->m_title, attribute->Value());
    const UserAttributeSet* target = SetOf(destination);
    // With source A=1, B=2 and destination A=9, the result is A=9, B=2 without replace and A=1,
    // B=2 with it. A null target means the destination started without a set, so every title is
    // written and the first Put creates the set.
    for (const auto& [title, value] : copied)
        if (replace || !target || !target->Find(title)) Put(destination, title, value);
}

void Orvik::Attr::CopyUserAttributes(Tag from, Tag to, bool replace) {
    ES_copy_all_attributes(from, to, replace);
}

void Orvik::Attr::UserName::Set(Tag object, const UString& name) {
    Orvik::OM::UserObjectName::Set(object, name);
}
