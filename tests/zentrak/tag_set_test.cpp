/*
 * Exercises the tag set and tag map through their public calls, inside the host fixture. The set
 * is checked for membership, count and insertion order, first on a short scripted sequence and
 * then against a plain vector fed the same random operations. Shorter tests cover the empty set,
 * replacing a map value, and how stubs differ from the tombstone.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/entity.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/tag_map.hpp"
#include "zentrak/tag_set.hpp"

namespace {

using Orvik::OM::TagSet;
using Orvik::OM::TagSetFactory;

class TagSetTest : public HostTest {};

TEST_F(TagSetTest, KeepsFirstInsertionOrderThroughRemovalsAndCompaction) {
    TagSet* set = TagSetFactory::object(NULL_TAG);
    EXPECT_FALSE(set->Insert(NULL_TAG));
    for (Tag tag = 1; tag <= 100; ++tag) EXPECT_TRUE(set->Insert(tag * 10));
    EXPECT_FALSE(set->Insert(500));  // already in
    // Removing the majority forces a compaction; order must survive it.
    for (Tag tag = 1; tag <= 90; ++tag) EXPECT_TRUE(set->Remove(tag * 10));
    EXPECT_FALSE(set->Remove(10));
    // A removed tag that comes back counts as new and goes to the end. The ten survivors 910 to
    // 1000 therefore come first and 10 sits last, at index 10 of 11.
    EXPECT_TRUE(set->Insert(10));
    std::vector<Tag> expected;
    for (Tag tag = 91; tag <= 100; ++tag) expected.push_back(tag * 10);
    expected.push_back(10);
    EXPECT_EQ(set->AskMembers(), expected);
    EXPECT_EQ(set->Count(), 11);
    EXPECT_TRUE(set->IsMember(950));
    EXPECT_FALSE(set->IsMember(20));

    Tag* members = nullptr;
    ASSERT_EQ(set->AskMembers(&members), 11);
    EXPECT_EQ(members[10], 10u);
    // The array form hands ownership to the caller, who releases it with SM_free.
    SM_free(members);

    // The tag is read first because the set pointer must not be used once the object is deleted.
    const Tag tag = set->GetTag();
    OM_delete_object(tag);
    EXPECT_EQ(TAG_ask_pointer_of_tag(tag), nullptr);
}

TEST_F(TagSetTest, AgreesWithAPlainListThroughGrowthAndMixedRemovals) {
    // Runs of neighbouring tags and tags far apart, removed from the front, the middle and the
    // back of their probe runs: every answer must match a plain ordered list.
    TagSet* set = TagSetFactory::object(NULL_TAG);
    std::vector<Tag> model;
    // A fixed seed makes each run repeat the same steps, so a failing step number can be
    // reproduced.
    std::uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (int step = 0; step < 20000; ++step) {
        // Draws come from 1 to 400 or from 64 values spaced 4096 apart, the largest being 258049.
        // With so few distinct tags, repeated inserts and removals of present tags are frequent.
        const Tag tag = next() % 3 == 0 ? 1 + next() % 400 : 1 + (next() % 64) * 4096;
        const auto at = std::find(model.begin(), model.end(), tag);
        // Three residues of five insert, so the set tends to grow while removals keep mixing in.
        if (next() % 5 < 3) {
            ASSERT_EQ(set->Insert(tag), at == model.end()) << "step " << step;
            if (at == model.end()) model.push_back(tag);
        } else {
            ASSERT_EQ(set->Remove(tag), at != model.end()) << "step " << step;
            if (at != model.end()) model.erase(at);
        }
        ASSERT_EQ(set->Count(), static_cast<int>(model.size()));
        if (step % 97 == 0) {
            ASSERT_EQ(set->AskMembers(), model) << "step " << step;
        }
    }
    // Only the near range is probed one by one, absent tags included; the distant tags are covered
    // by the full comparison that follows.
    for (Tag tag = 1; tag <= 400; ++tag)
        EXPECT_EQ(set->IsMember(tag), std::find(model.begin(), model.end(), tag) != model.end());
    EXPECT_EQ(set->AskMembers(), model);
    OM_delete_object(set->GetTag());
}

TEST_F(TagSetTest, AnEmptySetHandsOutNoArray) {
    // A non-null start value proves that the call itself writes the null.
    Tag* members = reinterpret_cast<Tag*>(1);
    EXPECT_EQ(TagSetFactory::object(NULL_TAG)->AskMembers(&members), 0);
    EXPECT_EQ(members, nullptr);
}

TEST_F(TagSetTest, TagMapReplacesInPlaceAndKeepsKeyOrder) {
    Orvik::OM::TagMap map;
    map.Insert(7, 0);
    map.Insert(3, 30);
    // Key 7 keeps its first position and only its value changes, from 0 to 70, so the size stays
    // 2.
    map.Insert(7, 70);
    ASSERT_EQ(map.Size(), 2u);
    EXPECT_EQ(map.Entries()[0], (std::pair<Tag, Tag>{7, 70}));
    EXPECT_EQ(map.Ask(3), 30u);
    EXPECT_EQ(map.Ask(9), NULL_TAG);
    EXPECT_FALSE(map.Find(9, nullptr));
}

TEST_F(TagSetTest, StubsTombstoneAndReferencingObjects) {
    const Tag stub = OM_create_stub_for_test(NULL_TAG);
    EXPECT_TRUE(OM_is_stub(TAG_ask_pointer_of_tag(stub)));
    EXPECT_FALSE(OM_is_stub(OM_ask_tombstone()));
    EXPECT_EQ(OM_ask_tombstone(), OM_ask_tombstone());
    EXPECT_FALSE(OM_is_stub(nullptr));

    // A set refers to nothing; referrers are found through stored references only.
    const Tag entity = OM_create_object(Orvik::RM_displayable_entityClassId);
    EXPECT_TRUE(OM_ask_referencing_top_objects(entity, Orvik::OM::TagSetClassId).empty());
}

}  // namespace
