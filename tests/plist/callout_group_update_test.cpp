// Keeping callout groups in shape: the refresh after every parts-list update, the parent's own
// edit, a new size, deleted callouts and views, ungrouping all, moving group data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "callout_group_fixture.hpp"
#include "hostrel/update.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/plist_prefs.hpp"

using namespace Orvik;
using Orvik::Table::PartsList::CalloutGroup;
using Orvik::Table::PartsList::CalloutGroupInfo;
using Orvik::Table::PartsList::CalloutObj;

namespace PlistTest {

// Each test groups some of the fixture's symbols, disturbs the group or calls one of the updaters,
// then checks where a group shows: in the symbols' origins, in their leaders, in the group data on
// each symbol and in the record kept by the parts list.
class CalloutGroupUpdateTest : public CalloutGroupFixture {
protected:
    // The symbols' offsets from the first, in x.
    std::vector<double> Offsets(const std::vector<Tag>& group) {
        // The first entry is 0 by construction. An empty group gives an empty vector, since
        // group[0] is read only inside the loop. Callers compare the result exactly, without a
        // tolerance.
        std::vector<double> offsets;
        for (Tag symbol : group) offsets.push_back(Origin(symbol).x - Origin(group[0]).x);
        return offsets;
    }
    // The order of the vector matters: index 0 has to be the parent, which alone keeps a leader,
    // and the highest index has to carry the last-symbol flag. Pass the symbols in stack order,
    // not in order of creation.
    void ExpectGrouped(const std::vector<Tag>& group) {
        for (std::size_t k = 0; k < group.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "symbol " << k);
            // The ASSERT prevents the calls below from going through a null pointer. It leaves
            // only this helper, so the calling test still runs on.
            ASSERT_NE(Data(group[k]), nullptr);
            EXPECT_TRUE(Data(group[k])->GetIsSymbolInGroup());
            EXPECT_EQ(Data(group[k])->GetGroupParent(), group[0]);
            EXPECT_EQ(Data(group[k])->GetIsParentInGroup(), k == 0);
            EXPECT_EQ(Data(group[k])->GetIsLastSymbolInGroup(), k + 1 == group.size());
            EXPECT_EQ(Live(group[k]).GetNumLeaders(), k == 0 ? 1 : 0);
        }
    }
    // The index is a position in the list, not an identity: once a record is removed, Record() can
    // return a group that stood at index 1 before.
    CalloutGroupInfo* Record(int index = 0) { return plist->ask_callout_group(index); }
};

TEST_F(CalloutGroupUpdateTest, TheRefreshKeepsAGroupsStackThroughUpdates) {
    const std::vector<Tag> group{symbols[0], symbols[1], symbols[2]};
    Group(group);
    ExpectGrouped(group);
    // The step equals the symbol size of 10, so three symbols in a row stand at 0, 10 and 20.
    EXPECT_EQ(Offsets(group), (std::vector<double>{0, 10, 20}));
    // The user drags a stacked symbol away; a new component renumbers the callouts.
    Live(symbols[2]).remove_associative_origin();
    Live(symbols[2]).set_origin({500, 500, 0});
    Occurrence(root, "CLIP");
    // Nothing here calls UpdateCalloutGroup, so the restack has to come with the rebuild itself.
    Rebuild(plist);
    ExpectGrouped(group);
    EXPECT_EQ(Offsets(group), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(Origin(symbols[2]).y, Origin(symbols[0]).y);
    ASSERT_EQ(plist->ask_nm_callout_groups(), 1);
    EXPECT_EQ(Record()->GetNumCallouts(), 3);
}

TEST_F(CalloutGroupUpdateTest, TheRefreshLeavesRecordsOfGoneViewsAndSymbolsAsTheyAre) {
    Group({symbols[0], symbols[1]});
    Group({symbols[2], symbols[3]});
    // The first group's symbols go from their rows; the second group's view is deleted.
    for (int k : {0, 1}) plist->ask_row_of_member(components[k])->remove_symbol(symbols[k]);
    // Taken while the symbol still stands in its stack. The last check needs it: if the stacked x
    // had been 0 too, finding 0 after the update would prove nothing.
    const Math::Point3 stacked = Origin(symbols[3]);
    Live(symbols[3]).remove_associative_origin();
    Live(symbols[3]).set_origin({0, 0, 0});
    OM_delete_object(view);
    plist->UpdateCalloutGroup();
    EXPECT_EQ(plist->ask_nm_callout_groups(), 2);
    // Both symbols of this group have left their rows, yet its callouts stay in the record.
    EXPECT_EQ(Record(0)->GetNumCallouts(), 2);
    EXPECT_EQ(Origin(symbols[3]).x, 0.0) << "not restacked in a deleted view";
    EXPECT_NE(stacked.x, 0.0);
}

TEST_F(CalloutGroupUpdateTest, WithoutAKeyColumnTheFirstRowsSymbolsLoseTheirGroupData) {
    Group({symbols[0], symbols[1]});
    for (int c = 0; c < plist->ask_nm_cols(); ++c) {
        auto* col = dynamic_cast<PLIST_col*>(plist->ask_ith_col(c));
        if (!col) continue;
        PLIST_col_prefs_s prefs;
        // The plain struct is filled anew for each column and has to be released each time.
        // set_prefs comes before the release because it reads the same struct.
        col->ask_prefs(&prefs);
        prefs.is_key_field = false;
        col->set_prefs(&prefs);
        PLIST_col_free_prefs(&prefs);
    }
    // The symbol is fetched before the update so that the checks below look at the one that was
    // grouped. front() needs at least one row, and at least one symbol in it.
    const Tag firstRowSymbol = plist->ask_plist_rows().front()->ask_symbols(true, true).front();
    plist->UpdateCalloutGroup();
    EXPECT_EQ(Data(firstRowSymbol), nullptr);
    // One leader is right for either role: a former parent has kept its own, and a formerly
    // stacked symbol has got one back.
    EXPECT_EQ(Live(firstRowSymbol).GetNumLeaders(), 1);
    EXPECT_EQ(plist->ask_nm_callout_groups(), 1) << "the record stays";
}

TEST_F(CalloutGroupUpdateTest, EveryLeaderOfAStackedSymbolGoesTheLastFirst) {
    // Leaders shift down when one is removed: removing 0, 1, ... would skip or run past one.
    Annot::LeaderDefinition extra = Live(symbols[1]).GetNthLeader(0);
    // With the leader it already has, the symbol now has three. Removing index 0, then 1, then 2
    // would take the first and the third and leave the second behind.
    Live(symbols[1]).AddLeader(extra);
    Live(symbols[1]).AddLeader(extra);
    Group({symbols[0], symbols[2]});
    // Put symbol 1 into the record by hand, as an older group with a three-leader symbol.
    CalloutObj* callout = Table::PartsList::CalloutObjFactory::object(Record()->GetTag());
    // The callout names a component, not a symbol, so the refresh has to find symbol 1 by way of
    // its component.
    callout->SetComponentTag(components[1]);
    Record()->AppendCallout(callout->GetTag());
    plist->UpdateCalloutGroup();
    EXPECT_EQ(Live(symbols[1]).GetNumLeaders(), 0);
    // The appended callout comes last in the record, so symbol 1 ends the stack although its
    // component comes before that of symbol 2.
    ExpectGrouped({symbols[0], symbols[2], symbols[1]});
}

TEST_F(CalloutGroupUpdateTest, DeletingCalloutsRestacksAndTrimsTheRecord) {
    const std::vector<Tag> group{symbols[0], symbols[1], symbols[2]};
    Group(group);
    CalloutGroup::UpdateCalloutGroupForDeleteCallouts(plist, {symbols[1]});
    ASSERT_EQ(plist->ask_nm_callout_groups(), 1);
    ASSERT_EQ(Record()->GetNumCallouts(), 2);
    // The third callout has moved up to index 1, so the record is shortened and keeps no empty
    // place for the deleted one.
    EXPECT_EQ(CalloutObj::TaggedObjectFromTag(Record()->GetNthCallout(1))->GetComponentTag(),
              components[2]);
    ExpectGrouped({symbols[0], symbols[2]});
    // Symbol 2 closes the gap, moving from offset 20 to 10.
    EXPECT_EQ(Offsets({symbols[0], symbols[2]}), (std::vector<double>{0, 10}));

    // This leaves one callout of two. A single callout makes no group, so the record goes and the
    // former parent loses its group data but keeps its leader.
    CalloutGroup::UpdateCalloutGroupForDeleteCallouts(plist, {symbols[2]});
    EXPECT_EQ(plist->ask_nm_callout_groups(), 0);
    EXPECT_EQ(Data(symbols[0]), nullptr);
    EXPECT_EQ(Live(symbols[0]).GetNumLeaders(), 1);
}

TEST_F(CalloutGroupUpdateTest, TwoDeletedSymbolsOfOneGroupAndOfTwoGroupsInOneCall) {
    Group({symbols[0], symbols[1], symbols[2]});
    Group({symbols[3], Symbol(components[3], {0, 0, 0}, {1, 1, 0})});
    ASSERT_EQ(plist->ask_nm_callout_groups(), 2);
    // Group 0 loses two of three (its record goes), group 1 keeps both.
    CalloutGroup::UpdateCalloutGroupForDeleteCallouts(plist, {symbols[2], symbols[1], symbols[1]});
    ASSERT_EQ(plist->ask_nm_callout_groups(), 1);
    EXPECT_EQ(Record()->GetGroupRelatedViewTag(), view);
    // The view could belong to either group, so it is the component that shows which record
    // survived and moved to index 0.
    EXPECT_EQ(CalloutObj::TaggedObjectFromTag(Record()->GetNthCallout(0))->GetComponentTag(),
              components[3]);
    EXPECT_EQ(Data(symbols[0]), nullptr);
}

// A parent right of, left of or level with its group's second symbol, by leader and stub side.
TEST_F(CalloutGroupUpdateTest, ARestackIsNeededWhenTheParentCrossesItsSecondSymbol) {
    // The second symbol stands at x = 200, and a restack is needed when it lies on the side where
    // the parent's leader goes out. For leader type 0 the stub side tells: side 0 with the parent
    // at 400 needs one, at 50 or level at 200 it does not, and side 1 is the mirror image. For
    // type 11 the terminator tells instead: a parent at 50 with its terminator at 100 points
    // towards 200, while a parent at 400 with its terminator at 500 points away.
    struct Case {
        int leaderType, stubSide;
        double parentX, terminatorX;
        bool needed;
    } cases[] = {
        {0, 0, 400, 0, true},  {0, 0, 50, 0, false},   {0, 0, 200, 0, false},
        {0, 1, 50, 0, true},   {0, 1, 400, 0, false},  {0, 1, 200, 0, false},
        {0, 2, 50, 0, false},  {0, 2, 400, 0, false},  {11, 1, 400, 0, true},
        {11, 1, 50, 0, false}, {11, 1, 50, 100, true}, {11, 1, 400, 500, false},
    };
    Group({symbols[0], symbols[1]});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "leader " << c.leaderType << " side " << c.stubSide << " at " << c.parentX);
        // The changes are made on a local definition and reach the symbol only through
        // EditNthLeader.
        Annot::LeaderDefinition leader = Live(symbols[0]).GetNthLeader(0);
        leader.SetLeaderType(c.leaderType);
        leader.SetStubSide(c.stubSide);
        leader.SetTerminatorPoint({c.terminatorX, 0, 0});
        Live(symbols[0]).EditNthLeader(0, leader);
        // The second symbol is released from its associative origin and placed at 200 before the
        // parent moves, so each case starts from the same position whatever the one before it did.
        Live(symbols[1]).remove_associative_origin();
        Live(symbols[1]).set_origin({200, 0, 0});
        Live(symbols[0]).set_origin({c.parentX, 0, 0});
        // Starts as false in each round, so a true for type 11 must have been written by the call.
        bool stub = false;
        EXPECT_EQ(CalloutGroup::CheckIsNeededToUpdateGroup(plist, symbols[0], &stub), c.needed);
        EXPECT_EQ(stub, c.leaderType == 11);
    }
    Live(symbols[0]).RemoveNthLeader(0);
    // This call also passes null for the stub result, which a caller may do when it does not need
    // it.
    EXPECT_FALSE(CalloutGroup::CheckIsNeededToUpdateGroup(plist, symbols[0], nullptr))
        << "a leaderless parent";
}

TEST_F(CalloutGroupUpdateTest, AnEditedParentRestacksOnceAndRenewsItsRecord) {
    Group({symbols[0], symbols[1]});
    EXPECT_FALSE(Data(symbols[1])->Update(symbols[1])) << "not a parent";
    // The parent moves right of its second symbol while its stub points right: a restack that
    // leaves the check true, which must not restack for ever.
    Annot::LeaderDefinition leader = Live(symbols[0]).GetNthLeader(0);
    leader.SetStubSide(0);
    Live(symbols[0]).EditNthLeader(0, leader);
    Live(symbols[0]).set_leader_orientation(2);
    Live(symbols[0]).set_origin({600, 300, 0});
    // The restack has to come from the update of the logged parent; the test does not call
    // CalloutGroup for it.
    UPDATE_log_object_to_update(symbols[0]);
    ASSERT_NO_THROW(UPDATE_do_update());
    // One symbol size to the left of the parent: 600 - 10 = 590. The parent is then still right of
    // its second symbol with stub side 0, which is why the check stays true after the restack.
    EXPECT_EQ(Origin(symbols[1]).x, 590.0) << "restacked to the parent's left";
    EXPECT_EQ(Record()->GetGroupOrigin().x, 600.0);
    EXPECT_EQ(Record()->GetGroupOrigin().y, 300.0);
    EXPECT_EQ(Record()->GetGroupLeaderType(), 0);

    // A leaderless parent renews only its origin.
    Live(symbols[0]).RemoveNthLeader(0);
    // 7 serves as a marker that differs from the 0 found above, so any rewrite of the leader type
    // would show.
    Record()->SetGroupLeaderType(7);
    Live(symbols[0]).set_origin({10, 20, 0});
    CalloutGroup::UpdateGroupInfoForParentEdited(plist, symbols[0]);
    EXPECT_EQ(Record()->GetGroupOrigin().x, 10.0);
    EXPECT_EQ(Record()->GetGroupLeaderType(), 7);
}

TEST_F(CalloutGroupUpdateTest, ANewSizeResizesAndRestacksTheGroupOrIsRefused) {
    const std::vector<Tag> group{symbols[0], symbols[1], symbols[2]};
    Group(group);
    // NaN needs its own case because every ordered comparison with it is false, so a test for size
    // <= 0 alone would let it through, as it would infinity.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(CalloutGroup::UpdateCalloutGroupForEditSymbolSize(plist, symbols[1], bad),
                     Error::Exception);
        // Read from a symbol other than the one passed in, to show that a refused size has not
        // reached the rest of the group.
        EXPECT_EQ(ANN_IDSYM_ask_size(symbols[2]), 10.0);
    }
    // A stacked symbol is passed, not the parent, and the whole group still takes the size. The
    // step follows it, giving 0, 20 and 40.
    CalloutGroup::UpdateCalloutGroupForEditSymbolSize(plist, symbols[1], 20.0);
    for (Tag symbol : group) EXPECT_EQ(ANN_IDSYM_ask_size(symbol), 20.0);
    EXPECT_EQ(Offsets(group), (std::vector<double>{0, 20, 40}));
    ExpectGrouped(group);
}

TEST_F(CalloutGroupUpdateTest, UngroupingAllKeepsTheRecordsAndSkipsGoneSymbols) {
    // Grouping moves this symbol into the stack, so its own position has to be noted first;
    // ungrouping must bring it back there.
    const Math::Point3 second = Origin(symbols[1]);
    Group({symbols[0], symbols[1]});
    Group({symbols[2], symbols[3]});
    // The last callout's symbol is gone from its row.
    plist->ask_row_of_member(components[3])->remove_symbol(symbols[3]);
    plist->MakeAllCalloutsUngroup();
    EXPECT_EQ(plist->ask_nm_callout_groups(), 2);
    for (int k : {0, 1, 2}) {
        EXPECT_EQ(Data(symbols[k]), nullptr);
        EXPECT_EQ(Live(symbols[k]).GetNumLeaders(), 1);
        EXPECT_EQ(Live(symbols[k]).ask_associative_origin_parent(), NULL_TAG);
    }
    EXPECT_EQ(Origin(symbols[1]).x, second.x);
}

TEST_F(CalloutGroupUpdateTest, DeletingAViewTakesItsGroupsAndTheirSymbols) {
    Group({symbols[0], symbols[1]});
    plist->ask_row_of_member(components[1])->remove_symbol(symbols[1]);  // a symbol-less callout
    const Tag other = VIEW_create_for_test(assembly, "TOP");
    const Tag elsewhere = Symbol(components[2], {0, 0, 0}, {0, 0, 0});
    Annot::LeaderDefinition leader = Live(elsewhere).GetNthLeader(0);
    // The group's view comes from the leader of its first symbol, so this has to be set before
    // Group is called. symbols[3] keeps its own leader as it was, and the record still names the
    // other view.
    leader.SetTerminatorView(other);
    Live(elsewhere).EditNthLeader(0, leader);
    Group({elsewhere, symbols[3]});
    ASSERT_EQ(plist->ask_nm_callout_groups(), 2);
    // One callout of the group to be deleted has no symbol in its row any more, and that must not
    // stop the removal of the record or of the remaining symbol.
    plist->UpdateCalloutGroupForDeleteView(view);
    ASSERT_EQ(plist->ask_nm_callout_groups(), 1);
    EXPECT_EQ(Record()->GetGroupRelatedViewTag(), other);
    EXPECT_TRUE(UPDATE_is_object_logged_for_delete(symbols[0]));
    EXPECT_FALSE(UPDATE_is_object_logged_for_delete(elsewhere));
}

TEST_F(CalloutGroupUpdateTest, GroupDataMovesToAnotherSymbol) {
    Group({symbols[0], symbols[1]});
    const Tag replacement = Symbol(components[1], {0, 0, 0}, {0, 0, 0});
    CalloutGroup::MoveSymbolInfoForCalloutGroup(symbols[1], replacement);
    // The data is moved, not copied: two symbols holding it would both claim the last place in the
    // stack.
    EXPECT_EQ(Data(symbols[1]), nullptr);
    ASSERT_NE(Data(replacement), nullptr);
    EXPECT_EQ(Data(replacement)->GetGroupParent(), symbols[0]);
    EXPECT_TRUE(Data(replacement)->GetIsLastSymbolInGroup());
    EXPECT_EQ(Data(replacement)->GetComponentTag(), components[1]);
    CalloutGroup::MoveSymbolInfoForCalloutGroup(symbols[2], replacement);  // no data: nothing
    EXPECT_NE(Data(replacement), nullptr);
}

TEST_F(CalloutGroupUpdateTest, GroupDataWithAnUnknownStyleIsReported) {
    Group({symbols[0], symbols[1]});
    // Messages pile up in the recorder, so it is emptied first and the count of one below belongs
    // to this object alone.
    Host::Recorded().checkMessages.clear();
    Data(symbols[1])->check_validity();
    EXPECT_TRUE(Host::Recorded().checkMessages.empty());
    Data(symbols[1])->SetGroupStyle(2);
    Data(symbols[1])->check_validity();
    ASSERT_EQ(Host::Recorded().checkMessages.size(), 1u);
    EXPECT_EQ(Host::Recorded().checkMessages[0].text, "The parameter m_groupStyle is invalid!");
}

}  // namespace PlistTest
