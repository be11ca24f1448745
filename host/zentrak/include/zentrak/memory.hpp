#pragma once
#include <cstddef>
#include <utility>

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

// A block from the host's allocators held for one scope: given back with SM_free on every way
// out unless released to the caller. `Out` lends the slot to a function that fills it in.
template <class T>
class SmBlock {
public:
    SmBlock() = default;
    explicit SmBlock(T* block) noexcept : m_block(block) {}
    SmBlock(const SmBlock&) = delete;
    SmBlock& operator=(const SmBlock&) = delete;
    ~SmBlock() { SM_free(m_block); }

    T* get() const noexcept { return m_block; }
    T& operator*() const noexcept { return *m_block; }
    T* operator->() const noexcept { return m_block; }
    T& operator[](std::size_t index) const noexcept { return m_block[index]; }
    explicit operator bool() const noexcept { return m_block != nullptr; }
    T* release() noexcept { return std::exchange(m_block, nullptr); }
    void reset(T* block = nullptr) noexcept { SM_free(std::exchange(m_block, block)); }
    T** Out() noexcept {
        reset();
        return &m_block;
    }

private:
    T* m_block = nullptr;
};

// n elements' worth of SM_alloc, held.
template <class T>
SmBlock<T> SmAllocate(std::size_t count) {
    return SmBlock<T>(static_cast<T*>(SM_alloc(count * sizeof(T))));
}

}  // namespace Orvik::Memory
