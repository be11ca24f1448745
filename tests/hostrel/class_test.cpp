/*
 * Checks the entity classes from their registration to the values their objects keep. Classes are
 * looked up by name or by schema and number, objects are made from a class id and reached through
 * their tags, and display data and matrices are then changed, undone, copied, saved and loaded
 * again. A new object goes into the current work part, so tests that care about ownership set that
 * part first. Undo tests set their mark after the object is made and before it is changed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "hostrel/entity.hpp"
#include "hostrel/matrix.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/test_classes.hpp"
#include "zentrak/om.hpp"

namespace {

namespace OM = Orvik::OM;
using Orvik::RM_displayable_entity;

class HostrelClassTest : public HostrelTest::Fixture {};

// An unknown name records a failure and gives 0 instead of following a null pointer, so the
// remaining cases of a table still run.
ClassId IdOf(const char* name) {
    const OM::ClassInfo* info = OM::Registry::FindByName(name);
    EXPECT_NE(info, nullptr) << name;
    return info ? info->id : 0;
}

// Makes the object in the part that is current for creation and turns its tag into a pointer. The
// cast gives null if the object is of another class.
RM_displayable_entity* NewDisplayable() {
    return dynamic_cast<RM_displayable_entity*>(
        TAG_ask_pointer_of_tag(OM_create_object(Orvik::RM_displayable_entityClassId)));
}

TEST_F(HostrelClassTest, SubClassWalksFollowTheRegisteredLineage) {
    struct Case {
        const char* cls;
        const char* base;
        bool expected;
    };
    // The true cases cover a class as its own base, a direct base and walks over several levels.
    // The false ones cover the opposite direction, two classes side by side under one base, and
    // classes on different branches.
    const Case cases[] = {
        {"Orvik::RM_displayable_entity", "Orvik::RM_displayable_entity", true},
        {"Orvik::RM_displayable_entity", "Orvik::RM_entity", true},
        {"Orvik::RM_displayable_entity", "Orvik::OM::StorableObject", true},
        {"Orvik::RM_displayable_entity", "Orvik::OM::TaggedObject", true},
        {"Orvik::RM_displayable_entity", "Orvik::OM::Object", true},
        {"Orvik::ES_base_parameter", "Orvik::RM_entity", true},
        {"Orvik::PART", "Orvik::OM::Object", true},
        {"Orvik::OM::VersionedObject", "Orvik::OM::StorableObject", true},
        {"HostrelTest::Probe", "Orvik::RM_entity", true},
        {"Orvik::RM_entity", "Orvik::RM_displayable_entity", false},
        {"Orvik::RM_displayable_entity", "Orvik::ES_base_parameter", false},
        {"Orvik::ES_base_parameter", "Orvik::RM_displayable_entity", false},
        {"Orvik::PART", "Orvik::RM_entity", false},
        {"Orvik::RM_entity", "Orvik::OM::MethodicObject", false},
        {"Orvik::OM::MethodicObject", "Orvik::OM::TaggedObject", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OM::IsSubClass(IdOf(c.cls), IdOf(c.base)), c.expected)
            << c.cls << " / " << c.base;
}

TEST_F(HostrelClassTest, ClassesHaveTheirSchemasNumbersAndBases) {
    struct Case {
        const char* name;
        const char* schema;
        std::uint32_t number;
        const char* base;
    };
    // The numbers belong to a schema, so the lookup needs both. The base names spell out the chain
    // that the walk test relies on, for instance RM_displayable_entity, RM_entity, StorableObject,
    // TaggedObject, Object.
    const Case cases[] = {
        {"Orvik::OM::Object", "Orvik::OM", 1, ""},
        {"Orvik::OM::TaggedObject", "Orvik::OM", 2, "Orvik::OM::Object"},
        {"Orvik::OM::StorableObject", "Orvik::OM", 3, "Orvik::OM::TaggedObject"},
        {"Orvik::OM::MethodicObject", "Orvik::OM", 4, "Orvik::OM::Object"},
        {"Orvik::OM::VersionedObject", "Orvik::OM", 5, "Orvik::OM::StorableObject"},
        {"Orvik::RM_entity", "Orvik::RM", 1000, "Orvik::OM::StorableObject"},
        {"Orvik::RM_displayable_entity", "Orvik::RM", 2000, "Orvik::RM_entity"},
        {"Orvik::ES_base_parameter", "Orvik::RM", 3000, "Orvik::RM_entity"},
        {"Orvik::PART", "Orvik::RM", 4000, "Orvik::OM::StorableObject"},
    };
    for (const Case& c : cases) {
        const OM::ClassInfo* info = OM::Registry::FindByNumber(c.schema, c.number);
        // This one stops the test, since the next two lines read through the pointer.
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->name, c.name);
        EXPECT_EQ(info->baseName, c.base) << c.name;
    }
}

TEST_F(HostrelClassTest, RootClassesAreNeverCreated) {
    // Both classes are registered and so have ids, yet creating them answers with the same code as
    // a class that does not exist.
    for (const char* name : {"Orvik::OM::Object", "Orvik::OM::StorableObject"}) {
        try {
            OM_create_object(IdOf(name));
            ADD_FAILURE() << name;
        } catch (const Orvik::Error::Exception& error) {
            EXPECT_EQ(error.askCode(), Orvik::Error::OM_ERR_NO_SUCH_CLASS) << name;
        }
    }
}

TEST_F(HostrelClassTest, NewDisplayableEntityShowsPlainlyWithTheIdentityMatrix) {
    const RM_displayable_entity* entity = NewDisplayable();
    ASSERT_NE(entity, nullptr);
    const RM_display_data_t data = RM_ask_display_data(entity);
    EXPECT_EQ(data.color, 0);
    EXPECT_EQ(data.layer, 0);
    EXPECT_FALSE(data.blanked);
    EXPECT_EQ(RM_ask_entity_matrix(entity), RM_identity_matrix);
}

// Undo restores through the attribute table: it proves every member is where the table says.
TEST_F(HostrelClassTest, DisplayChangesAreUndoneThroughTheAttributeTable) {
    RM_displayable_entity* entity = NewDisplayable();
    // The mark comes after the creation, so that going back to it undoes the changes and keeps the
    // entity. The pointer is still used after the undo.
    const int mark = OM::OM_UNDO_set_mark();
    // The values stand for colour, font, width, layer and the blank state, in that order.
    entity->set_display_data({7, 2, 3, 99, true});
    entity->process_move_layer(12);
    entity->process_blank();
    // A quarter turn, which differs from the identity and so must be put back by the undo as well.
    RM_set_entity_matrix(entity, {0, 1, 0, -1, 0, 0, 0, 0, 1});

    RM_display_data_t data = RM_ask_display_data(entity);
    EXPECT_EQ(data.color, 7);
    EXPECT_EQ(data.font, 2);
    EXPECT_EQ(data.width, 3);
    EXPECT_EQ(data.layer, 12) << "set_display_data leaves the layer to process_move_layer";
    EXPECT_TRUE(data.blanked);

    OM::OM_UNDO_undo_to_mark(mark);
    // The data has to be asked for again: the variable holds a copy taken before the undo.
    data = RM_ask_display_data(entity);
    EXPECT_EQ(data.color, 0);
    EXPECT_EQ(data.font, 0);
    EXPECT_EQ(data.width, 0);
    EXPECT_EQ(data.layer, 0);
    EXPECT_FALSE(data.blanked);
    EXPECT_EQ(RM_ask_entity_matrix(entity), RM_identity_matrix);
}

// A matrix is held only while it is not the identity, told bit for bit: every matrix, -0.0 in
// place of a zero among them, comes back from a store, its undo and the part file.
TEST_F(HostrelClassTest, AnyMatrixComesBackBitForBitFromUndoAndThePartFile) {
    // With == this matrix equals the identity, because -0.0 == 0.0. Only the sign bit tells them
    // apart, which makes it the case a plain comparison would lose.
    const RM_matrix_values_t negativeZero{1, -0.0, 0, 0, 1, 0, 0, 0, 1};
    const RM_matrix_values_t matrices[] = {
        RM_identity_matrix, negativeZero, {0, 1, 0, -1, 0, 0, 0, 0, 1}};
    // Compares values and sign bits, since == on the whole array would take -0.0 for 0.0 and hide
    // a lost sign.
    const auto same = [](const RM_matrix_values_t& a, const RM_matrix_values_t& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i] || std::signbit(a[i]) != std::signbit(b[i])) return false;
        return true;
    };
    const Tag part = PART_create_part("matrices", PART_UNITS_MM);
    // Makes the new entities land in the part that is saved further down.
    CONTEXT_set_work_part(part);
    // Three matrices before and three after give nine pairs, among them setting the same matrix
    // again, leaving the identity and returning to it. Each pair gets an entity of its own.
    for (const auto& before : matrices) {
        for (const auto& after : matrices) {
            RM_displayable_entity* entity = NewDisplayable();
            RM_set_entity_matrix(entity, before);
            const int mark = OM::OM_UNDO_set_mark();
            // Counted after the mark is set, so the difference holds only what the next store
            // adds.
            const std::size_t records = OM::OM_UNDO_ask_nm_records();
            RM_set_entity_matrix(entity, after);
            EXPECT_TRUE(same(RM_ask_entity_matrix(entity), after));
            // Storing the matrix already held writes no undo record, and any other writes exactly
            // one. Going from the identity to its -0.0 twin counts as a change.
            EXPECT_EQ(OM::OM_UNDO_ask_nm_records() - records, same(before, after) ? 0u : 1u);
            OM::OM_UNDO_undo_to_mark(mark);
            EXPECT_TRUE(same(RM_ask_entity_matrix(entity), before));
        }
    }
    std::vector<RM_matrix_values_t> saved;
    // Every entity is back at its first matrix by now, so nine matrices are collected, three of
    // each kind. They are kept as values because the entities go when the part is unloaded.
    for (const Tag tag :
         OM::OM_ask_objects_of_class_in_part(part, Orvik::RM_displayable_entityClassId))
        saved.push_back(RM_ask_entity_matrix(
            dynamic_cast<const RM_displayable_entity*>(TAG_ask_pointer_of_tag(tag))));
    std::stringstream file;
    PART_save_to_stream(part, file);
    // The part is unloaded before it is loaded, so what is read afterwards comes from the stream
    // and not from objects still in memory.
    PART_unload(part);
    const Tag loaded = PART_load_from_stream(file);
    const auto tags =
        OM::OM_ask_objects_of_class_in_part(loaded, Orvik::RM_displayable_entityClassId);
    // The sizes must agree before the loop indexes both lists. The loop also expects the loaded
    // entities in the order in which they were saved.
    ASSERT_EQ(tags.size(), saved.size());
    for (std::size_t i = 0; i < tags.size(); ++i)
        EXPECT_TRUE(same(RM_ask_entity_matrix(dynamic_cast<const RM_displayable_entity*>(
                             TAG_ask_pointer_of_tag(tags[i]))),
                         saved[i]))
            << i;
}

TEST_F(HostrelClassTest, ReverseBlankSwapsTheBlankState) {
    RM_displayable_entity* entity = NewDisplayable();
    // Starting from the unblanked state, the first call blanks and the second shows the entity
    // again. The later pair sets each state outright.
    entity->process_reverse_blank();
    EXPECT_TRUE(RM_ask_display_data(entity).blanked);
    entity->process_reverse_blank();
    EXPECT_FALSE(RM_ask_display_data(entity).blanked);
    entity->process_blank();
    entity->process_unblank();
    EXPECT_FALSE(RM_ask_display_data(entity).blanked);
}

TEST_F(HostrelClassTest, CopyIsMadeInTheEntitysOwnPartWithItsValues) {
    const Tag home = PART_create_part("home", PART_UNITS_MM);
    const Tag elsewhere = PART_create_part("elsewhere", PART_UNITS_MM);
    CONTEXT_set_work_part(home);
    RM_displayable_entity* entity = NewDisplayable();
    RM_set_display_data(entity, 4, 5, 6, 30);
    RM_set_entity_matrix(entity, {2, 0, 0, 0, 2, 0, 0, 0, 2});
    // The work part is changed between making the entity and copying it. Otherwise a copy made in
    // the work part could not be told from one made in the entity's own part.
    CONTEXT_set_work_part(elsewhere);

    auto* copy = dynamic_cast<RM_displayable_entity*>(entity->copy_object());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetTag(), entity->GetTag());
    EXPECT_EQ(copy->GetClassId(), entity->GetClassId());
    EXPECT_EQ(copy->GetOwningPart(), home);
    EXPECT_EQ(RM_ask_display_data(copy).layer, 30);
    EXPECT_EQ(RM_ask_entity_matrix(copy), RM_ask_entity_matrix(entity));
    // The copy was made in home, yet the creation part is elsewhere afterwards: copying must not
    // leave the caller's creation part changed.
    EXPECT_EQ(OM::OM_ask_creation_part(), elsewhere) << "the work part's creation part comes back";
}

TEST_F(HostrelClassTest, APartKeepsOneMatrixObjectPerMatrixAndEntitiesTakeItsValues) {
    const Tag home = PART_create_part("home", PART_UNITS_MM);
    const Tag elsewhere = PART_create_part("elsewhere", PART_UNITS_MM);
    const RM_matrix_values_t turned{0, 1, 0, -1, 0, 0, 0, 0, 1};
    // Asking again with the same part, values and kind gives the same tag. Changing one of the
    // three gives another object, as the next checks show one by one.
    const Tag first = ES_create_matrix_in_part(home, turned, 3);
    EXPECT_EQ(ES_create_matrix_in_part(home, turned, 3), first);
    EXPECT_NE(ES_create_matrix_in_part(home, RM_identity_matrix, 3), first);
    EXPECT_NE(ES_create_matrix_in_part(home, turned, 2), first) << "another kind";
    const Tag there = ES_create_matrix_in_part(elsewhere, turned, 3);
    EXPECT_NE(there, first);
    EXPECT_EQ(TAG_ask_pointer_of_tag(there)->GetOwningPart(), elsewhere);

    CONTEXT_set_work_part(home);
    RM_displayable_entity* entity = NewDisplayable();
    entity->set_matrix_tag(first);
    EXPECT_EQ(RM_ask_entity_matrix(entity), turned);
    try {
        // The tag names a live object of the wrong class. The call must throw before it touches
        // the entity, because the matrix is checked to be unchanged afterwards.
        entity->set_matrix_tag(entity->GetTag());
        FAIL() << "an entity is no matrix";
    } catch (const Orvik::Error::Exception& error) {
        EXPECT_EQ(error.askCode(), Orvik::Error::OM_ERR_BAD_OBJECT);
    }
    EXPECT_EQ(RM_ask_entity_matrix(entity), turned);
}

TEST_F(HostrelClassTest, NullEntityIsABadObject) {
    try {
        // A null pointer is answered with an exception carrying the bad object code, not with
        // default display data.
        RM_ask_display_data(nullptr);
        FAIL();
    } catch (const Orvik::Error::Exception& error) {
        EXPECT_EQ(error.askCode(), Orvik::Error::OM_ERR_BAD_OBJECT);
    }
}

}  // namespace
