/*
 * Sets a property of an object from a text, through a registry of property owners keyed by class
 * name. An owner can pass a call on to the owner of its superclass, which the registry finds by
 * name at call time, so the order of registration does not matter. The host's own owners just
 * record the call and pass it on. To set a value, the object's class name leads to its owner, the
 * property's present value tells which kind of text to expect, and the parsed value goes to the
 * same owner.
 */
#include "kandor/property_mapper.hpp"

#include <charconv>
#include <cstring>
#include <system_error>
#include <unordered_map>

#include "hostrel/builder.hpp"
#include "hostrel/entity.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/session.hpp"
#include "zentrak/str.hpp"

namespace Orvik::JAM {

namespace {

struct Entry {
    TaggedObjectPropertyOwner* owner;
    std::string superclass;
};
// Both maps describe the same registrations: byName leads from a class to its owner, names from an
// owner back to its class, which the walk up the chain needs. They must change together.
struct State {
    std::unordered_map<std::string, Entry> byName;
    std::unordered_map<const TaggedObjectPropertyOwner*, std::string> names;
    std::vector<std::string> hostTrace;
};
// Made on first use, since owners register during static initialisation, and never deleted, since
// the destructors of static owners still unregister here at program exit.
State& S() {
    static State& state = *new State;
    return state;
}
// Clears just the trace: the static owners register once per process, so dropping the registry
// would lose them for later sessions.
const bool kResetRegistered = (Host::AddSessionReset([] { S().hostTrace.clear(); }), true);

// The host's owners declare no property of their own: they pass on up the chain, and the last
// one knows nothing.
class HostOwner : public TaggedObjectPropertyOwner {
public:
    HostOwner(const char* name, const char* superclass) : m_name(name) {
        PropertyMapper::RegisterPropertyOwner(name, superclass, this);
    }
    void GetProperties(OM::TaggedObject* object, Property::List& list) override {
        Trace("GetProperties", "");
        if (auto* super = PropertyMapper::GetSuperclassOwner(this))
            super->GetProperties(object, list);
    }
    void SetProperties(OM::TaggedObject* object, const Property::List& list) override {
        Trace("SetProperties", "");
        if (auto* super = PropertyMapper::GetSuperclassOwner(this))
            super->SetProperties(object, list);
    }
    std::unique_ptr<Property::Value> GetProperty(OM::TaggedObject* object,
                                                 const char* name) override {
        Trace("GetProperty", name);
        auto* super = PropertyMapper::GetSuperclassOwner(this);
        return super ? super->GetProperty(object, name) : nullptr;
    }
    int SetProperty(OM::TaggedObject* object, const char* name,
                    const Property::Value& value) override {
        Trace("SetProperty", name);
        auto* super = PropertyMapper::GetSuperclassOwner(this);
        return super ? super->SetProperty(object, name, value) : Error::JAM_ERR_NO_SUCH_PROPERTY;
    }

private:
    // A GetProperty call for X on Annotations.StyleBuilder leaves "Annotations.StyleBuilder
    // GetProperty X", then the same for Builder and TaggedObject as it moves up.
    void Trace(const char* operation, const char* property) {
        std::string line = m_name + " " + operation;
        if (property && *property) line += std::string(" ") + property;
        S().hostTrace.push_back(std::move(line));
    }
    std::string m_name;
};

HostOwner g_taggedObject("TaggedObject", "");
HostOwner g_builder("Builder", "TaggedObject");
HostOwner g_displayable("DisplayableObject", "TaggedObject");
HostOwner g_annotation("Annotations.Annotation", "DisplayableObject");
HostOwner g_styleBuilder("Annotations.StyleBuilder", "Builder");

}  // namespace

TaggedObjectPropertyOwner::~TaggedObjectPropertyOwner() {
    PropertyMapper::UnregisterPropertyOwner(this);
}

void PropertyMapper::RegisterPropertyOwner(const char* name, const char* superclass,
                                           TaggedObjectPropertyOwner* owner) {
    if (!name || !*name || !owner)
        GM_RAISE(Error::JAM_ERR_BAD_OWNER, "A property owner needs a name and an owner");
    // A second owner for a class is refused before names is filled, so its destructor finds
    // nothing to unregister and the first owner stays.
    const auto [at, added] =
        S().byName.try_emplace(name, Entry{owner, superclass ? superclass : ""});
    if (!added)
        GM_RAISE(Error::JAM_ERR_BAD_OWNER, "The class %s has a property owner already", name);
    S().names.emplace(owner, name);
}

void PropertyMapper::UnregisterPropertyOwner(const TaggedObjectPropertyOwner* owner) {
    const auto named = S().names.find(owner);
    if (named == S().names.end()) return;
    // The class name is a string inside the names entry, so that entry has to go last.
    S().byName.erase(named->second);
    S().names.erase(named);
}

TaggedObjectPropertyOwner* PropertyMapper::GetPropertyOwner(const char* name) {
    const auto found = name ? S().byName.find(name) : S().byName.end();
    return found == S().byName.end() ? nullptr : found->second.owner;
}

TaggedObjectPropertyOwner* PropertyMapper::GetSuperclassOwner(
    const TaggedObjectPropertyOwner* owner) {
    const auto named = S().names.find(owner);
    if (named == S().names.end()) return nullptr;
    // A superclass without a registered owner gives null, which is how a chain ends.
    return GetPropertyOwner(S().byName.at(named->second).superclass.c_str());
}

const std::vector<std::string>& PropertyMapper::HostOwnerTrace() { return S().hostTrace; }

}  // namespace Orvik::JAM

namespace {

using namespace Orvik;

// The name arrives as an allocated text, copied and released here. An object that is neither
// builder nor entity gives an empty name, which registration refuses, so no owner is found for it.
std::string JournalClassName(OM::TaggedObject* object) {
    char* name = nullptr;
    if (auto* builder = dynamic_cast<JAX_BASE_BUILDER*>(object))
        name = builder->ask_journal_class_name();
    else if (auto* entity = dynamic_cast<RM_entity*>(object))
        name = entity->ask_journal_class_name();
    std::string copy = name ? name : "";
    SM_free(name);
    return copy;
}

[[noreturn]] void BadText(const char* property, const char* value, const char* kind) {
    GM_RAISE(Error::JAM_ERR_BAD_VALUE_TEXT, "The value \"%s\" of %s is no %s", value, property,
             kind);
}

template <typename Number>
Number ReadNumber(const char* property, const char* value, const char* kind) {
    Number number{};
    const char* end = value + std::strlen(value);
    const auto [at, error] = std::from_chars(value, end, number);
    // The whole text must be the number: "12" reads as 12, while "12mm" stops at the first m and
    // is refused, as are an empty text, a leading space and a value out of the type's range.
    if (error != std::errc() || at != end || at == value) BadText(property, value, kind);
    return number;
}

Property::Value Parse(const Property::Value& like, const char* property, const char* value) {
    switch (like.GetKind()) {
        case Property::Kind::Integer:
            return Property::Integer(ReadNumber<int>(property, value, "integer"));
        case Property::Kind::Double:
            return Property::Double(ReadNumber<double>(property, value, "real"));
        case Property::Kind::Logical:
            if (STR_compare_i(value, "true") == 0 || std::strcmp(value, "1") == 0)
                return Property::Logical(true);
            if (STR_compare_i(value, "false") == 0 || std::strcmp(value, "0") == 0)
                return Property::Logical(false);
            BadText(property, value, "logical");
        case Property::Kind::UtfString: {
            Property::UtfString text;
            text.SetTextString(UString(value));
            return text;
        }
        case Property::Kind::Enum: {
            int integer = 0;
            // A member name is tried first, then a whole number, so an enumeration value can be
            // given either way.
            if (!like.FindEnumValue(value, &integer))
                integer = ReadNumber<int>(property, value, "member of its enumeration");
            return Property::Enum(like, integer);
        }
        default: BadText(property, value, "settable kind");
    }
}

}  // namespace

void JAM_set_named_attribute_value(Orvik::OM::TaggedObject* object, const char* property,
                                   const char* value) {
    if (!object || !property || !value)
        GM_RAISE(Error::JAM_ERR_NO_SUCH_PROPERTY,
                 "A named value needs an object, a name and a text");
    const std::string className = JournalClassName(object);
    auto* owner = JAM::PropertyMapper::GetPropertyOwner(className.c_str());
    if (!owner)
        GM_RAISE(Error::JAM_ERR_NO_SUCH_PROPERTY, "The class %s has no property owner",
                 className.c_str());
    // Read first for two reasons: null shows that the owner does not know the property, and the
    // value's kind steers Parse.
    const std::unique_ptr<Property::Value> current = owner->GetProperty(object, property);
    if (!current)
        GM_RAISE(Error::JAM_ERR_NO_SUCH_PROPERTY, "The class %s has no property %s",
                 className.c_str(), property);
    // Parse runs before SetProperty is entered, so a text that does not fit raises without any
    // attempt to set the property.
    const int status = owner->SetProperty(object, property, Parse(*current, property, value));
    if (status != 0)
        GM_RAISE(status, "The property %s of %s was not set", property, className.c_str());
}
