/*
 * Builds a small assembly in the host session and checks what can be asked about its tree, its
 * load state, its quantities and its PDM links. The fixture creates the parts first and then the
 * occurrences that place them, so each test starts from the same tree of one root, three children
 * and one grandchild. Tests change that tree or the session through the setters made for tests and
 * then ask again. The last test also resets the session and expects its switch and its recorded
 * calls to be gone.
 */
#include "peldrin/assembly.hpp"
#include "dromick/ztmgr.hpp"
#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "hostrel/user_attributes.hpp"
#include "oskaline/rtenv.hpp"
#include "zentrak/memory.hpp"

namespace {

// An assembly part holding two bolts and a sub-assembly with one nut.
class AssemblyTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        assembly = PART_create_part("ASSY", PART_UNITS_MM);
        bolt = PART_create_part("BOLT", PART_UNITS_MM);
        nut = PART_create_part("NUT", PART_UNITS_MM);
        sub = PART_create_part("SUB", PART_UNITS_MM);
        root = OCC_create_root_part_occ_for_test(assembly);
        bolt1 = OCC_create_part_occ_for_test(root, bolt);
        subOcc = OCC_create_part_occ_for_test(root, sub);
        // The same part is placed a second time, so bolt1 and bolt2 share a part but are separate
        // occurrences. The order of creation here is the order in which the root's children are
        // expected.
        bolt2 = OCC_create_part_occ_for_test(root, bolt);
        nutOcc = OCC_create_part_occ_for_test(subOcc, nut);
    }
    Tag assembly{}, bolt{}, nut{}, sub{}, root{}, bolt1{}, subOcc{}, bolt2{}, nutOcc{};
};

TEST_F(AssemblyTest, TreeInOrderWithParentsAndNames) {
    EXPECT_EQ(OCC_ask_root_part_occ(assembly), root);
    EXPECT_EQ(OCC_ask_children_of_part_occ(root), (std::vector<Tag>{bolt1, subOcc, bolt2}));
    EXPECT_EQ(OCC_ask_parent_part_occ(nutOcc), subOcc);
    EXPECT_EQ(OCC_ask_parent_part_occ(root), NULL_TAG);
    EXPECT_TRUE(OCC_is_part_occurrence_p(nutOcc));
    EXPECT_FALSE(OCC_is_part_occurrence_p(bolt));
    EXPECT_EQ(OCC_ask_component_part(bolt2), bolt);
    EXPECT_EQ(OCC_ask_name(bolt2), "BOLT");
    // Until it is given a name of its own, an occurrence answers with its part's name.
    OCC_set_name_for_test(bolt2, "BOLT_2");
    EXPECT_EQ(OCC_ask_name(bolt2), "BOLT_2");
    ES_attribute_value_t value;
    // The title is asked of the occurrence, yet the value is the name of the part it places.
    ASSERT_TRUE(ES_read_att_by_title(nutOcc, "$PART_NAME", ES_ATTR_TYPE_STRING, &value));
    EXPECT_EQ(value.text, "NUT");
}

TEST_F(AssemblyTest, DeletedChildrenAreLeftOut) {
    OM_delete_object(subOcc);
    EXPECT_EQ(OCC_ask_children_of_part_occ(root), (std::vector<Tag>{bolt1, bolt2}));
    EXPECT_FALSE(OCC_is_part_occurrence_p(subOcc));
    // The nut's occurrence was not deleted itself, but with its parent gone it has none to answer.
    EXPECT_EQ(OCC_ask_parent_part_occ(nutOcc), NULL_TAG);
}

TEST_F(AssemblyTest, LoadStateAndQuantities) {
    EXPECT_TRUE(OCC_is_descendable(subOcc));
    OCC_set_suppressed_for_test(subOcc, true);
    EXPECT_FALSE(OCC_is_descendable(subOcc));
    // Suppression is lifted before the load state is changed, so that each of the two is shown to
    // prevent descent by itself.
    OCC_set_suppressed_for_test(subOcc, false);
    OCC_set_loaded_for_test(subOcc, false);
    EXPECT_FALSE(OCC_is_descendable(subOcc));

    OCC_quantity_t quantity;
    EXPECT_FALSE(OCC_ask_component_quantity(bolt1, &quantity));
    EXPECT_EQ(quantity.kind, OCC_QUANTITY_NONE);
    OCC_set_quantity_for_test(bolt1, {OCC_QUANTITY_AMOUNT, 0, 2.5, "m"});
    ASSERT_TRUE(OCC_ask_component_quantity(bolt1, &quantity));
    EXPECT_EQ(quantity.amount, 2.5);
    EXPECT_EQ(OCC_ask_component_unit_string(bolt1), "m");
    // The quantity belongs to the occurrence and not to the part: bolt2 places the same part as
    // bolt1 and still has no unit.
    EXPECT_EQ(OCC_ask_component_unit_string(bolt2), "");

    struct Case {
        const char* unit;
        bool succeeds;
        bool each;
    };
    // The call's result tells whether the unit is understood, and the output whether it counts
    // pieces. So "m" succeeds with false, while an empty or unknown unit fails and its output is
    // not looked at.
    const Case cases[] = {{"each", true, true},
                          {"EA", true, true},
                          {"m", true, false},
                          {"", false, false},
                          {"furlong", false, false}};
    for (const Case& c : cases) {
        bool each = false;
        EXPECT_EQ(OCC_uom_equivalent_to_each(c.unit, &each), c.succeeds) << c.unit;
        if (c.succeeds) {
            EXPECT_EQ(each, c.each) << c.unit;
        }
    }
}

TEST_F(AssemblyTest, PdmManagerAnswersWhatItWasToldAndRecordsDumps) {
    EXPECT_FALSE(RTENV_ask_ztmanager_active());
    RTENV_set_ztmanager_active_for_test(true);
    EXPECT_TRUE(RTENV_ask_ztmanager_active());

    Orvik::OM::TagMap rows;
    rows.Insert(100, NULL_TAG);
    rows.Insert(101, NULL_TAG);
    ZTMGR_set_hookup_member_for_test(101, bolt1);
    // The map's keys are row numbers and its values start as NULL_TAG. The hookup fills in the
    // rows it has a member for, here 101, and leaves 100 as it was.
    ZTMGR_hookup_NGC_as_member(&rows, assembly);
    EXPECT_EQ(rows.Ask(100), NULL_TAG);
    EXPECT_EQ(rows.Ask(101), bolt1);

    ZTMGR_set_reference_only_for_test(subOcc, true);
    EXPECT_TRUE(ZTMGR_ask_reference_only(subOcc));
    EXPECT_FALSE(ZTMGR_ask_reference_only(bolt1));

    char* name = ZTMGR_plist_to_file(7, "plist_before.txt", true, "Customer Setting");
    EXPECT_STREQ(name, "plist_before.txt");
    // The returned name belongs to the caller and has to be released with SM_free.
    SM_free(name);
    ZTMGR_plist_file_comparison("plist_before.txt", "plist_after.txt");
    const auto& calls = ZTMGR_ask_calls_for_test();
    // The dump is the second entry and the comparison the third, so everything done before the
    // dump adds exactly one.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].operation, "plist_to_file");
    EXPECT_EQ(calls[1].second, "Customer Setting");
    EXPECT_EQ(calls[2].second, "plist_after.txt");

    Orvik::Host::ResetSession();
    EXPECT_FALSE(RTENV_ask_ztmanager_active());
    EXPECT_TRUE(ZTMGR_ask_calls_for_test().empty());
}

}  // namespace
