#pragma once
// Where a row's ID symbol points: the member's geometry gathered in a view, each candidate tested
// for visibility, the one whose visible point lies nearest the view's border chosen, and the
// point on it. Every query goes to the host; the library orders them and does the arithmetic.
#include <vector>

#include "zentrak/tag.hpp"

namespace Orvik {

// Candidates of a member in a view; facet: the one candidate is a point on a faceted component
// (or the component's body occurrence) that needs no visibility score.
struct PLIST_placement_candidates_t {
    std::vector<Tag> tags;
    bool facet = false;
};

PLIST_placement_candidates_t PLIST_row_gather_candidates(Tag member, Tag view);
// The point object (or body occurrence) a facet view shows a component (type 63/1) by; 0 when
// none of its facets in the view gives one.
Tag PLIST_row_facet_object(Tag component, Tag view);
// Anything but a solid body counts as visible.
bool PLIST_row_body_is_visible_in_view(Tag body, Tag view);
// Appends the body's edges, then the silhouettes and section edges of each of its faces.
void PLIST_row_collect_body_edges(Tag body, std::vector<Tag>& candidates);
// The view's object for the best candidate (one pass, the first of equal scores kept); 0 for
// none. drawing is the view's drawing, 0 for a model view.
Tag PLIST_row_choose_object(const PLIST_placement_candidates_t& candidates, Tag drawing, Tag view);
bool PLIST_row_curve_is_visible_in_view(Tag curve, Tag view, bool pruned);
// Host errors inside count as no overlap.
bool PLIST_row_overlaps_pruning_box(Tag curve, Tag view);
// The distance of the curve's visible point to the nearest side of the view's bounds on the
// drawing: 0.0 without a drawing, 99999999.0 without a visible point.
double PLIST_row_border_score(Tag curve, Tag drawing, Tag view);
// The middle of the curve's longest visible stretch (of its limits when none) into point;
// whether a visible stretch was found. Host errors inside answer false.
bool PLIST_row_visible_point(Tag curve, double point[3], Tag view);
void PLIST_row_curve_limits(Tag curve, double limits[2]);
// The longest visible stretch of [limits] in the view into stretch; false (stretch = limits)
// when the curve is hidden over all of it.
bool PLIST_row_longest_visible_stretch(Tag curve, Tag view, const double limits[2],
                                       double stretch[2]);
void PLIST_row_point_at_parameter(Tag curve, double t, double point[3]);

}  // namespace Orvik
