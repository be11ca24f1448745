/*
 * Serves an automation class's properties by name, from a static table of readers and writers. The
 * constructor indexes the table by name and registers the owner; after that Read turns a getter's
 * result into a property value, and SetProperty picks the writer by kind. Whatever the table
 * cannot answer goes to the superclass owner, so a request climbs the class chain. A nonzero
 * status from a reader or writer is raised as an error instead of being returned.
 */
#include "table/no/ind/journal_property_owner.hpp"

#include "zentrak/error.hpp"
#include "zentrak/text.hpp"

namespace Orvik::Table::Journal {

namespace {

[[noreturn]] void PropertyError(int status) { GM_RAISE(status, "prop err"); }

void Check(int status) {
    if (status != 0) PropertyError(status);
}

}  // namespace

PropertyOwner::PropertyOwner(const char* name, const char* superclass,
                             std::span<const OwnedProperty> properties)
    : m_properties(properties), m_enums(properties.size()) {
    for (std::size_t i = 0; i < properties.size(); ++i) {
        // Both spellings lead to the same table index. The map ignores case and emplace keeps the
        // first entry, so a later property whose name differs only in case would not be found by
        // name.
        m_byName.emplace(properties[i].name, i);
        if (properties[i].otherName) m_byName.emplace(properties[i].otherName, i);
    }
    JAM::PropertyMapper::RegisterPropertyOwner(name, superclass, this);
}

const OwnedProperty* PropertyOwner::Find(const char* name) const {
    // A null name is answered here, before the map's comparison could see it.
    const auto found = name ? m_byName.find(name) : m_byName.end();
    return found == m_byName.end() ? nullptr : &m_properties[found->second];
}

// Builds the enumeration once per table index and keeps it in m_enums. The cached object carries
// the value 0 and serves as a pattern: Read combines it with the value it has just read.
const Property::Enum& PropertyOwner::EnumOf(std::size_t index) {
    auto& cached = m_enums[index];
    if (!cached) {
        auto names = Property::Enum::CreateStringVector(m_properties[index].values);
        const std::span<const int> integers = m_properties[index].integers;
        // The map is built from the names while this function still holds them; they are moved
        // away two statements later, so the order matters.
        auto map = Property::Enum::CreateEnumMap(
            *names, std::vector<int>(integers.begin(), integers.end()));
        cached = std::make_unique<Property::Enum>(std::move(names), std::move(map), 0);
    }
    return *cached;
}

// Without an object no reader is called and the kind's starting value is returned: 0, false, or a
// null text or object. GetProperties relies on this to list the properties of no object. The
// variant held in read must fit the kind, or std::get throws.
std::unique_ptr<Property::Value> PropertyOwner::Read(OM::TaggedObject* object, std::size_t index) {
    const OwnedProperty& p = m_properties[index];
    switch (p.kind) {
        case OwnedKind::Enum: {
            int value = 0;
            if (object) Check(std::get<IntReader>(p.read)(object, &value));
            return std::make_unique<Property::Enum>(EnumOf(index), value);
        }
        case OwnedKind::Integer: {
            int value = 0;
            if (object) Check(std::get<IntReader>(p.read)(object, &value));
            return std::make_unique<Property::Integer>(value);
        }
        case OwnedKind::Double: {
            double value = 0;
            if (object) Check(std::get<DoubleReader>(p.read)(object, &value));
            return std::make_unique<Property::Double>(value);
        }
        case OwnedKind::Logical: {
            bool value = false;
            if (object) Check(std::get<LogicalReader>(p.read)(object, &value));
            return std::make_unique<Property::Logical>(value);
        }
        case OwnedKind::Text: {
            TEXT_s* text = nullptr;
            const int status = object ? std::get<TextReader>(p.read)(object, &text) : 0;
            // Taken over before the status is judged, so a failing getter's text goes too.
            const TEXT_owned_t owned(text);
            Check(status);
            auto value = std::make_unique<Property::UtfString>();
            value->SetTextString(text);
            return value;
        }
        case OwnedKind::Object: {
            void* found = nullptr;
            if (object) Check(std::get<ObjectReader>(p.read)(object, &found));
            auto value = std::make_unique<Property::Subobject>();
            value->SetSubobject(found);
            value->SetClassName(p.className);
            return value;
        }
    }
    return nullptr;
}

void PropertyOwner::GetProperties(OM::TaggedObject* object, Property::List& list) {
    for (std::size_t i = 0; i < m_properties.size(); ++i)
        list.SetValue(m_properties[i].name, *Read(object, i));
    if (auto* super = JAM::PropertyMapper::GetSuperclassOwner(this))
        super->GetProperties(object, list);
}

void PropertyOwner::SetProperties(OM::TaggedObject* object, const Property::List& list) {
    for (const OwnedProperty& p : m_properties) {
        // SetProperty would pass a read-only name on to the superclass owner, which gets the whole
        // list below anyway.
        if (std::holds_alternative<std::monostate>(p.write)) continue;
        // A name the list lacks is left as it is.
        if (const Property::Property* held = list.GetProperty(p.name))
            SetProperty(object, p.name, held->value);
    }
    if (auto* super = JAM::PropertyMapper::GetSuperclassOwner(this))
        super->SetProperties(object, list);
}

std::unique_ptr<Property::Value> PropertyOwner::GetProperty(OM::TaggedObject* object,
                                                            const char* name) {
    // An owner with an empty table does not judge a null object itself but leaves that to the
    // superclass owner.
    if (!m_properties.empty()) {
        if (!object) GM_RAISE(PROPERTY_ERR_NULL_OBJECT, "null ptr");
        if (const OwnedProperty* p = Find(name))
            return Read(object, static_cast<std::size_t>(p - m_properties.data()));
    }
    auto* super = JAM::PropertyMapper::GetSuperclassOwner(this);
    return super ? super->GetProperty(object, name) : nullptr;
}

int PropertyOwner::SetProperty(OM::TaggedObject* object, const char* name,
                               const Property::Value& value) {
    const OwnedProperty* p = Find(name);
    // A read-only property is treated like an unknown name: the superclass owner may still accept
    // it, and without one the answer is JAM_ERR_NO_SUCH_PROPERTY.
    if (!p || std::holds_alternative<std::monostate>(p->write)) {
        auto* super = JAM::PropertyMapper::GetSuperclassOwner(this);
        return super ? super->SetProperty(object, name, value) : Error::JAM_ERR_NO_SUCH_PROPERTY;
    }
    switch (p->kind) {
        case OwnedKind::Enum: Check(std::get<IntWriter>(p->write)(object, value.GetEnum())); break;
        case OwnedKind::Integer:
            Check(std::get<IntWriter>(p->write)(object, value.GetInteger()));
            break;
        case OwnedKind::Double:
            Check(std::get<DoubleWriter>(p->write)(object, value.GetDouble()));
            break;
        case OwnedKind::Logical:
            Check(std::get<LogicalWriter>(p->write)(object, value.GetLogical()));
            break;
        case OwnedKind::Text: {
            // Holds the converted text until the writer has returned, also when Check raises.
            const TEXT_owned_t text(value.GetTextString().ToText());
            Check(std::get<TextWriter>(p->write)(object, text.get()));
            break;
        }
        case OwnedKind::Object: break;  // objects are read-only
    }
    return 0;
}

}  // namespace Orvik::Table::Journal
