#pragma once
// Where objects live. Objects of one size are carved one after another out of large blocks, with
// nothing else between them: the objects a loop makes in turn (the cells of a table) lie side by
// side in the order they were made, so a pass over them reads memory in order instead of hopping
// between heap blocks left by other allocations. Internal to zentrak.
#include <cstddef>

namespace Orvik::OM::ObjectMemory {

// Memory for an object of `size` bytes, aligned like operator new's.
void* Allocate(std::size_t size);
// Gives back what Allocate gave; null is ignored.
void Free(void* memory) noexcept;

}  // namespace Orvik::OM::ObjectMemory
