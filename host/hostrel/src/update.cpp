// The update service: the update log, update passes and deferred deletes.
#include "hostrel/update.hpp"
#include "zentrak/fault.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_set>

#include "hostrel/entity.hpp"
#include "zentrak/session.hpp"

namespace {

// One app-data item, with the object it names (NULL_TAG for none).
struct Item {
    int value;
    Tag object;
};

// Nearly every entry holds one item or none: the first lies in the entry, the rest in a list of
// the session's, so that a cycle that logs every cell of a large table makes no heap block per
// cell, and an entry is 20 bytes: such a cycle writes the log once and reads it twice (the
// passes, the end of the run), three entries to a line.
constexpr std::uint32_t kNoMore = ~std::uint32_t{0};

struct Entry {
    explicit Entry(Tag object) : tag(object) {}

    Tag tag;
    std::uint32_t count : 31 = 0;
    std::uint32_t updated : 1 = 0;
    Item first{};
    std::uint32_t more = kNoMore;  // index of the further items in the session's `more`
};
static_assert(sizeof(Entry) == 20);

// Object -> index of its latest entry, in a vector indexed by the tag. Tags are dense, and a
// cycle that logs a table's cells in order then reads and writes it in order: a hashed table
// spread them over its whole block, one miss per entry once the log outgrew the cache.
class LatestEntries {
public:
    const std::uint32_t* Find(Tag tag) const {
        return tag < m_at.size() && m_at[tag] != kNone ? &m_at[tag] : nullptr;
    }
    void Set(Tag tag, std::uint32_t at) {
        if (tag >= m_at.size()) m_at.resize(std::max<std::size_t>(tag + 1, 2 * m_at.size()), kNone);
        if (m_at[tag] == kNone) ++m_count;
        m_at[tag] = at;
    }
    void Erase(Tag tag) {
        if (tag >= m_at.size() || m_at[tag] == kNone) return;
        m_at[tag] = kNone;
        --m_count;
    }
    std::size_t Size() const { return m_count; }
    std::size_t Span() const { return m_at.size(); }  // tags the index has room for
    void Clear() {
        std::fill(m_at.begin(), m_at.end(), kNone);
        m_count = 0;
    }

private:
    static constexpr std::uint32_t kNone = ~std::uint32_t{0};
    std::vector<std::uint32_t> m_at;
    std::size_t m_count = 0;
};

struct UpdateSession {
    // The log of the current cycle, in logging order; entries from `next` on are still to run.
    std::vector<Entry> entries;
    // The items after the first, of the entries that have them.
    std::vector<std::vector<Item>> more;
    std::size_t next = 0;
    LatestEntries latest;
    std::deque<Tag> deletes;
    std::unordered_set<Tag> deleteLogged;
    bool running = false;
    std::vector<Tag> updatedInLatestRun;
};

UpdateSession& Session() {
    static UpdateSession session;
    return session;
}

// Outside the session, so that it does not start over when the session is reset.
std::uint64_t runSerial = 0;

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Session() = UpdateSession{}; }), true);

void CheckLive(Tag tag) {
    if (!TAG_ask_pointer_of_tag(tag)) Orvik::OM::ThrowDeletedTagError(tag, "object");
}

const Entry* LatestEntry(Tag tag) {
    const UpdateSession& session = Session();
    const std::uint32_t* found = session.latest.Find(tag);
    return found ? &session.entries[*found] : nullptr;
}

void AddItem(Entry& entry, Item item) {
    if (entry.count == 0) {
        entry.first = item;
    } else {
        UpdateSession& session = Session();
        if (entry.more == kNoMore) {
            session.more.emplace_back();
            entry.more = static_cast<std::uint32_t>(session.more.size() - 1);
        }
        session.more[entry.more].push_back(item);
    }
    // Counted once stored: an item whose room could not be made is not read back.
    ++entry.count;
}

const Item& ItemAt(const Entry& entry, std::size_t index) {
    return index == 0 ? entry.first : Session().more[entry.more][index - 1];
}

// Ends a run on every path: the cycle's log goes, the deferred deletes not yet made stay.
class RunScope {
public:
    RunScope() {
        ++runSerial;
        Session().running = true;
        Session().updatedInLatestRun.clear();
    }
    ~RunScope() {
        UpdateSession& session = Session();
        // The blocks stay for the next cycle, at what this one logged. A cycle whose log is
        // larger than the index sweeps the index instead of reading its log once more; a short
        // one erases entry by entry, so as not to sweep an index as wide as the session's tags.
        if (session.entries.size() * sizeof(Entry) >=
            session.latest.Span() * sizeof(std::uint32_t)) {
            session.latest.Clear();
        } else {
            for (const Entry& entry : session.entries)
                if (entry.tag != NULL_TAG) session.latest.Erase(entry.tag);
            if (session.latest.Size() != 0) session.latest.Clear();
        }
        session.entries.clear();
        session.more.clear();
        session.next = 0;
        session.running = false;
        ++runSerial;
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
            // The entity a few entries on is asked for while this one updates.
            if (const std::size_t ahead = index + Orvik::OM::kPrefetchAhead; ahead < end)
                Orvik::OM::OM_prefetch_object(session.entries[ahead].tag);
            session.entries[index].updated = true;
            const Tag tag = session.entries[index].tag;
            // The registered lineage mirrors the C++ one: a passed class test makes the cast safe.
            Orvik::OM::Object* object = TAG_ask_pointer_of_tag(tag);
            if (!object || !Orvik::OM::IsSubClass(object->GetClassId(), Orvik::RM_entityClassId))
                continue;
            auto* entity = static_cast<Orvik::RM_entity*>(object);
            session.updatedInLatestRun.push_back(tag);
            ++runSerial;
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
        ++runSerial;
        if (TAG_ask_pointer_of_tag(tag)) OM_delete_object(tag);
    }
}

}  // namespace

namespace {

Entry& OpenEntry(Tag object) {
    CheckLive(object);
    UpdateSession& session = Session();
    if (const std::uint32_t* found = session.latest.Find(object);
        found && !session.entries[*found].updated)
        return session.entries[*found];
    session.latest.Set(object, static_cast<std::uint32_t>(session.entries.size()));
    return session.entries.emplace_back(object);
}

const Entry& LoggedEntry(Tag object, int index) {
    const Entry* entry = LatestEntry(object);
    const int count = entry ? static_cast<int>(entry->count) : 0;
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
    for (int i = 0; i < nItems; ++i) AddItem(entry, {items[i], NULL_TAG});
}

void UPDATE_log_int_app_data(Tag object, int item) {
    UPDATE_log_int_app_data_with_object(object, item, NULL_TAG);
}

void UPDATE_log_int_app_data_with_object(Tag object, int item, Tag with) {
    Orvik::Host::FaultPoint(Orvik::Host::Service::UpdateLog);
    AddItem(OpenEntry(object), {item, with});
}

int UPDATE_ask_int_app_data_count(Tag object) {
    const Entry* entry = LatestEntry(object);
    return entry ? static_cast<int>(entry->count) : 0;
}

int UPDATE_ask_int_app_data_item(Tag object, int index) {
    return ItemAt(LoggedEntry(object, index), static_cast<std::size_t>(index)).value;
}

Tag UPDATE_ask_int_app_data_object(Tag object, int index) {
    return ItemAt(LoggedEntry(object, index), static_cast<std::size_t>(index)).object;
}

bool UPDATE_is_object_logged(Tag object) { return LatestEntry(object) != nullptr; }

bool UPDATE_is_entity_updated(Tag object) {
    const Entry* entry = LatestEntry(object);
    return entry && entry->updated;
}

std::uint64_t UPDATE_ask_run_serial() { return runSerial; }

void UPDATE_unlog_object(Tag object) {
    UpdateSession& session = Session();
    const std::uint32_t* found = session.latest.Find(object);
    if (!found) return;
    // Only the latest entry can still be waiting; the pass skips an entry without a tag.
    Entry& entry = session.entries[*found];
    if (!entry.updated) entry.tag = NULL_TAG;
    session.latest.Erase(object);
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
