#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kandor/classes.hpp"

// A journal unit: what one automation class declares to the journal the first time it is used
// (its class, superclass, the classes and enumerations it refers to, its print and builder
// initialisation functions, pointer properties, interface and finder), and the handles it keeps.

namespace Orvik::Table::Journal {

struct EnumMember {
    const char* name;
    int value;
};
struct EnumDescription {
    const char* name;  // the full name, "Annotations.TableCellStyleBuilder.FormatType"
    std::span<const EnumMember> members;
};
// A class looked up by name; a template class also names its template and parameter class.
struct ClassLookup {
    const char* name;
    const char* templateName = nullptr;
    const char* parameterClass = nullptr;
};
struct PointerProperty {
    const char* name;
    JAM_replay_fn_t getter;
};

struct UnitDescription {
    const char* name;
    const char* superclass;
    std::span<const char* const> dependencies;  // units initialised first, in order
    std::span<const ClassLookup> lookups;
    std::span<const EnumDescription> enums;
    JAM_print_fn_t print;
    JAM_initialisation_fn_t initialisation;  // builders only
    std::span<const PointerProperty> pointerProperties;
    const char* interfaceName;  // null: none
    JAM_find_object_fn_t find;  // collections only
};

class Unit {
public:
    explicit Unit(const UnitDescription& description);
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    bool IsInitialised() const { return m_initialised; }
    // Declares the unit unless it is initialised or being initialised. The flag is set first so
    // that units naming each other stop; when a declaration raises, what the unit declared is
    // withdrawn and the flag reset before the error travels on.
    void Initialise();
    // The term function: the class is withdrawn, the flag stays.
    void Terminate();

    const UnitDescription& Description() const { return m_description; }
    JAM_class_t ClassHandle() const { return m_class; }
    // Handles in the order of the description's lists; null before initialisation.
    JAM_class_t LookedUp(std::size_t index) const;
    JAM_class_t LookedUp(const char* name) const;
    JAM_enum_t Enumeration(std::size_t index) const;

private:
    friend void ResetUnits();
    void Forget();

    const UnitDescription& m_description;
    bool m_initialised = false;
    JAM_class_t m_class = nullptr;
    std::vector<JAM_class_t> m_lookedUp;
    std::vector<JAM_enum_t> m_enums;
};

// The term function of a named unit: its class is withdrawn if the unit was made. It makes no
// unit, since it runs at unload.
void TerminateUnit(const char* name);

}  // namespace Orvik::Table::Journal
