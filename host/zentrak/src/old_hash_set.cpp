/*
 * Implements a set of object pointers with caller-supplied equality and hash functions. Members
 * stay in insertion order in one vector, while the buckets hold only indices into it, so growing
 * rebuilds the buckets and leaves the members alone. The factory must supply the functions and at
 * least one bucket before any lookup or insert.
 */
#include "zentrak/old_hash_set.hpp"

#include <cstdint>
#include <cstring>
#include <functional>

#include "zentrak/host_class.hpp"
#include "zentrak/memory.hpp"

namespace Orvik::OM {

constinit ClassId OldHashSetClassId = 0;

namespace {

const HostClassRegistrations registration{OldHashSet::Register()};

}  // namespace

OldHashSet::OldHashSet(int value, void* pointer) : TaggedObject(value, pointer) {}
OldHashSet::~OldHashSet() = default;

ClassRegistrant* OldHashSet::Register() {
    return new ClassRegistrant(
        "Orvik::OM::OldHashSet", 0, nullptr, OldHashSetClassId, TRANSIENT_NUMBER_BASE + 2,
        CLASS_TRANSIENT, 0, nullptr, "Orvik::OM::TaggedObject", "Orvik::OM", 0, nullptr, 1,
        &CreateHostObject<OldHashSet>, &HostObjectSize<OldHashSet>, nullptr, nullptr);
}

std::size_t OldHashSet::Bucket(const void* object) const {
    return m_hash(object) % m_buckets.size();
}

// Only one bucket is searched, so objects that compare equal must also hash equal.
bool OldHashSet::IsMember(const void* object) const {
    if (!object) return false;
    for (std::size_t index : m_buckets[Bucket(object)])
        if (m_equal(m_members[index], object)) return true;
    return false;
}

bool OldHashSet::Insert(void* object) {
    if (!object || IsMember(object)) return false;
    m_members.push_back(object);
    m_buckets[Bucket(object)].push_back(m_members.size() - 1);
    // The bucket count grows with the members, so a lookup stays O(1) however many there are.
    if (m_members.size() > 2 * m_buckets.size()) Grow();
    return true;
}

void OldHashSet::Grow() {
    // The old indices are dropped because a new bucket count changes the remainders: hash 10 is in
    // bucket 2 of 4 but 10 of 16. From one bucket, the third member (3 > 2) brings four, the ninth
    // (9 > 8) sixteen.
    m_buckets.assign(m_buckets.size() * 4, {});
    for (std::size_t i = 0; i < m_members.size(); ++i) m_buckets[Bucket(m_members[i])].push_back(i);
}

// The caller receives its own array from SM_alloc, or null and 0 for an empty set.
int OldHashSet::AskMembers(void*** members) const {
    *members = nullptr;
    if (m_members.empty()) return 0;
    *members = static_cast<void**>(SM_alloc(m_members.size() * sizeof(void*)));
    std::memcpy(*members, m_members.data(), m_members.size() * sizeof(void*));
    return static_cast<int>(m_members.size());
}

OldHashSet* OldHashSetFactory::object(Tag part, OldHashEquality memberEqual, OldHashEquality,
                                      OldHashFunction memberHash, OldHashFunction, int buckets) {
    if (!memberEqual || !memberHash) GM_INTERNAL("OldHashSetFactory: no equality or hash");
    // Must be in place before CreateObject, which is not passed the part.
    const CreationPartScope scope(part != NULL_TAG ? part : OM_ask_creation_part());
    auto* set =
        static_cast<OldHashSet*>(ObjectFactory::CreateObject(OldHashSetClassId, 1, nullptr));
    set->m_equal = memberEqual;
    set->m_hash = memberHash;
    set->m_buckets.assign(static_cast<std::size_t>(buckets > 0 ? buckets : 1), {});
    return set;
}

}  // namespace Orvik::OM

std::size_t MACH_hash_address_unbounded(const void* address) {
    return std::hash<std::uintptr_t>{}(reinterpret_cast<std::uintptr_t>(address));
}
