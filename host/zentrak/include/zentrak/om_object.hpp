#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "zentrak/om_types.hpp"

namespace Orvik::OM {

class Object;

// Answers of on_reference_deleted.
inline constexpr int REFERENCE_ACTION_NONE = 0;
inline constexpr int REFERENCE_ACTION_REMOVED = 1;
inline constexpr int REFERENCE_ACTION_REMOVE_REFERENCE = 3;
inline constexpr int REFERENCE_ACTION_UPDATE = 4;

// A single reference held by an object. Only the object manager writes it, so the reverse index
// of referrers always matches what objects hold.
class Ref {
public:
    Tag Get() const { return m_tag; }
    operator Tag() const { return m_tag; }

private:
    friend class Store;
    friend class ObjectStore;
    Tag m_tag = NULL_TAG;
};

// The tags of a reference array: up to kInline of them in place, more in a heap block of their
// own. Most arrays hold one to a few tags (a symbol's geometry, a row's members and symbols), and
// a pass over many holders then finds them in the holder's line instead of a block elsewhere.
// The size as big as a vector's, so that no holder's layout moves.
class alignas(8) InlineTags {
public:
    static constexpr std::uint32_t kInline = 5;

    InlineTags() = default;
    InlineTags(const InlineTags& other) { assign(other.begin(), other.end()); }
    InlineTags& operator=(const InlineTags& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    InlineTags& operator=(const std::vector<Tag>& tags) {
        assign(tags.data(), tags.data() + tags.size());
        return *this;
    }
    ~InlineTags() { Release(); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const Tag* data() const { return OnHeap() ? Block() : m_inline; }
    Tag* data() { return OnHeap() ? Block() : m_inline; }
    const Tag* begin() const { return data(); }
    const Tag* end() const { return data() + m_size; }
    Tag* begin() { return data(); }
    Tag* end() { return data() + m_size; }
    Tag operator[](std::size_t i) const { return data()[i]; }
    Tag& operator[](std::size_t i) { return data()[i]; }
    bool operator==(const std::vector<Tag>& tags) const {
        return std::equal(begin(), end(), tags.begin(), tags.end());
    }

    // From tags that do not lie in this array.
    void assign(const Tag* first, const Tag* last);
    void resize(std::size_t count, Tag value = NULL_TAG);
    void insert(const Tag* at, Tag tag);
    void erase(const Tag* at);
    void push_back(Tag tag) { insert(end(), tag); }
    // Drops every element equal to tag, keeping the others' order.
    void erase_all(Tag tag);

private:
    // On the heap exactly while more than kInline tags are held: the first slot then holds the
    // block's capacity and the next two its address.
    bool OnHeap() const { return m_size > kInline; }
    Tag* Block() const {
        Tag* block;
        std::memcpy(&block, &m_inline[1], sizeof block);
        return block;
    }
    // Holds count tags from here on, the first of those held before kept in front (the others
    // unset); answers where they lie.
    Tag* SetSize(std::size_t count);
    void Release();

    std::uint32_t m_size = 0;
    Tag m_inline[kInline]{};
};
static_assert(sizeof(InlineTags) == sizeof(std::vector<Tag>), "a reference array's room");

// A variable array of references (link array, link list); written only by the object manager.
class RefVla {
public:
    std::span<const Tag> Get() const { return {m_tags.data(), m_tags.size()}; }
    std::vector<Tag> ToVector() const { return {m_tags.begin(), m_tags.end()}; }
    std::size_t size() const { return m_tags.size(); }
    bool empty() const { return m_tags.empty(); }
    Tag operator[](std::size_t i) const { return m_tags[i]; }
    const Tag* begin() const { return m_tags.begin(); }
    const Tag* end() const { return m_tags.end(); }

private:
    friend class Store;
    friend class ObjectStore;
    InlineTags m_tags;
};

// The root of every object the object manager holds. Derived classes keep their attributes as
// members; the object manager reaches them through their class's attribute table.
class Object {
public:
    Object(int, void*) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    ClassId GetClassId() const { return m_classId; }
    Tag GetTag() const { return m_tag; }
    std::uint32_t GetOmFlags() const { return m_omFlags; }
    void SetOmFlags(std::uint32_t flags) { m_omFlags = flags; }
    Tag GetOwningPart() const { return m_part; }
    const char* GetClassName() const;

    bool CheckAttributeValue(const AttributeId& id, double value) const;
    [[noreturn]] void ThrowAttributeOutOfRange(const AttributeId& id) const;

    // Virtual operations the object manager calls.
    virtual int on_reference_deleted(Object* deleted, const AttributeId& attribute);
    virtual void check_validity() {}
    virtual void post_load() {}
    virtual void cascade_post_load() {}
    virtual void prepare_for_xfer() {}
    virtual void fixup_xfered_object() {}
    virtual void destroy() {}
    virtual void cascade_destroy() {}

private:
    friend class Store;
    friend class ObjectStore;
    friend class Registry;
    Tag m_tag = NULL_TAG;
    ClassId m_classId = 0;
    std::uint32_t m_omFlags = 0;
    Tag m_part = NULL_TAG;
    // (The optional attributes an object holds lie in the object manager's table by address:
    // nearly no object has one, and the header of 48 bytes leaves the line's rest to members.)
    // Which members already have an undo record since the latest mark and since the open
    // rollback scope (bit i: the member at offset m_loggedAt[i]; the top bit: the whole
    // object), valid while the generations match the object manager's.
    std::uint32_t m_markGeneration = 0;
    std::uint32_t m_scopeGeneration = 0;
    std::array<std::uint16_t, 7> m_loggedAt{};
    std::uint8_t m_markLogged = 0;
    std::uint8_t m_scopeLogged = 0;
};
static_assert(sizeof(Object) == 48, "an object's header: keep it within its first line");

// The class every object's lineage starts from; written when the root classes register.
extern ClassId& ObjectClassId;

class TaggedObject : public Object {
public:
    using Object::Object;
    // Written when the object manager's root classes register.
    static ClassId& ThisClassId;
};
class StorableObject : public TaggedObject {
public:
    using TaggedObject::TaggedObject;
    // A new object's own initialisation, for classes that have nothing to add; the owner is
    // where the caller made it.
    void init_object(Tag /*owner*/) {}
};
class MethodicObject : public Object {
public:
    using Object::Object;
};
class VersionedObject : public StorableObject {
public:
    using StorableObject::StorableObject;
};
// An object stored inside the object that holds it in an array whose storage word carries
// STORAGE_SUBOBJECTS: it leaves with its holder (deleted, undone, saved and copied with it) and
// is deleted when the holder's array drops it.
class SubObject : public StorableObject {
public:
    using StorableObject::StorableObject;
    // Puts the new sub-object in the part of its owner (an object, or a part itself).
    void init_object(Tag owner);
};

}  // namespace Orvik::OM
