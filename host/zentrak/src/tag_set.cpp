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

std::size_t TagSet::Home(Tag tag) const {
    // Tags come in runs; the multiplication spreads a run over the whole table.
    return static_cast<std::size_t>((tag * 0x9E3779B1u) >> (32 - m_bits));
}

const TagSet::Slot* TagSet::Find(Tag tag) const {
    if (tag == NULL_TAG || m_slots.empty()) return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = Home(tag);; i = (i + 1) & mask) {
        if (m_slots[i].tag == tag) return &m_slots[i];
        if (m_slots[i].tag == NULL_TAG) return nullptr;
    }
}

TagSet::Slot* TagSet::Find(Tag tag) {
    return const_cast<Slot*>(static_cast<const TagSet*>(this)->Find(tag));
}

void TagSet::Place(Tag tag, std::uint32_t at) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = Home(tag);
    while (m_slots[i].tag != NULL_TAG) i = (i + 1) & mask;
    m_slots[i] = {tag, at};
}

void TagSet::Grow() {
    std::vector<Slot> old = std::move(m_slots);
    m_bits = m_bits == 0 ? 4 : m_bits + 1;
    m_slots.assign(std::size_t{1} << m_bits, Slot{NULL_TAG, 0});
    for (const Slot& slot : old)
        if (slot.tag != NULL_TAG) Place(slot.tag, slot.at);
}

bool TagSet::Insert(Tag tag) {
    if (tag == NULL_TAG || Find(tag)) return false;
    if ((m_count + 1) * 2 > m_slots.size()) Grow();
    Place(tag, static_cast<std::uint32_t>(m_order.size()));
    ++m_count;
    m_order.push_back(tag);
    return true;
}

bool TagSet::Remove(Tag tag) {
    Slot* found = Find(tag);
    if (!found) return false;
    m_order[found->at] = NULL_TAG;
    // Later slots of the probe run move back into the gap, so lookups never need markers.
    const std::size_t mask = m_slots.size() - 1;
    std::size_t gap = static_cast<std::size_t>(found - m_slots.data());
    for (std::size_t i = (gap + 1) & mask; m_slots[i].tag != NULL_TAG; i = (i + 1) & mask) {
        const std::size_t home = Home(m_slots[i].tag);
        // The slot may fill the gap unless its home lies cyclically in (gap, i].
        const bool stays = gap <= i ? (home > gap && home <= i) : (home > gap || home <= i);
        if (stays) continue;
        m_slots[gap] = m_slots[i];
        gap = i;
    }
    m_slots[gap] = {NULL_TAG, 0};
    --m_count;
    // Holes are squeezed out once they are the majority, so removals stay O(1) amortised.
    if (m_order.size() > 16 && m_count * 2 < m_order.size()) Compact();
    return true;
}

void TagSet::Compact() {
    std::vector<Tag> order;
    order.reserve(m_count);
    for (const Tag tag : m_order) {
        if (tag == NULL_TAG) continue;
        Find(tag)->at = static_cast<std::uint32_t>(order.size());
        order.push_back(tag);
    }
    m_order = std::move(order);
}

std::vector<Tag> TagSet::AskMembers() const {
    std::vector<Tag> members;
    members.reserve(m_count);
    for (const Tag tag : m_order) {
        if (tag != NULL_TAG) members.push_back(tag);
    }
    return members;
}

int TagSet::AskMembers(Tag** members) const {
    const std::vector<Tag> all = AskMembers();
    *members = nullptr;
    if (all.empty()) return 0;
    *members = static_cast<Tag*>(SM_alloc(all.size() * sizeof(Tag)));
    std::memcpy(*members, all.data(), all.size() * sizeof(Tag));
    return static_cast<int>(all.size());
}

TagSet* TagSetFactory::object(Tag part) {
    const CreationPartScope scope(part == NULL_TAG ? OM_ask_creation_part() : part);
    return static_cast<TagSet*>(ObjectFactory::CreateObject(TagSetClassId, 1, nullptr));
}

}  // namespace Orvik::OM
