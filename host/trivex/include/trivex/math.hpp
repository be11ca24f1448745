#pragma once

// The host's math library: points, 3 x 3 rotation matrices, the work coordinate system and the
// modelling tolerance.
namespace Orvik::Math {

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Point3 operator+(const Point3& a, const Point3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Point3 operator-(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Point3 operator*(const Point3& p, double s) { return {p.x * s, p.y * s, p.z * s}; }
inline Point3 operator*(double s, const Point3& p) { return p * s; }

}  // namespace Orvik::Math

// Unit conversions between millimetres and inches.
inline constexpr double TRIVEX_MM_PER_INCH = 25.4;
inline constexpr double TRIVEX_INCH_PER_MM = 0.03937007874015748;

// A 3 x 3 matrix, row-major: m[3 * row + column].
struct TRIVEX_matrix_t {
    double m[9];
};

constexpr TRIVEX_matrix_t TRIVEX_identity_matrix() { return {{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }
// a x b: applying the product to a point applies b first, then a.
TRIVEX_matrix_t TRIVEX_multiply_matrices(const TRIVEX_matrix_t& a, const TRIVEX_matrix_t& b);
TRIVEX_matrix_t TRIVEX_transpose_matrix(const TRIVEX_matrix_t& matrix);
// transpose(a) x b.
TRIVEX_matrix_t MTX3_multiply_t(const TRIVEX_matrix_t& a, const TRIVEX_matrix_t& b);
// matrix x point, the point taken as a column vector.
Orvik::Math::Point3 TRIVEX_apply_matrix(const TRIVEX_matrix_t& matrix,
                                        const Orvik::Math::Point3& point);

// The work coordinate system's orientation; the identity in a fresh session.
TRIVEX_matrix_t TRIVEX_ask_wcs_matrix();
void TRIVEX_set_wcs_matrix_for_test(const TRIVEX_matrix_t& matrix);

// Two lengths closer than this are equal; 1e-6 in a fresh session.
double EQ_ask_length_tolerance();
void EQ_set_length_tolerance_for_test(double tolerance);
