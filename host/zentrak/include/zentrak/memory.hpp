#pragma once
#include <cstddef>

namespace Orvik::Error {
// Raised when an allocation cannot be made; the allocators never answer null.
inline constexpr int SM_ERR_NO_MEMORY = 510001;
}  // namespace Orvik::Error

// The host's allocators. Every block, of any of them, is released with SM_free. A size of 0
// still gives a block of its own.
void* SM_alloc(std::size_t size);
// Keeps the block's contents up to the smaller size; on failure the old block stays valid.
void* SM_realloc(void* block, std::size_t size);
// For data that outlives the command that made it.
void* SM_alloc_persistent(std::size_t size);
void SM_free(void* block);
// A copy of the string from SM_alloc; no string copies to null.
char* SM_string_copy(const char* text);

namespace Orvik::Memory {

// A base for objects the host's memory holds: new takes the block from SM_alloc and delete gives
// it back with SM_free, so a constructor that raises releases its block before the error passes.
class CppMemory {
public:
    static void* operator new(std::size_t size) { return SM_alloc(size); }
    static void operator delete(void* block) noexcept { SM_free(block); }

protected:
    CppMemory() = default;
    ~CppMemory() = default;
};

}  // namespace Orvik::Memory
