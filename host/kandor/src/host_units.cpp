// The host's own journal units that the clients' units name as their dependencies. Each declares
// its class once per session.
#include <cstddef>

#include "kandor/classes.hpp"
#include "zentrak/session.hpp"

namespace {

// The names serve both as the unit's name and as the class it declares. The flag allows one
// declaration per session.
struct HostUnit {
    const char* name;
    const char* superclass;
    bool declared;
};

HostUnit g_units[] = {
    {"TaggedObject", "Object", false},
    {"Builder", "TaggedObject", false},
    {"Annotations.AnnotationManager", "TaggedObject", false},
    {"SelectObjectList", "TaggedObject", false},
    {"Annotations.LeaderBuilder", "Builder", false},
    {"Annotations.OriginBuilder", "Builder", false},
};

// A unit's functions take no arguments, so the table index is carried as a template parameter,
// giving each row a function of its own.
template <std::size_t I>
void Initialise() {
    HostUnit& unit = g_units[I];
    if (unit.declared) return;
    unit.declared = true;
    JAM_create_class(unit.name, unit.superclass);
}

template <std::size_t I>
void Term() {
    JAM_destroy_class(g_units[I].name, g_units[I].superclass);
}

const bool kResetRegistered = (Orvik::Host::AddSessionReset([] {
                                   // The same reset withdraws the classes themselves; a flag left
                                   // set would make Initialise return early and leave its class
                                   // undeclared in the next session.
                                   for (HostUnit& unit : g_units) unit.declared = false;
                               }),
                               true);

// The index must agree in all three places, or a unit would declare another row's class.
Orvik::JAM::FileInitializer g_taggedObject(g_units[0].name, &Initialise<0>, &Term<0>);
Orvik::JAM::FileInitializer g_builder(g_units[1].name, &Initialise<1>, &Term<1>);
Orvik::JAM::FileInitializer g_manager(g_units[2].name, &Initialise<2>, &Term<2>);
Orvik::JAM::FileInitializer g_selectList(g_units[3].name, &Initialise<3>, &Term<3>);
Orvik::JAM::FileInitializer g_leader(g_units[4].name, &Initialise<4>, &Term<4>);
Orvik::JAM::FileInitializer g_origin(g_units[5].name, &Initialise<5>, &Term<5>);

}  // namespace
