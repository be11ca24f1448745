#include "zentrak/memory.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zentrak/error.hpp"

namespace {

// A size beyond PTRDIFF_MAX is a negative count converted by the caller; refuse it before the
// C library sees it.
std::size_t Checked(std::size_t size) {
    if (size > static_cast<std::size_t>(PTRDIFF_MAX)) {
        GM_RAISE(Orvik::Error::SM_ERR_NO_MEMORY, "cannot allocate %zu bytes", size);
    }
    return size == 0 ? 1 : size;
}

void* Succeeded(void* block, std::size_t size) {
    if (!block) GM_RAISE(Orvik::Error::SM_ERR_NO_MEMORY, "cannot allocate %zu bytes", size);
    return block;
}

}  // namespace

void* SM_alloc(std::size_t size) { return Succeeded(std::malloc(Checked(size)), size); }

void* SM_realloc(void* block, std::size_t size) {
    return Succeeded(std::realloc(block, Checked(size)), size);
}

void* SM_alloc_persistent(std::size_t size) { return SM_alloc(size); }

void SM_free(void* block) { std::free(block); }

char* SM_string_copy(const char* text) {
    if (!text) return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    return static_cast<char*>(std::memcpy(SM_alloc(size), text, size));
}
