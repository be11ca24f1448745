#pragma once
// Where a leader ends on an object.
#include "trivex/math.hpp"
#include "zentrak/tag.hpp"

namespace Orvik::Error {
inline constexpr int ANN_ERR_NO_LEADER_POSITION = 610301;
}  // namespace Orvik::Error

// The point of the object a leader from start (in the plane of matrix, the rows of which are the
// plane's axes in part space) would end on, in that plane: a facet's anchor, a point's place, a
// curve's point nearest the start among its ends. Other objects raise
// ANN_ERR_NO_LEADER_POSITION.
void ANN_LEADER_compute_position_on_object(Tag object, const TRIVEX_matrix_t& matrix,
                                           const double start[3], double position[3]);
