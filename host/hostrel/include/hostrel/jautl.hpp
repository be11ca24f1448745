#pragma once
#include "zentrak/tag.hpp"

// Automation utilities of parts: walks over a part's objects by kind.

// The kind of every displayable entity (tables, sections, rows, columns, notes, ...).
inline constexpr int JAUTL_KIND_DISPLAYABLE = 25;

namespace Orvik::Error {
inline constexpr int JAUTL_ERR_BAD_KIND = 640201;
}  // namespace Orvik::Error

// Steps *tag to the part's next object of the kind, in the order they were made (start with 0);
// writes 0 at the end. Deleted objects are passed over. The state is the caller's enumeration
// state; this host keeps everything it needs in the tag. A kind other than 25 is refused.
void JAUTL_PART__type_enumerate(Tag part, int kind, Tag* tag, void* state);
