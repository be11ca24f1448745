#pragma once
#include <map>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "kandor/property_mapper.hpp"
#include "zentrak/str.hpp"

// A property owner of an automation class, driven by the table of the class's properties: each
// read through the class's unjournalled implementation, written through its journalled one.

namespace Orvik::Table::Journal {

// Code and text of a read without an object.
inline constexpr int PROPERTY_ERR_NULL_OBJECT = 68;

enum class OwnedKind { Enum, Integer, Double, Logical, Text, Object };

using IntReader = int (*)(OM::TaggedObject* object, int* value);
using DoubleReader = int (*)(OM::TaggedObject* object, double* value);
using LogicalReader = int (*)(OM::TaggedObject* object, bool* value);
// The text is the caller's.
using TextReader = int (*)(OM::TaggedObject* object, TEXT_s** value);
using ObjectReader = int (*)(OM::TaggedObject* object, void** value);
using Reader = std::variant<IntReader, DoubleReader, LogicalReader, TextReader, ObjectReader>;

using IntWriter = int (*)(OM::TaggedObject* object, int value);
using DoubleWriter = int (*)(OM::TaggedObject* object, double value);
using LogicalWriter = int (*)(OM::TaggedObject* object, bool value);
using TextWriter = int (*)(OM::TaggedObject* object, const TEXT_s* value);
// None: read-only.
using Writer = std::variant<std::monostate, IntWriter, DoubleWriter, LogicalWriter, TextWriter>;

struct OwnedProperty {
    const char* name;       // CamelCase: the name lists are keyed by
    const char* otherName;  // lower case with underscores; null for a one-word name
    OwnedKind kind;
    Reader read;
    Writer write;
    const char* values = nullptr;        // enumerations: comma-separated names
    std::span<const int> integers = {};  // and the integer each stands for
    const char* className = nullptr;     // objects: the class they are shown as
};

class PropertyOwner : public JAM::TaggedObjectPropertyOwner {
public:
    // Registers under the class name; an error of the registration travels on.
    PropertyOwner(const char* name, const char* superclass,
                  std::span<const OwnedProperty> properties);

    // Read all: the class's properties in table order under their CamelCase names (no object:
    // their empty values), then the superclass owner's.
    void GetProperties(OM::TaggedObject* object, Property::List& list) override;
    // Write all: each writable property the list holds, in table order; then the superclass's.
    void SetProperties(OM::TaggedObject* object, const Property::List& list) override;
    // Either name in any case; other names go to the superclass owner. No object: code 68.
    std::unique_ptr<Property::Value> GetProperty(OM::TaggedObject* object,
                                                 const char* name) override;
    // A writable property of the class, else the superclass owner's answer. A failing write
    // raises its status with "prop err".
    int SetProperty(OM::TaggedObject* object, const char* name,
                    const Property::Value& value) override;

private:
    const OwnedProperty* Find(const char* name) const;
    std::unique_ptr<Property::Value> Read(OM::TaggedObject* object, std::size_t index);
    const Property::Enum& EnumOf(std::size_t index);

    std::span<const OwnedProperty> m_properties;
    std::map<const char*, std::size_t, STR_less_i> m_byName;
    // Each enumeration's names and map, made on first use and shared by every read.
    std::vector<std::unique_ptr<Property::Enum>> m_enums;
};

}  // namespace Orvik::Table::Journal
