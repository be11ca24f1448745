#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "zentrak/om_types.hpp"
#include "zentrak/text.hpp"

// Property values and lists: how builders show their values to the journal and to callers that
// read and write them by name.

namespace Orvik::Error {
// A value read as a kind it does not hold.
inline constexpr int PROPERTY_ERR_BAD_KIND = 510101;
}  // namespace Orvik::Error

namespace Orvik::OM {
class TaggedObject;
}  // namespace Orvik::OM

namespace Orvik::Property {

class List;

enum class Kind { Integer, Double, Logical, UtfString, IntegerVector, List, Enum, Subobject };

// The names of an enumeration in order, and the integer each stands for (integer to the name's
// position). Built once and shared by every value of that enumeration.
using StringVector = std::vector<UString>;
using EnumMap = std::map<int, std::size_t>;

// One value of one kind. A nested list, an enumeration's names and its map are shared by copies
// of the value.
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
    int GetEnum() const;
    // The name the enumeration gives the value's integer; null for an integer without a name.
    const UString* GetEnumName() const;
    // The integer the enumeration gives a name of any case; false for a name it lacks.
    bool FindEnumValue(const char* name, int* value) const;
    // The object of an object value and the class it is shown as; the value does not own it.
    void* GetSubobject() const;
    const UString& GetClassName() const;

protected:
    explicit Value(Kind kind) : m_kind(kind) {}
    void Require(Kind kind) const;
    Kind m_kind;
    int m_integer = 0;
    double m_double = 0.0;
    bool m_logical = false;
    UString m_text;
    std::vector<int> m_integers;
    std::shared_ptr<const List> m_list;
    std::shared_ptr<const StringVector> m_enumNames;
    std::shared_ptr<const EnumMap> m_enumMap;
    void* m_object = nullptr;
    UString m_className;
};

// The value kinds made empty and then set, as the property owners build them.
class Integer : public Value {
public:
    explicit Integer(int value = 0) : Value(Kind::Integer) { m_integer = value; }
    void SetInteger(int value) { m_integer = value; }
};
class Double : public Value {
public:
    explicit Double(double value = 0.0) : Value(Kind::Double) { m_double = value; }
    void SetDouble(double value) { m_double = value; }
};
class Logical : public Value {
public:
    explicit Logical(bool value = false) : Value(Kind::Logical) { m_logical = value; }
    void SetLogical(bool value) { m_logical = value; }
};
class UtfString : public Value {
public:
    UtfString() : Value(Kind::UtfString) {}
    // A copy of the text; no text is the empty string.
    void SetTextString(const TEXT_s* text) { m_text = UString(text); }
    void SetTextString(UString text) { m_text = std::move(text); }
};
class Enum : public Value {
public:
    // Refuses a missing name list or map (internal error).
    Enum(std::shared_ptr<const StringVector> names, std::shared_ptr<const EnumMap> map, int value);
    // A value of the same enumeration as `like`, which must be one.
    Enum(const Value& like, int value);
    void SetEnum(int value) { m_integer = value; }
    // The names of a comma-separated list, in order ("Above,Below,None").
    static std::shared_ptr<const StringVector> CreateStringVector(const char* commaSeparated);
    // Name i stands for values[i]; without values, for first + i.
    static std::shared_ptr<const EnumMap> CreateEnumMap(const StringVector& names, int first = 0);
    static std::shared_ptr<const EnumMap> CreateEnumMap(const StringVector& names,
                                                        const std::vector<int>& values);
};
class Subobject : public Value {
public:
    Subobject() : Value(Kind::Subobject) {}
    void SetSubobject(void* object) { m_object = object; }
    void SetClassName(UString name) { m_className = std::move(name); }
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

// Properties in the order added; names compared exactly and found without a scan.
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
    // Replaces the value of the first property of the name, or appends one of that name.
    void SetValue(const UString& name, Value value);

private:
    std::vector<Property> m_properties;
    std::unordered_map<std::string, std::size_t> m_index;
};

// Reads and writes an object's properties by name. Operations in this order: read all into a
// list, write all from a list, read one (a new value, or nothing for a name it does not know),
// write one (a status).
class Owner {
public:
    virtual ~Owner();
    virtual void GetProperties(OM::TaggedObject* object, List& list) = 0;
    virtual void SetProperties(OM::TaggedObject* object, const List& list) = 0;
    virtual std::unique_ptr<Value> GetProperty(OM::TaggedObject* object, const char* name) = 0;
    virtual int SetProperty(OM::TaggedObject* object, const char* name, const Value& value) = 0;
};

}  // namespace Orvik::Property
