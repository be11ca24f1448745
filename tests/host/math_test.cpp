/*
 * Checks matrix products, transposes, point arithmetic and two session settings against values
 * worked out by hand. The two quarter turns serve as operands because they do not commute, so
 * swapped factors or a swapped transpose show up as a different axis.
 */
#include <cmath>

#include "host_fixture.hpp"
#include "trivex/math.hpp"

namespace {

using Orvik::Math::Point3;

// Quarter turn about z, and about x.
constexpr TRIVEX_matrix_t kTurnZ = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};
constexpr TRIVEX_matrix_t kTurnX = {{1, 0, 0, 0, 0, -1, 0, 1, 0}};

void expectPoint(const Point3& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

class TrivexTest : public HostTest {};

TEST_F(TrivexTest, ProductAppliesRightFactorFirst) {
    const Point3 p{1, 0, 0};
    // x axis turned about z gives y, then about x gives z.
    expectPoint(TRIVEX_apply_matrix(TRIVEX_multiply_matrices(kTurnX, kTurnZ), p), 0, 0, 1);
    // With the factors swapped, the turn about x comes first and leaves the x axis alone, then the
    // turn about z takes it to y.
    expectPoint(TRIVEX_apply_matrix(TRIVEX_multiply_matrices(kTurnZ, kTurnX), p), 0, 1, 0);
}

TEST_F(TrivexTest, TransposeUndoesARotation) {
    const TRIVEX_matrix_t m = TRIVEX_multiply_matrices(kTurnX, kTurnZ);
    const TRIVEX_matrix_t back = TRIVEX_multiply_matrices(TRIVEX_transpose_matrix(m), m);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(back.m[i], TRIVEX_identity_matrix().m[i], 1e-12);
    expectPoint(TRIVEX_apply_matrix(TRIVEX_transpose_matrix(kTurnZ), {0, 1, 0}), 1, 0, 0);
}

TEST_F(TrivexTest, PointArithmetic) {
    expectPoint(Point3{1, 2, 3} + Point3{4, 5, 6}, 5, 7, 9);
    expectPoint(Point3{1, 2, 3} - Point3{4, 5, 6}, -3, -3, -3);
    expectPoint(2.0 * Point3{1, -2, 3}, 2, -4, 6);
    EXPECT_DOUBLE_EQ(TRIVEX_MM_PER_INCH * TRIVEX_INCH_PER_MM, 1.0);
}

TEST_F(TrivexTest, WcsAndToleranceAreSessionSettings) {
    TRIVEX_set_wcs_matrix_for_test(kTurnZ);
    EQ_set_length_tolerance_for_test(1e-3);
    EXPECT_EQ(TRIVEX_ask_wcs_matrix().m[1], -1.0);
    EXPECT_EQ(EQ_ask_length_tolerance(), 1e-3);

    // The reset must bring back the identity matrix and a tolerance of 1e-6, so that settings made
    // here do not outlive the session.
    Orvik::Host::ResetSession();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(TRIVEX_ask_wcs_matrix().m[i], TRIVEX_identity_matrix().m[i]);
    EXPECT_EQ(EQ_ask_length_tolerance(), 1e-6);
}

}  // namespace
