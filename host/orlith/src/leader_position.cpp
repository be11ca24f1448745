/*
 * Finds the point on an object where a leader should attach, expressed in the space the matrix
 * maps into. An object with an anchor or point coordinates gives that single position, while
 * anything else is evaluated as a curve and the end nearer to the start point wins.
 */
#include "orlith/leader_position.hpp"

#include <cmath>

#include "calvoro/curve.hpp"
#include "molvane/facet.hpp"
#include "spindrel/evaluator.hpp"
#include "zentrak/error.hpp"

namespace {

Orvik::Math::Point3 InPlane(const TRIVEX_matrix_t& matrix, const double p[3]) {
    return TRIVEX_apply_matrix(matrix, {p[0], p[1], p[2]});
}

// The squared distance is enough for comparing two ends and spares a square root.
double Distance2(const Orvik::Math::Point3& a, const double b[3]) {
    return (a.x - b[0]) * (a.x - b[0]) + (a.y - b[1]) * (a.y - b[1]) + (a.z - b[2]) * (a.z - b[2]);
}

}  // namespace

void ANN_LEADER_compute_position_on_object(Tag object, const TRIVEX_matrix_t& matrix,
                                           const double start[3], double position[3]) {
    double anchor[3];
    Orvik::Math::Point3 found{};
    // The short circuit matters: point coordinates are asked for only when the facet query yields
    // no anchor.
    if (DMV_facet_ask_anchor(object, anchor) || POINT_ask_coordinates(object, anchor)) {
        found = InPlane(matrix, anchor);
    } else {
        EVC_owned_t owned;
        try {
            owned.reset(EVC_initialize(object));
        } catch (const Orvik::Error::Exception&) {
            // Only a failure to set up the evaluator is turned into this error; exceptions from
            // the later curve calls pass through unchanged.
            GM_RAISE(Orvik::Error::ANN_ERR_NO_LEADER_POSITION, "no leader position on object %u",
                     object);
        }
        EVC_evaluator_t evaluator = owned.get();
        // Curves that are neither bounded nor lines keep this 0 to 1 range.
        double range[2] = {0.0, 1.0};
        if (EVC_ask_curve_type(evaluator) == EVC_CURVE_BOUNDED)
            EVC_ask_curve_limits(evaluator, range);
        else if (EVC_ask_curve_type(evaluator) == EVC_CURVE_LINE)
            e7009(object, range);
        double ends[2][3];
        EVC_evaluate(evaluator, range[0], ends[0]);
        EVC_evaluate(evaluator, range[1], ends[1]);
        const Orvik::Math::Point3 first = InPlane(matrix, ends[0]);
        const Orvik::Math::Point3 second = InPlane(matrix, ends[1]);
        // The start point is compared with the mapped ends, so it must already be in the mapped
        // space. With squared distances 9 and 4 the second end is taken; a tie keeps the first.
        found = Distance2(second, start) < Distance2(first, start) ? second : first;
    }
    position[0] = found.x;
    position[1] = found.y;
    position[2] = found.z;
}
