#pragma once
// The curve-evaluation library: evaluators of solid edges, wire-frame lines, arcs, conics and
// points, and of entity occurrences of them (the prototype's curve placed by the occurrence's
// transform). Evaluators are counted so that tests see each one freed.
#include <memory>

#include "zentrak/tag.hpp"

namespace Orvik::Error {
inline constexpr int EVC_ERR_NOT_A_CURVE = 690101;
}  // namespace Orvik::Error

// Curve types of an evaluator.
inline constexpr int EVC_CURVE_POINT = 0;
inline constexpr int EVC_CURVE_LINE = 1;
// A curve whose range the evaluator knows (arcs and conics).
inline constexpr int EVC_CURVE_BOUNDED = 2;

struct EVC_evaluator_s;
using EVC_evaluator_t = EVC_evaluator_s*;

// An evaluator of the object; EVC_ERR_NOT_A_CURVE for an object of no kind above, an occurrence
// whose prototype is not loaded, and a dead tag.
EVC_evaluator_t EVC_initialize(Tag object);
// The point at parameter t (a point answers itself at every t).
void EVC_evaluate(EVC_evaluator_t evaluator, double t, double point[3]);
int EVC_ask_curve_type(EVC_evaluator_t evaluator);
// The parameter range of a bounded curve; EVC_ERR_NOT_A_CURVE for the other types.
void EVC_ask_curve_limits(EVC_evaluator_t evaluator, double limits[2]);
// Null is ignored.
void EVC_free(EVC_evaluator_t evaluator);

// The one owner of an evaluator: frees it on every path.
struct EVC_deleter {
    void operator()(EVC_evaluator_t evaluator) const { EVC_free(evaluator); }
};
using EVC_owned_t = std::unique_ptr<EVC_evaluator_s, EVC_deleter>;

// The record manager's parameter range of a curve (of an occurrence: its prototype's): a solid
// edge [0, length], a line [0, 1], an arc or conic its own; EVC_ERR_NOT_A_CURVE for the rest.
void e7009(Tag curve, double range[2]);

// Evaluators made and not yet freed.
int EVC_ask_live_evaluators_for_test();
// The object the last evaluator was made for; 0 when none since the reset.
Tag EVC_ask_last_initialized_for_test();
