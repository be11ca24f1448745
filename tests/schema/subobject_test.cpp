// Sub-objects: callout records live and die with the record that holds them, come back with an
// undo, load with their part and go along when their holder is copied.
#include <gtest/gtest.h>

#include <sstream>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "table/no/ind/plist_callout_group_info.hpp"
#include "table/no/ind/plist_callout_obj.hpp"
#include "zentrak/session.hpp"

using namespace Orvik;
using Orvik::Table::PartsList::CalloutGroupInfo;
using Orvik::Table::PartsList::CalloutGroupInfoFactory;
using Orvik::Table::PartsList::CalloutObj;
using Orvik::Table::PartsList::CalloutObjFactory;

// Builds one part with a group in it and three callouts held by the group. Tests compare tags
// rather than pointers where a record may be gone, since a tag can still be asked about after its
// record is deleted.
class SubObjectTest : public HostTest {
protected:
    void SetUp() override {
        // gtest calls only the overriding SetUp, so the base has to be run by hand, and before the
        // first part is created.
        HostTest::SetUp();
        part = PART_create_part("groups", 0);
        group = CalloutGroupInfoFactory::object(part);
        for (int k = 0; k < 3; ++k) {
            // The owner is the group, not the part; the first test checks that the callout still
            // ends up in the part of the group.
            CalloutObj* callout = CalloutObjFactory::object(group->GetTag());
            // Order k and x = 1.0 + k, so 1, 2 and 3, make the callouts distinguishable after an
            // undo or a load.
            callout->SetGroupOrder(k);
            callout->SetLeaderTerminatorPoint({1.0 + k, 2.0, 0.0});
            group->AppendCallout(callout->GetTag());
            callouts.push_back(callout->GetTag());
        }
    }
    static bool Alive(Tag tag) { return TAG_ask_pointer_of_tag(tag) != nullptr; }
    Tag part = NULL_TAG;
    CalloutGroupInfo* group = nullptr;
    // Tags in the order of appending, which is also the order expected from the group.
    std::vector<Tag> callouts;
};

TEST_F(SubObjectTest, NewRecordsJoinTheirOwnersPartWithTheirDefaults) {
    EXPECT_EQ(group->GetOwningPart(), part);
    auto* callout = static_cast<CalloutObj*>(TAG_ask_pointer_of_tag(callouts[1]));
    EXPECT_EQ(callout->GetOwningPart(), part) << "owner given as an object";
    EXPECT_TRUE(callout->GetIsPrimaryBalloon());
    EXPECT_FALSE(callout->GetIsLeaderPerpendicular());
    EXPECT_EQ(callout->GetLeaderStubSize(), 0.0);
    EXPECT_EQ(group->GetGroupLeaderStubSize(), 0.0);
    // Compares whole lists, so the order of the callouts counts as well as their number.
    EXPECT_EQ(OM::OM_ask_owned_references(group), callouts) << "a copy of the group takes them";
}

// Shortens the list in two ways, by removing the middle entry and by setting the length to 0. One
// mark set before both lets a single undo take back the two steps.
TEST_F(SubObjectTest, DroppedCalloutIsDeletedAndUndoBringsItBack) {
    const int mark = OM::OM_UNDO_set_mark();
    group->RemoveNthCallout(1);
    EXPECT_FALSE(Alive(callouts[1]));
    EXPECT_EQ(group->GetNumCallouts(), 2);
    group->set_length_m_calloutObj(0);
    EXPECT_FALSE(Alive(callouts[0]));
    EXPECT_FALSE(Alive(callouts[2]));

    OM::OM_UNDO_undo_to_mark(mark);
    ASSERT_EQ(group->GetNumCallouts(), 3);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(Alive(callouts[k]));
        EXPECT_EQ(group->GetNthCallout(k), callouts[k]);
        auto* callout = static_cast<CalloutObj*>(TAG_ask_pointer_of_tag(callouts[k]));
        // The tag alone would not show that the contents came back; callout 1 must have x = 2.0
        // again.
        EXPECT_EQ(callout->GetLeaderTerminatorPoint().x, 1.0 + k);
    }
}

TEST_F(SubObjectTest, DeletingTheHolderDeletesItsCalloutsAndUndoRestoresAll) {
    const int mark = OM::OM_UNDO_set_mark();
    // Emptied just before the delete, so the check below speaks of this delete alone.
    Host::Recorded().referenceDeletions.clear();
    OM_delete_object(group->GetTag());
    for (Tag callout : callouts) EXPECT_FALSE(Alive(callout));
    EXPECT_TRUE(Host::Recorded().referenceDeletions.empty()) << "no holder left to be told";

    OM::OM_UNDO_undo_to_mark(mark);
    ASSERT_TRUE(Alive(group->GetTag()));
    EXPECT_EQ(group->att_m_calloutObj().ToVector(), callouts);
    for (Tag callout : callouts) EXPECT_TRUE(Alive(callout));
}

TEST_F(SubObjectTest, RecordsSaveAndLoadWithTheirPart) {
    group->SetGroupOrigin({3.5, -1.25, 0.0});
    group->SetCalloutGroupStyle(1);
    std::ostringstream first;
    PART_save_to_stream(part, first);
    PART_unload(part);

    // From here on the records are reached through the newly loaded part, not through the members
    // of the fixture.
    std::istringstream in(first.str());
    const Tag loaded = PART_load_from_stream(in);
    const auto groups =
        OM::OM_ask_objects_of_class(Table::PartsList::CalloutGroupInfoClassId, loaded);
    // Must hold before groups[0] is read.
    ASSERT_EQ(groups.size(), 1u);
    auto* back = static_cast<CalloutGroupInfo*>(groups[0]);
    EXPECT_EQ(back->GetCalloutGroupStyle(), 1);
    EXPECT_EQ(back->GetGroupOrigin().y, -1.25);
    ASSERT_EQ(back->GetNumCallouts(), 3);
    auto* last = static_cast<CalloutObj*>(TAG_ask_pointer_of_tag(back->GetNthCallout(2)));
    EXPECT_EQ(last->GetGroupOrder(), 2);
    std::ostringstream second;
    PART_save_to_stream(loaded, second);
    // Equal text from both saves covers the fields that aren't checked one by one above.
    EXPECT_EQ(second.str(), first.str());
}

// Each case first shows that valid records report nothing, then spoils one value and expects
// exactly one message. It uses no fixture and therefore resets the session itself.
TEST(CalloutRecordCheck, OutOfRangeValuesAreReported) {
    Host::ResetSession();
    struct Case {
        const char* message;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*spoil)(CalloutGroupInfo*, CalloutObj*);
    };
    const Case cases[] = {
        {"The parameter m_calloutGroupStyle is invalid!",
         [](CalloutGroupInfo* g, CalloutObj*) { g->SetCalloutGroupStyle(2); }},
        {"The parameter m_groupOrder is invalid!",
         [](CalloutGroupInfo*, CalloutObj* c) { c->SetGroupOrder(-1); }},
        {"The parameter m_leaderSide is invalid!",
         [](CalloutGroupInfo*, CalloutObj* c) { c->SetLeaderSide(4); }},
        {"The parameter m_leaderType is invalid!",
         [](CalloutGroupInfo*, CalloutObj* c) { c->SetLeaderType(-2); }},
        {"The parameter m_arrowHeadeType is invalid!",
         [](CalloutGroupInfo*, CalloutObj* c) { c->SetArrowheadType(20); }},
        {"The parameter m_leaderStubSize is invalid!",
         [](CalloutGroupInfo*, CalloutObj* c) { c->SetLeaderStubSize(-0.5); }},
    };
    for (const Case& spoilt : cases) {
        SCOPED_TRACE(spoilt.message);
        // A fresh session for each case keeps a spoilt value from reaching the next one.
        Host::ResetSession();
        CalloutGroupInfo* group = CalloutGroupInfoFactory::object(NULL_TAG);
        CalloutObj* callout = CalloutObjFactory::object(group->GetTag());
        // Edge values that are still valid report nothing.
        callout->SetLeaderSide(-1);
        callout->SetLeaderType(21);
        // Limits differ by field: -2 passes here, while the same value as leader type is reported.
        callout->SetArrowheadType(-2);
        Host::Recorded().checkMessages.clear();
        group->check_validity();
        callout->check_validity();
        EXPECT_TRUE(Host::Recorded().checkMessages.empty());
        spoilt.spoil(group, callout);
        group->check_validity();
        callout->check_validity();
        // Both records are checked again, so a second message from either would show. The index
        // below needs this to hold.
        ASSERT_EQ(Host::Recorded().checkMessages.size(), 1u);
        EXPECT_EQ(Host::Recorded().checkMessages[0].text, spoilt.message);
        EXPECT_EQ(Host::Recorded().checkMessages[0].severity, 5);
    }
    // Leaves no spoilt records behind for tests that run later in the same process.
    Host::ResetSession();
}
