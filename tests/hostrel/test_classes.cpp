/*
 * Registers the two test classes with the object model during static initialization and withdraws
 * them at exit, so that tests can create them by class id. It also supplies Holder's attribute
 * table, its reaction to a deleted target and the clearing of the hooks.
 */
#include "hostrel/test_classes.hpp"

#include <cstddef>

#include "zentrak/host_class.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace HostrelTest {

namespace OM = Orvik::OM;

// With constinit these get their zero before dynamic initialization starts, so no later
// initializer can wipe what registration has put in them.
constinit ClassId ProbeClassId = 0;
constinit ClassId HolderClassId = 0;
constinit OM::AttributeId Holder::targetAttId{};

namespace {

constexpr const char* kTargetClass = "Orvik::RM_entity";

struct Registration {
    OM::ClassRegistrant* probe;
    OM::ClassRegistrant* holder;
    Registration()
        : probe(new OM::ClassRegistrant("HostrelTest::Probe", 0, nullptr, ProbeClassId, 1, 0, 0,
                                        nullptr, "Orvik::RM_displayable_entity", "HostrelTest", 0,
                                        nullptr, 1, &OM::CreateHostObject<Probe>,
                                        &OM::HostObjectSize<Probe>, nullptr, nullptr)),
          holder(new OM::ClassRegistrant(
              "HostrelTest::Holder", 0, nullptr, HolderClassId, 2, 0, 1, Holder::AttributeTable(),
              "Orvik::RM_entity", "HostrelTest", 0, nullptr, 1, &OM::CreateHostObject<Holder>,
              &OM::HostObjectSize<Holder>, nullptr, nullptr)) {}
    // Taken down in the reverse of the order in which the constructor made them.
    ~Registration() {
        OM::ClassRegistrant::Destroy(holder);
        OM::ClassRegistrant::Destroy(probe);
    }
} registration;

}  // namespace

// The table is static because the registrant receives a bare pointer to it. Being a member
// function gives it access to the private m_target, whose place in the object is recorded through
// offsetof.
const OM::ClassAttributeStruct* Holder::AttributeTable() {
    static const OM::ClassAttributeStruct table[] = {
        {&HolderClassId,
         &targetAttId,
         "target",
         0,
         nullptr,
         &kTargetClass,
         0,
         nullptr,
         {0, 0, 0},
         {-1, -1},
         2001u,
         0,
         static_cast<std::int32_t>(offsetof(Holder, m_target)),
         OM::STORAGE_REFERENCE,
         0,
         OM::TypeWord(OM::TYPE_REFERENCE),
         OM::ATT_HAS_CLASS},
    };
    return table;
}

// With no hook set, Holder reacts as a plain RM_entity does.
int Holder::on_reference_deleted(OM::Object* deleted, const OM::AttributeId& attribute) {
    if (onReferenceDeleted) return onReferenceDeleted(*this, deleted);
    return RM_entity::on_reference_deleted(deleted, attribute);
}

// The hooks are static and outlive the test that set them; a lambda holding references to that
// test's locals would dangle if a later test ran it.
void ResetHooks() {
    Probe::onUpdate = nullptr;
    Probe::onPostLoad = nullptr;
    Holder::onReferenceDeleted = nullptr;
    Holder::onUpdate = nullptr;
}

}  // namespace HostrelTest

#pragma GCC diagnostic pop
