#pragma once
#include <cstdint>

// A persistent object's identity: 32 bits, 0 is no object, never reused within a session.
using Tag = std::uint32_t;
inline constexpr Tag NULL_TAG = 0;
