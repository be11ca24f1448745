// Curve evaluators over the geometry of the modeller, the curve library and the assembly.
#include "spindrel/evaluator.hpp"

#include <cmath>

#include "calvoro/curve.hpp"
#include "hostrel/transform.hpp"
#include "peldrin/occurrence.hpp"
#include "peldrin/occurrence_transform.hpp"
#include "yarrowby/solid.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/session.hpp"

// A self-contained copy of the geometry, so evaluation does not go back to the object. Type
// decides which fields count: start alone for a point, start, end and range for a line, conic and
// range for a bounded curve.
struct EVC_evaluator_s {
    int type = EVC_CURVE_POINT;
    double start[3] = {0, 0, 0};  // a point, a line's start
    double end[3] = {0, 0, 0};
    double range[2] = {0.0, 1.0};
    CURVE_conic_t conic;
    // Applied after the curve's own point, innermost occurrence first.
    ES_transform_t placement;
};

namespace {

struct Counts {
    int live = 0;
    Tag last = NULL_TAG;
};

Counts& State() {
    static Counts counts;
    return counts;
}
[[maybe_unused]] const bool reset =
    (Orvik::Host::AddSessionReset([] { State() = Counts{}; }), true);

// Occurrences of occurrences are few levels deep; the bound keeps a bad chain from looping.
constexpr int kMaxOccurrenceDepth = 64;

[[noreturn]] void NotACurve(Tag object) {
    GM_RAISE(Orvik::Error::EVC_ERR_NOT_A_CURVE, "object %u is not a curve the evaluator knows",
             object);
}

// The curve the object stands for, and the placement of its occurrences.
EVC_evaluator_s Describe(Tag object) {
    EVC_evaluator_s curve;
    Tag source = object;
    // Goes from the outermost occurrence inwards, and each transform found is put in front of
    // those gathered so far. For an occurrence X of an occurrence Y, the placement ends as Y's
    // transform followed by X's.
    for (int depth = 0; OCC_is_occurrence(source); ++depth) {
        // A chain of 64 links still passes; one more raises the error, which names the object
        // first asked for.
        if (depth == kMaxOccurrenceDepth) NotACurve(object);
        curve.placement =
            OCC_compose_transforms(OCC_ask_transform_of_occurrence(source), curve.placement);
        source = OCC_ask_prototype(source);
    }
    // Tested after the walk, because it is the final prototype that supplies the geometry.
    if (!TAG_ask_tag_loaded(source)) NotACurve(object);
    if (POINT_ask_coordinates(source, curve.start)) return curve;
    if (CURVE_ask_line(source, curve.start, curve.end)) {
        curve.type = EVC_CURVE_LINE;
        return curve;
    }
    if (CURVE_ask_conic(source, &curve.conic)) {
        curve.type = EVC_CURVE_BOUNDED;
        curve.range[0] = curve.conic.start;
        curve.range[1] = curve.conic.end;
        return curve;
    }
    // The last kind tried. The solid library reports a non-edge by an exception, turned here into
    // the evaluator's own error.
    try {
        ES_solid_ask_edge_ends(source, curve.start, curve.end);
    } catch (const Orvik::Error::Exception&) {
        NotACurve(object);
    }
    curve.type = EVC_CURVE_LINE;
    // The range follows the prototype's length, without the scale of the placement. An edge from
    // (0, 0, 0) to (3, 4, 0) gets [0, 5].
    curve.range[1] = std::hypot(curve.end[0] - curve.start[0], curve.end[1] - curve.start[1],
                                curve.end[2] - curve.start[2]);
    return curve;
}

}  // namespace

EVC_evaluator_t EVC_initialize(Tag object) {
    auto* evaluator = new EVC_evaluator_s(Describe(object));
    // Reached only when Describe succeeded, so a failed call changes neither the count nor the
    // last object.
    ++State().live;
    State().last = object;
    return evaluator;
}

// The evaluator must not be null. The parameter is not clamped, so a line continues beyond its
// ends.
void EVC_evaluate(EVC_evaluator_t evaluator, double t, double point[3]) {
    double local[3];
    switch (evaluator->type) {
        case EVC_CURVE_LINE: {
            const double span = evaluator->range[1] - evaluator->range[0];
            // Maps the range to 0..1: with range [0, 5], t = 2.5 gives the midpoint. An edge of
            // zero length would divide by zero and answers its start instead.
            const double u = span == 0.0 ? 0.0 : (t - evaluator->range[0]) / span;
            for (int i = 0; i < 3; ++i)
                local[i] = evaluator->start[i] + u * (evaluator->end[i] - evaluator->start[i]);
            break;
        }
        case EVC_CURVE_BOUNDED: {
            const CURVE_conic_t& c = evaluator->conic;
            // The centre is added before the matrix is applied, so it is given in the conic's own
            // axes. The parameter is an angle in radians.
            const Orvik::Math::Point3 planar{c.centre[0] + c.major * std::cos(t),
                                             c.centre[1] + c.minor * std::sin(t), c.centre[2]};
            const Orvik::Math::Point3 placed = TRIVEX_apply_matrix(c.matrix, planar);
            local[0] = placed.x;
            local[1] = placed.y;
            local[2] = placed.z;
            break;
        }
        default:
            for (int i = 0; i < 3; ++i) local[i] = evaluator->start[i];
    }
    ES__transform_point(evaluator->placement, local, point);
}

int EVC_ask_curve_type(EVC_evaluator_t evaluator) { return evaluator->type; }

void EVC_ask_curve_limits(EVC_evaluator_t evaluator, double limits[2]) {
    if (evaluator->type != EVC_CURVE_BOUNDED)
        GM_RAISE(Orvik::Error::EVC_ERR_NOT_A_CURVE, "the curve type %d has no limits",
                 evaluator->type);
    limits[0] = evaluator->range[0];
    limits[1] = evaluator->range[1];
}

void EVC_free(EVC_evaluator_t evaluator) {
    if (!evaluator) return;
    delete evaluator;
    --State().live;
}

// Describes the curve on the stack, so neither the live count nor the last object changes. Unlike
// EVC_ask_curve_limits, it answers for lines and edges too.
void e7009(Tag curve, double range[2]) {
    const EVC_evaluator_s described = Describe(curve);
    if (described.type == EVC_CURVE_POINT) NotACurve(curve);
    range[0] = described.range[0];
    range[1] = described.range[1];
}

int EVC_ask_live_evaluators_for_test() { return State().live; }
Tag EVC_ask_last_initialized_for_test() { return State().last; }
