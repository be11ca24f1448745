/*
 * Declares automation classes to the journal on first use and keeps the handles that come back.
 * Each Unit enters itself in a static list when constructed; Initialise then works through its
 * description, dependencies first. A session reset walks the list and makes the units forget their
 * handles, so that the next Initialise declares them again. At unload TerminateUnit searches the
 * same list by name and uses only the descriptions.
 */
#include "table/no/ind/journal_unit.hpp"
#include "table/no/ind/session_reset.hpp"

#include <cstring>

#include "zentrak/session.hpp"

namespace Orvik::Table::Journal {

namespace {

struct Entry {
    Unit* unit;
    // Read at unload, where the unit itself may already be destroyed.
    const UnitDescription* description;
};

// Every unit of the library, so that a fresh host start finds them all undeclared. Made before
// and freed after every other static of the image, since the unload's term functions read it.
[[gnu::init_priority(101)]] std::vector<Entry> units;

void Withdraw(const UnitDescription& description) {
    JAM_destroy_class(description.name, description.superclass);
}

// Withdraws a half-made declaration unless the initialisation got through.
class WithdrawUnlessDone {
public:
    // Must be constructed before the first declaring call; any exit before Done, an exception
    // included, runs the withdraw function.
    explicit WithdrawUnlessDone(void (*withdraw)(Unit&), Unit& unit)
        : m_withdraw(withdraw), m_unit(unit) {}
    ~WithdrawUnlessDone() {
        if (!m_done) m_withdraw(m_unit);
    }
    void Done() { m_done = true; }

private:
    void (*m_withdraw)(Unit&);
    Unit& m_unit;
    bool m_done = false;
};

}  // namespace

void ResetUnits() {
    // Only the units' own state is cleared; no class is destroyed here.
    for (const Entry& entry : units) entry.unit->Forget();
}

namespace {
[[maybe_unused]] const bool reset = Orvik::Table::AddLibrarySessionReset(&ResetUnits);
}  // namespace

Unit::Unit(const UnitDescription& description) : m_description(description) {
    // The address of the description is kept, so the description must outlive both the unit and
    // the unload.
    units.push_back({this, &description});
}

void Unit::Forget() {
    m_initialised = false;
    m_class = nullptr;
    m_lookedUp.clear();
    m_enums.clear();
}

void Unit::Initialise() {
    if (m_initialised) return;
    m_initialised = true;
    WithdrawUnlessDone guard(
        [](Unit& unit) {
            JAM_destroy_class(unit.m_description.name, unit.m_description.superclass);
            unit.Forget();
        },
        *this);
    const UnitDescription& d = m_description;
    for (const char* dependency : d.dependencies) JAM::FileInitializer::Initialize(dependency);
    for (const ClassLookup& lookup : d.lookups)
        m_lookedUp.push_back(lookup.templateName
                                 ? JAM_lookup_or_create_template_class(
                                       lookup.name, lookup.templateName, lookup.parameterClass)
                                 : JAM_lookup_or_create_class(lookup.name));
    for (const EnumDescription& enumeration : d.enums)
        m_enums.push_back(JAM_lookup_or_create_enum(enumeration.name, 4, sizeof(std::int32_t)));
    // Members are added once all enumerations exist; m_enums and d.enums share their order, so
    // index i means the same enumeration in both.
    for (std::size_t i = 0; i < d.enums.size(); ++i)
        for (const EnumMember& member : d.enums[i].members)
            JAM_add_enum_member(m_enums[i], member.name, member.value);
    // The calls below need either this handle or the class name to be declared already.
    m_class = JAM_create_class(d.name, d.superclass);
    JAM_test_register_print_fn(d.name, d.print);
    if (d.initialisation) JAM_register_initialisation_function(d.name, d.initialisation);
    for (const PointerProperty& property : d.pointerProperties)
        JAM_declare_ptr_property_accessor(m_class, property.name, property.getter, 0, true);
    if (d.interfaceName) JAM_add_interface(m_class, d.interfaceName);
    if (d.find) JAM_declare_find_object_fn(m_class, d.find);
    guard.Done();
}

void Unit::Terminate() { Withdraw(m_description); }

void TerminateUnit(const char* name) {
    // Compares names by content; a name that no unit carries does nothing.
    for (const Entry& entry : units)
        if (std::strcmp(entry.description->name, name) == 0) return Withdraw(*entry.description);
}

JAM_class_t Unit::LookedUp(std::size_t index) const {
    return index < m_lookedUp.size() ? m_lookedUp[index] : nullptr;
}

JAM_class_t Unit::LookedUp(const char* name) const {
    // Bounded by the handles obtained so far, not by the description, since the list is empty
    // before Initialise and partly filled while it runs.
    for (std::size_t i = 0; i < m_lookedUp.size(); ++i)
        if (std::strcmp(m_description.lookups[i].name, name) == 0) return m_lookedUp[i];
    return nullptr;
}

JAM_enum_t Unit::Enumeration(std::size_t index) const {
    return index < m_enums.size() ? m_enums[index] : nullptr;
}

}  // namespace Orvik::Table::Journal
