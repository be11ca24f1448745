#pragma once
#include <array>
#include <cstdint>
#include <memory>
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

// A variable array of references (link array, link list); written only by the object manager.
class RefVla {
public:
    const std::vector<Tag>& Get() const { return m_tags; }
    std::size_t size() const { return m_tags.size(); }
    bool empty() const { return m_tags.empty(); }
    Tag operator[](std::size_t i) const { return m_tags[i]; }
    auto begin() const { return m_tags.begin(); }
    auto end() const { return m_tags.end(); }

private:
    friend class Store;
    friend class ObjectStore;
    std::vector<Tag> m_tags;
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
