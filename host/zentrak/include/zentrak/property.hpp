#pragma once
#include <memory>
#include <string>
#include <vector>

#include "zentrak/om_types.hpp"
#include "zentrak/text.hpp"

// Property values and lists: how builders show their values to the journal and to callers that
// read and write them by name.

namespace Orvik::Error {
// A value read as a kind it does not hold.
inline constexpr int PROPERTY_ERR_BAD_KIND = 510101;
}  // namespace Orvik::Error

namespace Orvik::Property {

class List;

enum class Kind { Integer, Double, Logical, UtfString, IntegerVector, List };

// One value of one kind. A nested list is shared by copies of the value.
class Value {
public:
    static Value MakeInteger(int value);
    static Value MakeDouble(double value);
    static Value MakeLogical(bool value);
    static Value MakeTextString(UString value);
    static Value MakeIntegerVector(std::vector<int> values);
    // Takes the list over.
    static Value MakeList(std::unique_ptr<List> list);

    Kind GetKind() const { return m_kind; }
    // Each raises PROPERTY_ERR_BAD_KIND when the value is of another kind.
    int GetInteger() const;
    double GetDouble() const;
    bool GetLogical() const;
    const UString& GetTextString() const;
    const std::vector<int>& GetIntegerVector() const;
    const List& GetList() const;

private:
    explicit Value(Kind kind) : m_kind(kind) {}
    void Require(Kind kind) const;
    Kind m_kind;
    int m_integer = 0;
    double m_double = 0.0;
    bool m_logical = false;
    UString m_text;
    std::vector<int> m_integers;
    std::shared_ptr<const List> m_list;
};

// A named value with where it comes from: its owner object and class, a display name, the
// source it was read from and the function told when it changes.
struct Property {
    Tag owner = NULL_TAG;
    OM::ClassId ownerClass = 0;
    UString name;
    UString displayName;
    Value value;
    int source = 0;
    void (*callback)(const Property&) = nullptr;
};

// Properties in the order added; names compared exactly.
class List {
public:
    void Append(Tag owner, OM::ClassId ownerClass, UString name, UString displayName, Value value,
                int source, void (*callback)(const Property&));
    std::size_t size() const { return m_properties.size(); }
    const Property& operator[](std::size_t index) const { return m_properties[index]; }
    auto begin() const { return m_properties.begin(); }
    auto end() const { return m_properties.end(); }
    // The first property of the name; null when none has it.
    const Property* GetProperty(const UString& name) const;

private:
    std::vector<Property> m_properties;
};

}  // namespace Orvik::Property
