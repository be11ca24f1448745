// Callout groups: lookups between symbols, members, views and groups, the stacking offsets, the
// parent's edits and the connector lines of grouped symbols.
#include <gtest/gtest.h>

#include <cmath>

#include "callout_group_fixture.hpp"
#include "calvoro/curve.hpp"
#include "orlith/annotation_text.hpp"
#include "peldrin/entity_occurrence.hpp"
#include "trivex/math.hpp"
#include "yarrowby/curve_group.hpp"
#include "yarrowby/solid.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om_attribute.hpp"

using namespace Orvik;
using Orvik::Table::PartsList::CalloutGroup;
using Orvik::Table::PartsList::CalloutGroupInfo;
using Orvik::Table::PartsList::CalloutObj;

namespace PlistTest {

// The empty subclass gives these tests a suite name of their own, since gtest names a suite after
// its fixture class. gtest also constructs a new object for each test, so the members start anew
// every time.
class CalloutGroupLayoutTest : public CalloutGroupFixture {};

TEST_F(CalloutGroupLayoutTest, SymbolsMembersAndViewsFindEachOther) {
    const Tag symbol = symbols[1];
    // From symbol to member the symbol alone is enough; from member to symbol the view is needed
    // too, and the same component asked with view NULL_TAG finds nothing. A component passed in
    // place of a symbol gives NULL_TAG, not itself.
    EXPECT_EQ(plist->GetMemberFromSymbolInPlist(symbol), components[1]);
    EXPECT_EQ(plist->GetMemberFromSymbolInPlist(components[1]), NULL_TAG) << "no symbol";
    EXPECT_FALSE(plist->IsSymbolPrimaryCallout(components[1]));
    EXPECT_EQ(plist->GetSymbolFromMemberInPlist(components[1], view), symbol);
    EXPECT_EQ(plist->GetSymbolFromMemberInPlist(components[1], NULL_TAG), NULL_TAG)
        << "another view";
    EXPECT_TRUE(plist->IsSymbolPrimaryCallout(symbol));
    EXPECT_FALSE(plist->IsSymbolPrimaryCallout(NULL_TAG));
    EXPECT_EQ(CalloutGroup::GetSymbolAssociativeViewForGroup(symbol), view);
    EXPECT_EQ(CalloutGroup::GetSymbolAssociativeViewForGroup(NULL_TAG), NULL_TAG);

    // Changing the role takes a removal and a second add, this time with false. The symbol is on
    // the row again but no longer counts as a primary callout.
    plist->ask_row_of_member(components[1])->remove_symbol(symbol);
    plist->ask_row_of_member(components[1])->add_symbol(false, symbol);
    EXPECT_FALSE(plist->IsSymbolPrimaryCallout(symbol)) << "a reference symbol";

    std::vector<Tag> group;
    // The return value tells the two cases apart: -1 for a symbol in no group, 0 for tag 0. The
    // output vector stays empty in both.
    EXPECT_EQ(plist->GetAllSymbolsInOneGroup(symbol, &group), -1);
    EXPECT_TRUE(group.empty());
    EXPECT_EQ(plist->GetAllSymbolsInOneGroup(NULL_TAG, &group), 0);
    EXPECT_TRUE(group.empty());
}

TEST_F(CalloutGroupLayoutTest, AssociativeComponentClimbsToAMemberOrTheTop) {
    const Tag inside = Occurrence(components[0], "SCREW");  // below a member
    const Tag outside = Occurrence(root, "SPACER");         // no member above it
    // An edge of a box body seen in a component, as auto-ballooning points at one.
    const auto edgeIn = [&](Tag occurrence) {
        const double at[3] = {0, 0, 0}, size[3] = {10, 10, 10};
        const Tag body = OCC_create_entity_occ_for_test(
            occurrence, ES_solid_create_box_for_test(assembly, at, size));
        return ES_solid_ask_edges(body).front();
    };
    const Tag shadow = OCC_create_shadow_part_occ_for_test(components[1]);
    // Curves taken off other geometry, kept in a curve group, with their parents.
    const auto groupedCurve = [&](int kind, std::vector<std::vector<Tag>> parents) {
        const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
        const Tag curve = CURVE_create_line_for_test(assembly, a, b);
        CRVGRP_create_for_test(assembly, {curve});
        SO_set_parents_for_test(curve, kind, std::move(parents));
        return curve;
    };
    const double a[3] = {0, 0, 0}, b[3] = {5, 0, 0};
    // This curve has a parent edge and kind 8 like the grouped ones, but it is put in no curve
    // group. Its row below checks that parents count only for curves in a group.
    const Tag looseCurve = CURVE_create_line_for_test(assembly, a, b);
    SO_set_parents_for_test(looseCurve, 8, {{edgeIn(components[2])}});
    // Each row ends a leader on one object and names the component to be found. For grouped curves
    // the first object of the first non-empty parent list decides: {{}, {edge, looseCurve}} gives
    // components[2], whereas {{looseCurve, edge}} gives NULL_TAG although an edge of the same
    // component follows. The same edge under kind 4 instead of 8 yields nothing.
    struct Case {
        const char* what;
        Tag end;
        Tag expected;
    } cases[] = {
        {"a member", components[2], components[2]},
        {"below a member", inside, components[0]},
        {"outside the members", outside, root},
        {"an edge of a member", edgeIn(components[1]), components[1]},
        {"an edge below a member", edgeIn(inside), components[0]},
        {"a shadow", shadow, components[1]},
        {"an edge of a shadow", edgeIn(shadow), components[1]},
        {"a grouped curve of an edge", groupedCurve(8, {{}, {edgeIn(components[2]), looseCurve}}),
         components[2]},
        {"a grouped curve of a curve", groupedCurve(8, {{looseCurve, edgeIn(components[2])}}),
         NULL_TAG},
        {"parents of another kind", groupedCurve(4, {{edgeIn(components[2])}}), NULL_TAG},
        {"a curve in no group", looseCurve, NULL_TAG},
        {"no object", NULL_TAG, NULL_TAG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The symbol sits on the row of components[3], which no case expects, so an answer taken
        // from the row instead of the leader's end would fail.
        const Tag symbol = Symbol(components[3], {0, 0, 0}, {0, 0, 0});
        Annot::LeaderDefinition leader = Live(symbol).GetNthLeader(0);
        leader.SetTerminatorObject(c.end);
        Live(symbol).EditNthLeader(0, leader);
        EXPECT_EQ(CalloutGroup::GetAssociativeComponentForCallout(plist, symbol), c.expected);
    }
    Live(symbols[0]).RemoveNthLeader(0);
    EXPECT_EQ(CalloutGroup::GetAssociativeComponentForCallout(plist, symbols[0]), NULL_TAG)
        << "no leader";
}

TEST_F(CalloutGroupLayoutTest, GroupDataGoesWithTheSymbolsReferenceAndComesBackOnUndo) {
    using Table::PartsList::SetGroupSymbolData;
    const Tag symbol = symbols[0];
    SetGroupSymbolData(symbol, {0, symbol, view, components[0], true, false});
    const Tag first = Data(symbol)->GetTag();
    // The mark lies after the first data and before its replacement. Undoing to it must bring back
    // style 0 under the same tag, across both the replacement with style 1 and the deletion.
    const int mark = OM::OM_UNDO_set_mark();
    SetGroupSymbolData(symbol, {1, symbol, view, components[0], true, true});
    EXPECT_EQ(TAG_ask_pointer_of_tag(first), nullptr) << "replaced data is deleted";
    // Kept now because Data(symbol) is null after the deletion and could no longer supply the tag
    // whose pointer is checked below.
    const Tag second = Data(symbol)->GetTag();
    Table::PartsList::DeleteGroupSymbolData(symbol);
    EXPECT_EQ(Data(symbol), nullptr);
    EXPECT_EQ(Live(symbol).GetApplicationData(), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(second), nullptr);
    Table::PartsList::DeleteGroupSymbolData(symbol);  // nothing left to delete
    EXPECT_THROW(OM_delete_referenced_object(symbol, Annot::IdSymbol::sizeAttId), Error::Exception)
        << "not a reference";
    OM::OM_UNDO_undo_to_mark(mark);
    ASSERT_NE(Data(symbol), nullptr);
    EXPECT_EQ(Data(symbol)->GetTag(), first);
    EXPECT_EQ(Data(symbol)->GetGroupStyle(), 0);
}

// Offsets of the second and the third symbol of a stack, in parent sizes, for symbols of size
// 10 and character size 6 (the stacked symbols' type decides).
TEST_F(CalloutGroupLayoutTest, StackingOffsetsFollowTheStackedSymbolsShape) {
    const double s45 = std::sin(M_PI / 4), s60 = std::sin(M_PI / 3);
    // Both offsets count from the parent, not from the neighbour, so third is twice second: type 3
    // in layout 0 gives about 0.707 and 1.414, type 11 in layout 1 gives 0.8 and 1.6, that is 8
    // and 16 units beside a parent of size 10. Layout 2 gives 0 for types 5, 10 and 11, while
    // types 1 and 4 do stack in it.
    struct Case {
        int type, layout;
        double second, third;
    } cases[] = {
        {1, 0, 1.0, 2.0},     {1, 1, 1.0, 2.0},     {1, 2, 1.0, 2.0},     {2, 0, 1.0, 2.0},
        {9, 1, 1.0, 2.0},     {3, 0, s45, 2 * s45}, {4, 2, s45, 2 * s45}, {5, 0, 1.0, 2.0},
        {6, 1, s60, 2 * s60}, {7, 0, s60, 2 * s60}, {7, 1, 0.75, 1.5},    {8, 0, s60, 2 * s60},
        {8, 1, 0.75, 1.5},    {10, 0, 1.4, 2.8},    {10, 1, 1.2, 2.4},    {11, 0, 1.0, 2.0},
        {11, 1, 0.8, 1.6},    {5, 2, 0.0, 0.0},     {10, 2, 0.0, 0.0},    {11, 2, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " layout " << c.layout);
        // The parent is type 1 in every row, so differing results can come only from the layout or
        // the type of the stacked symbols.
        std::vector<Tag> list{Symbol(components[0], {0, 0, 0}, {0, 0, 0}, 1)};
        for (int k = 0; k < 2; ++k)
            list.push_back(Symbol(components[0], {0, 0, 0}, {0, 0, 0}, c.type));
        for (Tag symbol : list)
            ANN_TEXT_replace_text(ANN_TEXT_ask_ith_text_block(symbol, 1), {"1"}, {6.0});
        // The list passed starts with the parent and ends with the symbol asked about, so the
        // second symbol gets a list of two and the third gets all three.
        const std::vector<Tag> two(list.begin(), list.begin() + 2);
        EXPECT_NEAR(CalloutGroup::GetOriginAssociateScaleForGroup(list[1], c.layout, two), c.second,
                    1e-12);
        EXPECT_NEAR(CalloutGroup::GetOriginAssociateScaleForGroup(list[2], c.layout, list), c.third,
                    1e-12);
    }
    EXPECT_EQ(CalloutGroup::GetOriginAssociateScaleForGroup(symbols[1], 0, {}), 0.0);
    EXPECT_EQ(CalloutGroup::GetOriginAssociateScaleForGroup(components[0], 0, symbols), 0.0)
        << "no ID symbol";
    // An entry without text raises whatever the stacked type, as asking its character size does.
    Tag bare;
    {
        const OM::CreationPartScope scope(assembly);
        bare = OM_create_object(Annot::CircleIdSymbolClassId);
    }
    // The symbol asked about is not in the list, and symbols[0] has text, so bare is the one entry
    // that lacks a character size.
    for (int type : {1, 10}) {
        const Tag typed = Symbol(components[0], {0, 0, 0}, {0, 0, 0}, type);
        EXPECT_THROW(CalloutGroup::GetOriginAssociateScaleForGroup(typed, 0, {symbols[0], bare}),
                     Error::Exception)
            << "type " << type;
    }
}

TEST_F(CalloutGroupLayoutTest, GroupSymbolsStacksBesideOrBelowTheParent) {
    // Offsets are measured from the parent, for symbols of size 10. Layout 0 goes along x, to +10
    // and +20 for orientation 1 and to -10 and -20 for 2. Layout 1 goes along y by 8 and 16, which
    // is 0.8 of the size for type 11, whatever the orientation. A row of zeros means that nothing
    // moves.
    struct Case {
        int layout, type, orientation;
        double dx1, dy1, dx2, dy2;
    } cases[] = {
        {0, 1, 1, 10, 0, 20, 0}, {0, 1, 2, -10, 0, -20, 0}, {0, 1, 0, 0, 0, 0, 0},
        {1, 11, 1, 0, 8, 0, 16}, {1, 11, 0, 0, 8, 0, 16},   {3, 1, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "layout " << c.layout << " orientation " << c.orientation);
        std::vector<Tag> list;
        for (int k = 0; k < 3; ++k)
            list.push_back(Symbol(components[k], {10.0 * k, 5.0 * k, 0}, {0, 0, 0}, c.type));
        Live(list[0]).set_leader_orientation(c.orientation);
        // The tag 0 in the middle must be skipped without using up a place: list[1] still lands
        // one step from the parent and list[2] two, so 10 and 20 rather than 20 and 30.
        const std::vector<Tag> withZero{list[0], NULL_TAG, list[1], list[2]};
        EXPECT_TRUE(CalloutGroup::GroupSymbols(withZero, c.layout));
        const auto moved = [&](int k) { return Origin(list[k]) - Origin(list[0]); };
        // Where nothing moves, the symbols keep the places they were created at, (10, 5) and (20,
        // 10), with the parent at (0, 0).
        const bool still = c.dx1 == 0 && c.dy1 == 0;
        EXPECT_NEAR(moved(1).x, still ? 10 : c.dx1, 1e-9);
        EXPECT_NEAR(moved(1).y, still ? 5 : c.dy1, 1e-9);
        EXPECT_NEAR(moved(2).x, still ? 20 : c.dx2, 1e-9);
        EXPECT_NEAR(moved(2).y, still ? 10 : c.dy2, 1e-9);
        // Required in every row, also in those where the origins stay put.
        EXPECT_EQ(Live(list[2]).ask_alignment_position(), 5);
    }
    const Tag before = symbols[1];
    const Math::Point3 at = Origin(before);
    EXPECT_FALSE(CalloutGroup::GroupSymbols({}, 0));
    EXPECT_FALSE(CalloutGroup::GroupSymbols({NULL_TAG, before}, 0));
    EXPECT_EQ(Origin(before).x, at.x) << "a first tag 0 changes nothing";
}

TEST_F(CalloutGroupLayoutTest, AStubLessParentTakesItsSideFromWhereItsLeaderEnds) {
    // The leader ends at x 50. With the origin at 100 that end lies to the left and the result is
    // 1; with the origin at 40 it lies to the right and the result is 2. An object that is no ID
    // symbol gives -1.
    const Tag parent = Symbol(components[0], {100, 0, 0}, {50, 0, 0}, 1, 11);
    EXPECT_EQ(CalloutGroup::GetGroupOrienatationForNonStubLeader(parent), 1);
    Live(parent).set_origin({40, 0, 0});
    EXPECT_EQ(CalloutGroup::GetGroupOrienatationForNonStubLeader(parent), 2);
    EXPECT_EQ(CalloutGroup::GetGroupOrienatationForNonStubLeader(components[0]), -1);
    const Tag second = Symbol(components[1], {0, 0, 0}, {0, 0, 0});
    // If this value were used, the second symbol would land at 40 + 10 = 50. The expected 30 shows
    // that GroupSymbols goes by the leader's end, which gives orientation 2 and so the negative x
    // side.
    Live(parent).set_leader_orientation(1);  // ignored for a stub-less leader
    CalloutGroup::GroupSymbols({parent, second}, 0);
    EXPECT_NEAR(Origin(second).x, 40 - 10, 1e-9);
}

// Connector lines beside a symbol at (0, 0) of size 6 (h = 3, t = 2, a = sin 60 * 2).
TEST_F(CalloutGroupLayoutTest, RenderDrawsTheConnectorsOfStyleOrientationAndPlace) {
    const double a = std::sin(M_PI / 3) * 2;
    enum Place { kParent, kMiddle, kLast };
    // Four values in segments make one line: start x, start y, end x, end y. For style 1,
    // orientation 1, middle, that is (3, 0) to (-3, 0), then (-3, 0) to (-3, -4.8), where 4.8 is
    // 0.8 times size 6; the parent has just the first line. The comparison goes value by value, so
    // the order of the lines and of their ends counts too.
    struct Case {
        int style, orientation;
        Place place;
        std::vector<double> segments;
    } cases[] = {
        {1, 1, kParent, {3, 0, -3, 0}},
        {1, 2, kParent, {3, 0, -3, 0}},
        {1, 1, kMiddle, {3, 0, -3, 0, -3, 0, -3, -4.8}},
        {1, 2, kLast, {-3, 0, 3, 0, 3, 0, 3, -4.8}},
        {1, 0, kMiddle, {}},
        {0, 1, kParent, {2, 0, -3, 0, 2, 0, 3, -a}},
        {0, 1, kLast, {-3, -a, -2, 0, -2, 0, 3, 0}},
        {0, 1, kMiddle, {-3, -a, -2, 0, -2, 0, 2, 0, 2, 0, 3, -a}},
        {0, 2, kParent, {3, 0, -2, 0, -2, 0, -3, -a}},
        {0, 2, kLast, {3, -a, 2, 0, 2, 0, -3, 0}},
        {0, 2, kMiddle, {3, -a, 2, 0, 2, 0, -2, 0, -2, 0, -3, -a}},
        {0, 0, kParent, {}},
        {2, 1, kParent, {}},
    };
    const Tag parent = symbols[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " orientation " << c.orientation
                                        << " place " << c.place);
        // The orientation is set on the parent even when a stacked symbol is rendered, because
        // Render takes it from the parent named in the group data, not from the symbol itself.
        Live(parent).set_leader_orientation(c.orientation);
        const Tag symbol = c.place == kParent ? parent : symbols[1];
        Table::PartsList::SetGroupSymbolData(
            symbol, {c.style, parent, view, components[1], c.place == kParent, c.place == kLast});
        const double size = 6, position[3] = {0, 0, 0};
        // Slot 0 plus three lines of four values: a middle symbol of style 0 needs all 13. The
        // count starts at -1, so a case without lines passes only if Render itself writes 0.
        double q[13] = {};
        int count = -1;
        ASSERT_TRUE(Data(symbol)->Render(symbol, &size, position, &count, q));
        ASSERT_EQ(count * 4, static_cast<int>(c.segments.size()));
        for (std::size_t i = 0; i < c.segments.size(); ++i)
            EXPECT_NEAR(q[i + 1], c.segments[i], 1e-12) << "value " << i + 1;
        EXPECT_EQ(q[0], 0.0) << "slot 0 unused";
    }
    // A leaderless parent asks its group; a parent without group data counts as 1.
    Live(parent).RemoveNthLeader(0);
    // In style 1 the first line of a last symbol starts at x 3 for orientation 1 and at -3 for
    // orientation 2, so q[1] alone tells which one was assumed.
    Table::PartsList::DeleteGroupSymbolData(parent);
    Table::PartsList::SetGroupSymbolData(symbols[1], {1, parent, view, components[1], false, true});
    const double size = 6, position[3] = {0, 0, 0};
    double q[13] = {};
    int count = 0;
    ASSERT_TRUE(Data(symbols[1])->Render(symbols[1], &size, position, &count, q));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(q[1], 3.0) << "orientation 1";
    // With parent tag 0 Render returns false. That differs from having nothing to draw, which
    // returns true with a count of 0, as for style 2 above.
    Table::PartsList::SetGroupSymbolData(symbols[2],
                                         {0, NULL_TAG, view, components[2], false, true});
    EXPECT_FALSE(Data(symbols[2])->Render(symbols[2], &size, position, &count, q)) << "no parent";
}

TEST_F(CalloutGroupLayoutTest, ParentEditsForGroupingAndUngrouping) {
    // A stub-less underline parent with a perpendicular leader.
    const Tag parent = Symbol(components[0], {100, 0, 0}, {50, 0, 0}, 11, 4);
    // Stub size 3.0 and mask 1 make sure that the values checked below start out different from
    // what the edit must leave: type 4 becomes 0, the stub shrinks to the length tolerance and the
    // mask becomes 0.
    Annot::LeaderDefinition leader = Live(parent).GetNthLeader(0);
    leader.SetStubSize(3.0);
    leader.SetConstraintMask(1);
    Live(parent).EditNthLeader(0, leader);
    EXPECT_TRUE(CalloutGroup::EditParentSymbolForGroup(plist, parent, -1));
    leader = Live(parent).GetNthLeader(0);
    EXPECT_EQ(leader.GetStubSize(), EQ_ask_length_tolerance());
    EXPECT_EQ(leader.GetLeaderType(), 0);
    EXPECT_EQ(leader.GetConstraintMask(), 0);
    EXPECT_FALSE(CalloutGroup::EditParentSymbolForGroup(plist, symbols[1], -1))
        << "a plain circle's leader needs nothing";
    EXPECT_FALSE(CalloutGroup::EditParentSymbolForGroup(plist, NULL_TAG, -1));
    // Index 0 refers to an existing group, and this test has made none, so the call raises. The
    // calls with -1 above need no group.
    EXPECT_THROW(CalloutGroup::EditParentSymbolForGroup(plist, symbols[1], 0),
                 Orvik::Error::Exception)
        << "no group 0";
}

// Two groups in one view: ungrouping the parent of the later one must find the later one.
TEST_F(CalloutGroupLayoutTest, UngroupingAParentFindsItsOwnGroupAmongTwoOfItsView) {
    // Read before grouping: SetUp placed this symbol at x 100 + 30 * 2 = 160.
    const Math::Point3 third = Origin(symbols[2]);
    Group({symbols[0], symbols[1]});
    Group({symbols[2], symbols[3]});
    // Asserted first because with a single group the lookup below could not pick the wrong one.
    ASSERT_EQ(plist->ask_nm_callout_groups(), 2);
    // Moving the origin away from 160 means the check passes only if the edit restores it. The
    // first group holds symbols[0] and symbols[1], so a lookup that stopped there would miss this
    // parent's data.
    Live(symbols[2]).set_origin({0, 0, 0});
    EXPECT_TRUE(CalloutGroup::EditParentSymbolForUngroup(plist, symbols[2]));
    EXPECT_EQ(Origin(symbols[2]).x, third.x) << "back where it was before grouping";
}

TEST_F(CalloutGroupLayoutTest, CreateLeaderGivesTheGroupedAwayLeaderBack) {
    // The angle is set before grouping so that it belongs to the state that has to come back,
    // along with the origin and the leader.
    Live(symbols[1]).set_text_angle(30.0);
    const Math::Point3 before = Origin(symbols[1]);
    // Saved now because grouping takes the leader off this symbol, as asserted below.
    const Annot::LeaderDefinition original = Live(symbols[1]).GetNthLeader(0);
    Group({symbols[0], symbols[1]});
    ASSERT_EQ(Live(symbols[1]).GetNumLeaders(), 0);
    // Only the symbol, the view and the component go in, so the end point at x 50 + 30 = 80 and
    // the origin at x 130 have to come from what was kept when the symbol was grouped.
    EXPECT_TRUE(plist->CreateLeaderForSymbolInPlist(symbols[1], view, components[1]));
    ASSERT_EQ(Live(symbols[1]).GetNumLeaders(), 1);
    const Annot::LeaderDefinition back = Live(symbols[1]).GetNthLeader(0);
    EXPECT_EQ(back.GetTerminatorObject(), original.GetTerminatorObject());
    EXPECT_EQ(back.GetTerminatorPoint().x, original.GetTerminatorPoint().x);
    EXPECT_EQ(Origin(symbols[1]).x, before.x);
    EXPECT_EQ(Live(symbols[1]).ask_text_angle(), 30.0);
    // A symbol that still has its leader keeps one, yet comes back to its place and angle.
    Live(symbols[1]).set_origin({1, 1, 0});
    Live(symbols[1]).set_text_angle(0.0);
    EXPECT_TRUE(plist->CreateLeaderForSymbolInPlist(symbols[1], view, components[1]));
    EXPECT_EQ(Live(symbols[1]).GetNumLeaders(), 1);
    EXPECT_EQ(Origin(symbols[1]).x, before.x);
    EXPECT_EQ(Live(symbols[1]).ask_text_angle(), 30.0);
    // Tag 0 is answered with false, not with an exception.
    EXPECT_FALSE(plist->CreateLeaderForSymbolInPlist(NULL_TAG, view, components[1]));
}

}  // namespace PlistTest
