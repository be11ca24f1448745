// Property values and lists.
#include "zentrak/property.hpp"

#include <string_view>

#include "zentrak/error.hpp"
#include "zentrak/str.hpp"

namespace Orvik::Property {

namespace {
// Supplies the words for the message that Require raises; the final return covers a number outside
// the enumerators.
const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Integer: return "integer";
        case Kind::Double: return "real";
        case Kind::Logical: return "logical";
        case Kind::UtfString: return "text";
        case Kind::IntegerVector: return "integer vector";
        case Kind::List: return "list";
        case Kind::Enum: return "enumeration";
        case Kind::Subobject: return "object";
    }
    return "unknown";
}
}  // namespace

Value Value::MakeInteger(int value) {
    Value made(Kind::Integer);
    made.m_integer = value;
    return made;
}
Value Value::MakeDouble(double value) {
    Value made(Kind::Double);
    made.m_double = value;
    return made;
}
Value Value::MakeLogical(bool value) {
    Value made(Kind::Logical);
    made.m_logical = value;
    return made;
}
Value Value::MakeTextString(UString value) {
    Value made(Kind::UtfString);
    made.m_text = std::move(value);
    return made;
}
Value Value::MakeIntegerVector(std::vector<int> values) {
    Value made(Kind::IntegerVector);
    made.m_integers = std::move(values);
    return made;
}
// A null list becomes an empty one, so GetList can dereference m_list without a check of its own.
Value Value::MakeList(std::unique_ptr<List> list) {
    Value made(Kind::List);
    made.m_list =
        list ? std::shared_ptr<const List>(std::move(list)) : std::make_shared<const List>();
    return made;
}

// Each getter calls this before it reads its field, since a value fills only the fields of its own
// kind. Nothing is converted: an Integer value read through GetDouble raises the error.
void Value::Require(Kind kind) const {
    if (m_kind != kind)
        GM_RAISE(Error::PROPERTY_ERR_BAD_KIND, "A %s property value was read as %s",
                 KindName(m_kind), KindName(kind));
}

int Value::GetInteger() const {
    Require(Kind::Integer);
    return m_integer;
}
double Value::GetDouble() const {
    Require(Kind::Double);
    return m_double;
}
bool Value::GetLogical() const {
    Require(Kind::Logical);
    return m_logical;
}
const UString& Value::GetTextString() const {
    Require(Kind::UtfString);
    return m_text;
}
const std::vector<int>& Value::GetIntegerVector() const {
    Require(Kind::IntegerVector);
    return m_integers;
}
const List& Value::GetList() const {
    Require(Kind::List);
    return *m_list;
}

int Value::GetEnum() const {
    Require(Kind::Enum);
    return m_integer;
}
// Takes two steps: the map turns the integer into a position, and the position picks the name.
// With names "a,b" numbered from 5, the value 6 gives position 1 and so "b". The result is null
// when the integer has no map entry or its position lies past the end of the names.
const UString* Value::GetEnumName() const {
    Require(Kind::Enum);
    const auto found = m_enumMap->find(m_integer);
    return found == m_enumMap->end() || found->second >= m_enumNames->size()
               ? nullptr
               : &(*m_enumNames)[found->second];
}
// The reverse of GetEnumName: walks the map until a name matches and reports that entry's integer.
// Without a match, *value is left untouched.
bool Value::FindEnumValue(const char* name, int* value) const {
    Require(Kind::Enum);
    for (const auto& [integer, position] : *m_enumMap) {
        if (position < m_enumNames->size() &&
            STR_compare_i((*m_enumNames)[position].utf8_str(), name) == 0) {
            *value = integer;
            return true;
        }
    }
    return false;
}
void* Value::GetSubobject() const {
    Require(Kind::Subobject);
    return m_object;
}
const UString& Value::GetClassName() const {
    Require(Kind::Subobject);
    return m_className;
}

// The value isn't checked against the map, so an integer without an entry is accepted here and
// GetEnumName later returns null for it.
Enum::Enum(std::shared_ptr<const StringVector> names, std::shared_ptr<const EnumMap> map, int value)
    : Value(Kind::Enum) {
    if (!names || !map) GM_INTERNAL("Property::Enum: no name list or map");
    m_enumNames = std::move(names);
    m_enumMap = std::move(map);
    m_integer = value;
}

// Makes another choice from the same enumeration: the copy brings along the names and map of the
// given value, and only the integer changes. The kind is checked after the copy, on the copied
// value.
Enum::Enum(const Value& like, int value) : Value(like) {
    Require(Kind::Enum);
    m_integer = value;
}

// Splits at each comma and trims nothing: "a,,b" gives "a", an empty name and "b", and a trailing
// comma adds an empty name at the end. Null or empty text gives no names at all.
std::shared_ptr<const StringVector> Enum::CreateStringVector(const char* commaSeparated) {
    auto names = std::make_shared<StringVector>();
    if (!commaSeparated || !*commaSeparated) return names;
    std::string_view rest(commaSeparated);
    for (;;) {
        const std::size_t comma = rest.find(',');
        // After the last comma, find returns npos and substr takes all that remains, so the final
        // name is stored before the loop ends.
        names->emplace_back(std::string(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return names;
}

// Numbers the names consecutively: three names with first 10 map 10 to position 0, 11 to 1 and 12
// to 2.
std::shared_ptr<const EnumMap> Enum::CreateEnumMap(const StringVector& names, int first) {
    auto map = std::make_shared<EnumMap>();
    for (std::size_t i = 0; i < names.size(); ++i) map->emplace(first + static_cast<int>(i), i);
    return map;
}

// Pairs names and values by position, so both must have the same length: values 3 and 7 map to
// positions 0 and 1.
std::shared_ptr<const EnumMap> Enum::CreateEnumMap(const StringVector& names,
                                                   const std::vector<int>& values) {
    if (values.size() != names.size())
        GM_INTERNAL("Property::Enum: %zu names but %zu values", names.size(), values.size());
    auto map = std::make_shared<EnumMap>();
    for (std::size_t i = 0; i < names.size(); ++i) map->emplace(values[i], i);
    return map;
}

void List::Append(Tag owner, OM::ClassId ownerClass, UString name, UString displayName, Value value,
                  int source, void (*callback)(const Property&)) {
    // Runs before the push, while the size is still the new property's position and the name
    // hasn't been moved from. For a repeated name the index keeps the earlier position, so lookups
    // go on finding the first property.
    m_index.try_emplace(name.utf8_str(), m_properties.size());
    m_properties.push_back(Property{owner, ownerClass, std::move(name), std::move(displayName),
                                    std::move(value), source, callback});
}

const Property* List::GetProperty(const UString& name) const {
    const auto found = m_index.find(name.utf8_str());
    return found == m_index.end() ? nullptr : &m_properties[found->second];
}

// An existing property keeps its owner, display name, source and callback; only its value is
// replaced. An unknown name is appended with no owner or callback, and the name doubles as the
// display name.
void List::SetValue(const UString& name, Value value) {
    const auto found = m_index.find(name.utf8_str());
    if (found != m_index.end()) {
        m_properties[found->second].value = std::move(value);
        return;
    }
    Append(NULL_TAG, 0, name, name, std::move(value), 0, nullptr);
}

Owner::~Owner() = default;

}  // namespace Orvik::Property
