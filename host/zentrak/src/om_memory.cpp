// Objects of one size class in blocks that grow geometrically, freed slots reused first.
#include "om_memory.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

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

// Each slot starts with a header naming its size class (0: a large object of its own), so that
// Free needs nothing but the address. It keeps the object aligned as operator new would.
constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr std::size_t kGrain = alignof(std::max_align_t);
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

struct Pools {
    std::array<Pool, kClasses> pools{};
};

// Never destroyed: objects are freed up to the end of the process, after statics have gone.
Pools& AllPools() {
    static Pools* pools = new Pools;
    return *pools;
}

std::size_t ClassOf(std::size_t size) { return (size + kHeader + kGrain - 1) / kGrain; }

}  // namespace

void* Allocate(std::size_t size) {
    const std::size_t cls = ClassOf(size);
    if (cls >= kClasses) {
        auto* slot = static_cast<std::byte*>(::operator new(size + kHeader));
        *reinterpret_cast<std::size_t*>(slot) = 0;
        return slot + kHeader;
    }
    Pool& pool = AllPools().pools[cls];
    std::byte* slot;
    if (pool.free) {
        slot = reinterpret_cast<std::byte*>(pool.free);
        pool.free = pool.free->next;
    } else {
        const std::size_t slotSize = cls * kGrain;
        if (static_cast<std::size_t>(pool.end - pool.next) < slotSize) {
            // Blocks are never given back: a freed slot is reused by the next object of its size.
            const std::size_t blockSize = std::max(pool.blockSize, slotSize);
            pool.next = static_cast<std::byte*>(::operator new(blockSize));
            pool.end = pool.next + blockSize;
            pool.blockSize = std::min(blockSize * 2, kLargestBlock);
        }
        slot = pool.next;
        pool.next += slotSize;
    }
    *reinterpret_cast<std::size_t*>(slot) = cls;
    return slot + kHeader;
}

void Free(void* memory) noexcept {
    if (!memory) return;
    std::byte* slot = static_cast<std::byte*>(memory) - kHeader;
    const std::size_t cls = *reinterpret_cast<std::size_t*>(slot);
    if (cls == 0) {
        ::operator delete(slot);
        return;
    }
    Pool& pool = AllPools().pools[cls];
    auto* freed = reinterpret_cast<FreeSlot*>(slot);
    freed->next = pool.free;
    pool.free = freed;
}

#endif

}  // namespace Orvik::OM::ObjectMemory
