// Lines, arcs, conics and points at coordinates.
#include "calvoro/curve.hpp"

#include <array>
#include <cmath>
#include <unordered_map>

#include "calvoro/geometry.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "zentrak/error.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/session.hpp"

namespace Orvik {

constinit OM::ClassId ARCClassId = 0;
constinit OM::ClassId CONICClassId = 0;

namespace {

using Point = std::array<double, 3>;
struct Line {
    Point start{}, end{};
};

// Geometry is kept beside the objects, keyed by tag, not inside them. Entries go only when the
// session resets, so a deleted curve leaves its record behind and lookups must also check that the
// tag is live.
struct Curves {
    std::unordered_map<Tag, CURVE_conic_t> conics;  // arcs and conics
    std::unordered_map<Tag, Line> lines;
    std::unordered_map<Tag, Point> points;
};

// A local static is built on first call, so the tables are usable even from another file's
// start-up code.
Curves& State() {
    static Curves state;
    return state;
}
// Assigning a fresh Curves empties all three maps at once. The comma expression only gives the
// constant a value, so that the call runs at start-up.
[[maybe_unused]] const bool reset = (Host::AddSessionReset([] { State() = Curves{}; }), true);

// The member initialiser runs before the constructor body, so both classes are registered before
// their ids are mapped to entity types 5 and 6.
struct Registration {
    OM::HostClassRegistrations classes{ARC::Register(), CONIC::Register()};
    Registration() {
        RM_set_host_type_class_mapping(5, 0, ARCClassId);
        RM_set_host_type_class_mapping(6, 0, CONICClassId);
    }
} registration;

// The scope must outlive the creation call, as it decides which part receives the object.
Tag CreateIn(Tag owner, ClassId cls) {
    const OM::CreationPartScope scope(PART_ask_creation_part_of_owner(owner));
    return OM_create_object(cls);
}

Tag CreateConic(Tag owner, ClassId cls, const CURVE_conic_t& conic) {
    // Written as a negated "all hold" test so that a NaN radius or limit is refused too, since
    // comparisons with NaN are false. A radius of 5 over [0, 0] is also refused. Checking before
    // CreateIn means that a refusal leaves no object behind.
    if (!(conic.major > 0 && conic.minor > 0 && conic.end > conic.start))
        GM_RAISE(Error::CURVE_ERR_BAD_CURVE, "radii %g, %g over [%g, %g] make no curve",
                 conic.major, conic.minor, conic.start, conic.end);
    const Tag curve = CreateIn(owner, cls);
    State().conics[curve] = conic;
    return curve;
}

// Separates two failures: a dead tag raises the deleted-tag error, a live object without a conic
// record the bad-object error. The reference points into the map and must not be kept across a
// session reset.
const CURVE_conic_t& LiveConic(Tag curve, const char* className) {
    if (!TAG_ask_pointer_of_tag(curve)) OM::ThrowDeletedTagError(curve, className);
    const auto found = State().conics.find(curve);
    if (found == State().conics.end()) OM::ThrowBadObjectError(curve, className);
    return found->second;
}

// Takes the major axis as the radius, so callers must first check that both axes are equal.
void Circle(const CURVE_conic_t& conic, double centre[3], double* radius, TRIVEX_matrix_t* matrix) {
    for (int i = 0; i < 3; ++i) centre[i] = conic.centre[i];
    *radius = conic.major;
    *matrix = conic.matrix;
}

}  // namespace

ARC::ARC(int value, void* pointer) : RM_displayable_entity(value, pointer) {}
ARC::~ARC() = default;
OM::ClassRegistrant* ARC::Register() {
    return OM::RegisterHostClass<ARC>("Orvik::ARC", ARCClassId, 4000,
                                      "Orvik::RM_displayable_entity", "Orvik::CALVORO");
}

CONIC::CONIC(int value, void* pointer) : RM_displayable_entity(value, pointer) {}
CONIC::~CONIC() = default;
OM::ClassRegistrant* CONIC::Register() {
    return OM::RegisterHostClass<CONIC>("Orvik::CONIC", CONICClassId, 5000,
                                        "Orvik::RM_displayable_entity", "Orvik::CALVORO");
}

}  // namespace Orvik

using Orvik::State;

// Passing one radius as both axes makes them exactly equal, which the circle functions test for.
Tag ARC_create_for_test(Tag owner, const double centre[3], double radius,
                        const TRIVEX_matrix_t& matrix, double start, double end) {
    return Orvik::CreateConic(
        owner, Orvik::ARCClassId,
        {{centre[0], centre[1], centre[2]}, radius, radius, matrix, start, end});
}

Tag CONIC_create_ellipse_for_test(Tag owner, const double centre[3], double major, double minor,
                                  const TRIVEX_matrix_t& matrix, double start, double end) {
    return Orvik::CreateConic(
        owner, Orvik::CONICClassId,
        {{centre[0], centre[1], centre[2]}, major, minor, matrix, start, end});
}

Tag CURVE_create_line_for_test(Tag owner, const double start[3], const double end[3]) {
    const Tag curve = Orvik::CreateIn(owner, Orvik::WireFrame::CurveClassId);
    CURVE_set_line(curve, start, end);
    return curve;
}

// Subclasses of the wire-frame curve are accepted; an arc is refused, because its class derives
// from RM_displayable_entity. A second call replaces the earlier line.
void CURVE_set_line(Tag curve, const double start[3], const double end[3]) {
    const Orvik::OM::Object* object = TAG_ask_pointer_of_tag(curve);
    if (!object) Orvik::OM::ThrowDeletedTagError(curve, "Orvik::WireFrame::Curve");
    if (!Orvik::OM::IsSubClass(object->GetClassId(), Orvik::WireFrame::CurveClassId))
        Orvik::OM::ThrowBadObjectError(curve, "Orvik::WireFrame::Curve");
    State().lines[curve] = {{start[0], start[1], start[2]}, {end[0], end[1], end[2]}};
}

// Returns false without touching conic when there is no record or the object has been deleted.
bool CURVE_ask_conic(Tag curve, CURVE_conic_t* conic) {
    const auto found = State().conics.find(curve);
    if (found == State().conics.end() || !TAG_ask_pointer_of_tag(curve)) return false;
    *conic = found->second;
    return true;
}

// A wire-frame curve that was never given a line also answers false, with both arrays left as they
// were.
bool CURVE_ask_line(Tag curve, double start[3], double end[3]) {
    const auto found = State().lines.find(curve);
    if (found == State().lines.end() || !TAG_ask_pointer_of_tag(curve)) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        start[i] = found->second.start[i];
        end[i] = found->second.end[i];
    }
    return true;
}

// Looks at the axes, not the class: an ellipse made with axes 5 and 5 is accepted, one with 5 and
// 3 raises the bad-object error.
void e0509(Tag arc, double centre[3], double* radius, TRIVEX_matrix_t* matrix) {
    const CURVE_conic_t& conic = Orvik::LiveConic(arc, "Orvik::ARC");
    if (conic.major != conic.minor) Orvik::OM::ThrowBadObjectError(arc, "Orvik::ARC");
    Orvik::Circle(conic, centre, radius, matrix);
}

// Reports failure by its return value where e0509 raises. The comparison is exact, so axes of 5
// and 5.0001 are not circular. The end test must come first, since found is dereferenced after it.
int pxeved(Tag curve, double centre[3], double* radius, TRIVEX_matrix_t* matrix) {
    const auto found = State().conics.find(curve);
    if (found == State().conics.end() || !TAG_ask_pointer_of_tag(curve) ||
        found->second.major != found->second.minor)
        return Orvik::Error::CURVE_ERR_NOT_CIRCULAR;
    Orvik::Circle(found->second, centre, radius, matrix);
    return 0;
}

// Lets a caller turn the answer of pxeved into an exception; the code passed in becomes the code
// of the error raised.
void pxerr(int code) {
    if (code != 0) GM_RAISE(code, "the curve has no circle form (error %d)", code);
}

// Only points made here get a coordinate record, which is why POINT_ask_coordinates answers false
// for other points.
Tag POINT_create_at(Tag owner, const double coordinates[3]) {
    const Tag point = Orvik::CreateIn(owner, Orvik::POINTClassId);
    State().points[point] = {coordinates[0], coordinates[1], coordinates[2]};
    return point;
}

bool POINT_ask_coordinates(Tag point, double coordinates[3]) {
    const auto found = State().points.find(point);
    if (found == State().points.end() || !TAG_ask_pointer_of_tag(point)) return false;
    for (std::size_t i = 0; i < 3; ++i) coordinates[i] = found->second[i];
    return true;
}
