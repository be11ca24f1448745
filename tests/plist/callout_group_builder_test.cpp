// The callout-group builder: selections and their check codes, grouping with its records,
// merging with an existing group, ungrouping, refusals, and a group's life end to end.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "callout_group_fixture.hpp"
#include "hostrel/part_file.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/svg_render.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/session.hpp"

using namespace Orvik;
using Orvik::Table::CalloutGroupBuilder;
using Orvik::Table::CalloutGroupBuilderFactory;
using Orvik::Table::PartsList::CalloutGroup;
using Orvik::Table::PartsList::CalloutGroupInfo;
using Orvik::Table::PartsList::CalloutObj;

extern "C" {
// The tests below expect these functions to return 0 on success and a nonzero code for a negative
// count, where the C++ setter raises an exception.
int XJA_CALLOUT_GROUP_BUILDER_set_layout_type(CalloutGroupBuilder*, std::int32_t);
int XJA_CALLOUT_GROUP_BUILDER_get_layout_type(CalloutGroupBuilder*, std::int32_t*);
int XJA_CALLOUT_GROUP_BUILDER_set_callout_mode_type(CalloutGroupBuilder*, std::int32_t);
// The array comes back allocated, and the caller releases it with `SM_free`.
int XJA_CALLOUT_GROUP_BUILDER_get_group_symbols(CalloutGroupBuilder*, std::int32_t*, Tag**);
int XJA_CALLOUT_GROUP_BUILDER_set_group_symbols(CalloutGroupBuilder*, std::int32_t, const Tag*);
int XJA_CALLOUT_GROUP_BUILDER_get_select_callout(CalloutGroupBuilder*, SELECT_OBJECT_list**);
}

namespace PlistTest {

class CalloutGroupBuilderTest : public CalloutGroupFixture {
protected:
    // The builder comes back filled but not committed, so a test can check it, commit it or
    // ungroup with it. Mode 0 groups and mode 1 goes with ungrouping; the tags may be empty or
    // contain nulls, which some tests rely on.
    CalloutGroupBuilder* Builder(const std::vector<Tag>& tags, int mode = 0, int layout = 0) {
        CalloutGroupBuilder* builder = CalloutGroupBuilderFactory::Create(assembly);
        builder->SetCalloutBuilderMode(mode);
        builder->SetCalloutGroupStyle(layout);
        builder->set_group_symbols(static_cast<int>(tags.size()), tags.data());
        return builder;
    }
    // The whole part is written out as text, so comparing two results shows a change in any saved
    // object and not just in the ones a test names.
    std::string Saved() {
        std::ostringstream out;
        PART_save_to_stream(assembly, out);
        return out.str();
    }
    CalloutGroupInfo* Record(int index = 0) { return plist->ask_callout_group(index); }
    // The callout is looked up through the record on each call, so it reflects a group that was
    // rewritten in between.
    CalloutObj* Callout(int group, int k) {
        return CalloutObj::TaggedObjectFromTag(Record(group)->GetNthCallout(k));
    }
};

TEST_F(CalloutGroupBuilderTest, ANewBuilderHasAnEmptySelectionOfItsPart) {
    CalloutGroupBuilder* builder = CalloutGroupBuilderFactory::Create(assembly);
    auto* selection =
        static_cast<SELECT_OBJECT_list*>(TAG_ask_pointer_of_tag(builder->GetSelectCallout()));
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->ask_nm_objects(), 0);
    EXPECT_EQ(selection->GetOwningPart(), assembly);
    char* name = builder->ask_journal_class_name();
    EXPECT_STREQ(name, "Annotations.CalloutGroupBuilder");
    // The name is allocated for the caller, who must free it.
    SM_free(name);
    // Validation accepts an empty selection; only the separate symbol check reports it, with code
    // 100.
    EXPECT_EQ(builder->validate_nothrow(), 0);
    EXPECT_EQ(builder->CheckGroupSymbols(), 100);
}

TEST_F(CalloutGroupBuilderTest, CheckCodesInTheirOrder) {
    // This symbol points at the same component as `symbols[0]`, so the two share a parts list row,
    // which gives 103.
    const Tag sameRow = Symbol(components[0], {0, 0, 0}, {0, 0, 0});
    const Tag twoLeaders = Symbol(components[2], {0, 0, 0}, {0, 0, 0});
    // The second leader is a copy of the first, so the number of leaders is the only thing wrong
    // with this symbol, and it gives 101.
    Live(twoLeaders).AddLeader(Live(twoLeaders).GetNthLeader(0));
    const Tag otherView = Symbol(components[2], {0, 0, 0}, {0, 0, 0});
    Annot::LeaderDefinition leader = Live(otherView).GetNthLeader(0);
    // Only the leader's view differs from that of the other symbols, which gives 102.
    leader.SetTerminatorView(VIEW_create_for_test(assembly, "TOP"));
    Live(otherView).EditNthLeader(0, leader);
    const Tag reference = Symbol(components[3], {0, 0, 0}, {0, 0, 0});
    // The symbol is taken off its row and put back with false, which makes it a reference symbol
    // there and gives 104.
    plist->ask_row_of_member(components[3])->remove_symbol(reference);
    plist->ask_row_of_member(components[3])->add_symbol(false, reference);
    const Tag pointsElsewhere = Symbol(components[3], {0, 0, 0}, {0, 0, 0});
    leader = Live(pointsElsewhere).GetNthLeader(0);
    // The symbol stays on the row of `components[3]` while its leader now ends on `components[1]`.
    // That mismatch gives 105.
    leader.SetTerminatorObject(components[1]);
    Live(pointsElsewhere).EditNthLeader(0, leader);
    const TEXT_owned_t text(TEXT_create("9"));
    const double at[3] = {0, 0, 0};
    ANN_LEADER_terminator_t terminator;
    terminator.view = view;
    // The symbol is created directly and never added to a row. It gives 104 even as the first of
    // the pair.
    const Tag rowless =
        ANN_CREATE_id_symbol(1, 0, text.get(), text.get(), at, 2, 1, terminator, at);

    // Null tags are skipped: a selection of nothing but nulls counts as empty and gives 100, and a
    // null between good symbols does no harm.
    struct Case {
        std::vector<Tag> tags;
        int code;
    } cases[] = {
        {{}, 100},
        {{NULL_TAG, NULL_TAG}, 100},
        {{symbols[0], twoLeaders}, 101},
        {{symbols[0], otherView}, 102},
        {{symbols[0], sameRow}, 103},
        {{symbols[0], reference}, 104},
        {{rowless, symbols[1]}, 104},
        {{symbols[0], pointsElsewhere}, 105},
        {{symbols[0], NULL_TAG, symbols[1], symbols[2]}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Builder(c.tags)->CheckGroupSymbols(), c.code);
    }
    // A grouped symbol without a leader is not checked against its row.
    Group({symbols[0], symbols[1]});
    EXPECT_EQ(Builder({symbols[0], symbols[1], symbols[2]})->CheckGroupSymbols(), 0);
}

TEST_F(CalloutGroupBuilderTest, SelectingOneCalloutOfAGroupSelectsTheWholeGroup) {
    Group({symbols[0], symbols[1], symbols[2]});
    const double point[3] = {0, 0, 0};
    const Tag middle = CALLOUTFactory::object(symbols[1], point)->GetTag();
    const Tag loose = CALLOUTFactory::object(symbols[3], point)->GetTag();
    // The list mixes a grouped callout, a component that is no callout, an ungrouped callout and a
    // repeat of the first.
    const Tag selected[] = {middle, components[0], loose, middle};
    std::vector<Tag> found;
    EXPECT_EQ(Builder({})->GetGroupSymbolTagsFromSelectedCallouts(selected, 4, &found), 0);
    // The middle callout brings in its whole group in group order, the component is passed over,
    // and the repeat adds nothing, so four tags go in and four different symbols come out.
    EXPECT_EQ(found, (std::vector<Tag>{symbols[0], symbols[1], symbols[2], symbols[3]}));
}

TEST_F(CalloutGroupBuilderTest, GroupingWritesARecordWithEachCalloutsFormerLeader) {
    // An angle other than zero is set first, so that the checks can tell the saved angle (15) from
    // the one the grouped symbol is given (0).
    Live(symbols[1]).set_text_angle(15.0);
    // The origin is read before grouping, because grouping moves the symbol and only the record
    // then knows its old place.
    const Math::Point3 second = Origin(symbols[1]);
    Group({symbols[0], symbols[1], symbols[2]}, 1);
    ASSERT_EQ(plist->ask_nm_callout_groups(), 1);
    EXPECT_EQ(Record()->GetCalloutGroupStyle(), 1);
    // The first symbol of the selection becomes the parent, so the record takes its component and
    // origin.
    EXPECT_EQ(Record()->GetParentComponentTag(), components[0]);
    EXPECT_EQ(Record()->GetGroupRelatedViewTag(), view);
    EXPECT_EQ(Record()->GetGroupOrigin().x, 100.0);
    ASSERT_EQ(Record()->GetNumCallouts(), 3);
    const CalloutObj* callout = Callout(0, 1);
    // Positions count from 0, so the second symbol has order 1.
    EXPECT_EQ(callout->GetGroupOrder(), 1);
    EXPECT_EQ(callout->GetComponentTag(), components[1]);
    EXPECT_EQ(callout->GetLeaderTerminatorObject(), components[1]);
    EXPECT_EQ(callout->GetLeaderTerminatorView(), view);
    EXPECT_EQ(callout->GetLeaderTerminatorPoint().x, 80.0);
    EXPECT_EQ(callout->GetSymbolOriginalOrigin().x, second.x);
    EXPECT_EQ(callout->GetSymbolTextAngle(), 15.0);
    EXPECT_EQ(Live(symbols[1]).ask_text_angle(), 0.0);
    // Three symbols make two steps of 10 between the first and the last.
    EXPECT_EQ(Origin(symbols[2]).y - Origin(symbols[0]).y, 20.0) << "stacked below";
    // The members other than the parent lose their leaders, which is why the record has to keep
    // where each one ended.
    EXPECT_EQ(Live(symbols[2]).GetNumLeaders(), 0);
}

TEST_F(CalloutGroupBuilderTest, AGroupLedByAGroupedSymbolTakesOverItsGroup) {
    Group({symbols[0], symbols[1]});
    // These values differ from what grouping would work out by itself, so finding them afterwards
    // shows that they came from the old record.
    Record()->SetGroupOrigin({7, 8, 0});
    Record()->SetGroupLeaderType(4);
    Record()->SetGroupLeaderStubSize(2.5);
    // This is the place from before the first grouping. By now the symbol sits in the stack, and
    // saving its current place again would make a later ungroup put it back wrongly.
    const Math::Point3 before = Callout(0, 1)->GetSymbolOriginalOrigin();
    // The new selection starts with the old group's parent, so the old record is taken over and
    // there is still one group, now with three callouts.
    Group({symbols[0], symbols[1], symbols[3]});
    ASSERT_EQ(plist->ask_nm_callout_groups(), 1);
    EXPECT_EQ(Record()->GetNumCallouts(), 3);
    EXPECT_EQ(Record()->GetGroupOrigin().x, 7.0);
    EXPECT_EQ(Record()->GetGroupLeaderType(), 4);
    EXPECT_EQ(Record()->GetGroupLeaderStubSize(), 2.5);
    EXPECT_EQ(Callout(0, 1)->GetSymbolOriginalOrigin().x, before.x)
        << "the old group's callouts keep their saved leader data";
    EXPECT_EQ(Origin(symbols[0]).x, 7.0);
    // The leader type reaches the live leader of the parent as well as the record.
    EXPECT_EQ(Live(symbols[0]).GetNthLeader(0).GetLeaderType(), 4);
}

TEST_F(CalloutGroupBuilderTest, CommitsThatChangeNothing) {
    // A group exists beforehand, so a refused commit also has something to damage.
    Group({symbols[0], symbols[1]});
    // Tied origins that a refused commit must not strip.
    const double point[3] = {0, 0, 0};
    CALLOUTFactory::object(symbols[2], point)->set_associative_origin(symbols[3]);
    Live(symbols[2]).set_associative_origin(symbols[3], 1, 0);
    const std::string before = Saved();
    // Only the unknown layout raises; the other cases return the null tag quietly. In all five the
    // part must stay as it was, and `symbols[2]` and `symbols[3]` would form a valid group if the
    // mode, layout or first tag were right.
    struct Case {
        std::vector<Tag> tags;
        int mode, layout;
        bool raises;
    } cases[] = {
        {{symbols[2], symbols[3]}, 2, 0, false},                 // no such mode
        {{symbols[2], symbols[3]}, 0, 2, true},                  // no such layout
        {{NULL_TAG, symbols[2], symbols[3]}, 0, 0, false},       // first tag 0
        {{components[2], symbols[2], symbols[3]}, 0, 0, false},  // first is no symbol
        {{}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " layout " << c.layout);
        CalloutGroupBuilder* builder = Builder(c.tags, c.mode, c.layout);
        if (c.raises)
            EXPECT_THROW(builder->commit(), Error::Exception);
        else
            EXPECT_EQ(builder->commit(), NULL_TAG);
        // The builder is deleted before comparing, so that the comparison is about what the commit
        // did to the part.
        OM_delete_object(builder->GetTag());
        EXPECT_EQ(Saved(), before);
    }
    // Ungroup with no parts list behind the first symbol.
    const TEXT_owned_t text(TEXT_create("9"));
    const double at[3] = {0, 0, 0};
    const Tag rowless = ANN_CREATE_id_symbol(1, 0, text.get(), text.get(), at, 2, 1, {}, at);
    // The first symbol alone decides: `symbols[0]` is in a group, but behind a symbol without a
    // row the call returns 1 and leaves that group standing.
    EXPECT_EQ(Builder({rowless, symbols[0]}, 1)->UngroupCallouts(), 1);
    EXPECT_EQ(Builder({}, 1)->UngroupCallouts(), 1);
    EXPECT_NE(Data(symbols[1]), nullptr);
}

TEST_F(CalloutGroupBuilderTest, GroupingUntiesTheSymbolsAndTheirCallouts) {
    const double point[3] = {0, 0, 0};
    CALLOUT* parentCallout = CALLOUTFactory::object(symbols[0], point);
    CALLOUT* secondCallout = CALLOUTFactory::object(symbols[1], point);
    // The ties form a chain, from the second callout to the parent's callout and from there to a
    // symbol outside the group. Grouping must cut both, or the stack would follow origins other
    // than its own.
    parentCallout->set_associative_origin(symbols[3]);
    secondCallout->set_associative_origin(parentCallout->GetTag());
    Live(symbols[2]).set_associative_origin(symbols[3], 2, 0);  // a symbol without a callout
    Group({symbols[0], symbols[1], symbols[2]});
    EXPECT_EQ(parentCallout->ask_associative_origin(), NULL_TAG);
    EXPECT_EQ(secondCallout->ask_associative_origin(), NULL_TAG);
    EXPECT_EQ(Live(symbols[0]).ask_associative_origin_parent(), NULL_TAG);
    // The old tie to `symbols[3]` is replaced and not just removed: members of a stack are tied to
    // the parent symbol.
    EXPECT_EQ(Live(symbols[2]).ask_associative_origin_parent(), symbols[0])
        << "tied to its parent by the stack alone";
}

TEST_F(CalloutGroupBuilderTest, AParentThatCannotGetALeaderIsRefusedWithNothingChanged) {
    // The first symbol becomes the parent and carries the group's leader. With its only leader
    // removed it can't, so the commit must raise before it touches anything.
    Live(symbols[2]).RemoveNthLeader(0);
    const std::string before = Saved();
    CalloutGroupBuilder* builder = Builder({symbols[2], symbols[3]});
    EXPECT_THROW(builder->commit(), Error::Exception);
    OM_delete_object(builder->GetTag());
    EXPECT_EQ(Saved(), before);
}

TEST_F(CalloutGroupBuilderTest, UngroupingOneSymbolDissolvesItsWholeGroup) {
    const Math::Point3 third = Origin(symbols[2]);
    Group({symbols[0], symbols[1], symbols[2]});
    // Both symbols of this second group point at `components[3]`, which identifies the record that
    // is left after the ungrouping.
    Group({symbols[3], Symbol(components[3], {0, 0, 0}, {1, 1, 0})});
    // Only the middle symbol is named, yet all three must be freed, each with its leader back.
    Ungroup({symbols[1]});
    ASSERT_EQ(plist->ask_nm_callout_groups(), 1) << "only the touched group goes";
    EXPECT_EQ(Callout(0, 0)->GetComponentTag(), components[3]);
    for (int k : {0, 1, 2}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Data(symbols[k]), nullptr);
        EXPECT_EQ(Live(symbols[k]).GetNumLeaders(), 1);
    }
    EXPECT_EQ(Origin(symbols[2]).x, third.x) << "an unlisted symbol gets its place back too";
    // A refresh works from the group records, so a leftover of the dissolved group would show up
    // here as a symbol grouped again.
    plist->UpdateCalloutGroup();
    EXPECT_EQ(Data(symbols[0]), nullptr) << "the refresh does not regroup it";
}

TEST_F(CalloutGroupBuilderTest, GroupSymbolsOfTheAutomation) {
    CalloutGroupBuilder* builder = Builder({symbols[0], symbols[1]});
    // The number of undo records is kept to compare at the end: undoing to the later mark must not
    // remove records made before it.
    const int records = static_cast<int>(OM::OM_UNDO_ask_nm_records());
    EXPECT_THROW(builder->set_group_symbols(-1, symbols.data()), Error::Exception);
    EXPECT_THROW(builder->set_group_symbols(2, nullptr), Error::Exception);
    // Both refused calls leave the earlier selection of two in place.
    EXPECT_EQ(builder->GetSymbolGroupTagCount(), 2);
    int count = -1;
    Tag* tags = nullptr;
    EXPECT_EQ(builder->get_group_symbols(&count, &tags), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(tags[1], symbols[1]);
    SM_free(tags);
    // A null array is accepted when the count is 0, and the call clears the selection; with a
    // count of 2 it was refused above.
    EXPECT_EQ(builder->set_group_symbols(0, nullptr), 0);
    EXPECT_EQ(builder->get_group_symbols(&count, &tags), 0);
    EXPECT_EQ(count, 0);
    EXPECT_NE(tags, nullptr) << "an array even for none";
    SM_free(tags);
    // Under a mark a setter is undone, unless the builder is marked not to be logged.
    const int mark = OM::OM_UNDO_set_mark();
    builder->SetCalloutGroupStyle(1);
    // From here on changes to the builder are not recorded, so undo restores the style to 0 but
    // leaves the mode at 1.
    builder->SetOmFlags(builder->GetOmFlags() | OM::OM_FLAG_NOT_LOGGED);
    builder->SetCalloutBuilderMode(1);
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(builder->GetCalloutGroupStyle(), 0);
    EXPECT_EQ(builder->GetCalloutBuilderMode(), 1);
    EXPECT_GE(static_cast<int>(OM::OM_UNDO_ask_nm_records()), records);
}

TEST_F(CalloutGroupBuilderTest, TheExportsDriveTheBuilder) {
    CalloutGroupBuilder* builder = CalloutGroupBuilderFactory::Create(assembly);
    EXPECT_EQ(XJA_CALLOUT_GROUP_BUILDER_set_layout_type(builder, 1), 0);
    std::int32_t layout = -1;
    EXPECT_EQ(XJA_CALLOUT_GROUP_BUILDER_get_layout_type(builder, &layout), 0);
    EXPECT_EQ(layout, 1);
    EXPECT_EQ(XJA_CALLOUT_GROUP_BUILDER_set_callout_mode_type(builder, 1), 0);
    EXPECT_EQ(builder->GetCalloutBuilderMode(), 1);
    EXPECT_EQ(XJA_CALLOUT_GROUP_BUILDER_set_group_symbols(builder, 2, symbols.data()), 0);
    EXPECT_NE(XJA_CALLOUT_GROUP_BUILDER_set_group_symbols(builder, -1, symbols.data()), 0);
    std::int32_t count = 0;
    Tag* tags = nullptr;
    EXPECT_EQ(XJA_CALLOUT_GROUP_BUILDER_get_group_symbols(builder, &count, &tags), 0);
    // The refused call with -1 left the selection alone, so the two symbols set before it are
    // still there.
    EXPECT_EQ(count, 2);
    SM_free(tags);
    SELECT_OBJECT_list* selection = nullptr;
    EXPECT_EQ(XJA_CALLOUT_GROUP_BUILDER_get_select_callout(builder, &selection), 0);
    EXPECT_EQ(selection->GetTag(), builder->GetSelectCallout());
}

// Three symbols grouped, a component added, the middle symbol deleted; undo, files and drawing.
TEST_F(CalloutGroupBuilderTest, AGroupsLifeEndToEnd) {
    // Expected positions below are differences from the first symbol, 10 for each place in the
    // stack, so they hold wherever the group stands.
    Group({symbols[0], symbols[1], symbols[2]});
    Occurrence(root, "CLIP");
    // The new component changes the list, and the rebuild must keep the group in its stack.
    Rebuild(plist);
    EXPECT_EQ(Origin(symbols[1]).x - Origin(symbols[0]).x, 10.0);
    EXPECT_EQ(Origin(symbols[2]).x - Origin(symbols[0]).x, 20.0);

    // The order matters: the group is told while the symbol still exists, then the row lets go of
    // it, and only then is it deleted. Otherwise the record or the row would hold the tag of a
    // deleted object.
    CalloutGroup::UpdateCalloutGroupForDeleteCallouts(plist, {symbols[1]});
    plist->ask_row_of_member(components[1])->remove_symbol(symbols[1]);
    OM_delete_object(symbols[1]);
    Rebuild(plist);
    ASSERT_EQ(plist->ask_nm_callout_groups(), 1);
    EXPECT_EQ(Record()->GetNumCallouts(), 2);
    // The last symbol moves from 20 to 10 and closes the gap.
    EXPECT_EQ(Origin(symbols[2]).x - Origin(symbols[0]).x, 10.0) << "restacked";

    // Saved and loaded, the part is the same.
    const std::string text = Saved();
    // Unloading first makes the load depend on the saved text alone. `plist` and the tags of this
    // part must not be used after this.
    PART_unload(assembly);
    std::istringstream in(text);
    const Tag loaded = PART_load_from_stream(in);
    std::ostringstream again;
    PART_save_to_stream(loaded, again);
    EXPECT_EQ(again.str(), text);
}

// Each call of these services that a group commit, or an operation keeping a group in shape,
// makes fails in turn: the error reaches the caller and the part is as it was.
TEST_F(CalloutGroupBuilderTest, AFailingHostCallLeavesTheGroupsAsTheyWere) {
    using Orvik::Host::Service;
    // The builder is made inside the step, so the host calls of its creation and setters are
    // counted and made to fail like those of the commit.
    const auto commit = [&] { Builder({symbols[0], symbols[1], symbols[2]})->commit(); };
    const auto refresh = [&] {
        Group({symbols[0], symbols[1], symbols[2]});
        // Moving the middle symbol gives the refresh something to put right, and so more host
        // calls that can fail.
        Live(symbols[1]).set_origin({0, 0, 0});  // moved out of the stack
    };
    struct Step {
        const char* what;
        std::function<void()> prepare, run;
    } steps[] = {
        {"commit", [] {}, commit},
        {"refresh", refresh, [&] { plist->UpdateCalloutGroup(); }},
        {"ungroup all", refresh, [&] { plist->MakeAllCalloutsUngroup(); }},
        {"delete a callout", refresh,
         [&] { CalloutGroup::UpdateCalloutGroupForDeleteCallouts(plist, {symbols[1]}); }},
        {"parent edited", refresh,
         [&] { CalloutGroup::UpdateCalloutGroupForParentEdited(plist, symbols[0]); }},
    };
    // Each trial starts from a new session. The vectors still hold tags of the session just reset,
    // so they are emptied before `SetUp` fills them again.
    const auto fresh = [&](const Step& step) {
        Orvik::Host::ResetSession();
        components.clear();
        symbols.clear();
        SetUp();
        step.prepare();
    };
    for (const Step& step : steps) {
        for (const Service service : {Service::ObjectCreation, Service::AttributeSet,
                                      Service::UpdateLog, Service::ObjectDeletion}) {
            SCOPED_TRACE(testing::Message() << step.what << " " << static_cast<int>(service));
            fresh(step);
            Orvik::Host::ClearCallCounts();
            // A first run without a fault finds how many calls of this service the step makes.
            // With 3 calls the loop then runs three times, failing the first, second and third;
            // with none it has nothing to try.
            step.run();
            const std::uint64_t calls = Orvik::Host::CallCount(service);
            for (std::uint64_t nth = 1; nth <= calls; ++nth) {
                fresh(step);
                const std::string state = Saved();
                // The counts are cleared after preparing and saving, so `nth` counts from the
                // start of the step and the fault can't hit the setup.
                Orvik::Host::ClearCallCounts();
                Orvik::Host::InjectFault(service, nth);
                EXPECT_THROW(step.run(), Error::Exception) << nth;
                // The fault is switched off before the part is saved again, so that it can't
                // disturb the comparison.
                Orvik::Host::InjectFault(service, 0);
                // Comparing inside `EXPECT_TRUE` keeps a failure from printing two whole part
                // files.
                EXPECT_TRUE(Saved() == state) << "call " << nth << " left the part changed";
            }
        }
    }
}

TEST_F(CalloutGroupBuilderTest, UndoTakesAGroupBackExactly) {
    const std::string before = Saved();
    const int mark = OM::OM_UNDO_set_mark();
    Group({symbols[0], symbols[1], symbols[2]});
    // This shows that grouping did change the saved part, without which the comparison after the
    // undo would prove nothing.
    EXPECT_NE(Saved(), before);
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(Saved(), before);
}

TEST_F(CalloutGroupBuilderTest, AGroupDrawsItsConnectors) {
    // The sheet call takes no part argument, so the current part has to be set before it.
    RM_set_current_part(assembly);
    const double size[2] = {297, 420}, scale[2] = {1, 1};
    const Tag sheet =
        DWG_create_drawing_no_display("S", size, scale, DWG_UNITS_MM, DWG_PROJECTION_THIRD_ANGLE);
    const auto paths = [](const std::string& svg) {
        int n = 0;
        // The search resumes one character past each hit, so it moves on to the next path and ends
        // when none is left.
        for (auto at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1))
            ++n;
        return n;
    };
    // Symbols have to depend on the sheet's own view to be drawn on it.
    for (int k : {0, 1, 2}) ES_VDG_make_dependent(symbols[k], DWG_ask_drawing_view(sheet));
    // The count before grouping is the base, so any other paths on the sheet cancel out and only
    // the change is tested.
    const int loose = paths(ORLITH_render_sheet_svg(sheet));
    Group({symbols[0], symbols[1], symbols[2]});
    // Two leaders fewer; the parent draws 2 connectors, the middle 3, the last 2.
    EXPECT_EQ(paths(ORLITH_render_sheet_svg(sheet)), loose - 2 + 7);
}

}  // namespace PlistTest
