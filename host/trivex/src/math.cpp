/*
 * Does the 3 x 3 matrix arithmetic and keeps a work coordinate matrix and a length tolerance for
 * the session. The matrix functions build a new result and leave their arguments alone. The two
 * settings sit in one State that a session reset replaces with its defaults.
 */
#include "trivex/math.hpp"

#include "zentrak/session.hpp"

namespace {

struct State {
    TRIVEX_matrix_t wcs = TRIVEX_identity_matrix();
    double lengthTolerance = 1e-6;
};

State& state() {
    static State s;
    return s;
}

void resetState() { state() = State{}; }

[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset(&resetState), true);

}  // namespace

TRIVEX_matrix_t TRIVEX_multiply_matrices(const TRIVEX_matrix_t& a, const TRIVEX_matrix_t& b) {
    TRIVEX_matrix_t product{};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            double sum = 0.0;
            // Row of a times column of b: for row 0, col 1 the sum is a.m[0] * b.m[1] + a.m[1] *
            // b.m[4] + a.m[2] * b.m[7].
            for (int k = 0; k < 3; ++k) sum += a.m[3 * row + k] * b.m[3 * k + col];
            product.m[3 * row + col] = sum;
        }
    }
    return product;
}

TRIVEX_matrix_t TRIVEX_transpose_matrix(const TRIVEX_matrix_t& matrix) {
    TRIVEX_matrix_t transposed{};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) transposed.m[3 * col + row] = matrix.m[3 * row + col];
    }
    return transposed;
}

TRIVEX_matrix_t MTX3_multiply_t(const TRIVEX_matrix_t& a, const TRIVEX_matrix_t& b) {
    // For a rotation matrix the transpose is the inverse, so with such an a the product applies b
    // and then undoes a.
    return TRIVEX_multiply_matrices(TRIVEX_transpose_matrix(a), b);
}

Orvik::Math::Point3 TRIVEX_apply_matrix(const TRIVEX_matrix_t& matrix,
                                        const Orvik::Math::Point3& point) {
    const double* m = matrix.m;
    return {m[0] * point.x + m[1] * point.y + m[2] * point.z,
            m[3] * point.x + m[4] * point.y + m[5] * point.z,
            m[6] * point.x + m[7] * point.y + m[8] * point.z};
}

TRIVEX_matrix_t TRIVEX_ask_wcs_matrix() { return state().wcs; }

void TRIVEX_set_wcs_matrix_for_test(const TRIVEX_matrix_t& matrix) { state().wcs = matrix; }

double EQ_ask_length_tolerance() { return state().lengthTolerance; }

void EQ_set_length_tolerance_for_test(double tolerance) { state().lengthTolerance = tolerance; }
