#pragma once
#include "zentrak/tag.hpp"

namespace Orvik::Error {
inline constexpr int OCC_ERR_NOT_OCCURRENCED = 660101;
inline constexpr int OCC_ERR_ALREADY_OCCURRENCE = 660102;
}  // namespace Orvik::Error

// The occurrence service. An object made occurrenced may have occurrences: objects that stand
// for it in assemblies. What it knows lasts until the session resets; every answer is one
// look-up.

// Tells the service that the object (a live object, else the deleted-tag error) is made
// occurrenced. Telling it again changes nothing.
void OCC_made_occurrenced(Tag object);
bool OCC_is_made_occurrenced(Tag object);

// Records the occurrence as one of the prototype. Both must be live and distinct (else the
// deleted-tag or bad-object error); the prototype must have been made occurrenced
// (OCC_ERR_NOT_OCCURRENCED) and the occurrence must not already be one
// (OCC_ERR_ALREADY_OCCURRENCE).
void OCC_make_occurrence_for_test(Tag prototype, Tag occurrence);
bool OCC_is_occurrence(Tag object);
// The prototype of an occurrence; any other tag answers itself.
Tag OCC_ask_prototype(Tag object);
