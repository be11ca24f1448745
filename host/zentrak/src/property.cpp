// Property values and lists.
#include "zentrak/property.hpp"

#include <algorithm>

#include "zentrak/error.hpp"

namespace Orvik::Property {

namespace {
const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Integer: return "integer";
        case Kind::Double: return "real";
        case Kind::Logical: return "logical";
        case Kind::UtfString: return "text";
        case Kind::IntegerVector: return "integer vector";
        case Kind::List: return "list";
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
Value Value::MakeList(std::unique_ptr<List> list) {
    Value made(Kind::List);
    made.m_list =
        list ? std::shared_ptr<const List>(std::move(list)) : std::make_shared<const List>();
    return made;
}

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

void List::Append(Tag owner, OM::ClassId ownerClass, UString name, UString displayName, Value value,
                  int source, void (*callback)(const Property&)) {
    m_properties.push_back(Property{owner, ownerClass, std::move(name), std::move(displayName),
                                    std::move(value), source, callback});
}

const Property* List::GetProperty(const UString& name) const {
    const auto found = std::find_if(m_properties.begin(), m_properties.end(),
                                    [&](const Property& p) { return p.name == name; });
    return found == m_properties.end() ? nullptr : &*found;
}

}  // namespace Orvik::Property
