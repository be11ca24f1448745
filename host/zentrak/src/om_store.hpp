#pragma once
// The object manager's session state: objects by tag, the reverse index, undo. Internal to zentrak.
#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "inline_list.hpp"
#include "om_access.hpp"
#include "om_memory.hpp"
#include "om_store_positions.hpp"
#include "zentrak/flat_index.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"
#include "zentrak/tag_map.hpp"
#include "zentrak/tag_table.hpp"

namespace Orvik::OM {

// The optional attributes of the objects that hold any, by the object's address (a snapshot has
// its own entry); an entry goes with its object.
struct OptionalAttribute {
    std::uint32_t number;
    std::vector<Tag> tags;
};
using OptionalList = std::vector<OptionalAttribute>;
using OptionalLists = std::unordered_map<const Object*, OptionalList>;
// Never destroyed: objects are freed up to the end of the process, after statics have gone.
inline OptionalLists& AllOptionalLists() {
    static auto* lists = new OptionalLists;
    return *lists;
}
inline void DropOptionalList(const Object* object) noexcept {
    OptionalLists& lists = AllOptionalLists();
    if (!lists.empty()) lists.erase(object);
}

struct ObjectDeleter {
    void operator()(Object* object) const {
        DropOptionalList(object);
        void* memory = dynamic_cast<void*>(object);
        object->~Object();
        ObjectMemory::Free(memory);
    }
};
using ObjectPtr = std::unique_ptr<Object, ObjectDeleter>;

// Friend of Ref, RefVla and Object: the only writer of references and object headers.
class ObjectStore {
public:
    // A referrer list's order before its first change since the mark or the scope. A short list
    // is copied. A long one (a view that every group record refers to) keeps the changes made
    // since, each at its position, so that a scope costs what it changes, not the list's length;
    // taking them back in place gives the list as it stood. A list's changes go to its latest
    // record, whose `previous` had those before it. Once entries move (a squeeze, the list
    // emptied) the positions no longer hold, and the records become the copies they stand for.
    struct OrderRecord {
        struct Change {
            std::uint32_t at;
            Tag tag;
            bool appended;  // else its entry at `at` became a hole
        };
        std::vector<Tag> entries;
        std::vector<Change> changes;
        bool journal = false;
        bool pending = false;  // taken off the undo records, to be put back when the undo ends
        OrderRecord* previous = nullptr;
        std::size_t at = 0;  // a journal's index among the undo records
    };

    struct UndoRecord {
        // Created, Deleted: the object; Modified: a snapshot of the whole object; Bytes: the old
        // bytes of one member; Changed: the old value of a member; Element: one element of a
        // reference array, kept in `bytes` (the commonest record: no heap block of its own);
        // Order: the target's referrer list as it stood before its first change since the mark
        // or scope, in `bytes` (`size` tags) when short, so that most cost no heap block; Text:
        // the old value of a text member, moved into the record's owned entry; Ref: the old
        // target of a single reference, in `bytes` (no heap block either).
        enum Kind : std::uint8_t {
            Created,
            Deleted,
            Modified,
            Bytes,
            Changed,
            Element,
            Order,
            Text,
            Ref
        } kind;
        bool wasRoot = false;
        std::uint8_t size = 0;
        Tag tag = NULL_TAG;
        std::int32_t offset = 0;
        std::uint32_t owned = kNoneOwned;  // its entry in `undoOwned`
        alignas(8) unsigned char bytes[24];
        static constexpr std::uint32_t kNoneOwned = ~0u;
    };
    // What a record owns lies beside the records: most own nothing, so the records are plain
    // data, and dropping a committed scope's records reads only the few that own something.
    static_assert(std::is_trivially_destructible_v<UndoRecord>);
    struct UndoOwned {
        std::size_t record;  // the owner's index among the undo records
        ObjectPtr object;    // the deleted object, or the snapshot of a modified one
        std::unique_ptr<Undo::Change> change;
        std::unique_ptr<OrderRecord> order;
        CompactText text;  // a text attribute's old value, taken over from the member
    };
    static constexpr std::uint32_t kInlineOrder = sizeof(UndoRecord::bytes) / sizeof(Tag);
    // The order of a list too long for a record's bytes but kept without positions (a header
    // cell's referrers: its row and a shadow in every section) is copied into `orderTags`, the
    // record's bytes saying where: one block serves every such order instead of an order record
    // and its copy on the heap each. Such a record's size is kSpilledOrder.
    struct SpilledOrder {
        std::size_t start;
        std::size_t count;
    };
    static_assert(sizeof(SpilledOrder) <= sizeof(UndoRecord::bytes));
    static constexpr std::uint8_t kSpilledOrder = 0xFF;
    static_assert(kInlineOrder < kSpilledOrder);
    std::vector<Tag> orderTags;
    std::vector<std::size_t> spilledRecords;  // the records whose orders lie there, in order
    static SpilledOrder SpillOf(const UndoRecord& record) {
        SpilledOrder spilled;
        std::memcpy(&spilled, record.bytes, sizeof spilled);
        return spilled;
    }

    TagTable<ObjectPtr> objects{1};  // index = tag; slot 0 is no object
    // Beside it, each live object's exact class (0: none), so that a walk over a target's
    // referrers tests their classes without reading every referrer.
    TagTable<ClassId> classOf{1};
    // And each object's part, so that the part lists below test their entries without reading
    // the objects.
    TagTable<Tag> partOf{1};
    // How many objects each page of the tables by tag holds, and the pages that have held none
    // since they were last looked at (`ReleaseDeadPages`).
    struct PageNote {
        std::uint32_t live = 0;
        bool listed = false;
    };
    std::vector<PageNote> pageNotes;
    std::vector<std::size_t> emptiedPages;
    std::unordered_set<Tag> roots;
    // Target -> referrers, one entry per reference, indexed by the target's tag: the object
    // manager's navigation links, answered without a search. Beside them, how many entries each
    // referrer class has, so that a target with many referrers (a column shown by every section,
    // a header cell with a shadow in every section) answers "none of this class" without a walk.
    // A count may stay above the truth when a referrer is gone before its entry; that only costs
    // a walk, never a wrong answer. Both lists of a target lie together, inline while short.
    struct ClassCount {
        ClassId cls;
        std::uint32_t entries;
    };
    using ReferrerList = InlineList<Tag, 4>;
    using ClassCounts = InlineList<ClassCount, 2>;
    // The generations say whether the list's order is already recorded since the mark and the
    // scope: undo puts entries back one by one, in reverse, and only the recorded order makes
    // "the first referrer of a class" answer as it did.
    // A long list (a view that every group record refers to) also keeps where each referrer
    // stands: a removal leaves a hole (NULL_TAG) instead of a search and a shift, and the holes
    // are squeezed out, in order, once they are half the list.
    static constexpr std::uint32_t kPositionsFrom = 32;
    struct Positions {
        PositionTable of;
        std::uint32_t holes = 0;
        OrderRecord* journal = nullptr;  // the latest order record that takes the changes
    };
    // What a query reads, 32 bytes: the entries of two targets share a cache line, and a pass
    // over a table's cells reads half as many lines of them.
    struct Referrers {
        ReferrerList tags;
        std::unique_ptr<Positions> positions;
        std::uint32_t Live() const { return tags.size() - (positions ? positions->holes : 0); }
    };
    // What only a change of the list reads and writes, beside it by the same index.
    struct ReferrerNotes {
        ClassCounts classes;
        std::uint32_t markGeneration = 0;
        std::uint32_t scopeGeneration = 0;
    };
    static_assert(sizeof(Referrers) <= 32 && sizeof(ReferrerNotes) <= 32);
    TagTable<Referrers> referrers;
    TagTable<ReferrerNotes> referrerNotes;  // as long as referrers
    void GrowReferrers(std::size_t size) {
        if (referrers.size() >= size) return;
        referrers.resize(size);
        referrerNotes.resize(size);
    }
    std::vector<std::uint32_t> squeezed;  // a squeeze's new positions, kept for the next one
    // Every change that can alter the answer to "the first referrer of a class" (a referrer
    // list, the objects by tag, the class registry) moves the epoch of the kept answers.
    static void LinksChanged() { ++Detail::linksEpoch; }
    std::vector<UndoRecord> undo;
    std::vector<UndoOwned> undoOwned;  // in record order
    std::vector<std::size_t> marks;
    // The targets given a journal since the outermost scope began: a scope that commits with no
    // mark unhooks only their journals, not every record it drops.
    std::vector<Tag> journaled;
    // Beside each mark, and for the open scope, the first tag made after it. Tags only grow, so
    // an object at or above both was made since: undoing to either takes it away whole, and
    // nothing of it (its referrer order, its deletion) needs a record.
    std::vector<Tag> markTags;
    Tag scopeTag = NULL_TAG;
    // Class -> tags of the objects made of it, in tag order; a deleted one stays while an undo
    // may bring it back, and is skipped. `gone` counts the deletions since the list was last
    // swept (`ReleaseDeadPages`).
    struct ClassTags {
        std::vector<Tag> tags;
        std::size_t gone = 0;
    };
    std::unordered_map<ClassId, ClassTags> byClass;
    // The open rollback scope (only the outermost one counts) and where its records start.
    int scopeDepth = 0;
    std::size_t scopeStart = 0;
    // Bumped when what was recorded since the mark (or the scope) no longer counts: an object's
    // notes of what it has recorded are valid only while its generations match these.
    std::uint32_t markGeneration = 1;
    std::uint32_t scopeGeneration = 1;
    bool restoring = false;  // undo's own changes of the reverse index record nothing
    // Per target, its order records taken off by the undo under way, the latest first.
    std::unordered_map<Tag, std::vector<std::unique_ptr<OrderRecord>>> restoredOrders;
    Tag creationPart = NULL_TAG;
    // (part, exact class) -> its objects in tag order, so "the part's entities of a type" costs
    // what it finds, not the whole session. Objects leave in any order (a part unloads in tag
    // order, a parts-list rebuild deletes rows from the middle), so a removal only counts its entry
    // as gone, and the gone are swept out once they are half the list: taking each one out where
    // it stood made both quadratic. An entry added below the last one (an undo brings back a
    // deleted object) has the list sorted again before it is next read.
    struct PartClassList {
        std::vector<Tag> tags;
        std::size_t gone = 0;  // removals since the last sweep: while 0, every entry is live
        bool unsorted = false;
    };
    std::unordered_map<std::uint64_t, PartClassList> byPartClass;
    // Addresses of the live objects, kept with the part index: a pointer handed in from outside
    // is tested without reading through it.
    FlatIndex<const void*> live;

    static std::uint64_t PartClassKey(Tag part, ClassId cls) {
        return (static_cast<std::uint64_t>(part) << 32) | static_cast<std::uint32_t>(cls);
    }
    // Whether an entry of the (part, class) list stands for an object still there.
    bool InPart(Tag tag, Tag part, ClassId cls) const {
        return cls != 0 && ClassOf(tag) == cls && partOf[tag] == part;
    }
    void AddToPart(const Object* object) {
        live.Set(object);
        auto& list = byPartClass[PartClassKey(object->m_part, object->m_classId)];
        if (!list.tags.empty() && object->m_tag <= list.tags.back()) list.unsorted = true;
        list.tags.push_back(object->m_tag);
    }
    // Called while the object still stands in the part: its entry goes with the sweep.
    void RemoveFromPart(const Object* object) {
        live.Erase(object);
        const auto found = byPartClass.find(PartClassKey(object->m_part, object->m_classId));
        if (found == byPartClass.end()) return;
        PartClassList& list = found->second;
        if (++list.gone * 2 <= list.tags.size()) return;
        Sort(list);
        std::erase_if(list.tags, [&](Tag tag) {
            return tag == object->m_tag || !InPart(tag, object->m_part, object->m_classId);
        });
        list.gone = 0;
    }
    // The list in tag order, each tag once; entries of objects gone may remain (test InPart).
    static const std::vector<Tag>& Sort(PartClassList& list) {
        if (list.unsorted) {
            std::sort(list.tags.begin(), list.tags.end());
            list.tags.erase(std::unique(list.tags.begin(), list.tags.end()), list.tags.end());
            list.unsorted = false;
        }
        return list.tags;
    }

    // Asked at every navigation step: once made, a load and a branch.
    static ObjectStore& Get() {
        if (ObjectStore* store = instance) [[likely]]
            return *store;
        return Make();
    }
    static ObjectStore& Make() {
        static ObjectStore store;
        return store;
    }
    static bool& AliveFlag() {
        static bool alive = false;  // trivially destroyed: readable to the end
        return alive;
    }
    // False once the store is gone at exit, when late registrants may still be destroyed.
    static bool Alive() { return AliveFlag(); }
    ObjectStore() {
        AliveFlag() = true;
        instance = this;
    }
    ~ObjectStore() {
        AliveFlag() = false;
        instance = nullptr;
    }
    static inline ObjectStore* instance = nullptr;
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    // The class whose size function gives the storage of an object of cls; null when the class
    // cannot be created. A class without its own size function is made in the storage of its
    // nearest sized base, which only fits when no class in between declares data of its own.
    static const ClassInfo* Storage(const ClassInfo& info) {
        if (!info.create) return nullptr;
        const ClassInfo* sized = &info;
        while (sized && !sized->size) {
            if (!sized->attributes.empty()) return nullptr;
            sized = Registry::Base(sized->id);
        }
        return sized;
    }
    static bool CanConstruct(ClassId cls) { return Storage(Registry::Get(cls)) != nullptr; }

    static ObjectPtr Construct(ClassId cls) {
        const ClassInfo& info = Registry::Get(cls);
        const ClassInfo* sized = Storage(info);
        if (!sized)
            GM_RAISE(Error::OM_ERR_NO_SUCH_CLASS, "class %s cannot be created", info.name.c_str());
        const std::uint64_t size = sized->size(nullptr);
        void* memory = ObjectMemory::Allocate(static_cast<std::size_t>(size));
        Object* object = nullptr;
        try {
            object = info.create(memory, 0, nullptr);
        } catch (...) {
            ObjectMemory::Free(memory);
            throw;
        }
        if (!object) {
            ObjectMemory::Free(memory);
            GM_INTERNAL("create callback of %s made no object", info.name.c_str());
        }
        object->m_classId = cls;
        NoteSize(cls, size);
        return ObjectPtr(object);
    }

    // Bytes of an object of each class made so far (0: none made), for passes that ask for the
    // objects they will visit ahead of visiting them.
    std::vector<std::uint32_t> sizeOfClass;
    static void NoteSize(ClassId cls, std::uint64_t size) {
        auto& sizes = Get().sizeOfClass;
        const auto at = static_cast<std::size_t>(cls);
        if (at >= sizes.size()) sizes.resize(at + 1);
        sizes[at] = static_cast<std::uint32_t>(size);
    }
    std::size_t SizeOf(Tag tag) const {
        const auto cls = static_cast<std::size_t>(ClassOf(tag));
        return cls < sizeOfClass.size() ? sizeOfClass[cls] : 0;
    }

    template <class F>
    static void ForEachAttribute(ClassId cls, F&& f) {
        for (const ClassInfo* info : Registry::Lineage(cls))
            for (const auto& entry : info->attributes) f(entry);
    }

    // The entries of a class that creation, deletion and the reverse index walk, in the order
    // ForEachAttribute gives them, found once per state of the registry: a table cell has dozens
    // of attributes of which a few refer to objects, and each creation and deletion read them all.
    struct ClassPlan {
        std::uint64_t registration = 0;  // the registry's state it was made for (0: not made)
        std::vector<const ClassAttributeStruct*> references;
        std::vector<const ClassAttributeStruct*> subObjects;
        std::vector<const ClassAttributeStruct*> defaults;
    };
    // A plan stays where it is while others are made.
    std::vector<std::unique_ptr<ClassPlan>> plans;
    // Moved by every registration change: the plans made before it are made again.
    static inline std::uint64_t registration = 1;
    static void RegistrationChanged() { ++registration; }
    static const ClassPlan& PlanOf(ClassId cls) {
        const auto& plans = Get().plans;
        const auto at = static_cast<std::size_t>(cls);
        if (at < plans.size() && plans[at] && plans[at]->registration == registration) [[likely]]
            return *plans[at];
        return MakePlan(cls);
    }
    [[gnu::noinline]] static const ClassPlan& MakePlan(ClassId cls) {
        auto made = std::make_unique<ClassPlan>();
        ForEachAttribute(cls, [&](const ClassAttributeStruct& entry) {
            const std::uint16_t code = TypeCodeOf(entry.type);
            if (Access::IsReferenceCode(code)) {
                made->references.push_back(&entry);
                if (entry.storage & STORAGE_SUBOBJECTS) made->subObjects.push_back(&entry);
            } else if ((entry.flags & ATT_HAS_DEFAULT) && entry.values &&
                       !Access::IsOptional(entry) && !Access::IsVariable(entry)) {
                made->defaults.push_back(&entry);
            }
        });
        made->registration = registration;
        auto& plans = Get().plans;
        const auto at = static_cast<std::size_t>(cls);
        if (at >= plans.size()) plans.resize(at + 1);
        plans[at] = std::move(made);
        return *plans[at];
    }

    template <class F>
    static void ForEachReference(const Object* object, const ClassAttributeStruct& entry, F&& f) {
        const std::uint16_t code = TypeCodeOf(entry.type);
        if (!Access::IsReferenceCode(code)) return;
        if (Access::IsOptional(entry)) {
            for (const auto& optional : Optionals(object))
                if (optional.number == entry.number)
                    for (Tag tag : optional.tags) f(tag);
            return;
        }
        if (Access::IsVariable(entry)) {
            for (Tag tag : static_cast<const RefVla*>(Access::Address(object, entry))->m_tags)
                if (tag) f(tag);
        } else if (Tag tag = static_cast<const Ref*>(Access::Address(object, entry))->m_tag) {
            f(tag);
        }
    }

    // Rewrites every reference that the map holds as a key; the reverse index is the caller's.
    static void RemapReferences(Object* object, const TagMap& map) {
        const auto image = [&](Tag& tag) {
            Tag to = NULL_TAG;
            if (tag && map.Find(tag, &to)) tag = to;
        };
        if (OptionalList* list = FindOptionalList(object))
            for (auto& optional : *list)
                for (Tag& tag : optional.tags) image(tag);
        for (const ClassAttributeStruct* entry : PlanOf(object->GetClassId()).references) {
            if (Access::IsOptional(*entry)) continue;
            if (Access::IsVariable(*entry)) {
                for (Tag& tag : static_cast<RefVla*>(Access::Address(object, *entry))->m_tags)
                    image(tag);
            } else {
                image(static_cast<Ref*>(Access::Address(object, *entry))->m_tag);
            }
        }
    }

    static std::vector<Tag> References(const Object* object) {
        std::vector<Tag> tags;
        ForEachReferenceOf(object, [&](Tag tag) { tags.push_back(tag); });
        return tags;
    }

    const ReferrerList* ReferrersOf(Tag target) const {
        return target < referrers.size() ? &referrers[target].tags : nullptr;
    }
    const ClassCounts* ReferrerClassesOf(Tag target) const {
        return target < referrers.size() ? &referrerNotes[target].classes : nullptr;
    }
    // Takes `removed` entries of the referrer off its class's count (Append adds them).
    void UncountReferrer(Tag target, Tag referrer, std::uint32_t removed) {
        const Object* object = Find(referrer);
        if (!object) return;
        auto& classes = referrerNotes[target].classes;
        const auto found =
            std::find_if(classes.begin(), classes.end(),
                         [&](const ClassCount& entry) { return entry.cls == object->m_classId; });
        if (found == classes.end()) return;
        found->entries = found->entries > removed ? found->entries - removed : 0;
        if (found->entries == 0) classes.erase(found);
    }
    bool MadeSinceMarkAndScope(Tag tag) const {
        return (marks.empty() || tag >= markTags.back()) && (scopeDepth == 0 || tag >= scopeTag);
    }
    // Records the target's referrer order before its first change since the mark and the scope.
    void RecordOrder(Tag target) {
        if (restoring || !Recording() || MadeSinceMarkAndScope(target)) return;
        ReferrerNotes& notes = referrerNotes[target];
        const bool sinceMark = !marks.empty() && notes.markGeneration != markGeneration;
        const bool sinceScope = scopeDepth > 0 && notes.scopeGeneration != scopeGeneration;
        if (!sinceMark && !sinceScope) return;
        notes.markGeneration = markGeneration;
        notes.scopeGeneration = scopeGeneration;
        Referrers& entry = referrers[target];
        Positions* positions = entry.positions.get();
        // One entry or none has no order to lose: undoing the changes one by one puts back just
        // what was there (an owned object's list, its owner, before the owner lets it go).
        if (!positions && entry.Live() <= 1) return;
        if (!positions && entry.Live() <= kInlineOrder) {
            UndoRecord& record = AddRecord(UndoRecord::Order, target);
            for (Tag tag : entry.tags)
                if (tag) std::memcpy(record.bytes + sizeof(Tag) * record.size++, &tag, sizeof(Tag));
            return;
        }
        if (!positions) {
            // The room first, so that a failure records nothing.
            SpilledOrder spilled{orderTags.size(), 0};
            if (orderTags.capacity() < spilled.start + entry.tags.size())
                orderTags.reserve(
                    std::max(spilled.start + entry.tags.size(), 2 * orderTags.capacity()));
            if (spilledRecords.size() == spilledRecords.capacity())
                spilledRecords.reserve(std::max<std::size_t>(16, 2 * spilledRecords.capacity()));
            UndoRecord& record = AddRecord(UndoRecord::Order, target);
            for (Tag tag : entry.tags)
                if (tag) orderTags.push_back(tag);
            spilled.count = orderTags.size() - spilled.start;
            record.size = kSpilledOrder;
            std::memcpy(record.bytes, &spilled, sizeof spilled);
            spilledRecords.push_back(undo.size() - 1);
            return;
        }
        auto order = std::make_unique<OrderRecord>();
        order->journal = true;
        order->previous = positions->journal;
        order->at = undo.size();
        if (scopeDepth > 0) journaled.push_back(target);
        OrderRecord* kept = order.get();
        AddRecord(UndoRecord::Order, target, {0, nullptr, nullptr, std::move(order), {}});
        positions->journal = kept;
    }
    // The order an undo puts back: a short one comes out of the record's bytes, a longer one
    // out of `orderTags`.
    std::unique_ptr<OrderRecord> TakeOrder(UndoRecord& record) {
        if (record.owned != UndoRecord::kNoneOwned) return std::move(Owned(record).order);
        auto order = std::make_unique<OrderRecord>();
        if (record.size == kSpilledOrder) {
            const SpilledOrder spilled = SpillOf(record);
            const auto first = orderTags.begin() + static_cast<std::ptrdiff_t>(spilled.start);
            order->entries.assign(first, first + static_cast<std::ptrdiff_t>(spilled.count));
            return order;
        }
        order->entries.resize(record.size);
        if (record.size)
            std::memcpy(order->entries.data(), record.bytes, sizeof(Tag) * record.size);
        return order;
    }
    static void Journal(Positions& positions, std::uint32_t at, Tag tag, bool appended) {
        if (positions.journal) positions.journal->changes.push_back({at, tag, appended});
    }
    // Before entries move: each journal of the list, the latest first, becomes its copy.
    static void Settle(Referrers& entry) {
        Positions* positions = entry.positions.get();
        if (!positions || !positions->journal) return;
        std::vector<Tag> state(entry.tags.begin(), entry.tags.end());
        for (OrderRecord* record = positions->journal; record;) {
            for (auto change = record->changes.rbegin(); change != record->changes.rend();
                 ++change) {
                if (change->appended)
                    state.pop_back();
                else
                    state[change->at] = change->tag;
            }
            record->changes = {};
            record->entries.clear();
            for (Tag tag : state)
                if (tag) record->entries.push_back(tag);
            record->journal = false;
            record = std::exchange(record->previous, nullptr);
        }
        positions->journal = nullptr;
    }
    // Takes every change of the records (the latest first) back in place; false, with nothing
    // changed, when they do not add up to no change (an object kept out of the log).
    static bool Unwind(Referrers& entry, const std::vector<std::unique_ptr<OrderRecord>>& records) {
        std::unordered_map<Tag, int> net;
        for (const auto& record : records)
            for (const auto& change : record->changes) net[change.tag] += change.appended ? 1 : -1;
        if (std::any_of(net.begin(), net.end(), [](const auto& tag) { return tag.second != 0; }))
            return false;
        LinksChanged();
        Positions& positions = *entry.positions;
        for (const auto& record : records) {
            for (auto change = record->changes.rbegin(); change != record->changes.rend();
                 ++change) {
                if (change->appended) {
                    // Its later changes are taken back: it is the last entry again.
                    positions.of.Remove(change->tag, entry.tags.size() - 1);
                    entry.tags.pop_back();
                    continue;
                }
                entry.tags.begin()[change->at] = change->tag;
                positions.of.Add(change->tag, change->at);
                --positions.holes;
            }
        }
        return true;
    }
    // The journals among the records from `from` on, about to go, are no longer their lists'
    // latest. A list's journals are chained latest first, so its doomed ones lead the chain.
    void ForgetJournals(std::size_t from) {
        for (Tag target : journaled) {
            if (target >= referrers.size()) continue;
            Positions* positions = referrers[target].positions.get();
            while (positions && positions->journal && positions->journal->at >= from)
                positions->journal = positions->journal->previous;
        }
    }
    // Squeezes the holes out and notes the positions anew, or drops them once the list is short.
    void Compact(Referrers& entry) {
        Settle(entry);
        if (entry.positions && entry.positions->holes) {
            if (entry.Live() >= kPositionsFrom / 2) {
                Squeeze(*entry.positions, entry.tags);
                return;
            }
            entry.tags.erase_value(NULL_TAG);
        }
        if (entry.tags.size() < kPositionsFrom / 2) {
            entry.positions.reset();
            return;
        }
        if (!entry.positions) entry.positions = std::make_unique<Positions>();
        entry.positions->holes = 0;
        entry.positions->of.Clear();
        for (std::uint32_t at = 0; at < entry.tags.size(); ++at)
            entry.positions->of.Add(entry.tags.begin()[at], at);
    }
    // The holes go and every position moves down by the holes before it: the referrers keep
    // their entries, so a squeeze allocates nothing.
    void Squeeze(Positions& positions, ReferrerList& tags) {
        squeezed.resize(tags.size());
        std::uint32_t kept = 0;
        for (std::uint32_t at = 0; at < tags.size(); ++at) {
            squeezed[at] = kept;
            if (tags.begin()[at]) ++kept;
        }
        tags.erase_value(NULL_TAG);
        positions.of.ForEachPosition([&](std::uint32_t at) { return squeezed[at]; });
        positions.holes = 0;
    }
    // The target's referrer list without holes, for readers that hand it out as it stands.
    const ReferrerList* CompactReferrersOf(Tag target) {
        if (target >= referrers.size()) return nullptr;
        // Read first: writing to the page of a tag gone for good would make it anew.
        const Referrers& entry = std::as_const(referrers)[target];
        if (entry.positions && entry.positions->holes) Compact(referrers[target]);
        return &entry.tags;
    }
    // After a removal: the holes go once they are half the list, all of it once it is empty.
    void Removed(Tag target) {
        Referrers& entry = referrers[target];
        if (entry.Live() == 0) {
            Settle(entry);
            entry.tags.clear();
            referrerNotes[target].classes.clear();
            entry.positions.reset();
        } else if (entry.positions && entry.positions->holes * 2 >= entry.tags.size()) {
            Compact(entry);
        }
    }
    void RestoreOrders() {
        for (const auto& [target, records] : restoredOrders) {
            if (target >= referrers.size()) continue;
            Referrers& entry = referrers[target];
            const OrderRecord& earliest = *records.back();
            // Should the changes not add up, the earliest record's copy decides as for a short
            // list, and the earlier records stay true to the list as it is.
            if (earliest.journal && !Unwind(entry, records)) Settle(entry);
            if (Positions* positions = entry.positions.get())
                while (positions->journal && positions->journal->pending)
                    positions->journal = positions->journal->previous;
            if (!earliest.journal) RestoreOrder(target, earliest.entries);
        }
        restoredOrders.clear();
    }
    // The later records are undone, so the list holds the recorded entries again, only perhaps
    // in another order. Should it not (an object kept out of the log), it is left as it is.
    void RestoreOrder(Tag target, const std::vector<Tag>& order) {
        if (target >= referrers.size()) return;
        Referrers& entry = referrers[target];
        if (entry.positions && entry.positions->holes) Compact(entry);
        ReferrerList& list = entry.tags;
        if (list.size() != order.size() || std::equal(order.begin(), order.end(), list.begin()))
            return;
        std::vector<Tag> now(list.begin(), list.end());
        std::vector<Tag> then = order;
        std::sort(now.begin(), now.end());
        std::sort(then.begin(), then.end());
        if (now != then) return;
        LinksChanged();
        std::copy(order.begin(), order.end(), list.begin());
        if (entry.positions) Compact(entry);
    }
    void AddReferrer(Tag target, Tag referrer) {
        if (!target || !referrer) return;
        LinksChanged();
        GrowReferrers(std::max<std::size_t>(target + 1, objects.size()));
        RecordOrder(target);
        Append(target, referrer, Find(referrer));
    }
    // The entry of one reference, counted under the referrer's class unless it is gone.
    void Append(Tag target, Tag referrer, const Object* object) {
        LinksChanged();
        Referrers& entry = referrers[target];
        entry.tags.push_back(referrer);
        if (object) {
            auto& classes = referrerNotes[target].classes;
            auto found = std::find_if(classes.begin(), classes.end(), [&](const ClassCount& count) {
                return count.cls == object->m_classId;
            });
            if (found == classes.end()) {
                classes.push_back({object->m_classId, 0u});
                found = classes.end() - 1;
            }
            ++found->entries;
        }
        if (Positions* positions = entry.positions.get()) {
            positions->of.Add(referrer, entry.tags.size() - 1);
            Journal(*positions, entry.tags.size() - 1, referrer, true);
        } else if (entry.tags.size() >= kPositionsFrom) {
            Compact(entry);
        }
    }
    void RemoveReferrer(Tag target, Tag referrer) {
        if (!target || !referrer || target >= referrers.size()) return;
        LinksChanged();
        // Referrers stay in the order they came, so "the first referrer of a class" is the
        // earliest one and is found without walking later ones. The latest is removed most often
        // (a split drops its newest sections first), so the search starts from the back.
        Referrers& entry = referrers[target];
        if (Positions* positions = entry.positions.get()) {
            const std::uint32_t at = positions->of.Last(referrer);
            if (at == PositionTable::kNone) return;
            RecordOrder(target);
            entry.tags.begin()[at] = NULL_TAG;
            Journal(*positions, at, referrer, false);
            positions->of.Remove(referrer, at);
            ++positions->holes;
            UncountReferrer(target, referrer, 1);
            Removed(target);
            return;
        }
        auto& list = entry.tags;
        for (Tag* at = list.end(); at != list.begin();) {
            if (*--at != referrer) continue;
            RecordOrder(target);
            list.erase(at);
            UncountReferrer(target, referrer, 1);
            break;
        }
        Removed(target);
    }
    // Index and Unindex walk the references in place: neither changes the object, and a list of
    // them made for each object cost more than the index's own work on a deleted one.
    template <class F>
    static void ForEachReferenceOf(const Object* object, F&& f) {
        for (const ClassAttributeStruct* entry : PlanOf(object->GetClassId()).references)
            ForEachReference(object, *entry, f);
    }
    void Index(const Object* object) {
        ForEachReferenceOf(object, [&](Tag tag) { AddReferrer(tag, object->m_tag); });
    }
    // The references of a load's objects, indexed in one pass in the order one Index per object
    // would give them. Their targets are objects of the same load, which undo and a failed load
    // take back whole, so no referrer order is recorded; the targets count as recorded since the
    // mark and the scope, as after a first AddReferrer.
    void IndexLoaded(std::span<Object* const> loaded) {
        GrowReferrers(objects.size());
        for (const Object* object : loaded)
            ForEachReferenceOf(object, [&](Tag target) {
                if (!target) return;
                GrowReferrers(std::size_t{target} + 1);
                if (Recording()) {
                    ReferrerNotes& notes = referrerNotes[target];
                    notes.markGeneration = markGeneration;
                    notes.scopeGeneration = scopeGeneration;
                }
                Append(target, object->m_tag, object);
            });
    }
    void Unindex(const Object* object) {
        ForEachReferenceOf(object, [&](Tag tag) { RemoveReferrer(tag, object->m_tag); });
    }

    static void ApplyDefaults(Object* object) {
        for (const ClassAttributeStruct* planned : PlanOf(object->GetClassId()).defaults) {
            const ClassAttributeStruct& entry = *planned;
            Access::WithMemberType(entry, [&](auto type) {
                using T = typename decltype(type)::type;
                // A held matrix has no default of its own: null is the identity.
                if constexpr (!std::is_same_v<T, CompactMatrix>) {
                    using V = std::conditional_t<std::is_same_v<T, CompactText>, std::string, T>;
                    const V& value = static_cast<const V*>(entry.values)[0];
                    for (auto& element : Access::Elements<T>(object, entry)) element = value;
                }
            });
        }
    }

    // Copies every value; the reverse index is the caller's to keep.
    static void CopyValues(Object* dst, const Object* src) {
        ForEachAttribute(src->GetClassId(), [&](const ClassAttributeStruct& entry) {
            if (Access::IsOptional(entry)) return;
            const std::uint16_t code = TypeCodeOf(entry.type);
            void* to = Access::Address(dst, entry);
            const void* from = Access::Address(src, entry);
            if (Access::IsReferenceCode(code)) {
                if (Access::IsVariable(entry))
                    *static_cast<RefVla*>(to) = *static_cast<const RefVla*>(from);
                else
                    *static_cast<Ref*>(to) = *static_cast<const Ref*>(from);
                return;
            }
            Access::WithMemberType(entry, [&](auto type) {
                using T = typename decltype(type)::type;
                if constexpr (std::is_same_v<T, CompactMatrix>) {
                    *static_cast<T*>(to) = *static_cast<const T*>(from);
                } else if (CountOf(entry.type) == COUNT_VARIABLE) {
                    if constexpr (!std::is_same_v<T, bool>)
                        *static_cast<std::vector<T>*>(to) =
                            *static_cast<const std::vector<T>*>(from);
                } else {
                    auto source = Access::Elements<T>(src, entry);
                    std::copy(source.begin(), source.end(),
                              Access::Elements<T>(dst, entry).begin());
                }
            });
        });
        if (const OptionalList* list = FindOptionalList(src))
            AllOptionalLists()[dst] = *list;
        else
            DropOptionalList(dst);
    }

    ObjectPtr Snapshot(const Object* object) {
        ObjectPtr copy = Construct(object->GetClassId());
        CopyValues(copy.get(), object);
        copy->m_omFlags = object->m_omFlags;
        return copy;
    }

    // Loading: objects come in without undo records and with their references written raw.
    // Under a mark or a rollback scope each loaded object is recorded as made, so undo and a
    // failed load take all of it back.
    Tag AdoptLoaded(ObjectPtr object, Tag part) { return Admit(std::move(object), part)->m_tag; }
    // Room for the objects of a load and their reverse index, growing as push_back would: a
    // session that loads many parts copies its tables a bounded number of times.
    void ReserveForLoad(std::size_t count) {
        // The tables by tag grow by pages and never move what they hold.
        if (Recording() && undo.capacity() < undo.size() + count)
            undo.reserve(std::max(undo.size() + count, 2 * undo.capacity()));
        live.Reserve(live.Size() + count);
    }
    static void LoadOptional(Object* object, std::uint32_t number, std::vector<Tag> targets) {
        OptionalsToWrite(object).push_back({number, std::move(targets)});
    }
    static InlineTags& LoadTags(RefVla& member) { return member.m_tags; }
    static void LoadTag(Ref& member, Tag target) { member.m_tag = target; }

    Object* Find(Tag tag) const { return tag < objects.size() ? objects[tag].get() : nullptr; }
    ClassId ClassOf(Tag tag) const { return tag < classOf.size() ? classOf[tag] : 0; }
    // A new object takes the next tag in the tables by tag.
    void PushObject(ObjectPtr object) {
        const std::size_t tag = objects.size();
        objects.resize(tag + 1);
        classOf.resize(tag + 1);
        partOf.resize(tag + 1);
        classOf[tag] = object->GetClassId();
        partOf[tag] = object->m_part;
        objects[tag] = std::move(object);
        CountIn(tag);
    }
    void CountIn(std::size_t tag) {
        const std::size_t page = TagTable<ObjectPtr>::PageOf(tag);
        if (page >= pageNotes.size()) pageNotes.resize(page + 1);
        ++pageNotes[page].live;
    }
    // The object of the tag is gone from its slot (an undo record may still hold it).
    void CountOut(Tag tag, ClassId cls) {
        PageNote& note = pageNotes[TagTable<ObjectPtr>::PageOf(tag)];
        if (--note.live == 0 && !note.listed) {
            note.listed = true;
            emptiedPages.push_back(TagTable<ObjectPtr>::PageOf(tag));
        }
        if (const auto found = byClass.find(cls); found != byClass.end()) ++found->second.gone;
    }
    // Told of each page given back (`OM_add_tag_page_release_listener`); kept for the process.
    static std::vector<void (*)(std::size_t)>& PageReleaseListeners() {
        static auto& listeners = *new std::vector<void (*)(std::size_t)>;
        return listeners;
    }
    // Once no undo record can bring a deleted object back, the pages of the tables by tag that
    // hold no object, no referrer and take no new tag are given back, and the class lists that
    // are half deletions are swept: a session that makes and deletes objects for long keeps what
    // its live objects need, not what every tag it ever made did.
    void ReleaseDeadPages() {
        if (Recording() || !undo.empty() || emptiedPages.empty()) return;
        constexpr unsigned kBits = TagTable<ObjectPtr>::kPageBits;
        bool released = false;
        std::erase_if(emptiedPages, [&](std::size_t page) {
            PageNote& note = pageNotes[page];
            if (note.live == 0 && ((page + 1) << kBits) > objects.size())
                return false;  // still takes new tags
            // Off the list: a page in use again is listed anew once it is emptied.
            note.listed = false;
            if (note.live != 0) return true;
            if (page < referrers.Pages() && referrers.Held(page))
                for (std::size_t at = page << kBits; at < ((page + 1) << kBits); ++at) {
                    const Referrers& entry = std::as_const(referrers)[at];
                    if (entry.tags.size() != 0 || entry.positions) return true;
                }
            objects.Release(page);
            classOf.Release(page);
            partOf.Release(page);
            if (page < referrers.Pages()) {
                referrers.Release(page);
                referrerNotes.Release(page);
            }
            for (const auto listener : PageReleaseListeners()) listener(page);
            released = true;
            return true;
        });
        if (!released) return;
        for (auto& [cls, made] : byClass) {
            if (made.gone * 2 <= made.tags.size()) continue;
            std::erase_if(made.tags, [&](Tag tag) { return !Find(tag); });
            made.gone = 0;
        }
    }

    void Record(UndoRecord::Kind kind, Tag tag, ObjectPtr object = nullptr, bool wasRoot = false) {
        if (!Recording()) return;
        UndoRecord& record =
            object ? AddRecord(kind, tag, {0, std::move(object), nullptr, nullptr, {}})
                   : AddRecord(kind, tag);
        record.wasRoot = wasRoot;
    }
    UndoRecord& AddRecord(UndoRecord::Kind kind, Tag tag) {
        UndoRecord& record = undo.emplace_back();
        record.kind = kind;
        record.tag = tag;
        return record;
    }
    // A record that owns something, kept beside it. The record's room is made first, so that a
    // failure leaves neither.
    UndoRecord& AddRecord(UndoRecord::Kind kind, Tag tag, UndoOwned owned) {
        if (undo.size() == undo.capacity())
            undo.reserve(std::max<std::size_t>(16, 2 * undo.capacity()));
        owned.record = undo.size();
        undoOwned.push_back(std::move(owned));
        UndoRecord& record = AddRecord(kind, tag);  // in the room made above
        record.owned = static_cast<std::uint32_t>(undoOwned.size() - 1);
        return record;
    }
    UndoOwned& Owned(const UndoRecord& record) { return undoOwned[record.owned]; }
    // Drops the records from `from` on with what they own.
    void DropUndo(std::size_t from) {
        if (from >= undo.size()) return;
        const auto first = std::lower_bound(
            undoOwned.begin(), undoOwned.end(), from,
            [](const UndoOwned& owned, std::size_t at) { return owned.record < at; });
        undoOwned.erase(first, undoOwned.end());
        const auto spilled = std::lower_bound(spilledRecords.begin(), spilledRecords.end(), from);
        if (spilled != spilledRecords.end()) {
            orderTags.resize(SpillOf(undo[*spilled]).start);
            spilledRecords.erase(spilled, spilledRecords.end());
        }
        undo.resize(from);
    }
    // Undoes the records from `from` on, the latest first.
    void RestoreFrom(std::size_t from) {
        while (undo.size() > from) {
            Restore(undo.back());
            if (!undoOwned.empty() && undoOwned.back().record == undo.size() - 1)
                undoOwned.pop_back();
            if (!spilledRecords.empty() && spilledRecords.back() == undo.size() - 1) {
                orderTags.resize(SpillOf(undo.back()).start);
                spilledRecords.pop_back();
            }
            undo.pop_back();
        }
    }

    bool Logged(const Object* object) const {
        return object && !(object->m_omFlags & OM_FLAG_NOT_LOGGED) && Recording();
    }

    // Brings the object's notes of what it has recorded up to the current generations.
    void Refresh(Object* object) const {
        if (object->m_markGeneration != markGeneration) {
            object->m_markGeneration = markGeneration;
            object->m_markLogged = 0;
        }
        if (object->m_scopeGeneration != scopeGeneration) {
            object->m_scopeGeneration = scopeGeneration;
            object->m_scopeLogged = 0;
        }
    }
    // Whether the notes in bit show a record since the mark and since the scope, where open.
    bool Covered(const Object* object, std::uint8_t bit) const {
        return (marks.empty() || (object->m_markLogged & bit)) &&
               (scopeDepth == 0 || (object->m_scopeLogged & bit));
    }
    void Note(Object* object, std::uint8_t bit) const {
        if (!marks.empty()) object->m_markLogged |= bit;
        if (scopeDepth > 0) object->m_scopeLogged |= bit;
    }
    static constexpr std::uint8_t kWhole = 0x80;

    bool Wants(Object* object, const void* member) {
        if (!Logged(object)) return false;
        Refresh(object);
        if (Covered(object, kWhole)) return false;
        const std::ptrdiff_t offset = Undo::OffsetOf(object, member);
        if (offset < 0 || offset > 0xFFFF) return true;  // not noted: recorded at every change
        const std::uint8_t used = object->m_markLogged | object->m_scopeLogged;
        int free = -1;
        for (int i = 0; i < static_cast<int>(object->m_loggedAt.size()); ++i) {
            const auto bit = static_cast<std::uint8_t>(1u << i);
            if (!(used & bit)) {
                if (free < 0) free = i;
            } else if (object->m_loggedAt[static_cast<std::size_t>(i)] == offset) {
                if (Covered(object, bit)) return false;
                Note(object, bit);
                return true;
            }
        }
        if (free >= 0) {
            object->m_loggedAt[static_cast<std::size_t>(free)] = static_cast<std::uint16_t>(offset);
            Note(object, static_cast<std::uint8_t>(1u << free));
        }
        return true;
    }

    void RecordBytes(Object* object, const void* member, std::size_t size) {
        UndoRecord& record = AddRecord(UndoRecord::Bytes, object->m_tag);
        record.offset = static_cast<std::int32_t>(Undo::OffsetOf(object, member));
        record.size = static_cast<std::uint8_t>(size);
        std::memcpy(record.bytes, member, size);
    }
    void RecordChange(Object* object, std::unique_ptr<Undo::Change> change) {
        AddRecord(UndoRecord::Changed, object->m_tag, {0, nullptr, std::move(change), nullptr, {}});
    }
    // A text's old value moves into its record and the member takes the new one made by the
    // caller: no copy of the old text and no change object of its own. The room for the record
    // is made first, so that a failure leaves the member as it was.
    void RecordText(Object* object, CompactText& member, CompactText fresh) {
        if (undoOwned.size() == undoOwned.capacity())
            undoOwned.reserve(std::max<std::size_t>(16, 2 * undoOwned.capacity()));
        UndoRecord& record = AddRecord(UndoRecord::Text, object->m_tag,
                                       {0, nullptr, nullptr, nullptr, std::move(member)});
        record.offset = static_cast<std::int32_t>(Undo::OffsetOf(object, &member));
        member = std::move(fresh);
    }

    // One snapshot serves the user's mark and the rollback scope: it is taken at the first
    // change since whichever of them is later.
    void Log(Object* object) {
        if (!Logged(object)) return;
        Refresh(object);
        if (Covered(object, kWhole)) return;
        Note(object, kWhole);
        Record(UndoRecord::Modified, object->m_tag, Snapshot(object));
    }

    Object* Create(ClassId cls) {
        ObjectPtr object = Construct(cls);
        ApplyDefaults(object.get());
        return Admit(std::move(object), creationPart);
    }
    // A new object takes the next tag in the part. Undoing its creation removes it: nothing of
    // it needs a record of its own.
    Object* Admit(ObjectPtr object, Tag part) {
        const Tag tag = static_cast<Tag>(objects.size());
        object->m_tag = tag;
        object->m_part = part;
        Object* raw = object.get();
        byClass[raw->GetClassId()].tags.push_back(tag);
        PushObject(std::move(object));
        LinksChanged();
        AddToPart(raw);
        if (Recording()) {
            Refresh(raw);
            Note(raw, kWhole);
        }
        Record(UndoRecord::Created, tag);
        return raw;
    }

    // Removes what still refers to a deleted target after the referrer had its say.
    void DropReferences(Object* referrer, Tag target) {
        Log(referrer);
        for (const ClassAttributeStruct* planned : PlanOf(referrer->GetClassId()).references) {
            const ClassAttributeStruct& entry = *planned;
            const std::uint16_t code = TypeCodeOf(entry.type);
            if (Access::IsOptional(entry)) {
                // A link list loses the link; a single optional reference goes altogether.
                const bool list = code == TYPE_LINK_LIST;
                OptionalList* optionals = FindOptionalList(referrer);
                if (!optionals) continue;
                std::erase_if(*optionals, [&](OptionalAttribute& optional) {
                    if (optional.number != entry.number) return false;
                    if (list) {
                        std::erase(optional.tags, target);
                        return false;
                    }
                    return optional.tags == std::vector<Tag>{target};
                });
                continue;
            }
            if (Access::IsVariable(entry)) {
                static_cast<RefVla*>(Access::Address(referrer, entry))->m_tags.erase_all(target);
            } else if (auto* ref = static_cast<Ref*>(Access::Address(referrer, entry));
                       ref->m_tag == target) {
                ref->m_tag = NULL_TAG;
            }
        }
        if (target < referrers.size()) {
            LinksChanged();
            RecordOrder(target);
            Referrers& entry = referrers[target];
            std::uint32_t erased = 0;
            if (Positions* positions = entry.positions.get()) {
                std::vector<std::uint32_t> found;
                positions->of.Collect(referrer->m_tag, found);
                std::sort(found.begin(), found.end());
                for (const std::uint32_t at : found) {
                    entry.tags.begin()[at] = NULL_TAG;
                    Journal(*positions, at, referrer->m_tag, false);
                    positions->of.Remove(referrer->m_tag, at);
                }
                erased = static_cast<std::uint32_t>(found.size());
                positions->holes += erased;
            } else {
                erased = entry.tags.erase_value(referrer->m_tag);
            }
            UncountReferrer(target, referrer->m_tag, erased);
            Removed(target);
        }
    }

    // A new object taken into another part (a sub-object joins its owner's).
    void MoveToPart(Object* object, Tag part) {
        if (object->m_part == part) return;
        RemoveFromPart(object);
        object->m_part = part;
        partOf[object->m_tag] = part;
        AddToPart(object);
    }

    // The sub-objects the object holds in its owning arrays.
    static std::vector<Tag> SubObjects(const Object* object) {
        std::vector<Tag> tags;
        for (const ClassAttributeStruct* entry : PlanOf(object->GetClassId()).subObjects)
            ForEachReference(object, *entry, [&](Tag tag) { tags.push_back(tag); });
        return tags;
    }

    // Its sub-objects go after it, so that no holder hears of their deletion.
    void Delete(Tag tag) {
        Object* object = Find(tag);
        if (!object) ThrowDeletedTagError(tag, "object");
        const std::vector<Tag> owned = SubObjects(object);
        DeleteOne(tag);
        for (Tag sub : owned)
            if (Find(sub)) Delete(sub);
    }

    void DeleteOne(Tag tag) {
        Object* object = Find(tag);
        object->destroy();
        if (!Find(tag)) return;  // its own destroy deleted it
        std::vector<Tag> holders;
        if (const auto* found = ReferrersOf(tag)) holders.assign(found->begin(), found->end());
        std::sort(holders.begin(), holders.end());
        holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
        // A holder that takes no action keeps its links until every holder has heard, so that
        // the others can still ask what it holds of the object (a view's dependency record).
        std::vector<Tag> passive;
        for (Tag holderTag : holders) {
            Object* holder = Find(holderTag);
            if (!holder || holderTag == tag) continue;
            bool acted = false;
            for (const AttributeId& attribute : OM_ask_referring_attributes(holderTag, tag)) {
                const int action = holder->on_reference_deleted(object, attribute);
                acted |= action != REFERENCE_ACTION_NONE;
                Host::Recorded().referenceDeletions.push_back(
                    {holderTag, tag, attribute.Number(), action});
            }
            if (!acted)
                passive.push_back(holderTag);
            else if (Find(holderTag))
                DropReferences(holder, tag);
        }
        for (Tag holderTag : passive)
            if (Object* holder = Find(holderTag)) DropReferences(holder, tag);
        if (!Find(tag)) return;
        Unindex(object);
        RemoveFromPart(object);
        const bool wasRoot = roots.erase(tag) > 0;
        ObjectPtr owned = std::move(objects[tag]);
        classOf[tag] = 0;
        CountOut(tag, owned->m_classId);
        LinksChanged();
        // One made since the mark and the scope is not brought back by either: it goes now, and
        // undoing its creation finds nothing to take away.
        if (MadeSinceMarkAndScope(tag)) {
            owned.reset();
            ReleaseDeadPages();
            return;
        }
        Record(UndoRecord::Deleted, tag, std::move(owned), wasRoot);
    }

    void Restore(UndoRecord& record) {
        switch (record.kind) {
            case UndoRecord::Created:
                if (Object* created = Find(record.tag)) {
                    Unindex(created);
                    RemoveFromPart(created);
                    roots.erase(record.tag);
                    const ClassId cls = created->m_classId;
                    objects[record.tag].reset();
                    classOf[record.tag] = 0;
                    CountOut(record.tag, cls);
                    LinksChanged();
                }
                break;
            case UndoRecord::Deleted:
                objects[record.tag] = std::move(Owned(record).object);
                CountIn(record.tag);
                classOf[record.tag] = objects[record.tag]->GetClassId();
                partOf[record.tag] = objects[record.tag]->m_part;
                LinksChanged();
                Index(objects[record.tag].get());
                AddToPart(objects[record.tag].get());
                if (record.wasRoot) roots.insert(record.tag);
                break;
            case UndoRecord::Modified:
                if (Object* live = Find(record.tag)) {
                    Unindex(live);
                    CopyValues(live, Owned(record).object.get());
                    Index(live);
                }
                break;
            case UndoRecord::Bytes:
                if (Object* live = Find(record.tag))
                    std::memcpy(reinterpret_cast<char*>(live) + record.offset, record.bytes,
                                record.size);
                break;
            case UndoRecord::Changed:
                if (Object* live = Find(record.tag)) Owned(record).change->Restore(*live);
                break;
            case UndoRecord::Text:
                if (Object* live = Find(record.tag))
                    Undo::At<CompactText>(*live, record.offset) = std::move(Owned(record).text);
                break;
            case UndoRecord::Element:
                if (Object* live = Find(record.tag)) RestoreElement(*live, record);
                break;
            case UndoRecord::Ref:
                if (Object* live = Find(record.tag)) RestoreRef(*live, record);
                break;
            case UndoRecord::Order:
                // Element records come before the change they precede, so the order is put
                // back once the whole undo is done. The undo's own changes go on being taken
                // by the list's latest journal.
                restoredOrders[record.tag].push_back(TakeOrder(record));
                restoredOrders[record.tag].back()->pending = true;
                break;
        }
    }

    bool Recording() const { return !marks.empty() || scopeDepth > 0; }
    struct Restoring {
        explicit Restoring(bool& flag) : m_flag(flag) { m_flag = true; }
        ~Restoring() { m_flag = false; }
        Restoring(const Restoring&) = delete;
        Restoring& operator=(const Restoring&) = delete;
        bool& m_flag;
    };

    // A scope inside another adds nothing: the outermost one takes everything back.
    void BeginScope() {
        if (scopeDepth++ > 0) return;
        scopeStart = undo.size();
        scopeTag = static_cast<Tag>(objects.size());
        ++scopeGeneration;
        journaled.clear();
    }
    void CommitScope() {
        if (scopeDepth == 0 || --scopeDepth > 0) return;
        // With no mark to undo to, the scope's records have done their work.
        if (marks.empty() && scopeStart < undo.size()) {
            ForgetJournals(scopeStart);
            DropUndo(scopeStart);
        }
        journaled.clear();
        ReleaseDeadPages();
    }
    void RollbackScope() {
        if (scopeDepth == 0 || --scopeDepth > 0) return;
        journaled.clear();
        const Restoring guard(restoring);
        RestoreFrom(scopeStart);
        RestoreOrders();
        // What was recorded since the mark inside the scope is gone with the scope's records.
        ++markGeneration;
        ++scopeGeneration;
        ReleaseDeadPages();
    }

    void UndoTo(int mark) {
        if (mark < 0 || static_cast<std::size_t>(mark) >= marks.size())
            GM_RAISE(Error::OM_ERR_INDEX_OUT_OF_RANGE, "no undo mark %d", mark);
        const std::size_t start = marks[static_cast<std::size_t>(mark)];
        const Restoring guard(restoring);
        RestoreFrom(start);
        RestoreOrders();
        marks.resize(static_cast<std::size_t>(mark) + 1);
        markTags.resize(marks.size());
        ++markGeneration;
    }
    int SetMark() {
        marks.push_back(undo.size());
        markTags.push_back(static_cast<Tag>(objects.size()));
        ++markGeneration;
        return static_cast<int>(marks.size() - 1);
    }

    void Reset() {
        undoOwned.clear();
        orderTags.clear();
        spilledRecords.clear();
        undo.clear();
        marks.clear();
        journaled.clear();
        markTags.clear();
        scopeDepth = 0;
        ++markGeneration;
        ++scopeGeneration;
        referrers.clear();
        referrerNotes.clear();
        LinksChanged();
        restoredOrders.clear();
        roots.clear();
        byClass.clear();
        byPartClass.clear();
        live.Clear();
        // Objects may refer to each other in their destructors' eyes; drop them from the top.
        objects.clear();
        objects.resize(1);
        classOf.clear();
        classOf.resize(1);
        partOf.clear();
        partOf.resize(1);
        pageNotes.clear();
        emptiedPages.clear();
        creationPart = NULL_TAG;
    }

    // Reference writes --------------------------------------------------------------------------
    // Their undo records put the old reference back and keep the reverse index with it.
    void RecordRef(Object* object, const Ref& member) {
        UndoRecord& record = AddRecord(UndoRecord::Ref, object->m_tag);
        record.offset = static_cast<std::int32_t>(Undo::OffsetOf(object, &member));
        std::memcpy(record.bytes, &member.m_tag, sizeof(Tag));
    }
    void RestoreRef(Object& live, const UndoRecord& record) {
        Tag old;
        std::memcpy(&old, record.bytes, sizeof old);
        Ref& ref = Undo::At<Ref>(live, record.offset);
        RemoveReferrer(ref.m_tag, live.m_tag);
        ref.m_tag = old;
        AddReferrer(old, live.m_tag);
    }
    // An element set (appended: removed again), inserted (removed again) or erased (put back).
    enum class ElementChange : std::uint8_t { Set, Appended, Inserted, Erased };
    struct ElementRecord {
        std::ptrdiff_t offset;
        std::size_t index;
        Tag old;
        ElementChange change;
    };
    static_assert(sizeof(ElementRecord) <= sizeof(UndoRecord::bytes));
    void RestoreElement(Object& live, const UndoRecord& record) {
        ElementRecord element;
        std::memcpy(&element, record.bytes, sizeof element);
        auto& tags = Undo::At<RefVla>(live, element.offset).m_tags;
        const auto at = tags.begin() + static_cast<std::ptrdiff_t>(element.index);
        switch (element.change) {
            case ElementChange::Set:
                RemoveReferrer(*at, live.m_tag);
                *at = element.old;
                AddReferrer(element.old, live.m_tag);
                break;
            case ElementChange::Appended:
            case ElementChange::Inserted:
                RemoveReferrer(*at, live.m_tag);
                tags.erase(at);
                break;
            case ElementChange::Erased:
                tags.insert(at, element.old);
                AddReferrer(element.old, live.m_tag);
                break;
        }
    }
    class OldRefs final : public Undo::Change {
    public:
        OldRefs(std::ptrdiff_t offset, std::vector<Tag> old)
            : m_offset(offset), m_old(std::move(old)) {}
        void Restore(Object& live) override {
            auto& tags = Undo::At<RefVla>(live, m_offset).m_tags;
            ObjectStore& store = Get();
            for (Tag tag : tags) store.RemoveReferrer(tag, live.m_tag);
            tags = std::move(m_old);
            for (Tag tag : tags) store.AddReferrer(tag, live.m_tag);
        }

    private:
        std::ptrdiff_t m_offset;
        std::vector<Tag> m_old;
    };

    // Whether a record since the mark (and the scope) already brings the whole member back: an
    // element record after it would be restored against a state it was not made for.
    bool MemberCovered(Object* object, const void* member) {
        Refresh(object);
        if (Covered(object, kWhole)) return true;
        const std::ptrdiff_t offset = Undo::OffsetOf(object, member);
        const std::uint8_t used = object->m_markLogged | object->m_scopeLogged;
        for (int i = 0; i < static_cast<int>(object->m_loggedAt.size()); ++i) {
            const auto bit = static_cast<std::uint8_t>(1u << i);
            if ((used & bit) && object->m_loggedAt[static_cast<std::size_t>(i)] == offset)
                return Covered(object, bit);
        }
        return false;
    }
    void RecordElement(Object* object, RefVla& member, ElementChange change, std::size_t index,
                       Tag old) {
        if (!Logged(object) || MemberCovered(object, &member)) return;
        const ElementRecord element{Undo::OffsetOf(object, &member), index, old, change};
        UndoRecord& record = AddRecord(UndoRecord::Element, object->m_tag);
        std::memcpy(record.bytes, &element, sizeof element);
    }
    void RecordRefs(Object* object, RefVla& member) {
        if (Wants(object, &member))
            RecordChange(object,
                         std::make_unique<OldRefs>(Undo::OffsetOf(object, &member),
                                                   std::vector<Tag>(member.begin(), member.end())));
    }

    void SetRef(Object* object, Ref& member, Tag target) {
        if (member.m_tag == target) return;
        if (Wants(object, &member)) RecordRef(object, member);
        RemoveReferrer(member.m_tag, object->m_tag);
        member.m_tag = target;
        AddReferrer(target, object->m_tag);
    }
    void SetVlaElement(Object* object, RefVla& member, int index, Tag target) {
        Store::CheckIndexForSet(index, member.m_tags.size());
        const auto at = static_cast<std::size_t>(index);
        if (at == member.m_tags.size()) {
            RecordElement(object, member, ElementChange::Appended, at, NULL_TAG);
            member.m_tags.push_back(target);
        } else {
            if (member.m_tags[at] == target) return;
            RecordElement(object, member, ElementChange::Set, at, member.m_tags[at]);
            RemoveReferrer(member.m_tags[at], object->m_tag);
            member.m_tags[at] = target;
        }
        AddReferrer(target, object->m_tag);
    }
    void Insert(Object* object, RefVla& member, int position, Tag target) {
        if (position < 0 || static_cast<std::size_t>(position) > member.m_tags.size())
            ThrowIndexOutOfRange(position, 0, static_cast<int>(member.m_tags.size()));
        const auto at = static_cast<std::size_t>(position);
        RecordElement(object, member, ElementChange::Inserted, at, NULL_TAG);
        member.m_tags.insert(member.m_tags.begin() + position, target);
        AddReferrer(target, object->m_tag);
    }
    void Erase(Object* object, RefVla& member, int position) {
        if (position < 0 || static_cast<std::size_t>(position) >= member.m_tags.size())
            VariableObject::ThrowIndexOutOfRange(position);
        const auto at = static_cast<std::size_t>(position);
        RecordElement(object, member, ElementChange::Erased, at, member.m_tags[at]);
        RemoveReferrer(member.m_tags[at], object->m_tag);
        member.m_tags.erase(member.m_tags.begin() + position);
    }
    void Length(Object* object, RefVla& member, int length) {
        if (length < 0) OM::ThrowIndexOutOfRange(length, 0, -1);
        if (member.m_tags.size() == static_cast<std::size_t>(length)) return;
        RecordRefs(object, member);
        for (std::size_t i = static_cast<std::size_t>(length); i < member.m_tags.size(); ++i)
            RemoveReferrer(member.m_tags[i], object->m_tag);
        member.m_tags.resize(static_cast<std::size_t>(length), NULL_TAG);
    }
    void Assign(Object* object, RefVla& member, std::vector<Tag> targets) {
        if (member.m_tags == targets) return;
        RecordRefs(object, member);
        for (Tag tag : member.m_tags) RemoveReferrer(tag, object->m_tag);
        member.m_tags = std::move(targets);
        for (Tag tag : member.m_tags) AddReferrer(tag, object->m_tag);
    }
    void SetOptional(Object* object, std::uint32_t number, Tag target) {
        Log(object);
        RemoveOptionalEntry(object, number);
        OptionalsToWrite(object).push_back({number, {target}});
        AddReferrer(target, object->m_tag);
    }
    void RemoveOptional(Object* object, std::uint32_t number) {
        Log(object);
        RemoveOptionalEntry(object, number);
    }
    void RemoveOptionalEntry(Object* object, std::uint32_t number) {
        OptionalList* optionals = FindOptionalList(object);
        if (!optionals) return;
        auto& list = *optionals;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->number != number) continue;
            for (Tag tag : it->tags) RemoveReferrer(tag, object->m_tag);
            list.erase(it);
            return;
        }
    }
    // Optional link lists: present with no links once emptied, until the attribute is removed.
    void AddLink(Object* object, std::uint32_t number, Tag target) {
        Log(object);
        auto& list = OptionalsToWrite(object);
        auto found = std::find_if(list.begin(), list.end(),
                                  [&](const OptionalAttribute& o) { return o.number == number; });
        if (found == list.end()) found = list.insert(found, OptionalAttribute{number, {}});
        found->tags.push_back(target);
        AddReferrer(target, object->m_tag);
    }
    void RemoveAllLinks(Object* object, std::uint32_t number) {
        const OptionalAttribute* present = FindOptional(object, number);
        if (!present || present->tags.empty()) return;
        Log(object);
        for (auto& optional : *FindOptionalList(object)) {
            if (optional.number != number) continue;
            for (Tag tag : optional.tags) RemoveReferrer(tag, object->m_tag);
            optional.tags.clear();
        }
    }
    // Null when the object holds no optional attribute.
    static OptionalList* FindOptionalList(const Object* object) {
        OptionalLists& lists = AllOptionalLists();
        if (lists.empty()) return nullptr;
        const auto found = lists.find(object);
        return found == lists.end() ? nullptr : &found->second;
    }
    static const OptionalList& Optionals(const Object* object) {
        static const OptionalList none;
        const OptionalList* list = FindOptionalList(object);
        return list ? *list : none;
    }
    static OptionalList& OptionalsToWrite(Object* object) { return AllOptionalLists()[object]; }
    static const OptionalAttribute* FindOptional(const Object* object, std::uint32_t number) {
        for (const auto& optional : Optionals(object))
            if (optional.number == number) return &optional;
        return nullptr;
    }
};

}  // namespace Orvik::OM
