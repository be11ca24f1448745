/*
 * Checks the records that make an entity dependent in views, and the display bit kept beside them.
 * SetUp builds the shared state: one part, three views, and two entities whose records the tests
 * query, remove and renew. Records are read back from both sides, by entity through the first view
 * and DependentIn, and by view through the list of dependents. The order in which records are made
 * matters, because the first view is the one of the oldest record left. Other tests cover bad tags
 * and what is gone after a session reset.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/entity.hpp"
#include "hostrel/part.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"

namespace {

namespace Err = Orvik::Error;

// Two entities and three views of one part; the entity e is dependent in v1, then v2.
class ViewDependencyTest : public HostTest {
protected:
    // This override replaces the fixture's own SetUp, so it has to call it before making objects.
    // The records of e are made in the order v1, v2, which the first-view checks rely on.
    void SetUp() override {
        HostTest::SetUp();
        part = PART_create_part("sheets", PART_UNITS_MM);
        v1 = VIEW_create_for_test(part, "TOP");
        v2 = VIEW_create_for_test(part, "FRONT");
        v3 = VIEW_create_for_test(part, "RIGHT");
        e = OM_create_object(Orvik::RM_displayable_entityClassId);
        other = OM_create_object(Orvik::RM_displayable_entityClassId);
        ES_VDG_make_dependent(e, v1);
        ES_VDG_make_dependent(e, v2);
        ES_VDG_make_dependent(other, v1);
    }

    // Answers in the order v1, v2, v3, so {true, true, false} is the starting state of e.
    std::vector<bool> DependentIn(Tag entity) const {
        return {ES_VDG_is_dependent_in_view(entity, v1), ES_VDG_is_dependent_in_view(entity, v2),
                ES_VDG_is_dependent_in_view(entity, v3)};
    }

    Tag part = NULL_TAG, v1 = NULL_TAG, v2 = NULL_TAG, v3 = NULL_TAG;
    Tag e = NULL_TAG, other = NULL_TAG;
};

TEST_F(ViewDependencyTest, ViewsAreNamedObjectsOfTheirPart) {
    EXPECT_EQ(VIEW_ask_name(v2), "FRONT");
    EXPECT_EQ(TAG_ask_pointer_of_tag(v2)->GetOwningPart(), part);
    EXPECT_EQ(Orvik::OM::OM_ask_creation_part(), NULL_TAG);  // restored after the view is made

    struct Case {
        const char* what;
        Tag part;
        const char* name;
        int code;
    };
    // A null tag raises the same code as a deleted one, while a live tag of the wrong class raises
    // OM_ERR_BAD_OBJECT.
    const Case cases[] = {
        {"null name", part, nullptr, Err::VIEW_ERR_BAD_NAME},
        {"no part", NULL_TAG, "TOP", Err::OM_ERR_DELETED_TAG},
        {"not a part", e, "TOP", Err::OM_ERR_BAD_OBJECT},
    };
    for (const Case& c : cases) {
        try {
            VIEW_create_for_test(c.part, c.name);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Err::Exception& error) {
            EXPECT_EQ(error.askCode(), c.code) << c.what;
        }
    }
    EXPECT_THROW(VIEW_ask_name(e), Err::Exception);
}

TEST_F(ViewDependencyTest, RecordsAnswerPerEntityAndView) {
    EXPECT_EQ(ES_VDG_ask_first_view(e), v1);
    EXPECT_EQ(DependentIn(e), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(DependentIn(other), (std::vector<bool>{true, false, false}));
    // Asking is lenient where making a record is strict: a view taken as the entity, or a null
    // tag, gives an empty answer and does not raise.
    EXPECT_EQ(ES_VDG_ask_first_view(v1), NULL_TAG);
    EXPECT_EQ(ES_VDG_ask_first_view(NULL_TAG), NULL_TAG);
    EXPECT_FALSE(ES_VDG_is_dependent_in_view(e, NULL_TAG));
}

TEST_F(ViewDependencyTest, RemovalTakesTheNamedViewOrEveryView) {
    struct Case {
        const char* what;
        // Both removal functions share this signature, so one table can drive them. They differ on
        // a null view: ES_VDG_remove drops all of the entity's records,
        // ES_VDG_remove_dependent_in_view drops none and returns false.
        bool (*remove)(Tag, Tag);
        int view;  // 1..3, or 0 for none
        bool removed;
        int firstAfter;
        std::vector<bool> dependentAfter;
    };
    const Case cases[] = {
        {"first view", &ES_VDG_remove, 1, true, 2, {false, true, false}},
        {"second view", &ES_VDG_remove, 2, true, 1, {true, false, false}},
        {"every view", &ES_VDG_remove, 0, true, 0, {false, false, false}},
        {"view not depended on", &ES_VDG_remove, 3, false, 1, {true, true, false}},
        {"one view", &ES_VDG_remove_dependent_in_view, 2, true, 1, {true, false, false}},
        {"one view, none named",
         &ES_VDG_remove_dependent_in_view,
         0,
         false,
         1,
         {true, true, false}},
    };
    for (const Case& c : cases) {
        // Rebuilds the objects so that one case's removal does not carry over to the next. The
        // tags change with it, so the views array must be filled after this call.
        SetUp();
        const Tag views[] = {NULL_TAG, v1, v2, v3};
        EXPECT_EQ(c.remove(e, views[c.view]), c.removed) << c.what;
        // For "first view", v1 goes and v2 becomes the first; for "every view", firstAfter 0 picks
        // NULL_TAG.
        EXPECT_EQ(ES_VDG_ask_first_view(e), views[c.firstAfter]) << c.what;
        EXPECT_EQ(DependentIn(e), c.dependentAfter) << c.what;
        EXPECT_EQ(DependentIn(other), (std::vector<bool>{true, false, false})) << c.what;
        for (int v = 1; v <= 3; ++v) {
            // Each view's dependents agree with the records.
            const std::vector<Tag> dependents = ES_VDG_ask_dependents(views[v]);
            // Counting, rather than just finding, also catches an entity listed twice under a
            // view. Views run from 1 and dependentAfter from 0, hence the v - 1.
            EXPECT_EQ(std::count(dependents.begin(), dependents.end(), e),
                      c.dependentAfter[static_cast<std::size_t>(v - 1)] ? 1 : 0)
                << c.what << ", view " << v;
            EXPECT_EQ(std::count(dependents.begin(), dependents.end(), other), v == 1 ? 1 : 0)
                << c.what << ", view " << v;
        }
    }
}

TEST_F(ViewDependencyTest, RepeatedAndRenewedRecords) {
    // Made dependent twice, one removal leaves no record behind.
    ES_VDG_make_dependent(other, v1);
    // The record for v1 already came from SetUp, so the call above repeats it.
    EXPECT_TRUE(ES_VDG_remove(other, v1));
    EXPECT_EQ(ES_VDG_ask_first_view(other), NULL_TAG);
    EXPECT_FALSE(ES_VDG_remove(other, NULL_TAG));

    // A record made again is the newest.
    ES_VDG_remove(e, v1);
    ES_VDG_make_dependent(e, v1);
    // Removing v1 leaves only v2, and making v1 again puts it behind, so v2 is now first until it
    // is removed as well.
    EXPECT_EQ(ES_VDG_ask_first_view(e), v2);
    ES_VDG_remove(e, v2);
    EXPECT_EQ(ES_VDG_ask_first_view(e), v1);
}

TEST_F(ViewDependencyTest, BadTagsRaiseAndChangeNothing) {
    const Tag dead = OM_create_object(Orvik::RM_displayable_entityClassId);
    OM_delete_object(dead);
    const Tag deadView = VIEW_create_for_test(part, "GONE");
    OM_delete_object(deadView);
    struct Case {
        const char* what;
        Tag entity;
        Tag view;
        int code;
    };
    // In each case one tag is bad and the other is good, so the expected code can only come from
    // the bad one. The part and the entity other are live objects of the wrong class.
    const Case cases[] = {
        {"no entity", NULL_TAG, v3, Err::OM_ERR_DELETED_TAG},
        {"deleted entity", dead, v3, Err::OM_ERR_DELETED_TAG},
        {"entity not displayable", part, v3, Err::OM_ERR_BAD_OBJECT},
        {"no view", e, NULL_TAG, Err::OM_ERR_DELETED_TAG},
        {"deleted view", e, deadView, Err::OM_ERR_DELETED_TAG},
        {"not a view", e, other, Err::OM_ERR_BAD_OBJECT},
    };
    for (const Case& c : cases) {
        try {
            ES_VDG_make_dependent(c.entity, c.view);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Err::Exception& error) {
            EXPECT_EQ(error.askCode(), c.code) << c.what;
        }
        // The query returns false for the same bad tags instead of raising.
        EXPECT_FALSE(ES_VDG_is_dependent_in_view(c.entity, c.view)) << c.what;
        // Where the entity is e, only the view is bad, and setting the display bit of e would
        // succeed.
        if (c.entity != e) {
            EXPECT_THROW(ES_VDG_set_display_bit(c.entity, true), Err::Exception) << c.what;
            EXPECT_FALSE(ES_VDG_ask_display_bit(c.entity)) << c.what;
        }
    }
    EXPECT_EQ(DependentIn(e), (std::vector<bool>{true, true, false}));
}

TEST_F(ViewDependencyTest, DisplayBitIsKeptApartFromTheRecords) {
    EXPECT_FALSE(ES_VDG_ask_display_bit(e));
    ES_VDG_set_display_bit(e, true);
    ES_VDG_set_display_bit(e, true);
    EXPECT_TRUE(ES_VDG_ask_display_bit(e));
    EXPECT_FALSE(ES_VDG_ask_display_bit(other));

    ES_VDG_remove(e, NULL_TAG);
    EXPECT_TRUE(ES_VDG_ask_display_bit(e));
    // One clear undoes the two sets above, so the bit is a flag and not a count. It also outlived
    // the removal of all records of e.
    ES_VDG_set_display_bit(e, false);
    EXPECT_FALSE(ES_VDG_ask_display_bit(e));
    EXPECT_EQ(ES_VDG_ask_first_view(other), v1);
}

TEST_F(ViewDependencyTest, SessionResetForgetsRecordsBitsAndNames) {
    ES_VDG_set_display_bit(e, true);
    Orvik::Host::ResetSession();
    // The tags still hold their values from before the reset, yet asking with them gives empty
    // answers and does not raise.
    EXPECT_EQ(ES_VDG_ask_first_view(e), NULL_TAG);
    EXPECT_FALSE(ES_VDG_is_dependent_in_view(other, v1));
    EXPECT_FALSE(ES_VDG_ask_display_bit(e));

    // The part name and view name used in SetUp can be taken again after the reset.
    const Tag newPart = PART_create_part("sheets", PART_UNITS_MM);
    const Tag view = VIEW_create_for_test(newPart, "TOP");
    EXPECT_EQ(VIEW_ask_name(view), "TOP");
}

}  // namespace
