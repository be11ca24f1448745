#pragma once
#include <cstddef>
#include <cstdint>

#include "zentrak/tag.hpp"

namespace Orvik::OM {

// Run-time identifier of a registered class (not its persistent class number).
using ClassId = std::int32_t;

enum TypeCode : std::uint16_t {
    TYPE_LOGICAL = 0,
    TYPE_INT16 = 2,
    TYPE_INT32 = 3,
    TYPE_REFERENCE = 4,
    TYPE_REAL4 = 5,
    TYPE_REAL8 = 6,
    TYPE_BYTE = 7,
    TYPE_TAG = 9,
    TYPE_POINTER = 15,
    TYPE_STRING = 16,
    TYPE_LINK_LIST = 18,
};

inline constexpr std::uint16_t COUNT_VARIABLE = 0xFFFF;
constexpr std::uint32_t TypeWord(std::uint16_t code, std::uint16_t count = 0) {
    return (std::uint32_t{count} << 16) | code;
}
constexpr std::uint16_t TypeCodeOf(std::uint32_t typeWord) { return typeWord & 0xFFFF; }
constexpr std::uint16_t CountOf(std::uint32_t typeWord) { return typeWord >> 16; }

// Storage word bits.
inline constexpr std::uint32_t STORAGE_TRANSIENT = 0x1;
inline constexpr std::uint32_t STORAGE_VARIABLE = 0x200;
inline constexpr std::uint32_t STORAGE_REFERENCE = 0x4000;
inline constexpr std::uint32_t STORAGE_OPTIONAL = 0x8000;
inline constexpr std::uint32_t STORAGE_SUBOBJECTS = 0x10000;
inline constexpr std::uint32_t STORAGE_STRING = 0x10000000;

// How a member holds its value: as its type says, (a single string) as an OM::CompactText, or
// (nine reals) as an OM::CompactMatrix.
inline constexpr std::uint32_t HELD_PLAIN = 0;
inline constexpr std::uint32_t HELD_COMPACT_TEXT = 1;
inline constexpr std::uint32_t HELD_COMPACT_MATRIX = 2;

// Attribute-table flags.
inline constexpr std::uint32_t ATT_HAS_DEFAULT = 0x1;
inline constexpr std::uint32_t ATT_HAS_MINIMUM = 0x2;
inline constexpr std::uint32_t ATT_HAS_MAXIMUM = 0x4;
inline constexpr std::uint32_t ATT_HAS_CLASS = 0x10000;

// Class properties.
inline constexpr std::uint32_t CLASS_ORDINARY = 0;
inline constexpr std::uint32_t CLASS_NOT_CREATED = 1;
inline constexpr std::uint32_t CLASS_SUBOBJECT = 512;
inline constexpr std::uint32_t CLASS_TRANSIENT = 4096;

// Object-manager flag: changes of this object are not undo-logged.
inline constexpr std::uint32_t OM_FLAG_NOT_LOGGED = 4;
// Object-manager flags free for one walk over objects to mark what it has met (a load's check,
// in place of sets of tags): the walk takes every mark off again before it returns.
inline constexpr std::uint32_t OM_FLAG_WALK_MARKS[] = {0x100, 0x200, 0x400};

inline constexpr std::uint32_t TRANSIENT_NUMBER_BASE = 0x80000000u;

struct UnitEntry {
    std::uint64_t code;
    std::uint64_t zero1;
    std::uint64_t zero2;
};
struct UnitList {
    std::uint64_t count;
    const UnitEntry* entries;
};
inline constexpr std::uint64_t UNIT_LENGTH = 2185;
inline constexpr std::uint64_t UNIT_NONE = 2184;

// Filled by the object manager when the class registers; constant-initialised before that.
class AttributeId {
public:
    constexpr AttributeId() = default;
    std::uint32_t Number() const { return m_number; }
    ClassId GetClassId() const { return m_class; }
    int Index() const { return m_index; }
    bool IsValid() const { return m_index >= 0; }
    // Of a registered class, with no minimum or maximum: a store needs no range check.
    bool IsUnbounded() const { return m_unbounded; }
    // Of a registered class with a range kept here, so that checking a store reads no registry.
    bool KeepsRange() const { return m_keepsRange; }
    // Whether a kept range holds the value (never a NaN).
    bool Admits(double value) const {
        return value == value && !(value < m_minimum) && !(value > m_maximum);
    }
    friend bool operator==(const AttributeId& a, const AttributeId& b) {
        return a.m_class == b.m_class && a.m_number == b.m_number;
    }

private:
    friend class Registry;
    std::uint32_t m_number = 0;
    ClassId m_class = 0;
    std::int32_t m_index = -1;
    bool m_unbounded = false;
    bool m_keepsRange = false;
    double m_minimum = 0.0;  // -infinity without a minimum
    double m_maximum = 0.0;  // +infinity without a maximum
};

// One entry of a class's attribute table, in the layout the object manager exchanges.
struct ClassAttributeStruct {
    ClassId* classIdVariable;
    AttributeId* attributeId;
    const char* name;
    std::uint64_t reserved0;
    const void* values;  // default, minimum, maximum of the element type
    const char* const* referencedClass;
    std::uint64_t reserved1;
    const UnitList* units;
    std::int32_t reserved2[3];
    std::int32_t reserved3[2];
    std::uint32_t number;
    std::uint32_t reserved4;
    std::int32_t position;  // byte offset of the member in the object; -1 optional
    std::uint32_t storage;
    std::uint32_t held;  // how the member holds the value: HELD_PLAIN or HELD_COMPACT_TEXT
    std::uint32_t type;
    std::uint32_t flags;
};
static_assert(sizeof(ClassAttributeStruct) == 112);
static_assert(offsetof(ClassAttributeStruct, number) == 84);
static_assert(offsetof(ClassAttributeStruct, flags) == 108);

// An entry of a host class's own attribute table: no default, range, class or unit.
constexpr ClassAttributeStruct HostAttribute(ClassId* cls, AttributeId* id, const char* name,
                                             std::uint32_t number, std::int32_t position,
                                             std::uint32_t type, std::uint32_t storage = 0,
                                             std::uint32_t held = HELD_PLAIN) {
    return {cls,      id,     name, 0,        nullptr, nullptr, 0,    nullptr, {0, 0, 0},
            {-1, -1}, number, 0,    position, storage, held,    type, 0};
}

}  // namespace Orvik::OM
