#pragma once
// The object manager's older hash set of objects, with the equality and hash functions its
// maker gives. Transient; deleted with OM_delete_object like any object.
#include <cstddef>
#include <vector>

#include "zentrak/om.hpp"

namespace Orvik::OM {

extern ClassId OldHashSetClassId;

using OldHashEquality = bool (*)(const void* a, const void* b);
using OldHashFunction = std::size_t (*)(const void* object);

class OldHashSet : public TaggedObject {
public:
    OldHashSet(int value, void* pointer);
    ~OldHashSet() override;
    static ClassRegistrant* Register();

    bool IsMember(const void* object) const;
    // False when an equal object is a member already (null is never one).
    bool Insert(void* object);
    int Count() const { return static_cast<int>(m_members.size()); }
    // The members in insertion order, in an SM_alloc array the caller frees with SM_free; null
    // when empty.
    int AskMembers(void*** members) const;

private:
    friend class OldHashSetFactory;
    std::size_t Bucket(const void* object) const;
    void Grow();
    OldHashEquality m_equal = nullptr;
    OldHashFunction m_hash = nullptr;
    std::vector<std::vector<std::size_t>> m_buckets;  // indexes into m_members
    std::vector<void*> m_members;
};

class OldHashSetFactory {
public:
    // The first equality and hash functions serve members, the second keys; this host uses one
    // pair for both, so they must agree.
    static OldHashSet* object(Tag part, OldHashEquality memberEqual, OldHashEquality keyEqual,
                              OldHashFunction memberHash, OldHashFunction keyHash, int buckets);
};

}  // namespace Orvik::OM

// A hash of the address itself, over all its bits.
std::size_t MACH_hash_address_unbounded(const void* address);
