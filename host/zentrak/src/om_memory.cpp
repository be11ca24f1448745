// Objects of one size class in blocks that grow geometrically, freed slots reused first.
#include "om_memory.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZENTRAK_OBJECTS_ON_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZENTRAK_OBJECTS_ON_PLAIN_HEAP 1
#endif
#endif

namespace Orvik::OM::ObjectMemory {

#if defined(ZENTRAK_OBJECTS_ON_PLAIN_HEAP)

// The address sanitizer checks each heap block on its own: give it one per object.
void* Allocate(std::size_t size) { return ::operator new(size); }
void Free(void* memory) noexcept { ::operator delete(memory); }

#else

namespace {

// A slot holds nothing but its object: Free finds the size class from the block the address lies
// in, so that a cell's slot is as large as the cell, not a header larger. Objects larger than the
// largest class are heap blocks of their own, in no block. Blocks start on a cache line, so an
// object whose size is a multiple of the line takes exactly that many lines.
constexpr std::size_t kGrain = alignof(std::max_align_t);
constexpr std::align_val_t kLine{64};
constexpr std::size_t kClasses = 256;  // slots up to 4 KB
constexpr std::size_t kFirstBlock = 4096;
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

struct FreeSlot {
    FreeSlot* next;
};

struct Pool {
    FreeSlot* free = nullptr;
    std::byte* next = nullptr;
    std::byte* end = nullptr;
    std::size_t blockSize = kFirstBlock;
};

struct Block {
    std::uintptr_t start;
    std::uintptr_t end;
    std::size_t cls;
};

struct Pools {
    std::array<Pool, kClasses> pools{};
    // Every block ever made, by address: blocks are few (they grow geometrically) and never
    // given back.
    std::vector<Block> blocks;
};

// Never destroyed: objects are freed up to the end of the process, after statics have gone.
Pools& AllPools() {
    static Pools* pools = new Pools;
    return *pools;
}

std::size_t ClassOf(std::size_t size) {
    return (std::max<std::size_t>(size, 1) + kGrain - 1) / kGrain;
}

// The size class of the slot at address, 0 when no block holds it.
std::size_t ClassAt(const Pools& all, const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    const auto after =
        std::upper_bound(all.blocks.begin(), all.blocks.end(), at,
                         [](std::uintptr_t a, const Block& b) { return a < b.start; });
    if (after == all.blocks.begin()) return 0;
    const Block& block = *std::prev(after);
    return at < block.end ? block.cls : 0;
}

}  // namespace

void* Allocate(std::size_t size) {
    const std::size_t cls = ClassOf(size);
    if (cls >= kClasses) return ::operator new(size);
    Pools& all = AllPools();
    Pool& pool = all.pools[cls];
    if (pool.free) {
        void* slot = pool.free;
        pool.free = pool.free->next;
        return slot;
    }
    const std::size_t slotSize = cls * kGrain;
    if (static_cast<std::size_t>(pool.end - pool.next) < slotSize) {
        // Blocks are never given back: a freed slot is reused by the next object of its size.
        const std::size_t blockSize = std::max(pool.blockSize, slotSize);
        all.blocks.reserve(all.blocks.size() + 1);
        auto* block = static_cast<std::byte*>(::operator new(blockSize, kLine));
        const Block entry{reinterpret_cast<std::uintptr_t>(block),
                          reinterpret_cast<std::uintptr_t>(block) + blockSize, cls};
        all.blocks.insert(
            std::upper_bound(all.blocks.begin(), all.blocks.end(), entry,
                             [](const Block& a, const Block& b) { return a.start < b.start; }),
            entry);
        pool.next = block;
        pool.end = block + blockSize;
        pool.blockSize = std::min(blockSize * 2, kLargestBlock);
    }
    void* slot = pool.next;
    pool.next += slotSize;
    return slot;
}

void Free(void* memory) noexcept {
    if (!memory) return;
    Pools& all = AllPools();
    const std::size_t cls = ClassAt(all, memory);
    if (cls == 0) {
        ::operator delete(memory);
        return;
    }
    Pool& pool = all.pools[cls];
    auto* freed = static_cast<FreeSlot*>(memory);
    freed->next = pool.free;
    pool.free = freed;
}

#endif

}  // namespace Orvik::OM::ObjectMemory
