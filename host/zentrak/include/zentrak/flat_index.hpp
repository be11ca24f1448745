#pragma once
// Keys (tags or addresses; the zero key is never one) to small values by open addressing in one
// block, at most half full: making, finding and removing an entry costs no heap node, so a table
// of many entries is cheap to build, walk and free.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace Orvik::OM {

// Empties slot `gap` of an open-addressed table probed linearly (its size a power of two): the
// later entries of the probe run move back into the gap, so lookups need no markers. An entry
// stays unless its home lies cyclically in (gap, i].
template <class Slot, class IsUsed, class HomeOf>
void EraseSlot(std::vector<Slot>& slots, std::size_t gap, IsUsed used, HomeOf home) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = (gap + 1) & mask; used(slots[i]); i = (i + 1) & mask) {
        const std::size_t at = home(slots[i]);
        const bool stays = gap <= i ? (at > gap && at <= i) : (at > gap || at <= i);
        if (stays) continue;
        slots[gap] = slots[i];
        gap = i;
    }
    slots[gap] = Slot{};
}

struct NoValue {};

template <typename Key, typename Value = NoValue>
class FlatIndex {
public:
    const Value* Find(Key key) const {
        if (key == Key{} || m_slots.empty()) return nullptr;
        for (std::size_t i = Home(key);; i = Next(i)) {
            if (m_slots[i].key == key) return &m_slots[i].value;
            if (m_slots[i].key == Key{}) return nullptr;
        }
    }
    Value* Find(Key key) { return const_cast<Value*>(std::as_const(*this).Find(key)); }
    bool Contains(Key key) const { return Find(key) != nullptr; }
    // The key's value becomes the one given; false when the key was there already.
    bool Set(Key key, Value value = {}) {
        if (key == Key{}) return false;
        if (Value* found = Find(key)) {
            *found = value;
            return false;
        }
        if ((m_count + 1) * 2 > m_slots.size()) Rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        Place(key, value);
        ++m_count;
        return true;
    }
    bool Erase(Key key) {
        if (key == Key{} || m_slots.empty()) return false;
        std::size_t gap = Home(key);
        while (m_slots[gap].key != key) {
            if (m_slots[gap].key == Key{}) return false;
            gap = Next(gap);
        }
        EraseSlot(
            m_slots, gap, [](const Slot& slot) { return slot.key != Key{}; },
            [this](const Slot& slot) { return Home(slot.key); });
        --m_count;
        return true;
    }
    void Reserve(std::size_t count) {
        std::size_t size = m_slots.empty() ? 16 : m_slots.size();
        while (count * 2 > size) size *= 2;
        if (size > m_slots.size()) Rehash(size);
    }
    void Clear() {
        m_slots.clear();
        m_count = 0;
    }
    std::size_t Size() const { return m_count; }

private:
    struct Slot {
        Key key{};
        [[no_unique_address]] Value value{};
    };
    std::size_t Mask() const { return m_slots.size() - 1; }
    std::size_t Next(std::size_t at) const { return (at + 1) & Mask(); }
    std::size_t Spread(std::uint64_t bits) const {
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & Mask();
    }
    // Keys come in runs; the multiplication spreads a run over the whole table. Objects lie side
    // by side in blocks and are made and freed in runs: the eight lines of 512 bytes of them
    // share eight slots (one line), one slot a line, and those runs of slots are spread.
    static constexpr unsigned kLineBits = 6, kRunBits = 3;
    std::size_t Home(Key key) const {
        if constexpr (std::is_pointer_v<Key>) {
            const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
            const std::size_t run =
                Spread(address >> (kLineBits + kRunBits)) & ~((std::size_t{1} << kRunBits) - 1);
            return run | ((address >> kLineBits) & ((std::size_t{1} << kRunBits) - 1));
        } else {
            return Spread(static_cast<std::uint64_t>(key));
        }
    }
    void Place(Key key, Value value) {
        std::size_t i = Home(key);
        while (m_slots[i].key != Key{}) i = Next(i);
        m_slots[i] = {key, value};
    }
    void Rehash(std::size_t size) {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(size, Slot{});
        for (const Slot& slot : old)
            if (slot.key != Key{}) Place(slot.key, slot.value);
    }

    std::vector<Slot> m_slots;  // a power of two in size
    std::size_t m_count = 0;
};

}  // namespace Orvik::OM
