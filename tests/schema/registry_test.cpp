// The persistent classes as the object manager sees them after load.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host_fixture.hpp"
#include "table/no/ind/TABNOT_SchemaRegistrant.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"

using namespace Orvik;
using OM::Registry;

namespace {

// One row of expectations for a registered class. The id is held by pointer, so the table can be
// built without knowing the id and the test reads its value only when it runs.
struct ClassCase {
    const char* name;
    OM::ClassId* id;
    std::uint32_t number;
    std::uint32_t property;
    // Matches the class's own numbered run: TABNOT_row expects 10 here, and its last number is
    // 4010, ten past its class number 4000.
    std::size_t attributes;
    const char* base;
};

const ClassCase kClasses[] = {
    {"Orvik::TABNOT", &TABNOTClassId, 1000, 0, 28, "Orvik::RM_displayable_entity"},
    {"Orvik::TABNOT_section", &TABNOT_sectionClassId, 2000, 0, 15, "Orvik::ANNOT_annotation"},
    {"Orvik::TABNOT_array", &TABNOT_arrayClassId, 3000, 1, 2, "Orvik::RM_displayable_entity"},
    {"Orvik::TABNOT_row", &TABNOT_rowClassId, 4000, 0, 10, "Orvik::TABNOT_array"},
    {"Orvik::TABNOT_col", &TABNOT_colClassId, 5000, 0, 5, "Orvik::TABNOT_array"},
    {"Orvik::TABNOT_cell", &TABNOT_cellClassId, 6000, 0, 32, "Orvik::PMTEXT"},
};

}  // namespace

class RegistryTest : public HostTest {};

TEST_F(RegistryTest, ClassesCarryTheirSchemaNumberPropertyAndTable) {
    for (const auto& c : kClasses) {
        SCOPED_TRACE(c.name);
        const OM::ClassInfo* info = Registry::FindByName(c.name);
        // An assertion, because the pointer is dereferenced below; a missing class ends the whole
        // test, so the rows after it go unchecked.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->id, *c.id);
        EXPECT_EQ(info->schema, "Orvik::TABNOT");
        EXPECT_EQ(info->schemaVersion, 12u);
        EXPECT_EQ(info->schemaAliases, (std::vector<std::string>{"TABNOT", "Orvik::TABNOT"}));
        EXPECT_EQ(info->number, c.number);
        EXPECT_EQ(info->property, c.property);
        EXPECT_EQ(info->attributes.size(), c.attributes);
        EXPECT_EQ(info->baseName, c.base);
        // Compares two truth values, so it checks both directions: TABNOT_array, the one row with
        // property 1, must have no size function, and the other rows must have one.
        EXPECT_EQ(info->size == nullptr, c.property == 1);
        // Dropping seven characters removes "Orvik::", so "Orvik::TABNOT_row" is looked up as
        // "TABNOT_row" and must give the same ClassInfo pointer. A new row in the table needs that
        // same prefix.
        EXPECT_EQ(Registry::FindByName(std::string(c.name).substr(7)), info) << "alias";
        EXPECT_EQ(Registry::FindByNumber("Orvik::TABNOT", c.number), info);
    }
}

TEST_F(RegistryTest, AttributeNumbersFollowClassNumberAndOrdinal) {
    const auto expectRun = [](OM::ClassId cls, std::uint32_t first) {
        const auto& attributes = Registry::Get(cls).attributes;
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            // A transient attribute is skipped but still uses up its ordinal: if index 3 of TABNOT
            // were transient, the attribute at index 4 would still have to be 1005, not 1004.
            if (attributes[i].storage & OM::STORAGE_TRANSIENT) continue;
            EXPECT_EQ(attributes[i].number, first + i) << attributes[i].name;
        }
    };
    expectRun(TABNOTClassId, 1001);
    expectRun(TABNOT_rowClassId, 4001);
    EXPECT_EQ(TABNOT::m_contextAttId.Number(), 1028u);
    EXPECT_EQ(TABNOT_row::m_isLockedFromTemplateAttId.Number(), 4010u);
    // These two stand apart from the class number 2000 plus ordinal scheme and count up from
    // 0x80000000 instead.
    EXPECT_EQ(TABNOT_section::m_continuationNoteAttId.Number(), 0x80000000u);
    EXPECT_EQ(TABNOT_section::m_cornerPointsAttId.Number(), 0x80000001u);
    const auto& context = Registry::Attribute(TABNOT::m_contextAttId);
    EXPECT_EQ(context.position, -1) << "optional attributes have no member";
    EXPECT_EQ(context.storage, 0x1e0c000u);
    EXPECT_STREQ(*context.referencedClass, "Orvik::Table::Context");
}

TEST_F(RegistryTest, NewObjectsGetTheRegisteredDefaults) {
    auto* table = TABNOT::TaggedObjectFromTag(OM_create_object(TABNOTClassId));
    EXPECT_EQ(table->GetLdrMethod(), 1);
    EXPECT_EQ(table->GetAutomaticUpdate(), 1);
    EXPECT_EQ(table->GetDisplayContinuationNote(), 0);
    EXPECT_FALSE(table->HasContext());
    auto* section = TABNOT_section::TaggedObjectFromTag(OM_create_object(TABNOT_sectionClassId));
    EXPECT_EQ(section->GetDisplayContinuationNote(), 0);
}

TEST_F(RegistryTest, SubclassesAreReflexiveTransitiveAndNotSiblings) {
    EXPECT_TRUE(OM::IsSubClass(TABNOT_rowClassId, TABNOT_rowClassId));
    EXPECT_TRUE(OM::IsSubClass(TABNOT_rowClassId, TABNOT_arrayClassId));
    // RM_entity is not the direct base of anything in kClasses, so this needs the walk to go on
    // past TABNOT_array and RM_displayable_entity.
    EXPECT_TRUE(OM::IsSubClass(TABNOT_rowClassId, Registry::FindByName("Orvik::RM_entity")->id));
    EXPECT_FALSE(OM::IsSubClass(TABNOT_rowClassId, TABNOT_colClassId));
    // The first argument is the possible subclass and the second the possible base; swapping them
    // must change the answer.
    EXPECT_FALSE(OM::IsSubClass(TABNOT_arrayClassId, TABNOT_rowClassId));
}

namespace {

// Zero means not registered. The registrants fill these in, and destroying the child must put its
// id back to zero.
OM::ClassId lateBaseId = 0;
OM::ClassId earlyChildId = 0;

}  // namespace

TEST_F(RegistryTest, ClassMayRegisterBeforeItsBase) {
    // The base is given by name and does not exist yet, so registration must not depend on finding
    // it.
    auto* child = new OM::ClassRegistrant("Test::EarlyChild", 0, nullptr, earlyChildId, 1000, 1, 0,
                                          nullptr, "Test::LateBase", "Test::Schema", 0, nullptr, 1,
                                          nullptr, nullptr, nullptr, nullptr);
    // Asked on purpose while the chain is broken: the answer must be false, and it must not stick
    // once the base arrives.
    EXPECT_FALSE(OM::IsSubClass(earlyChildId, TABNOT_rowClassId));
    auto* base = new OM::ClassRegistrant("Test::LateBase", 0, nullptr, lateBaseId, 2000, 1, 0,
                                         nullptr, "Orvik::TABNOT_row", "Test::Schema", 0, nullptr,
                                         1, nullptr, nullptr, nullptr, nullptr);
    // The chain is now EarlyChild, LateBase, TABNOT_row, TABNOT_array; the next check follows it
    // to the end.
    EXPECT_TRUE(OM::IsSubClass(earlyChildId, lateBaseId));
    EXPECT_TRUE(OM::IsSubClass(earlyChildId, TABNOT_arrayClassId));
    OM::ClassRegistrant::Destroy(child);
    OM::ClassRegistrant::Destroy(base);
    EXPECT_EQ(earlyChildId, 0);
    EXPECT_EQ(Registry::FindByName("Test::LateBase"), nullptr);
}

namespace {

OM::ClassId lateArrayId = 0;
OM::ClassId earlyRowId = 0;

}  // namespace

// The store finds a class's references once per state of the registry: a base registered after
// objects of the class were made and deleted brings its references into the reverse index.
TEST_F(RegistryTest, ReferencesOfALateBaseAreIndexedAndUnindexed) {
    // Lends its create and size functions to the test class, so objects of EarlyRow are built as
    // real rows and the cast to TABNOT_array below can succeed.
    const OM::ClassInfo& row = Registry::Get(TABNOT_rowClassId);
    auto* child = new OM::ClassRegistrant("Test::EarlyRow", 0, nullptr, earlyRowId, 3000, 0, 0,
                                          nullptr, "Test::LateArray", "Test::Schema", 0, nullptr, 1,
                                          row.create, row.size, nullptr, nullptr);
    // The object itself is not needed. Creating and deleting it makes the store work out the
    // references of EarlyRow while LateArray is still missing, which is the result that must later
    // be replaced.
    OM_delete_object(OM_create_object(earlyRowId));
    auto* base = new OM::ClassRegistrant("Test::LateArray", 0, nullptr, lateArrayId, 4000, 0, 0,
                                         nullptr, "Orvik::TABNOT_row", "Test::Schema", 0, nullptr,
                                         1, nullptr, nullptr, nullptr, nullptr);
    const Tag cell = OM_create_object(TABNOT_cellClassId);
    const Tag holder = OM_create_object(earlyRowId);
    auto* array = dynamic_cast<TABNOT_array*>(TAG_ask_pointer_of_tag(holder));
    ASSERT_NE(array, nullptr);
    array->insert_items(0, cell);
    // If the store kept the references found before LateArray was registered, the holder would be
    // missing from this list.
    EXPECT_EQ(OM::OM_ask_referrers(cell), std::vector<Tag>{holder});
    // The holder goes first while the cell still lives, so the cell can be asked whether its
    // referrer entry was removed.
    OM_delete_object(holder);
    EXPECT_TRUE(OM::OM_ask_referrers(cell).empty());
    // The last object is deleted before the classes are unregistered, and the derived class is
    // unregistered before its base.
    OM_delete_object(cell);
    OM::ClassRegistrant::Destroy(child);
    OM::ClassRegistrant::Destroy(base);
}

TEST_F(RegistryTest, EveryClassHasItsHolderUntilUnload) {
    for (auto* holder : Table::Schema::RegistrantHolders()) EXPECT_NE(holder, nullptr);
}

// Range checks
// --------------------------------------------------------------------------------------

struct RangeCase {
    const char* what;
    // A std::function, because some cases capture nan or inf and others capture nothing. Each case
    // receives both objects and uses just one.
    std::function<void(TABNOT*, TABNOT_row*)> set;
    bool accepted;
};

TEST_F(RegistryTest, RangesRefuseWithoutChangingOrLogging) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The cases sit on either side of each limit: 1 and 4 pass for the ldr method while 0 and 5
    // fail, and start row -1 passes while -2 fails. NaN needs its own case because it compares
    // false with everything, so a plain "less than minimum" test would let it through.
    const RangeCase cases[] = {
        {"ldr 0", [](TABNOT* t, TABNOT_row*) { t->SetLdrMethod(0); }, false},
        {"ldr 5", [](TABNOT* t, TABNOT_row*) { t->SetLdrMethod(5); }, false},
        {"ldr 1", [](TABNOT* t, TABNOT_row*) { t->SetLdrMethod(1); }, true},
        {"ldr 4", [](TABNOT* t, TABNOT_row*) { t->SetLdrMethod(4); }, true},
        {"note 3", [](TABNOT* t, TABNOT_row*) { t->SetDisplayContinuationNote(3); }, false},
        {"height -0.5", [](TABNOT*, TABNOT_row* r) { r->store_height(-0.5f); }, false},
        {"height NaN", [nan](TABNOT*, TABNOT_row* r) { r->store_height(static_cast<float>(nan)); },
         false},
        // A minimum alone bounds one side only.
        {"height -inf",
         [inf](TABNOT*, TABNOT_row* r) { r->store_height(static_cast<float>(-inf)); }, false},
        {"height +inf", [inf](TABNOT*, TABNOT_row* r) { r->store_height(static_cast<float>(inf)); },
         true},
        {"height 0", [](TABNOT*, TABNOT_row* r) { r->store_height(0.0f); }, true},
        {"start_row -2", [](TABNOT* t, TABNOT_row*) { t->store_start_row(-2); }, false},
        {"start_row -1", [](TABNOT* t, TABNOT_row*) { t->store_start_row(-1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh session and new objects, so a value accepted by one case
        // cannot reach the next.
        Orvik::Host::ResetSession();
        auto* table = TABNOT::TaggedObjectFromTag(OM_create_object(TABNOTClassId));
        auto* row = TABNOT_row::TaggedObjectFromTag(OM_create_object(TABNOT_rowClassId));
        // A value other than zero, so a refused store that reset the height would show up. 0.25 is
        // exact in binary, which allows the equality check below.
        row->store_height(0.25f);
        OM::OM_UNDO_set_mark();
        // Counted after the setup, so records from creating the objects and storing the height are
        // not blamed on the setter.
        const std::size_t records = OM::OM_UNDO_ask_nm_records();
        if (c.accepted) {
            EXPECT_NO_THROW(c.set(table, row));
            // An accepted value has to skip the checks below, which expect the starting values:
            // ldr 4, for instance, would fail the comparison with 1.
            continue;
        }
        try {
            c.set(table, row);
            // Without this, a setter that silently ignored a bad value would pass, since nothing
            // would have changed.
            ADD_FAILURE() << "accepted";
        } catch (const Error::Exception& error) {
            EXPECT_EQ(error.askCode(), Error::OM_ERR_ATTRIBUTE_OUT_OF_RANGE);
        }
        // All four values are checked whichever setter ran, so a refused call that touched another
        // attribute is caught too.
        EXPECT_EQ(table->GetLdrMethod(), 1);
        EXPECT_EQ(table->GetDisplayContinuationNote(), 0);
        EXPECT_EQ(table->att_start_row(), 0);
        EXPECT_EQ(row->att_height(), 0.25f);
        // An equal count shows that the refusal came before anything was recorded for undo, and
        // not that a change was made and then put back.
        EXPECT_EQ(OM::OM_UNDO_ask_nm_records(), records);
    }
}
