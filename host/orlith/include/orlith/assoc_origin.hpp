#pragma once
// Associative origins of annotations: an origin that follows the objects it is associated with.
// The stand-in stores the associated objects with the annotation; where the origin lands on them
// is the host's.
#include <cstdint>

#include "zentrak/tag.hpp"

inline constexpr std::int32_t ASSOC_ORIGIN_NONE = 0;
// Follows the associated objects; with none the origin is not associative.
inline constexpr std::int32_t ASSOC_ORIGIN_OBJECTS = 1;
inline constexpr int ASSOC_MAX_OBJECTS = 4;

// Handed out by ANNOT_annotation::ask_origin_data; the second 32-bit field names the annotation
// the data belongs to.
struct ASSOC_point_data_s {
    std::int32_t type;
    Tag annotation;
    std::int32_t nm_objects;
    Tag objects[ASSOC_MAX_OBJECTS];
};
