// Choosing the geometry and the point an ID symbol of a row points at in a view.
#include "table/no/ind/plist_row_placement.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_set>

#include "calvoro/curve.hpp"
#include "calvoro/geometry.hpp"
#include "fendrik/constraint.hpp"
#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/record.hpp"
#include "hostrel/routing_root.hpp"
#include "molvane/drafting_curve.hpp"
#include "molvane/drawing.hpp"
#include "molvane/facet.hpp"
#include "molvane/vde.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "molvane/view_model.hpp"
#include "orlith/leader_position.hpp"
#include "peldrin/assembly.hpp"
#include "peldrin/entity_occurrence.hpp"
#include "peldrin/occurrence.hpp"
#include "spindrel/evaluator.hpp"
#include "vardel/assembly_display.hpp"
#include "yarrowby/solid.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om_query.hpp"

namespace Orvik {

namespace {

// Parameter gaps up to this size between hidden stretches are not counted as visible.
constexpr double kGapTolerance = 1e-10;
// Start value for the smallest border distance, meant to be replaced by the first distance
// compared.
constexpr double kBorderStart = 1e10;
// Large enough to lose against real border distances. A curve with this score is still chosen when
// no other candidate passes.
constexpr double kNoVisiblePoint = 99999999.0;
// Without a drawing all candidates score the same, so the first one that passes the visibility
// test wins.
constexpr double kNoDrawing = 0.0;

// Host codes passed as the host gives them.
constexpr int kHiddenEditType = 2;
constexpr int kHiddenEditMode = 1;
constexpr int kViewTypeWithoutDisplayRead = 7;
constexpr int kDisplayReadMode = 5;
constexpr int kEraseType = 1;

RM_type_subtype_t TypeOf(Tag tag) { return RM_ask_type_and_subtype(TAG_ask_pointer_of_tag(tag)); }

bool IsSolidBody(Tag tag) {
    const RM_type_subtype_t type = TypeOf(tag);
    return type.type == 70 && type.subtype == 0;
}

// A host error met where the answer may fall back: kept as a severe error stamped here, then
// dropped. Only errors are taken: a machine fault goes on to the guard that decides on faults.
void DropHostError() {
    // Works only inside a catch block, where there is a current exception to convert.
    Error::Severe severe = Error::Severe::Convert(std::current_exception());
    severe.addLocation(__FILE__, __LINE__);
}

// The matrix the view is drawn with.
TRIVEX_matrix_t ViewMatrix(Tag view) {
    return DSS_VIEW_ask_active_vseq_of_tag(view) != 0 ? DSS_VIEW_ask_3x3(view)
                                                      : VIEW_ask_matrix(view);
}

// For a rotation matrix the transpose is the inverse, so this takes a point from the view's axes
// back to the model's.
Math::Point3 TransposeApply(const TRIVEX_matrix_t& m, const double p[3]) {
    return TRIVEX_apply_matrix(TRIVEX_transpose_matrix(m), {p[0], p[1], p[2]});
}

// A point object on the facet (its prototype for an occurrence), where a leader from the view's
// origin would end.
Tag PointOnFacet(Tag facet, Tag view) {
    const Tag source = OCC_ask_prototype(facet);
    const TRIVEX_matrix_t m = ViewMatrix(view);
    const double origin[3] = {0.0, 0.0, 0.0};
    const Math::Point3 s = TransposeApply(m, origin);
    const double start[3] = {s.x, s.y, s.z};
    double position[3];
    ANN_LEADER_compute_position_on_object(source, m, start, position);
    const Math::Point3 p = TransposeApply(m, position);
    const double point[3] = {p.x, p.y, p.z};
    // Makes a point object on each call. PLIST_row_facet_object stops at its first answer, so it
    // does not leave a point on every facet of the component.
    return POINT_create_on_dmv_facet(source, point);
}

// The facet view's answer from the component's entity occurrences; 0 when none gives one.
Tag FacetFromEntities(Tag component, Tag facet, Tag view) {
    const std::vector<Tag> entities = OCC_cycle_ents_in_part_occ(component);
    // A first entity that is a stub, or stands for one, ends the walk with nothing.
    if (entities.empty() || !TAG_ask_tag_loaded(entities.front()) ||
        !TAG_ask_tag_loaded(OCC_ask_prototype(entities.front())))
        return NULL_TAG;
    // The first entity that fits decides. One of type 139 leads to a new point on the facet, while
    // a solid body is returned itself, so that its edges can become candidates.
    for (const Tag entity : entities) {
        const RM_type_subtype_t type = TypeOf(entity);
        if (type.type == 139 && (type.subtype == 0 || type.subtype == 3))
            return PointOnFacet(facet, view);
        if (type.type == 70 && type.subtype == 0) {
            const Tag prototype = OCC_ask_prototype(entity);
            // The order matters: the prototype is asked for its state only when it is loaded.
            if (TAG_ask_tag_loaded(prototype) && RM_ask_alive_state(prototype) != 0 &&
                RM_is_entity_displayable(prototype))
                return entity;
        }
    }
    return NULL_TAG;
}

}  // namespace

// Tries the component's facets in turn, passing over those without the facet record and those that
// belong to another view, until one yields an object.
Tag PLIST_row_facet_object(Tag component, Tag view) {
    for (const Tag facet : DMV_facet_ask_component_facets(component)) {
        if (rm503(facet, DMV_FACET_RECORD_CODE) == 0 || ES_VDG_ask_first_view(facet) != view)
            continue;
        // When the component's geometry is not visible its entities are not consulted, and the
        // point goes straight onto the facet.
        const Tag found = ASSY_is_geom_visible(component)
                              ? FacetFromEntities(component, facet, view)
                              : PointOnFacet(facet, view);
        if (found != NULL_TAG) return found;
    }
    return NULL_TAG;
}

// Tests layer, blanking and hiding, in that order. Objects that are not solid bodies, or have no
// display data, count as visible.
bool PLIST_row_body_is_visible_in_view(Tag body, Tag view) {
    if (!IsSolidBody(body)) return true;
    const auto* drawn = dynamic_cast<const RM_displayable_entity*>(TAG_ask_pointer_of_tag(body));
    if (!drawn) return true;
    const RM_display_data_t display = RM_ask_display_data(drawn);
    const VIEW_layer_data_t layers = es6041(view);
    // Layer 0 is not looked up in the view's layer data, so a body on it passes this test in every
    // view.
    if (display.layer != 0 && mbtts(layers, display.layer) == 0) return false;
    if (display.blanked) return false;
    return !ES_is_hidden_in_view(body, view);
}

// Appends the body's edges, then those curves on its faces that are sil or sxedge curves. A curve
// that refers to two faces is appended twice; callers that mind must filter, as the part
// occurrence branch below does.
void PLIST_row_collect_body_edges(Tag body, std::vector<Tag>& candidates) {
    const std::vector<Tag> edges = ES_solid_ask_edges(body);
    candidates.insert(candidates.end(), edges.begin(), edges.end());
    for (const Tag face : ES_solid_ask_faces(body)) {
        for (const Tag curve : OM_ask_referencing_top_objects(face, WireFrame::CurveClassId))
            if (SL_is_curve_a_sil(curve) || SXE_is_curve_a_sxedge(curve))
                candidates.push_back(curve);
    }
}

// Collects what a symbol could point at, in an order that matters: on equal scores
// PLIST_row_choose_object keeps the earlier one. An empty result means the member offers nothing
// in this view.
PLIST_placement_candidates_t PLIST_row_gather_candidates(Tag member, Tag view) {
    PLIST_placement_candidates_t candidates;
    const RM_type_subtype_t type = TypeOf(member);
    if (VIEW_ask_facet_view(view)) {
        if (type.type != 63 || type.subtype != 1) return candidates;
        const Tag object = PLIST_row_facet_object(member, view);
        if (object == NULL_TAG) return candidates;
        // A visible body is replaced by its edges, and other objects are handed over as facet
        // candidates. A body that is not visible also takes the second way, but
        // PLIST_row_choose_object then skips it because its subtype is not 3.
        if (IsSolidBody(object) && PLIST_row_body_is_visible_in_view(object, view)) {
            PLIST_row_collect_body_edges(object, candidates.tags);
        } else {
            candidates.tags.push_back(object);
            candidates.facet = true;
        }
        return candidates;
    }
    if (OCC_is_part_occurrence(member)) {
        Tag occurrence = member;
        // In a shadow view the entities are taken from the member's shadow, if it has one, else
        // from the member itself.
        if (ES_SHADOW_is_shadow_for_view(view)) {
            if (const Tag shadow = OCC_ask_shadow_part_occ(member); shadow != NULL_TAG)
                occurrence = shadow;
        }
        // Edges reached twice (an entity listed and also an edge of a body) count once.
        std::unordered_set<Tag> seen;
        std::vector<Tag> gathered;
        for (const Tag entity : OCC_cycle_ents_in_part_occ(occurrence)) {
            if (!IsSolidBody(entity)) {
                gathered.push_back(entity);
            } else if (PLIST_row_body_is_visible_in_view(entity, view)) {
                PLIST_row_collect_body_edges(entity, gathered);
            }
        }
        // Keeps the first appearance of each tag and the order of gathering.
        for (const Tag tag : gathered)
            if (seen.insert(tag).second) candidates.tags.push_back(tag);
        return candidates;
    }
    switch (type.type) {
        case 70:
            if (type.subtype == 0 && PLIST_row_body_is_visible_in_view(member, view))
                PLIST_row_collect_body_edges(member, candidates.tags);
            break;
        case 3:
        case 5:
        case 9: candidates.tags.push_back(member); break;
        case 224: {
            const OM::Object* object = TAG_ask_pointer_of_tag(member);
            // Without a routing root the member has no candidates. The bodies found through it are
            // not tested for visibility here; their edges are tested one by one when the object is
            // chosen.
            if (Part::RoutingModuleRoot* root = Part::AskRoutingModuleRoot(object->GetOwningPart()))
                for (const Tag part : root->AskRoutingObjectParts(member))
                    PLIST_row_collect_body_edges(part, candidates.tags);
            break;
        }
        default: break;
    }
    return candidates;
}

// Picks the visible candidate nearest the view's border, or the null tag when none is visible. The
// tests run from cheap to costly: type, object for the view, visibility, then the score, which has
// to find a point on the curve.
Tag PLIST_row_choose_object(const PLIST_placement_candidates_t& candidates, Tag drawing, Tag view) {
    const bool pruned = VIEW_is_drafting_member(view) && DMV_is_pruned(view);
    Tag chosen = NULL_TAG;
    double best = 0.0;
    for (const Tag candidate : candidates.tags) {
        if (candidate == NULL_TAG) continue;
        const RM_type_subtype_t type = TypeOf(candidate);
        if (type.type == 70) {
            if (type.subtype != 3) continue;
        } else if (type.type == 2) {
            // A point made for a facet ends the search at once, without the visibility test or a
            // score. Other candidates of this type go on to the tests below.
            if (candidates.facet) return candidate;
        } else if (type.type != 3 && type.type != 5 && type.type != 9) {
            continue;
        }
        // The view may show its own object in place of the candidate. From here on that object is
        // tested, scored and returned.
        const Tag object = ES_ask_object_for_view(candidate, view);
        if (object == NULL_TAG || !PLIST_row_curve_is_visible_in_view(object, view, pruned))
            continue;
        const double score = PLIST_row_border_score(object, drawing, view);
        // The first visible object is taken whatever its score, later ones only when strictly
        // better: scores 12, 5, 5 choose the second.
        if (chosen == NULL_TAG || score < best) {
            chosen = object;
            best = score;
        }
    }
    return chosen;
}

// A view without an active sequence, a curve without a display box and a host error all count as
// no overlap, which makes the curve invisible to the caller in a pruned view.
bool PLIST_row_overlaps_pruning_box(Tag curve, Tag view) {
    try {
        if (DSS_VIEW_ask_active_vseq_of_tag(view) == 0) return false;
        double origin[3];
        DSS_VIEW_ask_origin(view, origin);
        double pruning[4];
        DMV_ask_pruning_box_in_view(view, pruning);
        // The pruning box is moved to be relative to the view's origin before it meets the curve's
        // box: an x range of 10 to 50 with the origin at 20 becomes -10 to 30.
        pruning[0] -= origin[0];
        pruning[1] -= origin[1];
        pruning[2] -= origin[0];
        pruning[3] -= origin[1];
        double box[4];
        if (!DSS_FIT_compute_object_display_view_box(curve, view, box)) return false;
        // Boxes that only touch count as overlapping.
        return box[2] >= pruning[0] && pruning[2] >= box[0] && box[3] >= pruning[1] &&
               pruning[3] >= box[1];
    } catch (const std::exception&) {
        DropHostError();
        return false;
    }
}

bool PLIST_row_curve_is_visible_in_view(Tag curve, Tag view, bool pruned) {
    if (OCC_is_occurrence(curve)) {
        const Tag prototype = OCC_ask_prototype(curve);
        // An occurrence whose prototype is not loaded is treated as not visible, and the
        // prototype's type is read only after this check.
        if (!TAG_ask_tag_loaded(prototype)) return false;
        if (TypeOf(prototype).type == 70 && ES_solid_ask_quorvane_tag(prototype) == NULL_TAG)
            return false;
    }
    // pruned is worked out once by the caller for the whole view; without it the box test is
    // skipped.
    if (pruned && !PLIST_row_overlaps_pruning_box(curve, view)) return false;
    if (DEDGE_is_curve_a_dedge(curve) && DEDGE_is_curve_suspended(curve)) return false;
    if (!ES_VDG_is_visible_in_view(curve, view)) return false;
    if (ES_VDE_is_erased_by_type(curve, kEraseType, view)) return false;
    const VIEW_layer_data_t layers = es6041(view);
    return !ES_is_hidden_or_erased_in_view(curve, view, layers);
}

// The distance on the drawing from the curve's visible point to the nearest side of the view's
// bounds; smaller is better.
double PLIST_row_border_score(Tag curve, Tag drawing, Tag view) {
    if (drawing == NULL_TAG) return kNoDrawing;
    // The bounds are scaled about the view's centre by the inverse factor. With a factor of 2, s
    // is 0.5, and a bound at 60 with the centre at 100 moves to 80.
    const double s = 1.0 / DWG_ask_part_to_drawing_factor(drawing);
    double centre[2], bounds[4];
    DMV_ask_view_center_and_bounds(view, centre, bounds);
    const double xMin = (bounds[0] - centre[0]) * s + centre[0];
    const double yMin = (bounds[1] - centre[1]) * s + centre[1];
    const double xMax = (bounds[2] - centre[0]) * s + centre[0];
    const double yMax = (bounds[3] - centre[1]) * s + centre[1];
    double point[3];
    if (!PLIST_row_visible_point(curve, point, view)) return kNoVisiblePoint;
    double q[3];
    // The point has to be mapped onto the drawing first, because the scaled bounds are drawing
    // positions.
    map525(drawing, view, point, q);
    double score = kBorderStart;
    // In bounds of 0 to 100 by 0 to 80, the point (90, 30) has distances 10, 50, 90 and 30 and
    // scores 10. A point outside has a negative distance, raised to 0, and so gets the best score.
    for (const double distance : {xMax - q[0], yMax - q[1], q[0] - xMin, q[1] - yMin})
        score = std::min(score, std::max(distance, 0.0));
    return score;
}

// Gives the middle of the longest visible stretch. When the whole curve is hidden, point still
// receives the middle of the full range but the answer is false; after a host error point may not
// have been set.
bool PLIST_row_visible_point(Tag curve, double point[3], Tag view) {
    try {
        double limits[2];
        PLIST_row_curve_limits(curve, limits);
        double stretch[2];
        const bool found = PLIST_row_longest_visible_stretch(curve, view, limits, stretch);
        const double t = found ? (stretch[0] + stretch[1]) / 2 : (limits[0] + limits[1]) / 2;
        PLIST_row_point_at_parameter(curve, t, point);
        return found;
    } catch (const std::exception&) {
        DropHostError();
        return false;
    }
}

// The parameter range the visible stretches are cut from. Types not handled by the evaluator, and
// occurrences whose prototype is not loaded, get 0 to 1.
void PLIST_row_curve_limits(Tag curve, double limits[2]) {
    Tag object = curve;
    if (OCC_is_occurrence(curve) && OCC_is_lw_occurrence(curve)) {
        object = OCC_ask_prototype(curve);
        if (!TAG_ask_tag_loaded(object)) {
            limits[0] = 0.0;
            limits[1] = 1.0;
            return;
        }
    }
    const RM_type_subtype_t type = TypeOf(object);
    if (type.type == 5 || type.type == 6 || (type.type == 70 && type.subtype == 3)) {
        const EVC_owned_t evaluator(EVC_initialize(object));
        // The evaluator gives the limits of bounded curves only; the rest are asked of the object
        // itself.
        if (EVC_ask_curve_type(evaluator.get()) == EVC_CURVE_BOUNDED)
            EVC_ask_curve_limits(evaluator.get(), limits);
        else
            e7009(object, limits);
        return;
    }
    limits[0] = 0.0;
    limits[1] = 1.0;
}

// The edits are hidden stretches, so what is visible lies between them and at the two ends.
// Returns false when they cover the whole range; stretch then still holds the full limits.
bool PLIST_row_longest_visible_stretch(Tag curve, Tag view, const double limits[2],
                                       double stretch[2]) {
    std::vector<VDE_edit_t> edits =
        ES_VDE_get_edits_by_type(curve, kHiddenEditType, view, kHiddenEditMode);
    if (VIEW_ask_type(view) != kViewTypeWithoutDisplayRead) VWDISP_read(view, kDisplayReadMode);
    // Only edits with a zero flag hide anything here. They must go before the empty test, or a
    // curve with none but flagged edits would not be taken as fully visible.
    std::erase_if(edits, [](const VDE_edit_t& edit) { return edit.flag != 0; });
    stretch[0] = limits[0];
    stretch[1] = limits[1];
    if (edits.empty()) return true;

    const double t0 = limits[0];
    const double t1 = limits[1];
    bool found = false;
    double longest = 0.0;
    const auto offer = [&](double start, double end) {
        const double length = std::fabs(end - start);
        // Of equally long stretches the first one offered stays.
        if (!found || length > longest) {
            stretch[0] = start;
            stretch[1] = end;
            longest = length;
            found = true;
        }
    };
    // The first and last edits stand for the ends, so the edits must be in parameter order. With
    // limits 0 to 10 and edits 2 to 3 and 6 to 10, the start offers 0 to 2, the end offers
    // nothing, and the gap 3 to 6 wins; PLIST_row_visible_point then uses 4.5.
    if (std::fabs(edits.front().start - t0) > kGapTolerance) offer(t0, edits.front().start);
    if (std::fabs(edits.back().end - t1) > kGapTolerance) offer(edits.back().end, t1);
    for (std::size_t i = 0; i + 1 < edits.size(); ++i)
        if (std::fabs(edits[i + 1].start - edits[i].end) > kGapTolerance)
            offer(edits[i].end, edits[i + 1].start);
    return found;
}

void PLIST_row_point_at_parameter(Tag curve, double t, double point[3]) {
    // On a full circle t is the angle in radians. With radius 5 and the centre at zero, t = 0
    // gives (5, 0, 0) before the matrix is applied.
    if (CONSTRAINT_is_circular(curve) && CONSTRAINT_is_curve_closed(curve)) {
        double centre[3];
        double radius = 0.0;
        TRIVEX_matrix_t m = TRIVEX_identity_matrix();
        if (TypeOf(curve).type == 5) {
            e0509(curve, centre, &radius, &m);
        } else {
            pxerr(pxeved(curve, centre, &radius, &m));
        }
        // The centre is added before the matrix is applied, so it must be given in the circle's
        // own axes, not in the model's.
        const Math::Point3 p = TRIVEX_apply_matrix(
            m, {centre[0] + radius * std::cos(t), centre[1] + radius * std::sin(t), centre[2]});
        point[0] = p.x;
        point[1] = p.y;
        point[2] = p.z;
        return;
    }
    const EVC_owned_t evaluator(EVC_initialize(curve));
    EVC_evaluate(evaluator.get(), t, point);
}

}  // namespace Orvik
