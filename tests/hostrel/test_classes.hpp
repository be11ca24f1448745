#pragma once
#include <functional>

#include "host_fixture.hpp"
#include "hostrel/entity.hpp"

// Small classes of the tests' own, registered in the schema "HostrelTest".
namespace HostrelTest {

extern ClassId ProbeClassId;
extern ClassId HolderClassId;

// A drawn entity whose update does what the running test asks (1, updated, when unset).
class Probe : public Orvik::RM_displayable_entity {
public:
    using RM_displayable_entity::RM_displayable_entity;
    static inline std::function<int(Probe&)> onUpdate;
    static inline std::function<void(Probe&)> onPostLoad;
    int update() override { return onUpdate ? onUpdate(*this) : 1; }
    void post_load() override {
        if (onPostLoad) onPostLoad(*this);
    }
};

// An entity holding one reference, which hears when its target is deleted.
class Holder : public Orvik::RM_entity {
public:
    using RM_entity::RM_entity;
    static Orvik::OM::AttributeId targetAttId;
    static inline std::function<int(Holder&, Orvik::OM::Object*)> onReferenceDeleted;
    static inline std::function<int(Holder&)> onUpdate;

    Tag target() const { return m_target; }
    void set_target(Tag tag) { Orvik::OM::SetReferencedObject(this, targetAttId, m_target, tag); }
    int on_reference_deleted(Orvik::OM::Object* deleted,
                             const Orvik::OM::AttributeId& attribute) override;
    int update() override { return onUpdate ? onUpdate(*this) : 1; }
    static const Orvik::OM::ClassAttributeStruct* AttributeTable();

private:
    Orvik::OM::Ref m_target;
};

// Clears the hooks a test set.
void ResetHooks();

// A fresh host, and no hooks left over from another test.
class Fixture : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ResetHooks();
    }
    void TearDown() override {
        ResetHooks();
        HostTest::TearDown();
    }
};

}  // namespace HostrelTest
