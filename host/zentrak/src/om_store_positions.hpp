#pragma once
// Where each referrer stands in a long referrer list (a view that every group record refers to):
// one entry per reference, by open addressing in one block at most half full. Finding a
// referrer's entry reads a line or two of that block, where a hashed node per referrer cost its
// bucket and the node, and a pass over every entry (a squeeze) reads the block in order.
// Internal to zentrak.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "zentrak/flat_index.hpp"
#include "zentrak/om.hpp"

namespace Orvik::OM {

class PositionTable {
public:
    static constexpr std::uint32_t kNone = ~0u;

    // A referrer that refers more than once has an entry for each of its positions; all of them
    // lie in the probe run from its home.
    void Add(Tag referrer, std::uint32_t at) {
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        Place({referrer, at});
        ++m_count;
    }
    // The referrer's latest position, kNone without one.
    std::uint32_t Last(Tag referrer) const {
        std::uint32_t last = kNone;
        if (m_slots.empty()) return last;
        for (std::size_t i = Home(referrer); m_slots[i].referrer; i = Next(i))
            if (m_slots[i].referrer == referrer && (last == kNone || m_slots[i].at > last))
                last = m_slots[i].at;
        return last;
    }
    // The referrer's positions, in no order.
    void Collect(Tag referrer, std::vector<std::uint32_t>& at) const {
        if (m_slots.empty()) return;
        for (std::size_t i = Home(referrer); m_slots[i].referrer; i = Next(i))
            if (m_slots[i].referrer == referrer) at.push_back(m_slots[i].at);
    }
    void Remove(Tag referrer, std::uint32_t at) {
        if (m_slots.empty()) return;
        std::size_t gap = Home(referrer);
        while (m_slots[gap].referrer != referrer || m_slots[gap].at != at) {
            if (!m_slots[gap].referrer) return;
            gap = Next(gap);
        }
        EraseSlot(
            m_slots, gap, [](const Slot& slot) { return slot.referrer != NULL_TAG; },
            [this](const Slot& slot) { return Home(slot.referrer); });
        --m_count;
    }
    // Every entry's position rewritten by f (a squeeze moves them down).
    template <class F>
    void ForEachPosition(F&& f) {
        for (Slot& slot : m_slots)
            if (slot.referrer) slot.at = f(slot.at);
    }
    void Clear() {
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_count = 0;
    }

private:
    struct Slot {
        Tag referrer = NULL_TAG;
        std::uint32_t at = 0;
    };
    // Eight neighbouring tags share a run of eight slots (a line), and the runs are spread over
    // the block: the group records that a refresh deletes and makes anew come with neighbouring
    // tags, so taking out or adding one after another reads a line for eight of them, not one
    // each, while tags far apart still scatter.
    static constexpr unsigned kRunBits = 3;
    std::size_t Home(Tag referrer) const {
        const std::uint64_t run = std::uint64_t{referrer >> kRunBits} * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>((run >> m_shift) & ~std::uint64_t{(1u << kRunBits) - 1}) |
               (referrer & ((1u << kRunBits) - 1));
    }
    std::size_t Next(std::size_t i) const { return (i + 1) & (m_slots.size() - 1); }
    void Place(Slot slot) {
        std::size_t i = Home(slot.referrer);
        while (m_slots[i].referrer) i = Next(i);
        m_slots[i] = slot;
    }
    void Grow() {
        std::vector<Slot> old(m_slots.empty() ? 64 : m_slots.size() * 2);
        old.swap(m_slots);
        m_shift = 64 - static_cast<unsigned>(std::countr_zero(m_slots.size()));
        for (const Slot& slot : old)
            if (slot.referrer) Place(slot);
    }

    std::vector<Slot> m_slots;
    std::uint32_t m_count = 0;
    unsigned m_shift = 64;
};

}  // namespace Orvik::OM
