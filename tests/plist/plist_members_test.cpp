/*
 * Checks which occurrences a parts list takes as members, in what order, and which row answers for
 * a member. The fixture builds one small assembly with a parts list over it; the tests then change
 * traversal flags, attributes or manual selections and compare the walk, written out as a string
 * of names, with the expected one. The walk needs no rows, so only the tests that ask about rows
 * call Rebuild first. Callback and routing root tests hook into the same walk and check what is
 * handed to them.
 */
#include <map>

#include "hostrel/routing_root.hpp"
#include "hostrel/user_attributes.hpp"
#include "lusmere/pman.hpp"
#include "molvane/vde.hpp"
#include "plist/plist_fixture.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/tag_set.hpp"

namespace {

// root
//   A (leaf)
//   S (sub-assembly)
//     S1 (leaf)
//     S2 (leaf)
//   B (leaf)
class PlistMembersTest : public PlistTest::PlistFixture {
protected:
    // Also called by hand in ExclusionMarks after a session reset, so it assigns every field
    // afresh and relies on nothing left from an earlier run.
    void SetUp() override {
        PlistFixture::SetUp();
        a = Occurrence(root, "A");
        s = Occurrence(root, "S");
        s1 = Occurrence(s, "S1");
        s2 = Occurrence(s, "S2");
        b = Occurrence(root, "B");
        plist = MakeGeneric();
        names = {{a, "A"}, {s, "S"}, {s1, "S1"}, {s2, "S2"}, {b, "B"}};
    }
    // Gives the members in walk order, separated by spaces. A tag missing from the name map shows
    // as "?", so an unexpected member fails the comparison instead of passing unseen.
    std::string Walk() {
        std::string out;
        for (const Tag member : plist->ask_complete_member_set(NULL_TAG)) {
            if (!out.empty()) out += " ";
            // The lookup comes first because operator[] would add an empty name for an unknown
            // tag.
            out += names.contains(member) ? names[member] : "?";
        }
        return out;
    }
    void Mark(Tag occ, const char* title, const char* value) {
        ES_attribute_value_t attribute;
        attribute.type = ES_ATTR_TYPE_USER_STRING;
        attribute.text = value;
        ES_add_attribute(occ, title, attribute);
    }
    Orvik::PLIST* plist = nullptr;
    Tag a{}, s{}, s1{}, s2{}, b{};
    std::map<Tag, std::string> names;
};

// Plain pre-order over the tree is A S S1 S2 B, so the full walk reads backwards as B S2 S1 S A.
TEST_F(PlistMembersTest, WalkInReversePreOrderUnderTheTraversalFlags) {
    struct Case {
        bool master, top, leaves;
        const char* members;
    };
    // The top flag keeps to the root's direct children. The leaves flag drops S itself but still
    // goes down to S1 and S2. The master flag starts one level lower, so A and B vanish along with
    // S.
    const Case cases[] = {
        {false, false, false, "B S2 S1 S A"},
        {false, true, false, "B S A"},
        {false, false, true, "B S2 S1 A"},
        {true, false, false, "S2 S1"},  // the single level below the root is the assembly itself
        {true, true, false, "S2 S1"},
    };
    for (const Case& c : cases) {
        plist->set_traversal_settings(NULL_TAG, c.master, c.top, c.leaves);
        // The three flags print side by side, so a failure ending in 010 names the top-only case.
        EXPECT_EQ(Walk(), c.members) << c.master << c.top << c.leaves;
    }
}

TEST_F(PlistMembersTest, ExclusionMarks) {
    // PLIST_IGNORE_MEMBER takes out just the marked occurrence, so S goes while S1 and S2 stay.
    // The other two titles take the whole subtree with them.
    struct Case {
        const char* title;
        const char* value;
        // Points at the fixture's field rather than holding a tag, because SetUp gives the field a
        // new tag for each case.
        Tag* on;
        const char* members;
    };
    const Case cases[] = {
        {"PLIST_IGNORE_MEMBER", "OFF", &a, "B S2 S1 S A"},
        {"PLIST_IGNORE_MEMBER", "x", &a, "B S2 S1 S"},
        {"PLIST_IGNORE_MEMBER", "", &s, "B S2 S1 A"},
        {"PLIST_IGNORE_SUBASSEMBLY", "x", &s, "B A"},
        {"PLIST_IGNORE_SUBASSEMBLY", "off", &s, "B S2 S1 S A"},
        {"REFERENCE_COMPONENT", "yes", &s, "B A"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new session and assembly; otherwise the marks of earlier cases
        // would still be on the occurrences.
        Orvik::Host::ResetSession();
        SetUp();
        Mark(*c.on, c.title, c.value);
        // Selecting by hand must not beat the mark: an excluded occurrence is neither walked nor
        // recorded as manually selected.
        plist->add_member(*c.on);
        const std::string value = c.value;
        const bool excluded = value != "OFF" && value != "off";
        EXPECT_EQ(Walk(), c.members) << c.title << " " << c.value;
        EXPECT_EQ(plist->is_manually_selected_member(*c.on), !excluded)
            << c.title << " " << c.value;
    }
}

TEST_F(PlistMembersTest, DraftingComponentsAreLeftOutWithTheirSubtree) {
    // Just S is marked; S1 and S2 carry no mark of their own and still leave the walk.
    ES_VDE_set_drafting_component_for_test(s, true);
    EXPECT_EQ(Walk(), "B A");
}

TEST_F(PlistMembersTest, ManualSelections) {
    plist->remove_subassembly(s);
    EXPECT_EQ(Walk(), "B A");
    plist->add_subassembly(s1);  // a selected sub-assembly below a deselected one takes itself in
    EXPECT_EQ(Walk(), "B S1 A");
    plist->remove_member(a);
    EXPECT_EQ(Walk(), "B S1");
    // S2 was never deselected itself; it counts as excluded through S.
    EXPECT_TRUE(plist->is_manually_excluded_component(s2));
    EXPECT_TRUE(plist->is_manually_included_component(s1));
    plist->add_subassembly(s);  // clears the subtree's own selections
    EXPECT_FALSE(plist->is_manually_selected_subassy(s1));
    // A stays out, since its own deselection lies outside the subtree of S. It returns with
    // reset_members.
    EXPECT_EQ(Walk(), "B S2 S1 S");
    plist->reset_members();
    EXPECT_EQ(Walk(), "B S2 S1 S A");
    plist->add_member(root);  // the start occurrence is never a member
    EXPECT_EQ(Walk(), "B S2 S1 S A");
}

TEST_F(PlistMembersTest, LeavesOnlyDropsASelectedSubassembly) {
    plist->set_traversal_settings(NULL_TAG, false, false, true);
    // The leaves flag outranks a manual selection: S stays out although it was picked by hand.
    plist->add_member(s);
    EXPECT_EQ(Walk(), "B S2 S1 A");
}

// The curve is no occurrence of the assembly, so the walk puts it after all occurrences, even
// after A.
TEST_F(PlistMembersTest, HandPickedEntitiesComeLastAtLevelZeroAndListenersAddObjects) {
    const Tag curve = OM_create_object(Orvik::RM_displayable_entityClassId);
    names[curve] = "curve";
    plist->add_member(curve);
    const Tag extra = OM_create_object(Orvik::RM_displayable_entityClassId);
    names[extra] = "extra";
    // Passed to the callback by address, so it has to outlive every walk made in this test.
    struct Listener {
        Tag on, add;
    } listener{s, extra};
    CALLBACK_add_function(
        PLIST_ask_callback_reason(PLIST_on_visit_part_reason),
        [](int, void* data, void* self) {
            auto* visit = static_cast<PLIST_visit_part_data_t*>(data);
            auto* l = static_cast<Listener*>(self);
            // Adds to the set of the visit to S, which is why "extra" follows S directly in the
            // walk.
            if (visit->occurrence == l->on)
                static_cast<Orvik::OM::TagSet*>(visit->set)->Insert(l->add);
            return 0;
        },
        &listener);
    EXPECT_EQ(Walk(), "B S2 S1 S extra A curve");
    EXPECT_EQ(plist->ask_nonmember_set(NULL_TAG), std::vector<Tag>{});
    // A deselected occurrence turns up among the nonmembers; before this the set was empty.
    plist->remove_member(a);
    EXPECT_EQ(plist->ask_nonmember_set(NULL_TAG), std::vector<Tag>{a});
}

TEST_F(PlistMembersTest, TheWalkIsHandedToThePartsRoutingRootOnly) {
    // Keeps one entry per walk: the parts list's tag and the members it was handed.
    struct Recorder : Orvik::Part::RoutingModuleRoot {
        std::vector<std::pair<Tag, std::vector<Tag>>> walks;
        void TakePlistMembers(Tag plist, const std::vector<Tag>& members) override {
            walks.emplace_back(plist, members);
        }
    } own, other;
    const Tag part = plist->GetOwningPart();
    EXPECT_EQ(Orvik::Part::AskRoutingModuleRoot(part), nullptr);
    // A second part gets a root too, to show that walks go to the root of the owning part alone.
    Orvik::Part::SetRoutingModuleRoot(PART_create_part("other", PART_UNITS_MM), &other);
    Orvik::Part::SetRoutingModuleRoot(part, &own);
    plist->set_traversal_settings(NULL_TAG, false, false, true);
    const std::vector<Tag> members = plist->ask_complete_member_set(NULL_TAG);
    ASSERT_EQ(own.walks.size(), 1u);
    EXPECT_EQ(own.walks[0].first, plist->GetTag());
    EXPECT_EQ(own.walks[0].second, members);
    EXPECT_EQ(Walk(), "B S2 S1 A");  // the root sees the walk, it does not change it
    EXPECT_TRUE(other.walks.empty());
    Orvik::Part::SetRoutingModuleRoot(part, nullptr);
    Walk();
    // Two walks ran while the root was set, at the direct query and the first Walk; the one after
    // its removal is not counted.
    EXPECT_EQ(own.walks.size(), 2u);
}

TEST_F(PlistMembersTest, SelectionReasonsCarryTheirFlags) {
    std::vector<std::uint32_t> flags;
    // Both reasons write to one vector, so the flags stand in the order of the calls.
    for (const int reason : {PLIST_add_member_reason, PLIST_remove_member_reason}) {
        CALLBACK_add_function(
            PLIST_ask_callback_reason(reason),
            [](int, void* data, void* out) {
                static_cast<std::vector<std::uint32_t>*>(out)->push_back(
                    static_cast<PLIST_member_reason_data_t*>(data)->flags);
                return 0;
            },
            &flags);
    }
    plist->add_member(a);
    plist->remove_member(a);
    plist->add_subassembly(s);
    plist->remove_subassembly(s);
    plist->reset_members();
    // Member calls give 0x100 and subassembly calls 0x101, so the low bit tells them apart. The
    // reset adds no entry.
    EXPECT_EQ(flags, (std::vector<std::uint32_t>{0x100, 0x100, 0x101, 0x101}));
}

TEST_F(PlistMembersTest, QueriesFollowTheRows) {
    Rebuild(plist);
    EXPECT_TRUE(plist->is_member(s1));
    // S counts as a member beside the four leaves.
    EXPECT_EQ(plist->count_members(), 5);
    EXPECT_NE(plist->ask_row_of_member(a), nullptr);
    EXPECT_EQ(plist->ask_row_of_member(root), nullptr);
    // A second parts list of the assembly lists the same members in rows of its own: each finds
    // its own row of a member, and a row's parts list is the same asked of the row or its tag.
    Orvik::PLIST* other = MakeGeneric();
    Rebuild(other);
    Orvik::PLIST_row* mine = plist->ask_row_of_member(a);
    Orvik::PLIST_row* theirs = other->ask_row_of_member(a);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(mine, theirs);
    for (Orvik::PLIST_row* row : {mine, theirs})
        EXPECT_EQ(Orvik::PLIST_row::ask_plist_of(row->GetTag()), row->ask_plist());
    EXPECT_EQ(mine->ask_plist(), plist);
    EXPECT_EQ(theirs->ask_plist(), other);
}

TEST_F(PlistMembersTest, AMemberHeldByTwoRowsIsAnsweredTheLowerTaggedRow) {
    Rebuild(plist);
    Orvik::PLIST_row* own = plist->ask_row_of_member(a);
    Orvik::PLIST_row* beside = plist->ask_row_of_member(b);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(beside, nullptr);
    ASSERT_NE(own, beside);
    ASSERT_FALSE(own->is_manual() || beside->is_manual());
    // Which row has the lower tag is not fixed by the test, so the roles are sorted out here.
    Orvik::PLIST_row* lower = own->GetTag() < beside->GetTag() ? own : beside;
    Orvik::PLIST_row* higher = lower == own ? beside : own;
    // The member's entries come in the order the rows took it, so each order is asked: the
    // higher row's first, then the lower row's first.
    higher->add_member(a);
    lower->remove_member(a);
    // Whichever row held A at first, the higher one is now its only holder.
    EXPECT_EQ(plist->ask_row_of_member(a), higher);
    lower->add_member(a);
    EXPECT_EQ(plist->ask_row_of_member(a), lower);
    // Taking A out and in again moves the higher row's entry behind the lower one's; the answer
    // must not change with that order.
    higher->remove_member(a);
    higher->add_member(a);
    EXPECT_EQ(plist->ask_row_of_member(a), lower);
}

}  // namespace
