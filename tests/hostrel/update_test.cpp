/*
 * Exercises the update run: objects logged with integer items are updated pass by pass, and
 * objects logged for deletion go once the updates are done. A test sets hooks on Probe or Holder,
 * fills the logs and calls UPDATE_do_update; the hooks run inside that call, so they see the state
 * in mid-run, while the list of updated objects shows the outcome. The logs are shared by the
 * whole session. A run empties the update log even when it fails, but deferred deletes wait for a
 * run that gets as far as them.
 */
#include "hostrel/update.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "hostrel/part.hpp"
#include "hostrel/test_classes.hpp"
#include "zentrak/session.hpp"

namespace {

namespace E = Orvik::Error;
using HostrelTest::Holder;
using HostrelTest::Probe;

class HostrelUpdateTest : public HostrelTest::Fixture {
protected:
    static Tag NewProbe() { return OM_create_object(HostrelTest::ProbeClassId); }
    // The object model owns the holder, so the pointer is good only while that object lives. The
    // target goes in through set_target, which uses SetReferencedObject instead of a plain
    // assignment.
    static Holder* NewHolder(Tag target) {
        auto* holder = dynamic_cast<Holder*>(
            TAG_ask_pointer_of_tag(OM_create_object(HostrelTest::HolderClassId)));
        holder->set_target(target);
        return holder;
    }
    // An object that is not logged has a count of 0 and so gives an empty vector, not an error.
    static std::vector<int> ItemsOf(Tag tag) {
        std::vector<int> items;
        for (int i = 0; i < UPDATE_ask_int_app_data_count(tag); ++i)
            items.push_back(UPDATE_ask_int_app_data_item(tag, i));
        return items;
    }
    // Without items the count is 0 and data() may be null, so the call has to accept a null array
    // when there is nothing to read from it.
    static void Log(Tag tag, std::vector<int> items = {}) {
        UPDATE_log_object_to_update(tag, static_cast<int>(items.size()), items.data());
    }
    static const std::vector<Tag>& Updated() { return UPDATE_ask_updated_objects_for_test(); }

    template <class F>
    static int CodeOf(F&& f) {
        try {
            f();
        } catch (const E::Exception& error) {
            return error.askCode();
        }
        return 0;
    }
};

TEST_F(HostrelUpdateTest, LoggedObjectsUpdateOnceInLoggingOrderWithAllTheirItems) {
    const Tag a = NewProbe(), b = NewProbe(), c = NewProbe();
    // A part has a valid tag but is no entity. Logging it is accepted, the run passes over it
    // without listing it as updated, and its log entry is still cleared.
    const Tag part = PART_create_part("not an entity", PART_UNITS_MM);
    std::map<Tag, std::vector<int>> seen;
    Probe::onUpdate = [&](Probe& probe) {
        seen[probe.GetTag()] = ItemsOf(probe.GetTag());
        return 1;
    };
    // b is logged before a although a was created first, so running in creation order would be
    // caught. The item 4 added later joins b's entry behind 1 and does not move b back in the
    // order.
    Log(b, {1});
    Log(a, {2, 3});
    Log(part);
    UPDATE_log_int_app_data(b, 4);
    Log(c);
    EXPECT_TRUE(UPDATE_is_object_logged(b));
    EXPECT_FALSE(UPDATE_is_entity_updated(b));
    EXPECT_EQ(ItemsOf(b), (std::vector<int>{1, 4}));

    UPDATE_do_update();
    EXPECT_EQ(Updated(), (std::vector<Tag>{b, a, c}));
    EXPECT_EQ(seen[b], (std::vector<int>{1, 4}));
    EXPECT_EQ(seen[a], (std::vector<int>{2, 3}));
    EXPECT_TRUE(seen[c].empty());
    for (Tag tag : {a, b, c, part}) {
        EXPECT_FALSE(UPDATE_is_object_logged(tag)) << "the log lasts one run";
        EXPECT_EQ(UPDATE_ask_int_app_data_count(tag), 0);
    }
}

// Enough objects that their index entries collide: taking some out of the log must leave every
// other one found, with its items, and run in logging order.
TEST_F(HostrelUpdateTest, UnloggingSomeOfManyKeepsTheOthersWithTheirItems) {
    std::vector<Tag> tags;
    for (int i = 0; i < 300; ++i) tags.push_back(NewProbe());
    // Even indexes get a second item that carries tags[0] as its object: 4 has {4, -4}, 5 has just
    // {5}, and 0 has {0, 0}.
    for (int i = 0; i < 300; ++i) {
        Log(tags[i], {i});
        if (i % 2 == 0) UPDATE_log_int_app_data_with_object(tags[i], -i, tags[0]);
    }
    std::vector<Tag> kept;
    for (int i = 0; i < 300; ++i) {
        // Takes out 1, 4, 7 and so on, 100 of the 300. Both entries with one item and entries with
        // two are among them, so the items left behind do not follow a single regular step.
        if (i % 3 == 1)
            UPDATE_unlog_object(tags[i]);
        else
            kept.push_back(tags[i]);
    }
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        if (i % 3 == 1) {
            EXPECT_FALSE(UPDATE_is_object_logged(tags[i]));
            continue;
        }
        const std::vector<int> items = i % 2 == 0 ? std::vector<int>{i, -i} : std::vector<int>{i};
        EXPECT_EQ(ItemsOf(tags[i]), items);
        if (i % 2 == 0) {
            // The first item came from plain logging and has no object; the second names tags[0].
            // Objects and items that drift apart after an unlog would show here.
            EXPECT_EQ(UPDATE_ask_int_app_data_object(tags[i], 0), NULL_TAG);
            EXPECT_EQ(UPDATE_ask_int_app_data_object(tags[i], 1), tags[0]);
        }
    }
    UPDATE_do_update();
    EXPECT_EQ(Updated(), kept);
    for (Tag tag : tags) EXPECT_FALSE(UPDATE_is_object_logged(tag));
}

TEST_F(HostrelUpdateTest, UpdatedObjectStaysLoggedUntilTheRunEnds) {
    const Tag a = NewProbe(), b = NewProbe();
    std::vector<bool> states;
    Probe::onUpdate = [&](Probe& probe) {
        // Taken while a's own update is running: a already counts as updated but is still logged,
        // which is what lets an update read its items. b is logged and still waiting.
        if (probe.GetTag() == a)
            states = {UPDATE_is_object_logged(a), UPDATE_is_entity_updated(a),
                      UPDATE_is_object_logged(b), UPDATE_is_entity_updated(b)};
        return 1;
    };
    Log(a);
    Log(b);
    UPDATE_do_update();
    EXPECT_EQ(states, (std::vector<bool>{true, true, true, false}));
}

TEST_F(HostrelUpdateTest, LoggingDuringAnUpdateGoesIntoTheNextPass) {
    const Tag a = NewProbe(), b = NewProbe(), c = NewProbe();
    std::map<Tag, std::vector<std::vector<int>>> seen;
    Probe::onUpdate = [&](Probe& probe) {
        const Tag tag = probe.GetTag();
        // Read before the logging below, so the record holds what this update was started with:
        // {8} for a the first time, without the 9.
        seen[tag].push_back(ItemsOf(tag));
        // Without the size check a would log itself in every pass and the run would end at the
        // pass cap.
        if (tag == a && seen[a].size() == 1) {
            Log(a, {9});  // already updated: a new entry, run again
            Log(b, {7});  // not yet updated: joins its entry
            Log(c, {1});  // not logged before: next pass
        }
        return 1;
    };
    Log(a, {8});
    Log(b, {5});
    UPDATE_do_update();
    // The first pass runs a with {8} and b with {5, 7}; the second runs a with {9} and c with {1}.
    // Since b's entry took the 7 while it was waiting, b does not run twice.
    EXPECT_EQ(Updated(), (std::vector<Tag>{a, b, a, c}));
    EXPECT_EQ(seen[a], (std::vector<std::vector<int>>{{8}, {9}}));
    EXPECT_EQ(seen[b], (std::vector<std::vector<int>>{{5, 7}}));
    EXPECT_EQ(seen[c], (std::vector<std::vector<int>>{{1}}));
}

TEST_F(HostrelUpdateTest, DeferredDeletesFollowEveryUpdateInTheOrderLogged) {
    const Tag x = NewProbe(), y = NewProbe(), z = NewProbe();
    // The holders are there to make the deletions visible, since their hook is called when a
    // target goes. z has no holder and so cannot appear in deletedOrder.
    Holder* onX = NewHolder(x);
    Holder* onY = NewHolder(y);
    std::vector<Tag> deletedOrder;
    Holder::onReferenceDeleted = [&](Holder&, Orvik::OM::Object* deleted) {
        deletedOrder.push_back(deleted->GetTag());
        return Orvik::OM::REFERENCE_ACTION_NONE;
    };
    bool bothAliveDuringUpdates = true;
    Probe::onUpdate = [&](Probe&) {
        // Once false it stays false, so a single update that finds x or y gone is enough to fail
        // the test.
        bothAliveDuringUpdates =
            bothAliveDuringUpdates && TAG_ask_pointer_of_tag(x) && TAG_ask_pointer_of_tag(y);
        return 1;
    };
    // y is logged twice but goes once, at its first place. z is deleted at once and its entry must
    // do no harm later, which leaves the order y, x.
    UPDATE_log_object_to_delete(y);
    UPDATE_log_object_to_delete(z);
    UPDATE_log_object_to_delete(x);
    UPDATE_log_object_to_delete(y);
    UPDATE_delete_objects_immediately({z});
    // The objects due for deletion are also logged for update, in the opposite order, so the two
    // sequences cannot be mistaken for each other.
    Log(x);
    Log(y);

    UPDATE_do_update();
    EXPECT_EQ(Updated(), (std::vector<Tag>{x, y}));
    EXPECT_TRUE(bothAliveDuringUpdates);
    EXPECT_EQ(deletedOrder, (std::vector<Tag>{y, x}));
    for (Tag tag : {x, y, z}) EXPECT_EQ(TAG_ask_pointer_of_tag(tag), nullptr);
    // The hook answered REFERENCE_ACTION_NONE, yet the references to the deleted objects are
    // cleared all the same.
    EXPECT_EQ(onX->target(), NULL_TAG);
    EXPECT_EQ(onY->target(), NULL_TAG);
}

TEST_F(HostrelUpdateTest, ReferrerOfADeferredDeleteHearsAndUpdatesInTheSameRun) {
    const Tag target = NewProbe();
    Holder* holder = NewHolder(target);
    const Tag holderTag = holder->GetTag();
    std::vector<int> holderItems;
    // This runs while the target is being deleted, after the updates proper. What it logs has to
    // bring the same run back to updating.
    Holder::onReferenceDeleted = [&](Holder& self, Orvik::OM::Object*) {
        Log(self.GetTag(), {0x4D5F});
        return Orvik::OM::REFERENCE_ACTION_UPDATE;
    };
    Holder::onUpdate = [&](Holder& self) {
        holderItems = ItemsOf(self.GetTag());
        return 1;
    };
    UPDATE_log_object_to_delete(target);

    UPDATE_do_update();
    EXPECT_EQ(TAG_ask_pointer_of_tag(target), nullptr);
    EXPECT_EQ(holder->target(), NULL_TAG);
    const auto& deletions = Orvik::Host::Recorded().referenceDeletions;
    ASSERT_EQ(deletions.size(), 1u);
    EXPECT_EQ(deletions[0].referrer, holderTag);
    EXPECT_EQ(deletions[0].deleted, target);
    EXPECT_EQ(deletions[0].attribute, Holder::targetAttId.Number());
    EXPECT_EQ(deletions[0].action, Orvik::OM::REFERENCE_ACTION_UPDATE);
    // The test never logs the holder itself, so its one update comes from the hook. Logging it and
    // also answering REFERENCE_ACTION_UPDATE must not make it run twice.
    EXPECT_EQ(Updated(), std::vector<Tag>{holderTag});
    EXPECT_EQ(holderItems, std::vector<int>{0x4D5F});
}

TEST_F(HostrelUpdateTest, EndlessRelogIsStoppedAtThePassCap) {
    const Tag looping = NewProbe(), doomed = NewProbe();
    int updates = 0;
    Probe::onUpdate = [&](Probe& probe) {
        ++updates;
        // The object counts as updated by now, so this opens a new entry for the next pass and the
        // run cannot finish by itself.
        Log(probe.GetTag());
        return 1;
    };
    Log(looping);
    UPDATE_log_object_to_delete(doomed);

    EXPECT_EQ(CodeOf([] { UPDATE_do_update(); }), E::UPDATE_ERR_TOO_MANY_PASSES);
    // One object is updated once per pass, so the number of updates equals the number of passes.
    EXPECT_EQ(updates, UPDATE_MAX_PASSES);
    EXPECT_FALSE(UPDATE_is_object_logged(looping)) << "a failed run leaves no log behind";
    // Deletes wait until the updates have settled, which never happened in this run, so doomed is
    // still alive.
    EXPECT_NE(TAG_ask_pointer_of_tag(doomed), nullptr);

    Probe::onUpdate = nullptr;
    // The update log is empty, so this run has nothing to update and gets straight to the delete
    // left over from the failed one.
    UPDATE_do_update();
    EXPECT_TRUE(Updated().empty());
    EXPECT_EQ(TAG_ask_pointer_of_tag(doomed), nullptr) << "the deferred delete waited for this run";
}

TEST_F(HostrelUpdateTest, FailingUpdateEndsTheRunAndTheNextRunStartsClean) {
    const Tag failing = NewProbe(), later = NewProbe();
    Probe::onUpdate = [&](Probe& probe) {
        if (probe.GetTag() == failing) GM_RAISE(77, "update failed");
        return 1;
    };
    Log(failing);
    Log(later);
    EXPECT_EQ(CodeOf([] { UPDATE_do_update(); }), 77);
    // The failing object is in the list although its update threw, so being listed means that the
    // update was started, not that it succeeded.
    EXPECT_EQ(Updated(), std::vector<Tag>{failing});
    EXPECT_FALSE(UPDATE_is_object_logged(later));

    // The failed run dropped this entry, so it must be logged again. The list then holds just the
    // new run, without the object that failed before.
    Log(later);
    UPDATE_do_update();
    EXPECT_EQ(Updated(), std::vector<Tag>{later});
}

TEST_F(HostrelUpdateTest, RunAskedForDuringAnUpdateIsLeftToTheRunningOne) {
    const Tag a = NewProbe(), b = NewProbe(), c = NewProbe();
    // Starts as true so that the test also fails if the hook never gets as far as setting it.
    bool cUpdatedByNestedRun = true;
    Probe::onUpdate = [&](Probe& probe) {
        if (probe.GetTag() == a) {
            Log(c);
            // The nested call returns without updating c, because a run is already going. c is new
            // to the log and waits for the outer run's next pass, which gives a, b, c.
            UPDATE_do_update();
            cUpdatedByNestedRun = UPDATE_is_entity_updated(c);
        }
        return 1;
    };
    Log(a);
    Log(b);
    UPDATE_do_update();
    EXPECT_FALSE(cUpdatedByNestedRun);
    EXPECT_EQ(Updated(), (std::vector<Tag>{a, b, c}));
}

TEST_F(HostrelUpdateTest, BadLoggingIsRefused) {
    const Tag probe = NewProbe();
    const Tag dead = NewProbe();
    OM_delete_object(dead);
    Log(probe, {1});
    const int two[2] = {1, 2};
    struct Case {
        const char* what;
        std::function<void()> call;
        int code;
    };
    // Index 1 is the first one past the end, since probe has a single item. The last case asks a
    // deleted tag for an item and gets the index error rather than OM_ERR_DELETED_TAG: reading
    // goes by the log, where the tag has no items.
    const Case cases[] = {
        {"dead tag", [&] { Log(dead); }, E::OM_ERR_DELETED_TAG},
        {"null tag", [&] { Log(NULL_TAG); }, E::OM_ERR_DELETED_TAG},
        {"negative count", [&] { UPDATE_log_object_to_update(probe, -1, two); },
         E::UPDATE_ERR_BAD_APP_DATA},
        {"items missing", [&] { UPDATE_log_object_to_update(probe, 2, nullptr); },
         E::UPDATE_ERR_BAD_APP_DATA},
        {"delete of dead tag", [&] { UPDATE_log_object_to_delete(dead); }, E::OM_ERR_DELETED_TAG},
        {"item past the end", [&] { UPDATE_ask_int_app_data_item(probe, 1); },
         E::OM_ERR_INDEX_OUT_OF_RANGE},
        {"negative item", [&] { UPDATE_ask_int_app_data_item(probe, -1); },
         E::OM_ERR_INDEX_OUT_OF_RANGE},
        {"item of unlogged", [&] { UPDATE_ask_int_app_data_item(dead, 0); },
         E::OM_ERR_INDEX_OUT_OF_RANGE},
    };
    for (const Case& c : cases) EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
    EXPECT_EQ(ItemsOf(probe), std::vector<int>{1}) << "refused logging adds nothing";
}

TEST_F(HostrelUpdateTest, SessionResetEmptiesTheLogs) {
    const Tag probe = NewProbe();
    Log(probe, {3});
    UPDATE_log_object_to_delete(probe);
    Orvik::Host::ResetSession();
    // Tags start afresh after a reset: a stale log would reach this new object.
    const Tag fresh = NewProbe();
    EXPECT_FALSE(UPDATE_is_object_logged(probe));
    // A leftover update entry would put an object in the updated list, and a leftover delete would
    // remove the new one; the two checks below cover one log each.
    UPDATE_do_update();
    EXPECT_TRUE(Updated().empty());
    EXPECT_NE(TAG_ask_pointer_of_tag(fresh), nullptr);
}

}  // namespace
