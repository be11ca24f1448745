/*
 * Gives objects a user name without touching the objects themselves: a separate holder object
 * refers to the named object and stores the name. From object to name the way goes through the
 * object's referrers; from name to objects it goes through an in-memory index filled whenever a
 * holder is stored or loaded. Index entries are never corrected, so Find checks each one against
 * the live holder.
 */
#include "zentrak/user_name.hpp"

#include <cstddef>
#include <map>
#include <set>
#include <string>

#include "zentrak/host_class.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik::OM {

namespace {

constinit ClassId UserObjectNameHolderClassId = 0;

// One per named object; found from the object through the reverse index.
class UserObjectNameHolder : public StorableObject {
public:
    using StorableObject::StorableObject;
    static AttributeId objectAttId;
    static AttributeId nameAttId;
    Tag named() const { return m_object.Get(); }
    const std::string& name() const { return m_name; }
    // The reference is set just when it differs, so a renaming touches the name alone. The holder
    // is added under its new name and stays listed under the old one.
    void store(Tag object, const std::string& name) {
        if (m_object.Get() != object) SetReferencedObject(this, objectAttId, m_object, object);
        Store::Value(this, nameAttId, m_name, name);
        Index();
    }
    void post_load() override { Index(); }
    // An empty name is not indexed, so Find with an empty name gives nothing.
    void Index() const {
        if (!m_name.empty()) ByName()[m_name].push_back(GetTag());
    }
    static std::map<std::string, std::vector<Tag>>& ByName() {
        static std::map<std::string, std::vector<Tag>> names;
        return names;
    }
    static const ClassAttributeStruct* AttributeTable() {
        static const ClassAttributeStruct table[] = {
            HostAttribute(&UserObjectNameHolderClassId, &objectAttId, "object", 1001,
                          offsetof(UserObjectNameHolder, m_object), TypeWord(TYPE_TAG),
                          STORAGE_REFERENCE),
            HostAttribute(&UserObjectNameHolderClassId, &nameAttId, "name", 1002,
                          offsetof(UserObjectNameHolder, m_name), TypeWord(TYPE_STRING),
                          STORAGE_STRING | STORAGE_VARIABLE),
        };
        return table;
    }

private:
    Ref m_object;
    std::string m_name;
};

constinit AttributeId UserObjectNameHolder::objectAttId{};
constinit AttributeId UserObjectNameHolder::nameAttId{};

// The index is filled with tags of the running session, so it is emptied with it.
[[maybe_unused]] const bool reset =
    (Host::AddSessionReset([] { UserObjectNameHolder::ByName().clear(); }), true);

struct Registration {
    HostClassRegistrations classes{RegisterHostClass<UserObjectNameHolder>(
        "Orvik::OM::UserObjectNameHolder", UserObjectNameHolderClassId, 10,
        "Orvik::OM::StorableObject", "Orvik::OM::UserObjectName", 2,
        UserObjectNameHolder::AttributeTable())};
} registration;

// Referrers can be of other classes, which the cast turns into null; the tag comparison then makes
// sure that the holder names this very object.
UserObjectNameHolder* HolderOf(Tag object) {
    if (object == NULL_TAG) return nullptr;
    for (const Tag referrer : OM_ask_referrers(object)) {
        auto* holder = dynamic_cast<UserObjectNameHolder*>(TAG_ask_pointer_of_tag(referrer));
        if (holder && holder->named() == object) return holder;
    }
    return nullptr;
}

}  // namespace

UString UserObjectName::Get(Tag object) {
    const UserObjectNameHolder* holder = HolderOf(object);
    return holder ? UString(holder->name()) : UString();
}

void UserObjectName::Set(Tag object, const UString& name) {
    const Object* named = object == NULL_TAG ? nullptr : TAG_ask_pointer_of_tag(object);
    // Covers both NULL_TAG and a tag that no longer leads to an object.
    if (!named) ThrowDeletedTagError(object, "named object");
    UserObjectNameHolder* holder = HolderOf(object);
    if (!holder) {
        // Clearing a name that was never set creates no holder. An existing holder is kept and
        // stores the empty name.
        if (name.empty()) return;
        // The holder is created in the part that owns the named object, whatever the current
        // creation part is.
        const CreationPartScope scope(named->GetOwningPart());
        holder = static_cast<UserObjectNameHolder*>(
            ObjectFactory::CreateObject(UserObjectNameHolderClassId, 1, nullptr));
    }
    holder->store(object, name.utf8_str());
}

// Returns the named objects, not their holders, in the order in which the index met them.
std::vector<Tag> UserObjectName::Find(const UString& name) {
    std::vector<Tag> found;
    const auto entry = UserObjectNameHolder::ByName().find(name.utf8_str());
    if (entry == UserObjectNameHolder::ByName().end()) return found;
    // The index only grows; what undo, renaming or deletion changed is checked here.
    std::set<Tag> seen;
    for (const Tag tag : entry->second) {
        const auto* holder = dynamic_cast<UserObjectNameHolder*>(TAG_ask_pointer_of_tag(tag));
        // A holder renamed from A to B and back to A is listed twice under A; the set lets it
        // through once. The insertion comes last, so that just entries passing the other checks
        // are recorded.
        if (holder && holder->name() == name.utf8_str() &&
            TAG_ask_pointer_of_tag(holder->named()) && seen.insert(tag).second)
            found.push_back(holder->named());
    }
    return found;
}

}  // namespace Orvik::OM

#pragma GCC diagnostic pop
