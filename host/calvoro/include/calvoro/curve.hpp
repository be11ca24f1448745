#pragma once
// Curves and points with geometry: lines (the wire-frame curves), arcs (entity type 5) and conics
// (type 6, here ellipses), each with its parameter range, and points at coordinates. Arcs and
// conics lie in their own plane: with centre c (in the plane's coordinates), the point at t is
// M x (cx + a cos t, cy + b sin t, cz), M the curve's orientation matrix (plane to part space) and
// a = b = r for an arc. A line runs from start to end over [0, 1]. Records last until the session
// resets; tags that are not live curves of the kind raise the deleted-tag or bad-object error.
#include "hostrel/entity.hpp"
#include "trivex/math.hpp"
#include "zentrak/tag.hpp"

namespace Orvik::Error {
inline constexpr int CURVE_ERR_BAD_CURVE = 680101;
// pxeved's answer for a curve that has no circle form.
inline constexpr int CURVE_ERR_NOT_CIRCULAR = 680102;
}  // namespace Orvik::Error

namespace Orvik {

extern OM::ClassId ARCClassId;
extern OM::ClassId CONICClassId;

class ARC : public RM_displayable_entity {
public:
    ARC(int value, void* pointer);
    ~ARC() override;
    static OM::ClassRegistrant* Register();
};

class CONIC : public RM_displayable_entity {
public:
    CONIC(int value, void* pointer);
    ~CONIC() override;
    static OM::ClassRegistrant* Register();
};

}  // namespace Orvik

// What defines an arc or a conic.
struct CURVE_conic_t {
    double centre[3] = {0, 0, 0};  // in the curve's plane
    double major = 0.0;            // a; the radius of an arc
    double minor = 0.0;            // b; the radius of an arc
    TRIVEX_matrix_t matrix = TRIVEX_identity_matrix();
    double start = 0.0;  // parameter range, radians
    double end = 0.0;
};

// Made in the part that holds owner (0: the work part). Radii must be positive and the end above
// the start (CURVE_ERR_BAD_CURVE).
Tag ARC_create_for_test(Tag owner, const double centre[3], double radius,
                        const TRIVEX_matrix_t& matrix, double start, double end);
Tag CONIC_create_ellipse_for_test(Tag owner, const double centre[3], double major, double minor,
                                  const TRIVEX_matrix_t& matrix, double start, double end);
// A wire-frame curve (Orvik::WireFrame::Curve, type 3) that is the line between the points.
Tag CURVE_create_line_for_test(Tag owner, const double start[3], const double end[3]);
// Gives a wire-frame curve (or a subclass made elsewhere) the line between the points.
void CURVE_set_line(Tag curve, const double start[3], const double end[3]);

// The definition of an arc or conic; false for any other tag.
bool CURVE_ask_conic(Tag curve, CURVE_conic_t* conic);
// The ends of a line; false for any other tag.
bool CURVE_ask_line(Tag curve, double start[3], double end[3]);

// An arc's circle: centre (plane coordinates), radius and orientation matrix.
void e0509(Tag arc, double centre[3], double* radius, TRIVEX_matrix_t* matrix);
// The circle form of a conic whose axes are equal: 0 and the circle; for any other curve
// CURVE_ERR_NOT_CIRCULAR and nothing written.
int pxeved(Tag curve, double centre[3], double* radius, TRIVEX_matrix_t* matrix);
// Raises the error of a non-zero answer of pxeved; nothing for 0.
void pxerr(int code);

// A point (Orvik::POINT, type 2) at the coordinates.
Tag POINT_create_at(Tag owner, const double coordinates[3]);
// False for a point made without coordinates and for any other tag.
bool POINT_ask_coordinates(Tag point, double coordinates[3]);
