#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "zentrak/error.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/om_compact_matrix.hpp"
#include "zentrak/om_compact_text.hpp"
#include "zentrak/om_object.hpp"
#include "zentrak/om_types.hpp"
#include "zentrak/tag_map.hpp"

namespace Orvik::OM {

using CreateCallback = Object* (*)(void* memory, int value, void* pointer);
using SizeFunction = std::uint64_t (*)(void* pointer);
using AllocationFunction = void* (*)(std::uint64_t size, int memoryKind, void* pointer);
using PostCreationFunction = void (*)(Object* object);
// What an object's update tells the update service: 1 when it updated, 0 when not.
using UpdateResult = int;

// Declares one class to the object manager. Made on the host heap at load (SM_alloc, released
// when the construction raises), handed to Destroy at unload.
class ClassRegistrant : public Memory::CppMemory {
public:
    ClassRegistrant(const char* className, std::uint32_t aliasCount, const char* const* aliases,
                    ClassId& classIdVariable, std::uint32_t classNumber,
                    std::uint32_t classProperty, std::uint32_t attributeCount,
                    const ClassAttributeStruct* attributes, const char* baseClassName,
                    const char* schemaName, std::uint32_t schemaAliasCount,
                    const char* const* schemaAliases, std::uint32_t schemaVersion,
                    CreateCallback create, SizeFunction size, AllocationFunction allocate,
                    PostCreationFunction postCreate);
    ClassRegistrant(const ClassRegistrant&) = delete;
    ClassRegistrant& operator=(const ClassRegistrant&) = delete;
    static void Destroy(ClassRegistrant* registrant);
    ClassId GetClassId() const { return m_classId; }

private:
    ~ClassRegistrant();
    ClassId m_classId;
};

// What the registry knows of one class.
struct ClassInfo {
    std::string name;
    std::vector<std::string> aliases;
    ClassId* idVariable = nullptr;
    ClassId id = 0;
    std::uint32_t number = 0;
    std::uint32_t property = 0;
    std::vector<ClassAttributeStruct> attributes;
    std::vector<std::int32_t> maxLengths;  // per attribute, the longest an array may grow; -1 any
    std::string baseName;
    std::string schema;
    std::vector<std::string> schemaAliases;
    std::uint32_t schemaVersion = 0;
    CreateCallback create = nullptr;
    SizeFunction size = nullptr;
    bool registered = true;
};

struct ClassMove {
    std::string oldSchema;
    std::uint32_t oldVersion;
    std::string oldClass;
    std::string newSchema;
    std::uint32_t newVersion;
    std::string newClass;
};

// One registration or Destroy of a class, in the order the registry saw them.
struct RegistryEvent {
    bool registered;  // false: its registrant was destroyed
    std::string name;
    ClassId id;
    // At a Destroy: objects of the class still alive, which now have no class.
    std::size_t liveObjects = 0;
};

class Registry {
public:
    // Every registration and Destroy since the process started.
    static const std::vector<RegistryEvent>& Events();
    static const ClassInfo* Find(ClassId id);
    static const ClassInfo& Get(ClassId id);  // raises for an unknown class
    static const ClassInfo* FindByName(std::string_view nameOrAlias);
    // Classes are keyed by (schema, number): numbers repeat across schemas.
    static const ClassInfo* FindByNumber(std::string_view schema, std::uint32_t number);
    // The base of a class, resolved by name at first use (a class may register before its base).
    static const ClassInfo* Base(ClassId id);
    // The class and its bases, most derived first; valid until the next registration change.
    static const std::vector<const ClassInfo*>& Lineage(ClassId id);
    static const ClassAttributeStruct& Attribute(const AttributeId& id);
    // The longest the variable array may grow, given by its class after registering; the entry
    // itself carries no limit. -1, the default, for any length.
    static void LimitLength(const AttributeId& id, std::int32_t maximum);
    static std::int32_t MaxLength(const ClassAttributeStruct& entry);
    static const ClassAttributeStruct* FindAttribute(ClassId cls, std::uint32_t number);
    static std::vector<ClassId> AllClasses();
    static const std::vector<ClassMove>& Moves();
    static void DeclareMove(ClassMove move);

private:
    friend class ClassRegistrant;
    static ClassId Add(ClassInfo info);
    static void Remove(ClassId id);
};

namespace Detail {
// The registry's root-first lineages laid end to end (class c's starts at start[c] and has
// depth[c] entries, 0 for unregistered and cyclic classes); count 0 while a registration
// change is not resolved yet. Read by the subclass test of every navigation step, so that it
// stays a few loads and no call.
struct Lineages {
    std::size_t count = 0;
    const std::uint32_t* depth = nullptr;
    const std::uint32_t* start = nullptr;
    const ClassId* ancestors = nullptr;
};
extern Lineages resolvedLineages;
bool IsSubClassResolving(ClassId cls, ClassId base);
}  // namespace Detail

// Exact class identifiers, and whether cls is base or derives from it (reflexive).
[[gnu::always_inline]] inline bool IsSubClass(ClassId cls, ClassId base) {
    const Detail::Lineages& lineages = Detail::resolvedLineages;
    if (lineages.count == 0) return Detail::IsSubClassResolving(cls, base);
    if (cls <= 0 || base <= 0 || static_cast<std::size_t>(cls) >= lineages.count ||
        static_cast<std::size_t>(base) >= lineages.count)
        return false;
    const std::uint32_t depth = lineages.depth[base];
    return depth > 0 && depth <= lineages.depth[cls] &&
           lineages.ancestors[lineages.start[cls] + depth - 1] == base;
}
inline bool IsExactClass(const Object* object, ClassId cls) {
    return object && object->GetClassId() == cls;
}

[[noreturn]] void ThrowDeletedTagError(Tag tag, const char* typeName);
[[noreturn]] void ThrowBadObjectError(Tag tag, const char* typeName);
[[noreturn]] void ThrowIndexOutOfRange(int index, int lowest, int highest);

class VariableObject {
public:
    [[noreturn]] static void ThrowIndexOutOfRange(int index);
};

class ObjectFactory {
public:
    // A new object of the class, with its registered defaults, a fresh tag and its creation logged.
    static Object* CreateObject(ClassId cls, int memoryKind, void* location);
};

// Undo-logs the whole object before a change unless it is marked not to be logged. Stores
// through Store record only the attribute or element they change.
void OM__log(Object* object);

namespace Undo {
// The old value of one attribute or element, put back by undo or a rolled-back scope.
class Change {
public:
    virtual ~Change() = default;
    virtual void Restore(Object& live) = 0;
};

// Whether a change of the object is recorded at all (a mark or a rollback scope is open and the
// object is logged).
bool Recording(const Object* object);
// Whether the member's old value must be recorded now: false when this member or the whole
// object already has its record since the later of the mark and the scope. Notes it as recorded.
bool Wants(Object* object, const void* member);
// Records the member's current bytes (trivially copyable members of at most 24 bytes).
void RecordBytes(Object* object, const void* member, std::size_t size);
void RecordChange(Object* object, std::unique_ptr<Change> change);
// Records the text member's value and gives it the new one: the old text moves into the record.
void RecordText(Object* object, CompactText& member, const std::string& value);

inline std::ptrdiff_t OffsetOf(const Object* object, const void* member) {
    return static_cast<const char*>(member) - reinterpret_cast<const char*>(object);
}
template <class M>
M& At(Object& live, std::ptrdiff_t offset) {
    return *reinterpret_cast<M*>(reinterpret_cast<char*>(&live) + offset);
}

template <class T>
class OldValue final : public Change {
public:
    OldValue(std::ptrdiff_t offset, T old) : m_offset(offset), m_old(std::move(old)) {}
    void Restore(Object& live) override { At<T>(live, m_offset) = std::move(m_old); }

private:
    std::ptrdiff_t m_offset;
    T m_old;
};

template <class T>
class OldElement final : public Change {
public:
    OldElement(std::ptrdiff_t offset, std::size_t index, bool appended, T old)
        : m_offset(offset), m_index(index), m_appended(appended), m_old(std::move(old)) {}
    void Restore(Object& live) override {
        auto& vector = At<std::vector<T>>(live, m_offset);
        if (m_appended)
            vector.erase(vector.begin() + static_cast<std::ptrdiff_t>(m_index));
        else
            vector[m_index] = std::move(m_old);
    }

private:
    std::ptrdiff_t m_offset;
    std::size_t m_index;
    bool m_appended;
    T m_old;
};

// Equal down to the bits, so that storing -0.0 over 0.0 still counts as a change.
template <class T>
bool SameValue(const T& a, const T& b) {
    if constexpr (std::is_trivially_copyable_v<T>)
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    else
        return a == b;
}

template <class T>
void RecordValue(Object* object, const T& member) {
    if (!Wants(object, &member)) return;
    if constexpr (std::is_trivially_copyable_v<T> && sizeof(T) <= 24)
        RecordBytes(object, &member, sizeof(T));
    else
        RecordChange(object, std::make_unique<OldValue<T>>(OffsetOf(object, &member), member));
}
}  // namespace Undo

// The one place attribute members are written: range check, undo record, store. A store of the
// value already held changes nothing and records nothing.
class Store {
public:
    template <class T>
    static void Value(Object* object, const AttributeId& id, T& member, const T& value) {
        Host::FaultPoint(Host::Service::AttributeSet);
        CheckRange(object, id, value);
        if (Undo::SameValue(member, value)) return;
        Undo::RecordValue(object, member);
        member = value;
    }
    static void Value(Object* object, const AttributeId& /*id*/, CompactText& member,
                      const std::string& value) {
        Host::FaultPoint(Host::Service::AttributeSet);
        if (member.Get() == value) return;
        if (Undo::Wants(object, &member))
            Undo::RecordText(object, member, value);
        else
            member = value;
    }
    static void Value(Object* object, const AttributeId& /*id*/, CompactMatrix& member,
                      const CompactMatrix::Values& value) {
        Host::FaultPoint(Host::Service::AttributeSet);
        if (CompactMatrix::Same(member.Get(), value)) return;
        Undo::RecordValue(object, member);
        member = value;
    }
    template <class T>
    static void VlaElement(Object* object, const AttributeId& id, std::vector<T>& member, int index,
                           const T& value) {
        Host::FaultPoint(Host::Service::AttributeSet);
        CheckIndexForSet(index, member.size());
        const auto at = static_cast<std::size_t>(index);
        const bool append = at == member.size();
        if (append) CheckLength(id, index + 1);
        CheckRange(object, id, value);
        if (!append && Undo::SameValue(member[at], value)) return;
        if (Undo::Recording(object))
            Undo::RecordChange(
                object, std::make_unique<Undo::OldElement<T>>(Undo::OffsetOf(object, &member), at,
                                                              append, append ? T{} : member[at]));
        if (append)
            member.push_back(value);
        else
            member[at] = value;
    }
    template <class T>
    static void VlaLength(Object* object, const AttributeId& id, std::vector<T>& member,
                          int length) {
        Host::FaultPoint(Host::Service::AttributeSet);
        CheckLength(id, length);
        if (member.size() == static_cast<std::size_t>(length)) return;
        Undo::RecordValue(object, member);
        member.resize(static_cast<std::size_t>(length));
    }
    static void RefInsert(Object* object, const AttributeId& id, RefVla& member, int position,
                          Tag target);
    static void RefErase(Object* object, const AttributeId& id, RefVla& member, int position);
    static void RefLength(Object* object, const AttributeId& id, RefVla& member, int length);
    static void RefAssign(Object* object, const AttributeId& id, RefVla& member,
                          std::vector<Tag> targets);

    static void CheckIndexForSet(int index, std::size_t length);
    // Refuses a negative length and one beyond the attribute's registered maximum.
    static void CheckLength(const AttributeId& id, int length);

private:
    template <class T>
    static void CheckRange(const Object* object, const AttributeId& id, const T& value) {
        if constexpr (std::is_arithmetic_v<T>) {
            if (id.IsUnbounded()) return;
            const double number = static_cast<double>(value);
            const bool inside = id.KeepsRange()
                                    ? id.Admits(number)
                                    : !HasRange(id) || object->CheckAttributeValue(id, number);
            if (!inside) object->ThrowAttributeOutOfRange(id);
        }
    }
    static bool HasRange(const AttributeId& id);
    friend class ObjectStore;
};

// The object manager's way to store a reference: the member of the attribute takes the target,
// with its undo record and the reverse index of referrers kept.
void SetReferencedObject(Object* object, const AttributeId& attribute, Ref& member, Tag target);

namespace TagVla {
// Sets the element of a reference array (index == length appends one) as a two-way reference:
// the target knows its referrer. An array of owned sub-objects deletes the one it drops.
void SetTwoWayTagValue(Object* object, const AttributeId& attribute, RefVla& member, int index,
                       Tag target);
}  // namespace TagVla

// Optional attributes (no member; stored only when present).
void OM_set_opt_att(Object* object, const AttributeId& id, Tag target);
void OM_remove_opt_att(Object* object, const AttributeId& id);
bool OM_is_opt_att_present(const Object* object, const AttributeId& id);
Tag OM__ask_opt_att_value(const Object* object, const AttributeId& id);

// Reverse index: who refers to a target. Costs O(referrers); the first referrer of a class is
// the earliest still referring, found without looking past it.
std::vector<Tag> OM_ask_referrers(Tag target);
Tag OM_ask_first_referrer_of_class(Tag target, ClassId cls);
namespace Detail {
// A cell's update asks the same few questions again and again (its row, the row's section, the
// section's table, a dozen times a cell): answers are kept while nothing they depend on changed.
// The epoch moves with every change of a referrer list, of the objects by tag and of the class
// registry; a slot of an older epoch is worked out again.
struct FirstReferrer {
    std::uint64_t epoch = 0;  // never valid: linksEpoch starts at 1
    Tag target = NULL_TAG;
    ClassId cls = 0;
    Object* answer = nullptr;
};
inline constexpr int kFirstReferrerBits = 10;
extern FirstReferrer firstReferrers[std::size_t{1} << kFirstReferrerBits];
extern std::uint64_t linksEpoch;
inline FirstReferrer& FirstReferrerSlot(Tag target, ClassId cls) {
    const std::uint64_t key =
        (static_cast<std::uint64_t>(target) << 24) ^ static_cast<std::uint32_t>(cls);
    return firstReferrers[(key * 0x9E3779B97F4A7C15ull) >> (64 - kFirstReferrerBits)];
}
// Asks the reverse index and keeps the answer in its slot.
Object* FindFirstReferrerObjectOfClass(Tag target, ClassId cls);
}  // namespace Detail

// Moves with every change that may change a first-referrer answer: an answer worked out from
// such answers stays true while this stays the same.
inline std::uint64_t OM_ask_links_epoch() { return Detail::linksEpoch; }

// The latest answer of a question about one object whose answer rests only on links (first
// referrers, references, classes): it holds while the links epoch stays the same.
template <class T>
class LinksMemo {
public:
    // The answer kept for the object of tag, or null when another object was asked last or a
    // link changed since.
    const T* Find(Tag tag) const {
        return tag != NULL_TAG && tag == m_tag && m_epoch == OM_ask_links_epoch() ? &m_answer
                                                                                  : nullptr;
    }
    const T& Keep(Tag tag, T answer) {
        m_tag = tag;
        m_epoch = OM_ask_links_epoch();
        m_answer = std::move(answer);
        return m_answer;
    }

private:
    Tag m_tag = NULL_TAG;
    std::uint64_t m_epoch = 0;
    T m_answer{};
};

// Asks the memory system for the object of tag and its reverse-index entry without waiting for
// them: a pass over many objects calls it a few objects ahead, so that the misses of the objects
// to come overlap the work on this one instead of following one another. Changes nothing; a tag
// of no object is ignored.
void OM_prefetch_object(Tag tag);
// The class of the object of tag, from the store's table of classes rather than the object
// itself: a pass that only tells objects apart reads none of them. 0 for a tag of no object.
ClassId OM_ask_class_of_tag(Tag tag);
// How far ahead a pass asks: one object's work covers the misses of the next ones.
inline constexpr std::size_t kPrefetchAhead = 2;
// In a pass over tags, at `at`: asks for the object kPrefetchAhead places on, if there is one.
inline void OM_prefetch_ahead(std::span<const Tag> tags, std::size_t at) {
    if (at + kPrefetchAhead < tags.size()) OM_prefetch_object(tags[at + kPrefetchAhead]);
}

// The same referrer as an object, for navigation that goes on from it: its class is cls or
// derives from it, so a static cast to cls's C++ class is safe.
inline Object* OM_ask_first_referrer_object_of_class(Tag target, ClassId cls) {
    const Detail::FirstReferrer& slot = Detail::FirstReferrerSlot(target, cls);
    if (slot.epoch == Detail::linksEpoch && slot.target == target && slot.cls == cls)
        return slot.answer;
    return Detail::FindFirstReferrerObjectOfClass(target, cls);
}
// The reverse index's entries for target as they came, one per reference (a referrer may
// repeat): for walks that need neither a copy nor an order by tag. Valid until references change.
std::span<const Tag> OM_ask_referrer_entries(Tag target);
// How many of those entries come from objects of the class or a class deriving from it; may be
// above the truth (never below) while a referrer went before its entry.
std::size_t OM_ask_nm_referrer_entries_of_class(Tag target, ClassId cls);
// The attributes of referrer through which it refers to target.
std::vector<AttributeId> OM_ask_referring_attributes(Tag referrer, Tag target);

// Every reference the object holds (stored and transient), in table order.
std::vector<Tag> OM_ask_references(const Object* object);

// Undo. A mark opens an interval; undo back to it restores values, creations and deletions.
int OM_UNDO_set_mark();
void OM_UNDO_undo_to_mark(int mark);
// Records kept since the first mark; lets tests see that a refused change logged nothing.
std::size_t OM_UNDO_ask_nm_records();

// Changes made while a scope lives are taken back when it is left by an exception, so an
// operation that fails half way (a host call refused, a check raising) leaves its objects as they
// were. Scopes nest; user undo marks are not affected.
class RollbackScope {
public:
    RollbackScope();
    ~RollbackScope();
    RollbackScope(const RollbackScope&) = delete;
    RollbackScope& operator=(const RollbackScope&) = delete;

private:
    int m_uncaught;
};

// The one owning handle of an object made for a scope: deletes it when the scope ends (with
// OM_delete_object, or the delete function of the service that made it), unless it is gone by
// then. A failing delete reaches the caller on a normal exit; while another error leaves the
// scope it is dropped, so that the caller hears the first error.
class DeleteAtScopeEnd {
public:
    using Remove = void (*)(Tag object);
    explicit DeleteAtScopeEnd(Tag object = NULL_TAG, Remove remove = nullptr);
    ~DeleteAtScopeEnd() noexcept(false);
    DeleteAtScopeEnd(const DeleteAtScopeEnd&) = delete;
    DeleteAtScopeEnd& operator=(const DeleteAtScopeEnd&) = delete;
    void Hold(Tag object) { m_object = object; }

private:
    Tag m_object;
    Remove m_remove;
    int m_uncaught;
};

// Copies every attribute value of src into dst (same class), references included.
void OM_copy_attributes(Object* dst, const Object* src);

// An attribute whose storage word has this bit owns what it refers to: a copy of the holder
// brings copies of those objects along.
inline constexpr std::uint32_t STORAGE_OWNED = 0x800000;
// The references of the object's owning attributes, in attribute order.
std::vector<Tag> OM_ask_owned_references(const Object* object);
// Every reference of the object to a key of the map now refers to the key's value (undo-logged).
void OM_remap_references(Object* object, const TagMap& map);

// The objects of the part, in tag order; for part files and diagnostics, not for queries.
std::vector<Object*> OM_ask_objects_of_part(Tag part);
// How many objects of the session are alive; for diagnostics.
std::size_t OM_ask_nm_live_objects();
// How many tags the tables by tag hold room for: those of the pages still in use, in the table
// holding the most; for diagnostics.
std::size_t OM_ask_nm_tag_entries_held();
// The live objects of exactly that class in the part, in tag order (the order they were made).
std::vector<Tag> OM_ask_objects_of_class_in_part(Tag part, ClassId cls);
// The part's first live object after `after` (0: from the start) of the class or one derived
// from it, in tag order; 0 at the end. A step costs one binary search per registered class.
Tag OM_ask_next_object_in_part(Tag part, ClassId base, Tag after);

// The live objects of exactly the class in the part, in tag order. Costs O(objects ever made
// of the class), never a walk of all objects.
std::vector<Object*> OM_ask_objects_of_class(ClassId cls, Tag part);

// The part new objects belong to; set by the part services.
void OM_set_creation_part(Tag part);
Tag OM_ask_creation_part();

// Makes objects in the given part until it goes out of scope, then restores the previous part.
class CreationPartScope {
public:
    explicit CreationPartScope(Tag part) : m_saved(OM_ask_creation_part()) {
        OM_set_creation_part(part);
    }
    ~CreationPartScope() { OM_set_creation_part(m_saved); }
    CreationPartScope(const CreationPartScope&) = delete;
    CreationPartScope& operator=(const CreationPartScope&) = delete;

private:
    Tag m_saved;
};

}  // namespace Orvik::OM

using Orvik::OM::ClassId;

Tag OM_ask_object_tag(const Orvik::OM::Object* object);
// The registered name of the class; "<unregistered>" for an identifier of no class.
const char* OM_ask_class_name(ClassId cls);
Orvik::OM::Object* TAG_ask_pointer_of_tag(Tag tag);
// Whether the address is that of a live object (as an Orvik::OM::Object*); never reads through
// it, so a null, freed or foreign pointer answers false. O(1).
bool OM_is_live_object(const void* pointer);
// At checking level 1 or more: a tag of another class is reported (assertion, not raised).
void OM_check_tag_class(Tag tag, ClassId cls);

Tag OM_create_object(ClassId cls);
void OM_create_root_object(Orvik::OM::Object* object, void* file);
bool OM_is_root_object(const Orvik::OM::Object* object);
// Deletes at once: every referrer hears of it through on_reference_deleted first.
void OM_delete_object(Tag tag);

void OM_set_array_length(Orvik::OM::Object* object, const Orvik::OM::AttributeId& id, int length);
void OM_vset_array_length(Orvik::OM::Object* object, const Orvik::OM::AttributeId& id, int length);

void OM_declare_class_moved(const char* oldSchema, std::uint32_t oldVersion, const char* oldClass,
                            const char* newSchema, std::uint32_t newVersion, const char* newClass,
                            int, void*);

// Validity messages of check_validity.
void OM_check_message(const Orvik::OM::Object* object, const char* text);
void OM_check_message_with_severity(const Orvik::OM::Object* object, int severity,
                                    const char* text);
