/*
 * Exercises part creation and lookup, the work and current parts, transient marks and creation
 * display data against a live host. A part is made from a name and units and then followed through
 * its tag; refusals are seen as error codes that CodeOf takes from the thrown exception. The work
 * part, the current part and the names in use are session-wide state, so the cases lean on the
 * fixture for a fresh host. Deletion, undo and session reset are all expected to take a part out
 * of name lookup.
 */
#include "hostrel/part.hpp"

#include <gtest/gtest.h>

#include "hostrel/entity.hpp"
#include "hostrel/test_classes.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace {

namespace OM = Orvik::OM;
namespace E = Orvik::Error;

class HostrelPartTest : public HostrelTest::Fixture {};

// A call that throws nothing gives 0, so expecting a nonzero code also fails when the refusal does
// not happen. An exception of another type passes straight through and fails the test by itself.
template <class F>
int CodeOf(F&& f) {
    try {
        f();
    } catch (const E::Exception& error) {
        return error.askCode();
    }
    return 0;
}

TEST_F(HostrelPartTest, NewPartKeepsNameAndUnitsAndIsFullyLoaded) {
    const Tag inch = PART_create_part("bracket", PART_UNITS_INCH);
    const Tag mm = PART_create_part("plate", PART_UNITS_MM);
    EXPECT_EQ(PART_ask_name(inch), "bracket");
    // The stored units are pinned as bare numbers, inch 1 and mm 0, so renumbering the constants
    // fails here even though creation uses their names.
    EXPECT_EQ(PART_ask_units(inch), 1);
    EXPECT_EQ(PART_ask_units(mm), 0);
    EXPECT_TRUE(PART_is_part_fully_loaded(inch));
    // Just the inch part loses the flag; the mm part checked below shows that it is kept per part.
    PART_set_fully_loaded(inch, false);
    EXPECT_FALSE(PART_is_part_fully_loaded(inch));
    EXPECT_TRUE(PART_is_part_fully_loaded(mm));
    EXPECT_EQ(PART_find_by_name("plate"), mm);
    EXPECT_EQ(PART_find_by_name("missing"), NULL_TAG);
    EXPECT_EQ(PART_find_by_name(nullptr), NULL_TAG);
    EXPECT_EQ(CONTEXT_ask_work_part(), NULL_TAG)
        << "creating a part does not make it the work part";
}

TEST_F(HostrelPartTest, BadPartsAreRefused) {
    PART_create_part("taken", PART_UNITS_MM);
    struct Case {
        const char* name;
        int units;
        int code;
    };
    // "taken" comes back with other units than the first part had, so uniqueness goes by the name
    // alone. Units 2 and -1 lie just outside the two values in use, 0 and 1.
    const Case cases[] = {
        {nullptr, PART_UNITS_MM, E::PART_ERR_BAD_NAME},
        {"", PART_UNITS_MM, E::PART_ERR_BAD_NAME},
        {"odd", 2, E::PART_ERR_BAD_UNITS},
        {"odd", -1, E::PART_ERR_BAD_UNITS},
        {"taken", PART_UNITS_INCH, E::PART_ERR_NAME_IN_USE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeOf([&] { PART_create_part(c.name, c.units); }), c.code)
            << (c.name ? c.name : "null") << " " << c.units;
    EXPECT_EQ(PART_find_by_name("odd"), NULL_TAG) << "a refused part leaves nothing behind";
}

TEST_F(HostrelPartTest, WorkPartIsWhereNewObjectsBelong) {
    const Tag part = PART_create_part("assembly", PART_UNITS_MM);
    // Ownership is settled by the work part in force when the object is created, so the order of
    // setting and creating matters. The second object, made after the work part is cleared,
    // belongs to no part.
    CONTEXT_set_work_part(part);
    EXPECT_EQ(CONTEXT_ask_work_part(), part);
    const Tag inPart = OM_create_object(Orvik::RM_displayable_entityClassId);
    EXPECT_EQ(TAG_ask_pointer_of_tag(inPart)->GetOwningPart(), part);

    CONTEXT_set_work_part(NULL_TAG);
    const Tag loose = OM_create_object(Orvik::RM_displayable_entityClassId);
    EXPECT_EQ(TAG_ask_pointer_of_tag(loose)->GetOwningPart(), NULL_TAG);
}

TEST_F(HostrelPartTest, OnlyLivePartsBecomeWorkOrCurrentPart) {
    const Tag part = PART_create_part("assembly", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    const Tag entity = OM_create_object(Orvik::RM_displayable_entityClassId);
    // The entity is alive but is no part, which gives OM_ERR_BAD_OBJECT; 9999 names no live
    // object, which gives OM_ERR_DELETED_TAG.
    EXPECT_EQ(CodeOf([&] { CONTEXT_set_work_part(entity); }), E::OM_ERR_BAD_OBJECT);
    EXPECT_EQ(CodeOf([&] { RM_set_current_part(entity); }), E::OM_ERR_BAD_OBJECT);
    EXPECT_EQ(CodeOf([&] { CONTEXT_set_work_part(9999); }), E::OM_ERR_DELETED_TAG);
    EXPECT_EQ(CodeOf([&] { PART_ask_units(entity); }), E::OM_ERR_BAD_OBJECT);
    EXPECT_EQ(CONTEXT_ask_work_part(), part) << "a refused change keeps the work part";
    // The creation part follows the work part, so the refused changes must leave both where they
    // were.
    EXPECT_EQ(OM::OM_ask_creation_part(), part);
}

TEST_F(HostrelPartTest, CurrentPartIsIndependentOfTheWorkPart) {
    const Tag shown = PART_create_part("drawing", PART_UNITS_MM);
    const Tag work = PART_create_part("component", PART_UNITS_MM);
    // Two different parts are used so that one setter overwriting the other's value would show.
    RM_set_current_part(shown);
    CONTEXT_set_work_part(work);
    EXPECT_EQ(RM_ask_current_part(), shown);
    EXPECT_EQ(CONTEXT_ask_work_part(), work);
}

TEST_F(HostrelPartTest, DeletedPartStopsBeingWorkAndCurrentAndFreesItsName) {
    const Tag part = PART_create_part("gone", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    RM_set_current_part(part);
    // The part holds both roles when it goes. A tag left behind in either of them, or in the
    // creation part, would name a dead object.
    OM_delete_object(part);
    EXPECT_EQ(CONTEXT_ask_work_part(), NULL_TAG);
    EXPECT_EQ(RM_ask_current_part(), NULL_TAG);
    EXPECT_EQ(OM::OM_ask_creation_part(), NULL_TAG);
    EXPECT_EQ(PART_find_by_name("gone"), NULL_TAG);
    // This would throw PART_ERR_NAME_IN_USE if the dead part still held its name.
    const Tag again = PART_create_part("gone", PART_UNITS_INCH);
    EXPECT_EQ(PART_find_by_name("gone"), again);
}

TEST_F(HostrelPartTest, UndoneCreationIsNotFoundByName) {
    // Set before the creation, so that going back to the mark removes the part itself. Its name
    // must come free as well, or the second creation below would throw.
    const int mark = OM::OM_UNDO_set_mark();
    PART_create_part("undone", PART_UNITS_MM);
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(PART_find_by_name("undone"), NULL_TAG);
    EXPECT_NE(PART_create_part("undone", PART_UNITS_MM), NULL_TAG);
}

TEST_F(HostrelPartTest, TransientModificationIsMarkedPerPart) {
    const Tag a = PART_create_part("a", PART_UNITS_MM);
    const Tag b = PART_create_part("b", PART_UNITS_MM);
    EXPECT_FALSE(PART_ask_transient_mod(a));
    PART_set_transient_mod(a);
    EXPECT_TRUE(PART_ask_transient_mod(a));
    EXPECT_FALSE(PART_ask_transient_mod(b));
    PART_clear_transient_mod(a);
    EXPECT_FALSE(PART_ask_transient_mod(a));
}

TEST_F(HostrelPartTest, NewEntitiesTakeTheCreationDisplayDataOfTheHoldersPart) {
    const Tag part = PART_create_part("sheet", PART_UNITS_MM);
    const RM_display_data_t defaults = PART_ask_creation_display_data(part);
    EXPECT_EQ(defaults.color, 0);
    EXPECT_EQ(defaults.font, 0);
    EXPECT_EQ(defaults.width, 0);
    EXPECT_EQ(defaults.layer, 1);
    // The four values checked below, 6, 2, 1 and 40, differ from one another and from the defaults
    // 0, 0, 0 and 1, so a swapped field or one left at its default fails.
    PART_set_creation_display_data(part, {6, 2, 1, 40, false});
    CONTEXT_set_work_part(part);
    const Tag holder = OM_create_object(Orvik::RM_displayable_entityClassId);

    // The holder is tried as the part itself, as an object inside it and as none. With none the
    // same values are still expected, because this part is also the work part.
    for (const Tag partHolder : {part, holder, NULL_TAG}) {
        auto* entity = dynamic_cast<Orvik::RM_displayable_entity*>(
            TAG_ask_pointer_of_tag(OM_create_object(Orvik::RM_displayable_entityClassId)));
        init_displayable_entity(entity, partHolder);
        const RM_display_data_t data = RM_ask_display_data(entity);
        EXPECT_EQ(data.color, 6) << partHolder;
        EXPECT_EQ(data.font, 2) << partHolder;
        EXPECT_EQ(data.width, 1) << partHolder;
        EXPECT_EQ(data.layer, 40) << partHolder;
    }
}

TEST_F(HostrelPartTest, SessionResetDropsParts) {
    const Tag part = PART_create_part("session", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    RM_set_current_part(part);
    // The part holds a name and both roles at this point, so the reset has to clear all three.
    Orvik::Host::ResetSession();
    EXPECT_EQ(PART_find_by_name("session"), NULL_TAG);
    EXPECT_EQ(CONTEXT_ask_work_part(), NULL_TAG);
    EXPECT_EQ(RM_ask_current_part(), NULL_TAG);
}

}  // namespace
