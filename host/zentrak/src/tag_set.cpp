/*
 * Keeps a set of tags that remembers insertion order. A vector holds the tags in order and an
 * index maps each tag to its slot there; removal leaves a NULL_TAG hole, which the readers skip
 * and Compact squeezes out. NULL_TAG can therefore never be a member.
 */
#include "zentrak/tag_set.hpp"

#include <cstring>

#include "zentrak/host_class.hpp"
#include "zentrak/memory.hpp"

namespace Orvik::OM {

constinit ClassId TagSetClassId = 0;

namespace {

const HostClassRegistrations registration{TagSet::Register()};

}  // namespace

TagSet::TagSet(int value, void* pointer) : TaggedObject(value, pointer) {}
TagSet::~TagSet() = default;

ClassRegistrant* TagSet::Register() {
    return new ClassRegistrant(
        "Orvik::OM::TagSet", 0, nullptr, TagSetClassId, TRANSIENT_NUMBER_BASE, CLASS_TRANSIENT, 0,
        nullptr, "Orvik::OM::TaggedObject", "Orvik::OM", 0, nullptr, 1, &CreateHostObject<TagSet>,
        &HostObjectSize<TagSet>, nullptr, nullptr);
}

bool TagSet::Insert(Tag tag) {
    if (tag == NULL_TAG || m_index.Contains(tag)) return false;
    m_index.Set(tag, static_cast<std::uint32_t>(m_order.size()));
    m_order.push_back(tag);
    return true;
}

bool TagSet::Remove(Tag tag) {
    const std::uint32_t* at = m_index.Find(tag);
    if (!at) return false;
    // The slot is cleared before the erase, because the position is read through a pointer into
    // the index.
    m_order[*at] = NULL_TAG;
    m_index.Erase(tag);
    // Holes are squeezed out once they are the majority, so removals stay O(1) amortised.
    if (m_order.size() > 16 && m_index.Size() * 2 < m_order.size()) Compact();
    return true;
}

// Runs with 17 slots and 8 members (16 < 17) but not with 9 (18). Every tag left in the order must
// be in the index, since the lookup result is written through unchecked.
void TagSet::Compact() {
    std::vector<Tag> order;
    order.reserve(m_index.Size());
    for (const Tag tag : m_order) {
        if (tag == NULL_TAG) continue;
        *m_index.Find(tag) = static_cast<std::uint32_t>(order.size());
        order.push_back(tag);
    }
    m_order = std::move(order);
}

std::vector<Tag> TagSet::AskMembers() const {
    std::vector<Tag> members;
    members.reserve(m_index.Size());
    for (const Tag tag : m_order) {
        if (tag != NULL_TAG) members.push_back(tag);
    }
    return members;
}

// The array comes from SM_alloc and passes to the caller; an empty set gives a null pointer and 0.
int TagSet::AskMembers(Tag** members) const {
    const std::vector<Tag> all = AskMembers();
    *members = nullptr;
    if (all.empty()) return 0;
    *members = static_cast<Tag*>(SM_alloc(all.size() * sizeof(Tag)));
    std::memcpy(*members, all.data(), all.size() * sizeof(Tag));
    return static_cast<int>(all.size());
}

TagSet* TagSetFactory::object(Tag part) {
    // NULL_TAG means the current creation part; the scope must outlive the creation below.
    const CreationPartScope scope(part == NULL_TAG ? OM_ask_creation_part() : part);
    return static_cast<TagSet*>(ObjectFactory::CreateObject(TagSetClassId, 1, nullptr));
}

}  // namespace Orvik::OM
