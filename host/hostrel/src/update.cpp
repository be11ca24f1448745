// The update service: the update log, update passes and deferred deletes.
#include "hostrel/update.hpp"
#include "zentrak/fault.hpp"

#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "hostrel/entity.hpp"
#include "zentrak/session.hpp"

namespace {

struct Entry {
    Tag tag;
    std::vector<int> items;
    std::vector<Tag> itemObjects;  // one per item, NULL_TAG when the item names none
    bool updated = false;
};

struct UpdateSession {
    // The log of the current cycle, in logging order; entries from `next` on are still to run.
    std::vector<Entry> entries;
    std::size_t next = 0;
    std::unordered_map<Tag, std::size_t> latest;  // object -> index of its latest entry
    std::deque<Tag> deletes;
    std::unordered_set<Tag> deleteLogged;
    bool running = false;
    std::vector<Tag> updatedInLatestRun;
};

UpdateSession& Session() {
    static UpdateSession session;
    return session;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Session() = UpdateSession{}; }), true);

void CheckLive(Tag tag) {
    if (!TAG_ask_pointer_of_tag(tag)) Orvik::OM::ThrowDeletedTagError(tag, "object");
}

const Entry* LatestEntry(Tag tag) {
    const UpdateSession& session = Session();
    const auto found = session.latest.find(tag);
    return found == session.latest.end() ? nullptr : &session.entries[found->second];
}

// Ends a run on every path: the cycle's log goes, the deferred deletes not yet made stay.
class RunScope {
public:
    RunScope() {
        Session().running = true;
        Session().updatedInLatestRun.clear();
    }
    ~RunScope() {
        UpdateSession& session = Session();
        session.entries.clear();
        session.latest.clear();
        session.next = 0;
        session.running = false;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
};

// Runs the entries logged so far, pass by pass; what an update logs goes into the next pass.
void RunPasses(int& passes) {
    UpdateSession& session = Session();
    while (session.next < session.entries.size()) {
        if (++passes > UPDATE_MAX_PASSES)
            GM_RAISE(Orvik::Error::UPDATE_ERR_TOO_MANY_PASSES,
                     "the update did not settle within %d passes", UPDATE_MAX_PASSES);
        const std::size_t end = session.entries.size();
        while (session.next < end) {
            // Entries may grow during the update: hold the index, never a reference.
            const std::size_t index = session.next++;
            session.entries[index].updated = true;
            const Tag tag = session.entries[index].tag;
            auto* entity = dynamic_cast<Orvik::RM_entity*>(TAG_ask_pointer_of_tag(tag));
            if (!entity) continue;
            session.updatedInLatestRun.push_back(tag);
            Orvik::Host::FaultPoint(Orvik::Host::Service::UpdateRun);
            entity->update();
        }
    }
}

void RunDeletes() {
    UpdateSession& session = Session();
    while (!session.deletes.empty()) {
        const Tag tag = session.deletes.front();
        session.deletes.pop_front();
        session.deleteLogged.erase(tag);
        if (TAG_ask_pointer_of_tag(tag)) OM_delete_object(tag);
    }
}

}  // namespace

namespace {

Entry& OpenEntry(Tag object) {
    CheckLive(object);
    UpdateSession& session = Session();
    const auto found = session.latest.find(object);
    if (found == session.latest.end() || session.entries[found->second].updated) {
        session.latest[object] = session.entries.size();
        session.entries.push_back({object, {}, {}});
    }
    return session.entries[session.latest[object]];
}

const Entry& LoggedEntry(Tag object, int index) {
    const Entry* entry = LatestEntry(object);
    const int count = entry ? static_cast<int>(entry->items.size()) : 0;
    if (index < 0 || index >= count) Orvik::OM::ThrowIndexOutOfRange(index, 0, count - 1);
    return *entry;
}

}  // namespace

void UPDATE_log_object_to_update(Tag object, int nItems, const int* items) {
    Orvik::Host::FaultPoint(Orvik::Host::Service::UpdateLog);
    if (nItems < 0 || (nItems > 0 && !items))
        GM_RAISE(Orvik::Error::UPDATE_ERR_BAD_APP_DATA,
                 "%d app-data items given without their values", nItems);
    Entry& entry = OpenEntry(object);
    entry.items.insert(entry.items.end(), items, items + nItems);
    entry.itemObjects.resize(entry.items.size(), NULL_TAG);
}

void UPDATE_log_int_app_data(Tag object, int item) {
    UPDATE_log_int_app_data_with_object(object, item, NULL_TAG);
}

void UPDATE_log_int_app_data_with_object(Tag object, int item, Tag with) {
    Orvik::Host::FaultPoint(Orvik::Host::Service::UpdateLog);
    Entry& entry = OpenEntry(object);
    entry.items.push_back(item);
    entry.itemObjects.push_back(with);
}

int UPDATE_ask_int_app_data_count(Tag object) {
    const Entry* entry = LatestEntry(object);
    return entry ? static_cast<int>(entry->items.size()) : 0;
}

int UPDATE_ask_int_app_data_item(Tag object, int index) {
    return LoggedEntry(object, index).items[static_cast<std::size_t>(index)];
}

Tag UPDATE_ask_int_app_data_object(Tag object, int index) {
    return LoggedEntry(object, index).itemObjects[static_cast<std::size_t>(index)];
}

bool UPDATE_is_object_logged(Tag object) { return LatestEntry(object) != nullptr; }

bool UPDATE_is_entity_updated(Tag object) {
    const Entry* entry = LatestEntry(object);
    return entry && entry->updated;
}

void UPDATE_unlog_object(Tag object) {
    UpdateSession& session = Session();
    const auto found = session.latest.find(object);
    if (found == session.latest.end()) return;
    // Only the latest entry can still be waiting; the pass skips an entry without a tag.
    Entry& entry = session.entries[found->second];
    if (!entry.updated) entry.tag = NULL_TAG;
    session.latest.erase(found);
}

void UPDATE_log_object_to_delete(Tag object) {
    CheckLive(object);
    UpdateSession& session = Session();
    if (session.deleteLogged.insert(object).second) session.deletes.push_back(object);
}

bool UPDATE_is_object_logged_for_delete(Tag object) {
    return Session().deleteLogged.contains(object);
}

void UPDATE_delete_objects_immediately(const std::vector<Tag>& objects) {
    for (Tag tag : objects)
        if (TAG_ask_pointer_of_tag(tag)) OM_delete_object(tag);
}

void UPDATE_do_update() {
    UpdateSession& session = Session();
    if (session.running) return;
    const RunScope scope;
    int passes = 0;
    do {
        RunPasses(passes);
        RunDeletes();
    } while (session.next < session.entries.size());
}

const std::vector<Tag>& UPDATE_ask_updated_objects_for_test() {
    return Session().updatedInLatestRun;
}

void UPDATE_do_update_no_message() { UPDATE_do_update(); }

void UPDATE_do_update_no_delete() {
    if (Session().running) return;
    const RunScope scope;
    int passes = 0;
    RunPasses(passes);
}

void UPDATE_log_entity_to_delete(Tag entity) { UPDATE_log_object_to_delete(entity); }
bool UPDATE_is_entity_logged_for_delete(Tag entity) {
    return UPDATE_is_object_logged_for_delete(entity);
}
