// New component occurrences offered to parts lists, and component replace keeping rows and
// manual selections.
#include <gtest/gtest.h>

#include <string>

#include "hostrel/part_hooks.hpp"
#include "plist_fixture.hpp"
#include "table/no/ind/plist_module_root.hpp"
#include "table/no/ind/plist_replace.hpp"
#include "vardel/assembly_edit.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/tag_set.hpp"

namespace {

using namespace Orvik;
using PlistTest::PlistFixture;
using PlistTest::Shown;

// Adds a registered module root to the common fixture. Tests reach the parts lists through it,
// through assembly edits or by calling the replace callbacks themselves.
class PlistReplaceTest : public PlistFixture {
protected:
    void SetUp() override {
        PlistFixture::SetUp();
        // Made by class id, so the tests get at its functions by casting to IPlistModuleRoot.
        moduleRoot = TAG_ask_pointer_of_tag(OM_create_object(PLIST_module_rootClassId));
        Part::RegisterPlistModuleRoot(moduleRoot);
    }
    // Whether the parts list waits for a rebuild of the new occurrence's rows.
    static bool LoggedWith(const PLIST* plist, Tag occurrence) {
        // An entry counts only when both its object and its item code fit; other entries logged
        // for the same occurrence are passed over.
        const int count = UPDATE_ask_int_app_data_count(plist->GetTag());
        for (int i = 0; i < count; ++i)
            if (UPDATE_ask_int_app_data_object(plist->GetTag(), i) == occurrence &&
                UPDATE_ask_int_app_data_item(plist->GetTag(), i) == (0xD5F | 0x2000))
                return true;
        return false;
    }
    // Component replace works on instances, so occurrences are translated first, keeping their
    // order.
    static std::vector<Tag> Instances(std::initializer_list<Tag> occurrences) {
        std::vector<Tag> instances;
        for (const Tag occurrence : occurrences)
            instances.push_back(OCC_ask_instance_of_part_occ(occurrence));
        return instances;
    }
    // The occurrence that replaced the one given, under the same parent.
    static Tag Replacement(Tag old) {
        // The old occurrence must still know its instance. Parents are not compared, so this suits
        // an instance with one old and one new occurrence; NULL_TAG means nothing replaced it.
        for (const Tag occurrence :
             OCC_ask_part_occs_of_instance(OCC_ask_instance_of_part_occ(old)))
            if (occurrence != old) return occurrence;
        return NULL_TAG;
    }
    OM::Object* moduleRoot = nullptr;
};

TEST_F(PlistReplaceTest, ANewOccurrenceIsOfferedOnlyToPartsListsWhoseScopeTakesIt) {
    struct Case {
        const char* what;
        bool topLevelOnly;
        bool leavesOnly;
        bool underSubassembly;
        bool withChild;
        bool offered;
    } const cases[] = {
        {"top level, any scope", false, false, false, false, true},
        {"under a subassembly, top level only", true, false, true, false, false},
        {"under a subassembly, all levels", false, false, true, false, true},
        {"a subassembly with children, leaves only", false, true, false, true, false},
        {"a leaf, leaves only", false, true, false, false, true},
    };
    // Each case builds and tears down its own session, because parts lists left from earlier cases
    // would be offered the occurrence too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        PLIST* plist = MakeGeneric();
        plist->set_traversal_settings(NULL_TAG, false, c.topLevelOnly, c.leavesOnly);
        // Brings the list up to date before anything new exists, so a later out-of-date status can
        // come only from the offer.
        Rebuild(plist);
        const Tag parent = c.underSubassembly ? Occurrence(root, "SUB") : root;
        const Tag component = Component("NEW");
        // The child is made before the offer, as a subassembly arrives with its structure.
        const Tag made = OCC_create_part_occ_for_test(parent, component);
        // With a child the new occurrence is no leaf, so a leaves-only list must refuse it.
        if (c.withChild) OCC_create_part_occ_for_test(made, Component("NEW-INNER"));
        dynamic_cast<Part::IPlistModuleRoot*>(moduleRoot)->AddPartOccToAssy(root, made);
        // An accepted offer shows twice: as a logged entry and as the out-of-date status. A
        // refused one leaves neither.
        EXPECT_EQ(LoggedWith(plist, made), c.offered);
        EXPECT_EQ(plist->GetOutOfDateStatus(), c.offered);
        EXPECT_FALSE(PART_ask_transient_mod(assembly)) << "the mark is the call's own";
        TearDown();
    }
}

// One list meets each ground for refusal in turn: a row already there, a manual deselection,
// suppression, and arguments that are no usable occurrence.
TEST_F(PlistReplaceTest, OccurrencesAParsListAlreadyHoldsOrExcludesAreNotOffered) {
    PLIST* plist = MakeGeneric();
    const Tag bolt = Occurrence(root, "BOLT");
    Rebuild(plist);
    PLIST_add_part_occ_to_assy(root, bolt, false);
    EXPECT_FALSE(LoggedWith(plist, bolt)) << "it has a row";
    const Tag nut = Occurrence(root, "NUT");
    plist->remove_member(nut);
    PLIST_add_part_occ_to_assy(root, nut, false);
    EXPECT_FALSE(LoggedWith(plist, nut)) << "deselected";
    const Tag washer = Occurrence(root, "WASHER");
    OCC_set_suppressed_for_test(washer, true);
    PLIST_add_part_occ_to_assy(root, washer, false);
    EXPECT_FALSE(LoggedWith(plist, washer)) << "suppressed";
    for (const Tag bad : {NULL_TAG, root}) PLIST_add_part_occ_to_assy(root, bad, false);
    PLIST_add_part_occ_to_assy(plist->GetTag(), washer, false);  // no part occurrence
    // Looks at the list as a whole: none of the refused offers logged it for any other reason
    // either.
    EXPECT_FALSE(UPDATE_is_object_logged(plist->GetTag()));
}

TEST_F(PlistReplaceTest, AnAddedComponentGetsItsRowOnTheNextUpdate) {
    PLIST* plist = MakeGeneric();
    Occurrence(root, "BOLT");
    Rebuild(plist);
    ASSERT_EQ(plist->ask_nm_rows(), 1);
    // No Rebuild follows: adding the component has to log the list itself, so that the plain
    // update makes the NUT row.
    ASSY_add_component(root, Component("NUT"));
    UPDATE_do_update();
    EXPECT_EQ(Shown(plist), (std::vector<std::string>{"1|BOLT|1", "2|NUT|1"}));
}

TEST_F(PlistReplaceTest, AReplacedOccurrenceKeepsItsRowAndItsManualSelection) {
    PLIST* plist = MakeGeneric();
    const Tag bolt = Occurrence(root, "BOLT");
    const Tag nut = Occurrence(root, "NUT");
    Rebuild(plist);
    plist->add_member(bolt);
    // One occurrence is selected and the other deselected, so both kinds of choice must pass to
    // the replacements.
    plist->remove_member(nut);
    Rebuild(plist);
    PLIST_row* row = plist->ask_row_of_member(bolt);
    ASSERT_NE(row, nullptr);

    // Both instances become SCREW in a single call, so the two replacements can be told apart only
    // by the occurrence each one stands for.
    ASSY_replace_component(Instances({bolt, nut}), Component("SCREW"));
    EXPECT_FALSE(PLIST_is_in_replace());
    const Tag screwForBolt = Replacement(bolt);
    const Tag screwForNut = Replacement(nut);
    EXPECT_TRUE(plist->is_manually_selected_member(screwForBolt));
    EXPECT_TRUE(plist->is_manually_deselected_member(screwForNut));
    // Checked before the update: the swap inside the row happens during the replace.
    EXPECT_TRUE(row->contains_member(screwForBolt));
    EXPECT_FALSE(row->contains_member(bolt));
    UPDATE_do_update();
    // The very same row object, not a new one with equal text.
    EXPECT_EQ(plist->ask_row_of_member(screwForBolt), row);
    // One SCREW, not two, because the second inherited NUT's deselection.
    EXPECT_EQ(Shown(plist), (std::vector<std::string>{"1|SCREW|1"}));
}

TEST_F(PlistReplaceTest, AComponentUsedTwiceKeepsOneRowPerParent) {
    PLIST* plist = MakeGeneric();
    const Tag first = Occurrence(root, "SUB");
    const Tag second = Occurrence(root, "SUB");
    const Tag inFirst = Occurrence(first, "PIN");
    const Tag inSecond = Occurrence(second, "PIN");
    // Gives one instance two occurrences, one under each SUB, as when a subassembly is used twice.
    OCC_set_instance_for_test(inSecond, OCC_ask_instance_of_part_occ(inFirst));
    Rebuild(plist);
    PLIST_row* pins = plist->ask_row_of_member(inFirst);
    ASSERT_NE(pins, nullptr);
    ASSERT_EQ(plist->ask_row_of_member(inSecond), pins);
    // Replacing the one instance swaps both PINs, so the row must end with two members, one for
    // each parent.
    ASSY_replace_component(Instances({inFirst}), Component("DOWEL"));
    UPDATE_do_update();
    EXPECT_EQ(pins->ask_nm_members(), 2);
    EXPECT_EQ(Shown(plist), (std::vector<std::string>{"1|DOWEL|2", "2|SUB|2"}));
}

// Calls the two halves of a replace separately, which makes it possible to look at the time
// between them.
TEST_F(PlistReplaceTest, UpdatesWaitWhileAReplaceRunsAndAFailedReplaceEndsIt) {
    PLIST* plist = MakeGeneric();
    const Tag bolt = Occurrence(root, "BOLT");
    plist->add_member(bolt);
    Rebuild(plist);
    OM::TagSet* set = OM::TagSetFactory::object(NULL_TAG);
    set->Insert(OCC_ask_instance_of_part_occ(bolt));
    PART_open_as_part_data_t data{NULL_TAG, NULL_TAG, set};
    // Starts the replace; it stays open until the second callback ends it.
    Table::PartsList::PlistPreOpenAsPartCb(&data);
    ASSERT_TRUE(PLIST_is_in_replace());
    // NUT would normally get a row at the next rebuild, but the shown rows must stay as they were.
    Occurrence(root, "NUT");
    Rebuild(plist);
    EXPECT_EQ(Shown(plist), (std::vector<std::string>{"1|BOLT|1"})) << "the update waited";

    const Tag made = OCC_create_part_occ_for_test(root, Component("SCREW"));
    // Sharing the instance of BOLT makes SCREW look like its replacement to the second callback.
    OCC_set_instance_for_test(made, OCC_ask_instance_of_part_occ(bolt));
    // Lets the very next attribute write fail, so the second callback breaks off in its work.
    Host::InjectFault(Host::Service::AttributeSet,
                      Host::CallCount(Host::Service::AttributeSet) + 1);
    EXPECT_THROW(Table::PartsList::PlistOpenAsPartCb(&data), Error::Exception);
    Host::InjectFault(Host::Service::AttributeSet, 0);
    EXPECT_FALSE(PLIST_is_in_replace()) << "updates are not refused for ever";
    Rebuild(plist);
    // BOLT, NUT and SCREW: the failed replace removed nothing, and the rebuild takes in all that
    // waited.
    EXPECT_EQ(plist->ask_nm_rows(), 3);
}

TEST_F(PlistReplaceTest, TheOpenAsPartReasonOffersOnlyOccurrencesOfTheDisplayedPart) {
    PLIST* plist = MakeGeneric();
    Rebuild(plist);
    const Tag made = Occurrence(root, "BOLT");
    OM::TagSet* set = OM::TagSetFactory::object(NULL_TAG);
    set->Insert(OCC_ask_instance_of_part_occ(made));
    PART_open_as_part_data_t data{NULL_TAG, NULL_TAG, set};
    // Without a current part the occurrence does not belong to what is displayed, so the otherwise
    // valid call offers nothing.
    RM_set_current_part(NULL_TAG);
    Table::PartsList::PlistPartReplaceCb(PART_open_as_part_reason(), &data, nullptr);
    EXPECT_FALSE(LoggedWith(plist, made));
    RM_set_current_part(assembly);
    // With the right part current, a different reason and then missing data are each ignored, so
    // the last call alone can log the list.
    Table::PartsList::PlistPartReplaceCb(PART_open_as_part_reason() + 1, &data, nullptr);
    Table::PartsList::PlistPartReplaceCb(PART_open_as_part_reason(), nullptr, nullptr);
    EXPECT_FALSE(LoggedWith(plist, made));
    Table::PartsList::PlistPartReplaceCb(PART_open_as_part_reason(), &data, nullptr);
    EXPECT_TRUE(LoggedWith(plist, made));
}

TEST_F(PlistReplaceTest, LoggingPartsListsOfAnObjectMarksEachOnceOutOfDate) {
    PLIST* plist = MakeGeneric();
    const Tag bolt = Occurrence(root, "BOLT");
    Rebuild(plist);
    // Makes sure the list starts up to date, so the status below is the work of LogPartsList.
    ASSERT_FALSE(plist->GetOutOfDateStatus());
    dynamic_cast<Part::IPlistModuleRoot*>(moduleRoot)->LogPartsList(bolt);
    EXPECT_TRUE(plist->GetOutOfDateStatus());
    EXPECT_TRUE(UPDATE_is_object_logged(plist->GetTag()));
}

}  // namespace
