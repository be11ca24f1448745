#pragma once
#include <span>

#include "kandor/autotest.hpp"
#include "table/no/ind/journal_unit.hpp"

// What a unit's print function writes for API printing: its properties through their
// unjournalled getters, the superclass it prints as, and whether it is a component builder.

namespace Orvik::Table::Journal {

enum class PrintKind { Enum, Integer, Double, Logical, Text };

struct PrintedProperty {
    const char* getter;
    const char* valueName;
    PrintKind kind;
    // One reader, of the property's kind.
    JAM_int_reader_t intReader = nullptr;  // enumerations and integers
    JAM_double_reader_t doubleReader = nullptr;
    JAM_logical_reader_t logicalReader = nullptr;
    JAM_text_reader_t textReader = nullptr;
    std::size_t enumIndex = 0;  // into the unit's enumerations
    const char* enumName = nullptr;
};

struct PrintDescription {
    std::span<const PrintedProperty> properties;
    const char* printedSuperclass;
    bool componentBuilder;
};

void Print(const Unit& unit, const PrintDescription& print, const Tag* object, const char* label,
           int indent);

}  // namespace Orvik::Table::Journal
