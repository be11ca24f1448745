/*
 * Tells whether a curve is circular or closed from its conic definition; a curve for which
 * CURVE_ask_conic answers false is neither.
 */
#include "fendrik/constraint.hpp"

#include <numbers>

#include "calvoro/curve.hpp"

namespace {

bool Conic(Tag curve, CURVE_conic_t* conic) { return CURVE_ask_conic(curve, conic); }

}  // namespace

bool CONSTRAINT_is_circular(Tag curve) {
    CURVE_conic_t conic;
    // The axes are compared exactly, without a tolerance.
    return Conic(curve, &conic) && conic.major == conic.minor;
}

bool CONSTRAINT_is_curve_closed(Tag curve) {
    CURVE_conic_t conic;
    return Conic(curve, &conic) && conic.end - conic.start >= 2.0 * std::numbers::pi - 1e-9;
}
