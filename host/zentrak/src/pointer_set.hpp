#pragma once
// A set of addresses in one open-addressing block: no heap node per entry, so making and deleting
// many objects costs no allocation here. Internal to zentrak.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvik::OM {

class PointerSet {
public:
    bool contains(const void* pointer) const {
        if (!pointer || m_slots.empty()) return false;
        for (std::size_t i = Home(pointer);; i = (i + 1) & Mask()) {
            if (m_slots[i] == pointer) return true;
            if (!m_slots[i]) return false;
        }
    }
    void insert(const void* pointer) {
        if (!pointer || contains(pointer)) return;
        if ((m_count + 1) * 2 > m_slots.size()) Rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        Place(pointer);
        ++m_count;
    }
    void erase(const void* pointer) {
        if (!pointer || m_slots.empty()) return;
        std::size_t gap = Home(pointer);
        while (m_slots[gap] != pointer) {
            if (!m_slots[gap]) return;
            gap = (gap + 1) & Mask();
        }
        // Later entries of the probe run move back into the gap, so lookups need no markers.
        for (std::size_t i = (gap + 1) & Mask(); m_slots[i]; i = (i + 1) & Mask()) {
            const std::size_t home = Home(m_slots[i]);
            const bool stays = gap <= i ? (home > gap && home <= i) : (home > gap || home <= i);
            if (stays) continue;
            m_slots[gap] = m_slots[i];
            gap = i;
        }
        m_slots[gap] = nullptr;
        --m_count;
    }
    void reserve(std::size_t count) {
        std::size_t size = m_slots.empty() ? 16 : m_slots.size();
        while (count * 2 > size) size *= 2;
        if (size > m_slots.size()) Rehash(size);
    }
    void clear() {
        m_slots.clear();
        m_count = 0;
    }
    std::size_t size() const { return m_count; }

private:
    std::size_t Mask() const { return m_slots.size() - 1; }
    std::size_t Home(const void* pointer) const {
        // Objects lie side by side in blocks: the multiplication spreads a run of addresses.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
        return static_cast<std::size_t>(((bits >> 3) * 0x9E3779B97F4A7C15ull) >> 32) & Mask();
    }
    void Place(const void* pointer) {
        std::size_t i = Home(pointer);
        while (m_slots[i]) i = (i + 1) & Mask();
        m_slots[i] = pointer;
    }
    void Rehash(std::size_t size) {
        std::vector<const void*> old = std::move(m_slots);
        m_slots.assign(size, nullptr);
        for (const void* pointer : old)
            if (pointer) Place(pointer);
    }

    std::vector<const void*> m_slots;  // a power of two in size, at most half full
    std::size_t m_count = 0;
};

}  // namespace Orvik::OM
