// View edits of curves: set by tests, or the hidden stretches of straight curves behind box
// bodies.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "live.hpp"
#include "molvane/drafting_curve.hpp"
#include "molvane/drawing.hpp"
#include "molvane/vde.hpp"
#include "molvane/view.hpp"
#include "peldrin/assembly.hpp"
#include "peldrin/entity_occurrence.hpp"
#include "peldrin/occurrence.hpp"
#include "peldrin/occurrence_transform.hpp"
#include "spindrel/evaluator.hpp"
#include "yarrowby/solid.hpp"
#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

// Edits set by hand, keyed by curve, view and edit type in that order, and the number of reads
// counted for each view.
struct Edits {
    std::map<std::tuple<Tag, Tag, int>, std::vector<VDE_edit_t>> set;
    std::unordered_map<Tag, int> reads;
};

Edits& State() {
    static Edits state;
    return state;
}
[[maybe_unused]] const bool reset = (Orvik::Host::AddSessionReset([] { State() = Edits{}; }), true);

using Point = std::array<double, 3>;

// A body as the view sees it: which body of which part occurrence (0: the part's own), and its
// outline and nearest depth in the view's plane.
struct Occluder {
    Tag owner = NULL_TAG;
    Tag body = NULL_TAG;
    double low[2] = {0, 0}, high[2] = {0, 0};
    // Larger z is nearer to the viewer, so this is the largest z among the corners of the body's
    // box.
    double front = 0.0;
};

// Declared early because Occluders calls it ahead of its definition.
Tag BodyOf(Tag object);

// The placement of an occurrence over its prototype chain, and the solid at its end.
Tag Resolve(Tag object, ES_transform_t* placement) {
    *placement = ES_transform_t{};
    Tag source = object;
    // The limit of 64 steps ends the walk even if the chain loops; the tag reached by then is
    // returned, although it may still be an occurrence.
    for (int depth = 0; OCC_is_occurrence(source) && depth < 64; ++depth) {
        *placement = OCC_compose_transforms(OCC_ask_transform_of_occurrence(source), *placement);
        source = OCC_ask_prototype(source);
    }
    return source;
}

// The placement is applied first and the view matrix second. In the result x and y lie in the
// view's plane and z is the depth.
Point InView(const TRIVEX_matrix_t& view, const ES_transform_t& placement, const Point& p) {
    double placed[3];
    ES__transform_point(placement, p.data(), placed);
    const Orvik::Math::Point3 v = TRIVEX_apply_matrix(view, {placed[0], placed[1], placed[2]});
    return {v.x, v.y, v.z};
}

void AddOccluder(std::vector<Occluder>& out, Tag owner, Tag body, const ES_transform_t& placement,
                 const TRIVEX_matrix_t& view) {
    double low[3], high[3];
    ES_solid_ask_box(body, low, high);
    // The box starts inside out, with infinite limits, so the first corner replaces every one of
    // them.
    Occluder occluder{owner, body, {HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL}, -HUGE_VAL};
    // The three bits of the counter pick low or high for x, y and z: corner 5 is binary 101 and
    // takes high x, low y and high z. All eight are needed, since after a rotation any of them may
    // be the outermost.
    for (int corner = 0; corner < 8; ++corner) {
        const Point p{corner & 1 ? high[0] : low[0], corner & 2 ? high[1] : low[1],
                      corner & 4 ? high[2] : low[2]};
        const Point v = InView(view, placement, p);
        for (int i = 0; i < 2; ++i) {
            occluder.low[i] = std::min(occluder.low[i], v[static_cast<std::size_t>(i)]);
            occluder.high[i] = std::max(occluder.high[i], v[static_cast<std::size_t>(i)]);
        }
        occluder.front = std::max(occluder.front, v[2]);
    }
    out.push_back(occluder);
}

std::vector<Occluder> Occluders(Tag view) {
    // This raises for a dead view, so the pointer taken on the next line can be dereferenced.
    const TRIVEX_matrix_t matrix = VIEW_ask_matrix(view);
    const Tag part = TAG_ask_pointer_of_tag(view)->GetOwningPart();
    std::vector<Occluder> occluders;
    for (const Tag body : ES_solid_ask_bodies_of_part(part))
        AddOccluder(occluders, NULL_TAG, body, ES_transform_t{}, matrix);
    if (const Tag root = OCC_ask_root_part_occ(part); root != NULL_TAG) {
        for (const Tag entity : OCC_cycle_ents_in_part_occ(root)) {
            ES_transform_t placement;
            const Tag body = Resolve(entity, &placement);
            // Only an entity that resolves to a body itself is taken. A face or edge answers with
            // a body other than itself and is skipped, so a body is not added again for each of
            // its faces.
            if (body == NULL_TAG || BodyOf(body) != body) continue;
            AddOccluder(occluders, OCC_ask_part_occ_of_entity_occ(entity), body, placement, matrix);
        }
    }
    return occluders;
}

// The body of a solid entity; 0 for anything else.
Tag BodyOf(Tag object) {
    // Asking an object that is not part of a solid is normal here, so the error becomes a null
    // tag.
    try {
        return ES_solid_ask_body(object);
    } catch (const Orvik::Error::Exception&) {
        return NULL_TAG;
    }
}

// The open stretch of u in [0, 1] where c0 + c1 u > 0 for every constraint; false when empty.
bool Clip(const std::vector<std::array<double, 2>>& constraints, double* lo, double* hi) {
    *lo = 0.0;
    *hi = 1.0;
    // Each constraint moves one end of the stretch inwards: {-2, 10} demands u above 0.2 and {6,
    // -10} demands u below 0.6.
    for (const auto& [c0, c1] : constraints) {
        if (c1 == 0.0) {
            // Without a slope the constraint holds everywhere or nowhere. Zero fails it, so a line
            // running exactly along an outline's edge is not hidden.
            if (!(c0 > 0.0)) return false;
        } else if (c1 > 0.0) {
            *lo = std::max(*lo, -c0 / c1);
        } else {
            *hi = std::min(*hi, -c0 / c1);
        }
    }
    // Crossed ends and slivers of at most 1e-12 both count as empty.
    return *hi - *lo > 1e-12;
}

// Cuts the curve against each occluder in turn, then merges the pieces into ordered edits that do
// not overlap. A curve that cannot be evaluated or is not a line gives no edits.
std::vector<VDE_edit_t> HiddenStretches(Tag curve, Tag view) {
    std::vector<VDE_edit_t> edits;
    EVC_owned_t owned;
    try {
        owned.reset(EVC_initialize(curve));
    } catch (const Orvik::Error::Exception&) {
        return edits;
    }
    EVC_evaluator_t evaluator = owned.get();
    if (EVC_ask_curve_type(evaluator) != EVC_CURVE_LINE) return edits;
    double range[2];
    e7009(curve, range);
    Point ends[2];
    EVC_evaluate(evaluator, range[0], ends[0].data());
    EVC_evaluate(evaluator, range[1], ends[1].data());
    const TRIVEX_matrix_t matrix = VIEW_ask_matrix(view);
    const Point a = InView(matrix, ES_transform_t{}, ends[0]);
    const Point b = InView(matrix, ES_transform_t{}, ends[1]);

    // The curve's own body never hides it.
    ES_transform_t placement;
    // Only the prototype matters here; the placement is not used afterwards.
    const Tag prototype = Resolve(curve, &placement);
    Tag source = prototype;
    // A curve may be drawn from a face or an edge, and its body is then found through that entity.
    // If several answers are not null, the last one wins.
    for (const Tag drawnFrom :
         {SL_ask_face(prototype), SXE_ask_face(prototype), DROP_ask_edge(prototype)})
        if (drawnFrom != NULL_TAG) source = drawnFrom;
    const Tag ownBody = BodyOf(source);
    const Tag ownOwner = OCC_ask_part_occ_of_entity_occ(curve);

    std::vector<std::array<double, 2>> hidden;
    for (const Occluder& o : Occluders(view)) {
        // Body and owner must both match, so another occurrence of the same body can still hide
        // the curve.
        if (o.body == ownBody && o.owner == ownOwner) continue;
        // The point at u must lie strictly between low and high in x and in y, and deeper than the
        // box's front. For a curve running from x 0 to 10 and a box from 2 to 6, the first two
        // entries are {-2, 10} and {6, -10}, which leave u from 0.2 to 0.6.
        const std::vector<std::array<double, 2>> constraints{
            {a[0] - o.low[0], b[0] - a[0]}, {o.high[0] - a[0], a[0] - b[0]},
            {a[1] - o.low[1], b[1] - a[1]}, {o.high[1] - a[1], a[1] - b[1]},
            {o.front - a[2], a[2] - b[2]},
        };
        double lo, hi;
        if (Clip(constraints, &lo, &hi)) hidden.push_back({lo, hi});
    }
    // Sorted by start, a stretch can only meet the last edit written, so one pass merges them all:
    // 0.1 to 0.4 and 0.3 to 0.6 become 0.1 to 0.6.
    std::sort(hidden.begin(), hidden.end());
    for (const auto& [lo, hi] : hidden) {
        // Turns u back into the curve's own parameter: with a range of 2 to 6, u 0.25 becomes 3.
        const double start = range[0] + lo * (range[1] - range[0]);
        const double end = range[0] + hi * (range[1] - range[0]);
        if (!edits.empty() && start <= edits.back().end)
            edits.back().end = std::max(edits.back().end, end);
        else
            edits.push_back({start, end, VDE_EDIT_HIDDEN, 0, {0, 0}});
    }
    return edits;
}

}  // namespace

std::vector<VDE_edit_t> ES_VDE_get_edits_by_type(Tag curve, int type, Tag view, int /*mode*/) {
    Orvik::Molvane::Live<Orvik::VIEW_base>(view, "Orvik::VIEW_base");
    // Edits set by hand win over computed ones, even when the list set is empty or the curve is
    // dead.
    if (const auto found = State().set.find({curve, view, type}); found != State().set.end())
        return found->second;
    if (type != VDE_EDIT_HIDDEN || !TAG_ask_pointer_of_tag(curve)) return {};
    return HiddenStretches(curve, view);
}

void ES_VDE_set_edits_for_test(Tag curve, Tag view, int type, std::vector<VDE_edit_t> edits) {
    // Replaces any earlier list for the same key; none of the tags is checked.
    State().set[{curve, view, type}] = std::move(edits);
}

void VWDISP_read(Tag view, int /*mode*/) {
    // Raises before the count goes up, so only reads of live views are counted.
    Orvik::Molvane::Live<Orvik::VIEW_base>(view, "Orvik::VIEW_base");
    ++State().reads[view];
}

int VWDISP_ask_reads_for_test(Tag view) {
    const auto found = State().reads.find(view);
    return found == State().reads.end() ? 0 : found->second;
}
