// Objects, tags, references, undo: the object manager's session state.
#include "om_store.hpp"
#include "zentrak/fault.hpp"

#include <algorithm>
#include <exception>

namespace Orvik::OM {

namespace {
// The comma expression is true whatever the call returns; the variable exists so that its
// initialiser registers the callback during static initialisation.
const bool registered = (Host::AddSessionReset([] { ObjectStore::Get().Reset(); }), true);
}  // namespace

// Object ------------------------------------------------------------------------------------------

const char* Object::GetClassName() const { return OM_ask_class_name(m_classId); }

int Object::on_reference_deleted(Object*, const AttributeId&) { return REFERENCE_ACTION_NONE; }

// Goes from cheap to dear: the marks and the range kept in the AttributeId answer first, and the
// registry is asked only when there are neither. That is so for a limit flagged without values,
// which admits anything, and for an attribute whose class was removed, where Registry::Attribute
// raises.
bool Object::CheckAttributeValue(const AttributeId& id, double value) const {
    if (id.IsUnbounded()) return true;
    if (id.KeepsRange()) return id.Admits(value);
    const ClassAttributeStruct& entry = Registry::Attribute(id);
    if (!(entry.flags & (ATT_HAS_MINIMUM | ATT_HAS_MAXIMUM)) || !entry.values) return true;
    // NaN compares false with both limits and would pass as inside, so it is refused before the
    // comparisons.
    if (std::isnan(value)) return false;
    bool inside = true;
    Access::WithPlainType(TypeCodeOf(entry.type), [&](auto type) {
        using T = typename decltype(type)::type;
        const T* values = static_cast<const T*>(entry.values);
        if ((entry.flags & ATT_HAS_MINIMUM) && value < Access::AsDouble(values[1])) inside = false;
        if ((entry.flags & ATT_HAS_MAXIMUM) && value > Access::AsDouble(values[2])) inside = false;
    });
    return inside;
}

void Object::ThrowAttributeOutOfRange(const AttributeId& id) const {
    const ClassAttributeStruct& entry = Registry::Attribute(id);
    GM_RAISE(Error::OM_ERR_ATTRIBUTE_OUT_OF_RANGE, "value of attribute %s of %s is out of range",
             entry.name, GetClassName());
}

// Errors
// --------------------------------------------------------------------------------------------

void ThrowDeletedTagError(Tag tag, const char* typeName) {
    GM_RAISE(Error::OM_ERR_DELETED_TAG, "tag %u of a %s has no object", tag, typeName);
}
void ThrowBadObjectError(Tag tag, const char* typeName) {
    GM_RAISE(Error::OM_ERR_BAD_OBJECT, "tag %u is not a %s", tag, typeName);
}
void ThrowIndexOutOfRange(int index, int lowest, int highest) {
    GM_RAISE(Error::OM_ERR_INDEX_OUT_OF_RANGE, "index %d is out of range %d..%d", index, lowest,
             highest);
}
void VariableObject::ThrowIndexOutOfRange(int index) {
    GM_RAISE(Error::OM_ERR_INDEX_OUT_OF_RANGE, "index %d is out of range", index);
}

// Creation and logging
// -------------------------------------------------------------------------------

Object* ObjectFactory::CreateObject(ClassId cls, int, void*) {
    // The fault point comes before the store is touched, so an error leaving it finds nothing half
    // done. The setters below keep the same order.
    Host::FaultPoint(Host::Service::ObjectCreation);
    return ObjectStore::Get().Create(cls);
}

void OM__log(Object* object) { ObjectStore::Get().Log(object); }

namespace Undo {
bool Recording(const Object* object) { return ObjectStore::Get().Logged(object); }
bool Wants(Object* object, const void* member) { return ObjectStore::Get().Wants(object, member); }
void RecordBytes(Object* object, const void* member, std::size_t size) {
    ObjectStore::Get().RecordBytes(object, member, size);
}
void RecordChange(Object* object, std::unique_ptr<Change> change) {
    ObjectStore::Get().RecordChange(object, std::move(change));
}
void RecordText(Object* object, CompactText& member, const std::string& value) {
    CompactText fresh;
    fresh = value;
    ObjectStore::Get().RecordText(object, member, std::move(fresh));
}
}  // namespace Undo

// InlineTags
// ---------------------------------------------------------------------------------------

Tag* InlineTags::SetSize(std::size_t count) {
    // Up to kInline tags stand in m_inline itself. Above that, m_inline[0] holds the capacity and
    // the bytes from m_inline[1] on hold the pointer to a heap block. The result is where the tags
    // are now; pointers taken earlier may be dead. Slots past the old size are not cleared unless
    // a new block was made, so callers that grow must fill them.
    const bool onHeap = OnHeap();
    const std::size_t capacity = onHeap ? m_inline[0] : kInline;
    if (count <= kInline) {
        if (onHeap) {
            // The pointer is fetched into a local first, because the copy overwrites the very
            // bytes in which it is stored.
            Tag* block = Block();
            std::copy_n(block, count, m_inline);
            delete[] block;
        }
        m_size = static_cast<std::uint32_t>(count);
        return m_inline;
    }
    if (count <= capacity) {
        m_size = static_cast<std::uint32_t>(count);
        return Block();
    }
    // Growing at least doubles the capacity, so adding tags one by one does not copy the whole
    // array each time: a full block of 8 asked for 9 becomes one of 16.
    const std::size_t grown = std::max(count, 2 * capacity);
    Tag* block = new Tag[grown]();
    Tag* held = data();
    std::copy_n(held, std::min<std::size_t>(m_size, count), block);
    if (onHeap) delete[] held;
    // Written only now, since data() and the copy above still needed the old contents. The pointer
    // goes in by memcpy because it lies across Tag elements, where storing it through a cast would
    // break the aliasing rules and perhaps its alignment.
    m_inline[0] = static_cast<Tag>(grown);
    std::memcpy(&m_inline[1], &block, sizeof block);
    m_size = static_cast<std::uint32_t>(count);
    return block;
}

// Neither the size nor the stored pointer is reset, so the tags must not be used afterwards, nor
// released a second time.
void InlineTags::Release() {
    if (OnHeap()) delete[] Block();
}

// The source range must not lie in this array: SetSize runs before the copy and may free or
// overwrite the tags it would read.
void InlineTags::assign(const Tag* first, const Tag* last) {
    std::copy(first, last, SetSize(static_cast<std::size_t>(last - first)));
}

// Growing from 2 to 4 keeps the first two tags and writes value into slots 2 and 3; shrinking
// leaves value unused.
void InlineTags::resize(std::size_t count, Tag value) {
    const std::size_t held = m_size;
    Tag* tags = SetSize(count);
    if (count > held) std::fill(tags + held, tags + count, value);
}

// The position is turned into an index before SetSize, which may move the tags and leave at
// dangling. Putting 7 at index 1 of 4, 5, 6 shifts 6 and then 5 up by one, from the back so that
// neither is overwritten, and gives 4, 7, 5, 6.
void InlineTags::insert(const Tag* at, Tag tag) {
    const auto index = static_cast<std::size_t>(at - begin());
    const std::size_t held = m_size;
    Tag* tags = SetSize(held + 1);
    std::copy_backward(tags + index, tags + held, tags + held + 1);
    tags[index] = tag;
}

// The later tags move down before the size shrinks, since SetSize keeps only the first count tags
// when it takes them back inline. There must be an element at the given position.
void InlineTags::erase(const Tag* at) {
    Tag* tags = data();
    const auto index = static_cast<std::size_t>(at - tags);
    std::copy(tags + index + 1, tags + m_size, tags + index);
    SetSize(m_size - 1);
}

// The others keep their order: removing 3 from 3, 7, 3, 5 leaves 7, 5.
void InlineTags::erase_all(Tag tag) {
    SetSize(static_cast<std::size_t>(std::remove(begin(), end(), tag) - begin()));
}

bool Store::HasRange(const AttributeId& id) {
    return Registry::Attribute(id).flags & (ATT_HAS_MINIMUM | ATT_HAS_MAXIMUM);
}
// An index equal to the length is allowed as well: with three elements, 0 to 3 pass and 4 raises.
void Store::CheckIndexForSet(int index, std::size_t length) {
    if (index < 0 || static_cast<std::size_t>(index) > length)
        OM::ThrowIndexOutOfRange(index, 0, static_cast<int>(length));
}
// MaxLength gives -1 for an attribute without a limit, so only a maximum of 0 or more is compared.
// A negative length is refused in either case.
void Store::CheckLength(const AttributeId& id, int length) {
    if (length < 0) OM::ThrowIndexOutOfRange(length, 0, -1);
    const std::int32_t maximum = Registry::MaxLength(Registry::Attribute(id));
    if (maximum >= 0 && length > maximum) OM::ThrowIndexOutOfRange(length, 0, maximum);
}
void SetReferencedObject(Object* object, const AttributeId&, Ref& member, Tag target) {
    Host::FaultPoint(Host::Service::AttributeSet);
    ObjectStore::Get().SetRef(object, member, target);
}
namespace {
// Sub-objects that an owning array no longer holds after a write are deleted with it.
bool OwnsSubObjects(const AttributeId& id) {
    // Validity is tested first because Registry::Attribute raises for an id that is not
    // registered.
    return id.IsValid() && (Registry::Attribute(id).storage & STORAGE_SUBOBJECTS);
}
// Only what the write may have taken out is looked for in what the array holds after it: one
// element costs one walk of the array, many a sorted copy of it (looking for every old element
// after every element write made a pass over an owning array cubic).
void DeleteDropped(const std::vector<Tag>& candidates, const RefVla& member) {
    // Runs after the write, so member already shows the new contents. If 5, 6, 7 was replaced by
    // 6, 8, the candidates are 5, 6 and 7; 6 is still held, and 5 and 7 are deleted.
    std::vector<Tag> held;
    if (candidates.size() > 1) {
        held.assign(member.begin(), member.end());
        std::sort(held.begin(), held.end());
    }
    const auto holds = [&](Tag tag) {
        return candidates.size() > 1 ? std::binary_search(held.begin(), held.end(), tag)
                                     : std::find(member.begin(), member.end(), tag) != member.end();
    };
    for (Tag tag : candidates) {
        if (!tag || holds(tag)) continue;
        // Looked up once more because an earlier deletion may have taken this object along, or the
        // same tag may stand among the candidates twice.
        if (ObjectStore::Get().Find(tag)) ObjectStore::Get().Delete(tag);
    }
}
// `dropped` names what the write may take out of an owning array (none for another array).
template <class Write>
void WriteOwned(const RefVla& member, std::vector<Tag> dropped, Write&& write) {
    // The candidates were gathered before this call, as the old tags can no longer be read from
    // the array once the write is done. Deleting comes last, when the array has already let go of
    // the objects.
    write();
    if (!dropped.empty()) DeleteDropped(dropped, member);
}
// Setting or erasing index 1 of 5, 6, 7 names 6. An index at or past the end names nothing, since
// no element is displaced there.
std::vector<Tag> OwnedElement(const AttributeId& id, const RefVla& member, int index) {
    if (!OwnsSubObjects(id) || index < 0 || static_cast<std::size_t>(index) >= member.size())
        return {};
    return {member[static_cast<std::size_t>(index)]};
}
// Shortening 5, 6, 7 to length 1 names 6 and 7, while a length of 3 or more names none. A negative
// start counts as 0.
std::vector<Tag> OwnedTail(const AttributeId& id, const RefVla& member, int from) {
    if (!OwnsSubObjects(id)) return {};
    const std::size_t start = from < 0 ? 0 : static_cast<std::size_t>(from);
    if (start >= member.size()) return {};
    return {member.begin() + static_cast<std::ptrdiff_t>(start), member.end()};
}
}  // namespace

void TagVla::SetTwoWayTagValue(Object* object, const AttributeId& id, RefVla& member, int index,
                               Tag target) {
    Host::FaultPoint(Host::Service::AttributeSet);
    WriteOwned(member, OwnedElement(id, member, index),
               [&] { ObjectStore::Get().SetVlaElement(object, member, index, target); });
}
// An insert pushes no tag out of the array, so unlike the writes around it this one has nothing to
// delete afterwards.
void Store::RefInsert(Object* object, const AttributeId&, RefVla& member, int position,
                      Tag target) {
    Host::FaultPoint(Host::Service::AttributeSet);
    ObjectStore::Get().Insert(object, member, position, target);
}
void Store::RefErase(Object* object, const AttributeId& id, RefVla& member, int position) {
    Host::FaultPoint(Host::Service::AttributeSet);
    WriteOwned(member, OwnedElement(id, member, position),
               [&] { ObjectStore::Get().Erase(object, member, position); });
}
void Store::RefLength(Object* object, const AttributeId& id, RefVla& member, int length) {
    Host::FaultPoint(Host::Service::AttributeSet);
    WriteOwned(member, OwnedTail(id, member, length),
               [&] { ObjectStore::Get().Length(object, member, length); });
}
void Store::RefAssign(Object* object, const AttributeId& id, RefVla& member,
                      std::vector<Tag> targets) {
    Host::FaultPoint(Host::Service::AttributeSet);
    // Everything held so far is a candidate; a sub-object that also stands in the new targets is
    // found in the array after the write and survives.
    WriteOwned(member, OwnedTail(id, member, 0),
               [&] { ObjectStore::Get().Assign(object, member, std::move(targets)); });
}

void SubObject::init_object(Tag owner) {
    ObjectStore& store = ObjectStore::Get();
    const Object* holder = store.Find(owner);
    // The sub-object joins the part its owner belongs to. An owner without an object, or without
    // an owning part, is taken as the part itself.
    const Tag part = holder && holder->GetOwningPart() ? holder->GetOwningPart() : owner;
    store.MoveToPart(this, part);
}

void OM_set_opt_att(Object* object, const AttributeId& id, Tag target) {
    Host::FaultPoint(Host::Service::AttributeSet);
    ObjectStore::Get().SetOptional(object, id.Number(), target);
}
void OM_remove_opt_att(Object* object, const AttributeId& id) {
    Host::FaultPoint(Host::Service::AttributeSet);
    ObjectStore::Get().RemoveOptional(object, id.Number());
}
bool OM_is_opt_att_present(const Object* object, const AttributeId& id) {
    return ObjectStore::FindOptional(object, id.Number()) != nullptr;
}
// Only the first tag is read. NULL_TAG may mean that the attribute is absent or that it holds
// nothing; OM_is_opt_att_present tells whether it is there.
Tag OM__ask_opt_att_value(const Object* object, const AttributeId& id) {
    const auto* optional = ObjectStore::FindOptional(object, id.Number());
    return optional && !optional->tags.empty() ? optional->tags.front() : NULL_TAG;
}

std::vector<Tag> OM_ask_referrers(Tag target) {
    const auto* found = ObjectStore::Get().ReferrersOf(target);
    if (!found) return {};
    std::vector<Tag> tags(found->begin(), found->end());
    std::sort(tags.begin(), tags.end());
    // Holes come to the front in the sort and shrink to one here, so a single test below gets rid
    // of them all: NULL_TAG, 7, 3, NULL_TAG, 7 ends as 3, 7.
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    if (!tags.empty() && tags.front() == NULL_TAG) tags.erase(tags.begin());  // a hole
    return tags;
}

// A view and not a copy: it shows the entries in the store's order, unsorted and with any repeats,
// and must not be held while references to the target change.
std::span<const Tag> OM_ask_referrer_entries(Tag target) {
    const auto* found = ObjectStore::Get().CompactReferrersOf(target);
    if (!found) return {};
    return {found->data(), found->size()};
}

namespace {

// Every line of [from, from + bytes).
void PrefetchLines(const void* from, std::size_t bytes) {
    constexpr std::uintptr_t kLine = 64;
    // The start is rounded down to its line, or the last line of a range that begins in mid-line
    // could be missed. 100 bytes from address 48 end before 148 and touch the lines at 0, 64 and
    // 128.
    const auto first = reinterpret_cast<std::uintptr_t>(from) & ~(kLine - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(from) + bytes;
    for (std::uintptr_t line = first; line < last; line += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

}  // namespace

void OM_prefetch_object(Tag tag) {
    const auto& store = ObjectStore::Get();
    if (tag >= store.objects.size()) return;
    // The header and the first members of a large object are what a pass reads of it.
    constexpr std::size_t kMost = 512;
    if (const Object* object = store.objects[tag].get())
        PrefetchLines(object, std::min(store.SizeOf(tag), kMost));
    // The referrers are a table of their own with its own length, so the tag is checked against
    // that one too.
    if (tag < store.referrers.size())
        PrefetchLines(&store.referrers[tag], sizeof(ObjectStore::Referrers));
}

ClassId OM_ask_class_of_tag(Tag tag) { return ObjectStore::Get().ClassOf(tag); }

// Adds up the counts kept per referrer class, so its cost goes with the number of classes and not
// with the number of entries.
std::size_t OM_ask_nm_referrer_entries_of_class(Tag target, ClassId cls) {
    const auto* classes = ObjectStore::Get().ReferrerClassesOf(target);
    std::size_t count = 0;
    if (classes)
        for (const auto& [referrerClass, entries] : *classes)
            if (IsSubClass(referrerClass, cls)) count += entries;
    return count;
}

namespace {

// A target with many referrers: each of their few classes is tested against cls once, and the
// walk over the entries compares classes exactly. A referrer whose class went uncounted (gone
// when its entry was made) is tested on its own, as is every one when the classes are too many
// to keep here.
[[gnu::noinline]] Object* FindInLongList(const ObjectStore& store,
                                         const ObjectStore::ReferrerList& found, Tag target,
                                         ClassId cls) {
    constexpr std::size_t kKept = 8;
    ClassId classes[kKept];
    bool matches[kKept];
    std::size_t kept = 0;
    bool any = false;
    const auto& counted = *store.ReferrerClassesOf(target);
    for (const auto& entry : counted) {
        const bool match = IsSubClass(entry.cls, cls);
        any = any || match;
        if (kept < kKept) {
            classes[kept] = entry.cls;
            matches[kept] = match;
        }
        // Goes on counting past the eight places, so that kept ends as the true number of classes.
        // With nine or more, known below becomes 0, no class is looked up in the array, and each
        // referrer gets its own subclass test.
        ++kept;
    }
    if (!any) return nullptr;
    const std::size_t known = kept <= kKept ? kept : 0;
    for (Tag tag : found) {
        const ClassId referrerClass = store.ClassOf(tag);
        if (referrerClass == 0) continue;
        const std::size_t at =
            static_cast<std::size_t>(std::find(classes, classes + known, referrerClass) - classes);
        if (at < known ? matches[at] : IsSubClass(referrerClass, cls)) return store.Find(tag);
    }
    return nullptr;
}

// The answer is stored with the epoch, target and class it belongs to, so a reader can tell an
// outdated entry, or one for another question in the same slot, from its own. A null answer is
// stored as well, which spares a repeated search that finds nothing.
void KeepFirstReferrer(Tag target, ClassId cls, Object* answer) {
    Detail::FirstReferrerSlot(target, cls) = {Detail::linksEpoch, target, cls, answer};
}

// First means first in the order of the entries, not the lowest tag. Entries whose referrer has no
// class any more are passed over.
Object* FindFirstReferrer(Tag target, ClassId cls) {
    const auto& store = ObjectStore::Get();
    const auto* found = store.ReferrersOf(target);
    if (!found || found->empty()) return nullptr;
    // Most targets (a cell, a row, a section) have a handful of referrers that are in the cache
    // anyway; the class counts beside them would be one more cold read.
    constexpr std::size_t kShortList = 8;
    if (found->size() > kShortList) return FindInLongList(store, *found, target, cls);
    // The first live referrer is the answer for its own class too. When the walk passes it, it
    // is kept for that class as well: the next question about a target is often that one (a
    // cell's column after its row).
    Tag first = NULL_TAG;
    ClassId firstClass = 0;
    for (Tag tag : *found) {
        const ClassId referrerClass = store.ClassOf(tag);
        if (referrerClass == 0) continue;
        // Most queries name the exact class of the referrer they want.
        if (referrerClass == cls || IsSubClass(referrerClass, cls)) {
            // If the entries are row 12 and then column 15, asking for the column also keeps 12 as
            // the answer for the row's class. Only the first live referrer can be kept this way: a
            // later one might stand behind another of its own class.
            if (firstClass != 0) KeepFirstReferrer(target, firstClass, store.Find(first));
            return store.Find(tag);
        }
        if (firstClass == 0) {
            first = tag;
            firstClass = referrerClass;
        }
    }
    return nullptr;
}

}  // namespace

Detail::FirstReferrer Detail::firstReferrers[std::size_t{1} << Detail::kFirstReferrerBits];
std::uint64_t Detail::linksEpoch = 1;

Object* Detail::FindFirstReferrerObjectOfClass(Tag target, ClassId cls) {
    Object* answer = FindFirstReferrer(target, cls);
    KeepFirstReferrer(target, cls, answer);
    return answer;
}

Tag OM_ask_first_referrer_of_class(Tag target, ClassId cls) {
    const Object* object = OM_ask_first_referrer_object_of_class(target, cls);
    return object ? object->GetTag() : NULL_TAG;
}

std::vector<AttributeId> OM_ask_referring_attributes(Tag referrer, Tag target) {
    std::vector<AttributeId> attributes;
    const Object* object = ObjectStore::Get().Find(referrer);
    if (!object) return attributes;
    for (const ClassAttributeStruct* entry : ObjectStore::PlanOf(object->GetClassId()).references) {
        bool refers = false;
        // Once true, refers stays true, so an array that names the target several times still has
        // its attribute listed once.
        ObjectStore::ForEachReference(object, *entry,
                                      [&](Tag tag) { refers = refers || tag == target; });
        if (refers && entry->attributeId) attributes.push_back(*entry->attributeId);
    }
    return attributes;
}

std::vector<Tag> OM_ask_references(const Object* object) { return ObjectStore::References(object); }

int OM_UNDO_set_mark() { return ObjectStore::Get().SetMark(); }

void OM_UNDO_undo_to_mark(int mark) { ObjectStore::Get().UndoTo(mark); }

// The number of exceptions in flight is kept, not just whether there is one, so that a scope
// opened by a destructor during unwinding still works. Opened at 1 and left at 1 it commits; left
// at 2, an error is leaving the scope itself and it rolls back.
RollbackScope::RollbackScope() : m_uncaught(std::uncaught_exceptions()) {
    ObjectStore::Get().BeginScope();
}

RollbackScope::~RollbackScope() {
    if (std::uncaught_exceptions() > m_uncaught)
        ObjectStore::Get().RollbackScope();
    else
        ObjectStore::Get().CommitScope();
}

DeleteAtScopeEnd::DeleteAtScopeEnd(Tag object, Remove remove)
    : m_object(object), m_remove(remove), m_uncaught(std::uncaught_exceptions()) {}

// Destructors are noexcept unless they say otherwise, and an error from the removal on a normal
// exit would then end the program instead of reaching the caller.
DeleteAtScopeEnd::~DeleteAtScopeEnd() noexcept(false) {
    // The object may have been deleted within the scope already, which leaves nothing to do.
    if (m_object == NULL_TAG || !ObjectStore::Get().Find(m_object)) return;
    const auto remove = [this] { m_remove ? m_remove(m_object) : OM_delete_object(m_object); };
    if (std::uncaught_exceptions() == m_uncaught) {
        remove();
        return;
    }
    // An exception that escapes a destructor while another is unwinding the stack ends the
    // program, so here it must be held back.
    try {
        remove();
    } catch (const Error::Exception&) {
        // The error already leaving the scope is the one to report.
    }
}

std::size_t OM_UNDO_ask_nm_records() { return ObjectStore::Get().undo.size(); }

void OM_copy_attributes(Object* dst, const Object* src) {
    // The classes must be identical; a derived class is refused too.
    if (dst->GetClassId() != src->GetClassId())
        ThrowBadObjectError(dst->GetTag(), src->GetClassName());
    auto& store = ObjectStore::Get();
    // The order matters: Log while dst still has its old values for undo, Unindex while its old
    // references can still be read, and Index once the new ones are in place.
    store.Log(dst);
    store.Unindex(dst);
    ObjectStore::CopyValues(dst, src);
    store.Index(dst);
}

std::vector<Tag> OM_ask_owned_references(const Object* object) {
    std::vector<Tag> tags;
    for (const ClassAttributeStruct* entry : ObjectStore::PlanOf(object->GetClassId()).references)
        if (entry->storage & (STORAGE_OWNED | STORAGE_SUBOBJECTS))
            ObjectStore::ForEachReference(object, *entry, [&](Tag tag) { tags.push_back(tag); });
    return tags;
}

void OM_remap_references(Object* object, const TagMap& map) {
    auto& store = ObjectStore::Get();
    bool any = false;
    // This pass only asks whether the map names any of the references. An object it does not touch
    // gets no undo record, and its index entries are left alone.
    for (Tag tag : ObjectStore::References(object)) any = any || map.Find(tag, nullptr);
    if (!any) return;
    store.Log(object);
    store.Unindex(object);
    ObjectStore::RemapReferences(object, map);
    store.Index(object);
}

std::vector<Object*> OM_ask_objects_of_part(Tag part) {
    // From the part's own class lists, so that saving or unloading one part costs what the part
    // holds, not what the whole session holds.
    auto& store = ObjectStore::Get();
    std::vector<Tag> tags;
    for (const ClassId cls : Registry::AllClasses()) {
        const auto found = store.byPartClass.find(ObjectStore::PartClassKey(part, cls));
        if (found == store.byPartClass.end()) continue;
        // The lists are sorted on demand and may still hold tags that were deleted or have left
        // the part, so each one is checked before it is taken.
        for (const Tag tag : ObjectStore::Sort(found->second))
            if (store.InPart(tag, part, cls)) tags.push_back(tag);
    }
    // Each class list is in order by itself only: 3, 9 from one class and 5 from another have to
    // become 3, 5, 9.
    std::sort(tags.begin(), tags.end());
    std::vector<Object*> result;
    result.reserve(tags.size());
    for (const Tag tag : tags) result.push_back(store.Find(tag));
    return result;
}

// Adds the live counts kept per page, so no object is visited.
std::size_t OM_ask_nm_live_objects() {
    std::size_t live = 0;
    for (const auto& page : ObjectStore::Get().pageNotes) live += page.live;
    return live;
}

void OM_add_tag_page_release_listener(void (*listener)(std::size_t page)) {
    ObjectStore::PageReleaseListeners().push_back(listener);
}

std::size_t OM_ask_nm_tag_entries_held() {
    const auto& store = ObjectStore::Get();
    // The largest of the five and not their sum, because one tag can have an entry in each of the
    // tables.
    return std::max({store.objects.EntriesHeld(), store.classOf.EntriesHeld(),
                     store.partOf.EntriesHeld(), store.referrers.EntriesHeld(),
                     store.referrerNotes.EntriesHeld()});
}

// Finds objects of exactly this class, without those of derived classes. It walks the class's tags
// over the whole session and answers in list order; the tag-ordered list of a single part comes
// from OM_ask_objects_of_class_in_part.
std::vector<Object*> OM_ask_objects_of_class(ClassId cls, Tag part) {
    auto& store = ObjectStore::Get();
    const auto found = store.byClass.find(cls);
    if (found == store.byClass.end()) return {};
    // Tags of deleted objects may come back with an undo: keep them, answer only the live.
    std::vector<Object*> result;
    for (Tag tag : found->second.tags) {
        Object* object = store.Find(tag);
        if (object && object->GetOwningPart() == part) result.push_back(object);
    }
    return result;
}

std::vector<Tag> OM_ask_objects_of_class_in_part(Tag part, ClassId cls) {
    auto& store = ObjectStore::Get();
    const auto found = store.byPartClass.find(ObjectStore::PartClassKey(part, cls));
    std::vector<Tag> tags;
    if (found == store.byPartClass.end()) return tags;
    const std::vector<Tag>& listed = ObjectStore::Sort(found->second);
    // Nothing removed since the last sweep: the list is the answer, and no object is read.
    if (found->second.gone == 0) return listed;
    for (const Tag tag : listed)
        if (store.InPart(tag, part, cls)) tags.push_back(tag);
    return tags;
}

// A walk over a part starts with NULL_TAG, passes each answer back as after and ends when NULL_TAG
// is returned. Nothing but that tag is carried between calls, so objects may be made or deleted on
// the way.
Tag OM_ask_next_object_in_part(Tag part, ClassId base, Tag after) {
    auto& store = ObjectStore::Get();
    Tag next = NULL_TAG;
    for (const ClassId cls : Registry::AllClasses()) {
        if (!IsSubClass(cls, base)) continue;
        const auto found = store.byPartClass.find(ObjectStore::PartClassKey(part, cls));
        if (found == store.byPartClass.end()) continue;
        const auto& tags = ObjectStore::Sort(found->second);
        // Strictly greater than after, or the walk would stay on the same tag. With the class
        // lists 3, 9 and 5, 12 and after at 5, the candidates are 9 and 12, and the smaller one is
        // the answer.
        auto at = std::upper_bound(tags.begin(), tags.end(), after);
        while (at != tags.end() && !store.InPart(*at, part, cls)) ++at;
        if (at != tags.end() && (next == NULL_TAG || *at < next)) next = *at;
    }
    return next;
}

void OM_set_creation_part(Tag part) { ObjectStore::Get().creationPart = part; }
Tag OM_ask_creation_part() { return ObjectStore::Get().creationPart; }

}  // namespace Orvik::OM

using Orvik::OM::Object;
using Orvik::OM::ObjectStore;

Tag OM_ask_object_tag(const Object* object) { return object ? object->GetTag() : NULL_TAG; }

Object* TAG_ask_pointer_of_tag(Tag tag) { return ObjectStore::Get().Find(tag); }

// Takes a plain address and reads nothing through it here, so it can be asked about a pointer
// whose object may be gone.
bool OM_is_live_object(const void* pointer) {
    return pointer && ObjectStore::Get().live.Contains(pointer);
}

void OM_check_tag_class(Tag tag, ClassId cls) {
    // Costs one comparison when checking is off. A null tag passes, while a tag without an object
    // fails below just like one of the wrong class.
    if (MACH__checking_level < 1 || tag == NULL_TAG) return;
    const Object* object = ObjectStore::Get().Find(tag);
    if (!object || !Orvik::OM::IsSubClass(object->GetClassId(), cls))
        ERROR_assertion_failed(__FILE__, __LINE__, "tag of the expected class");
}

Tag OM_create_object(ClassId cls) {
    Orvik::Host::FaultPoint(Orvik::Host::Service::ObjectCreation);
    return ObjectStore::Get().Create(cls)->GetTag();
}

void OM_create_root_object(Object* object, void*) {
    if (object) ObjectStore::Get().roots.insert(object->GetTag());
}

bool OM_is_root_object(const Object* object) {
    return object && ObjectStore::Get().roots.count(object->GetTag());
}

// Answers with a fixed text for an unknown class instead of raising, because error messages are
// built with it. The name belongs to the registry's entry and should not be kept across later
// registrations.
const char* OM_ask_class_name(ClassId cls) {
    const Orvik::OM::ClassInfo* info = Orvik::OM::Registry::Find(cls);
    return info ? info->name.c_str() : "<unregistered>";
}

void OM_delete_object(Tag tag) {
    Orvik::Host::FaultPoint(Orvik::Host::Service::ObjectDeletion);
    // A referrer that fails to let go must not leave the others without the object.
    const Orvik::OM::RollbackScope whole;
    // If this throws, the scope above sees one more exception in flight than at its start and
    // takes back whatever the deletion had already changed.
    ObjectStore::Get().Delete(tag);
}

void OM_set_array_length(Object* object, const Orvik::OM::AttributeId& id, int length) {
    OM_vset_array_length(object, id, length);
}

void OM_vset_array_length(Object* object, const Orvik::OM::AttributeId& id, int length) {
    namespace A = Orvik::OM::Access;
    const auto& entry = Orvik::OM::Registry::Attribute(id);
    // The member is cast to an array type below on the word of its entry alone, so an attribute of
    // another kind has to be stopped here.
    if (!A::IsVariable(entry)) GM_INTERNAL("attribute %s is not a variable array", entry.name);
    const std::uint16_t code = Orvik::OM::TypeCodeOf(entry.type);
    // Reference arrays are held as RefVla and the others as std::vector of their element type, so
    // the two need different casts.
    if (A::IsReferenceCode(code)) {
        ObjectStore::Get().Length(
            object, *static_cast<Orvik::OM::RefVla*>(A::Address(object, entry)), length);
        return;
    }
    A::WithPlainType(code, [&](auto type) {
        using T = typename decltype(type)::type;
        if constexpr (!std::is_same_v<T, bool>)
            Orvik::OM::Store::VlaLength(
                object, id, *static_cast<std::vector<T>*>(A::Address(object, entry)), length);
    });
}

void OM_check_message(const Object* object, const char* text) {
    OM_check_message_with_severity(object, 0, text);
}

// The message is only recorded for later reading. A null text is stored as an empty one, since a
// std::string must not be built from a null pointer.
void OM_check_message_with_severity(const Object* object, int severity, const char* text) {
    Orvik::Host::Recorded().checkMessages.push_back(
        {OM_ask_object_tag(object), severity, text ? text : ""});
}
