// What the annotation library asks of any annotation, and the geometry services it offers.
#include <algorithm>
#include <cmath>
#include <utility>

#include "orlith/annotation.hpp"
#include "zentrak/memory.hpp"

namespace {

// Combines the matrix's x and y axes only; the caller adds the origin.
Orvik::Math::Point3 PlaneToPart(const TRIVEX_matrix_t& m, double x, double y) {
    return {m.m[0] * x + m.m[3] * y, m.m[1] * x + m.m[4] * y, m.m[2] * x + m.m[5] * y};
}

}  // namespace

// The edges count as inside, and z is not looked at.
int ANNOT_SEL_test_point(const ANNOT_selection_area_t& area, const double point[3]) {
    const bool inside = point[0] >= area.low[0] && point[0] <= area.high[0] &&
                        point[1] >= area.low[1] && point[1] <= area.high[1];
    return inside ? 2 : 0;
}

// dx and dy run along the matrix's axes, not the part's. With an identity matrix, (1, 2, 3) moved
// by 4 and 5 gives (5, 7, 3).
Orvik::Math::Point3 ANNOT_translate_point(const Orvik::Math::Point3& point, double dx, double dy,
                                          const TRIVEX_matrix_t& matrix) {
    const Orvik::Math::Point3 offset = PlaneToPart(matrix, dx, dy);
    return {point.x + offset.x, point.y + offset.y, point.z + offset.z};
}

// Turns the pick into box coordinates, moves it to the border and turns it back. For a 10 by 4 box
// at the origin with no rotation, a pick at (12, -6) gives the corner (10, -4), while (3, -1) lies
// inside and goes up to (3, 0).
Orvik::Math::Point3 ANNOT_ask_point_on_box(const double size[2], const TRIVEX_matrix_t& matrix,
                                           const Orvik::Math::Point3& origin, double angle,
                                           const Orvik::Math::Point3& pick) {
    // The pick in the box's own frame: x along the turned text, y up, origin at the top left.
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const Orvik::Math::Point3 d{pick.x - origin.x, pick.y - origin.y, pick.z - origin.z};
    // Dot products with the axes undo PlaneToPart, which holds only while the axes are
    // perpendicular unit vectors. The part of the pick off the plane is dropped, so the answer
    // lies in the box's plane.
    const double px = matrix.m[0] * d.x + matrix.m[1] * d.y + matrix.m[2] * d.z;
    const double py = matrix.m[3] * d.x + matrix.m[4] * d.y + matrix.m[5] * d.z;
    const double u = c * px + s * py;
    const double v = -s * px + c * py;
    const double width = size[0];
    const double height = size[1];
    // Puts an outside pick on the border. The sizes must not be negative, since std::clamp needs
    // its low bound no greater than its high one.
    double bu = std::clamp(u, 0.0, width);
    double bv = std::clamp(v, -height, 0.0);
    if (u > 0 && u < width && v < 0 && v > -height) {
        // Inside: to the nearest edge.
        const double toEdge[4] = {u, width - u, -v, v + height};
        // On a tie min_element takes the first entry, so the order left, right, top, bottom
        // decides: the centre of a square box goes to the left edge.
        const int nearest = static_cast<int>(std::min_element(toEdge, toEdge + 4) - toEdge);
        if (nearest == 0) bu = 0;
        if (nearest == 1) bu = width;
        if (nearest == 2) bv = 0;
        if (nearest == 3) bv = -height;
    }
    const double x = c * bu - s * bv;
    const double y = s * bu + c * bv;
    const Orvik::Math::Point3 offset = PlaneToPart(matrix, x, y);
    return {origin.x + offset.x, origin.y + offset.y, origin.z + offset.z};
}

namespace Orvik {

// An index out of range, negative ones included, is no error: it answers a leader at the
// annotation's origin.
ANNOT_leader_t ANNOT_annotation::ask_leader(int index) const {
    if (index >= 0 && static_cast<std::size_t>(index) < m_leaders.size())
        return m_leaders[static_cast<std::size_t>(index)];
    return ANNOT_leader_t{ask_origin(), 0};
}

int ANNOT_annotation::infer_leader_side(const Math::Point3&, const void*) const { return 1; }

// Data that an override of the inference allocates must come from SM_alloc to be released here.
void ANNOT_annotation::free_leader_infer_data(void* data) const { SM_free(data); }

Math::Point3 ANNOT_annotation::ComputePlainLeaderAttachPoint(const ANNOT_leader_t&) const {
    return ask_origin();
}

// Tests only the origin, not the extent of what is drawn. On a miss the answer already held by the
// area is passed on, not 0.
int ANNOT_annotation::ask_in_selection_area(const ANNOT_selection_area_t& area) const {
    const Math::Point3 origin = ask_origin();
    const double point[3] = {origin.x, origin.y, origin.z};
    const int answer = ANNOT_SEL_test_point(area, point);
    return answer != 0 ? answer : area.answer;
}

Math::Point3 ANNOT_annotation::ask_point_on_annotation(const Math::Point3&) const {
    return ask_origin();
}

void ANNOT_annotation::ask_text_preferences(ANN_GBL_lettering_t* lettering) const {
    ANN_GBL_ask_lettering_preferences(lettering);
}

void ANNOT_annotation::set_line_arrow_preferences(const ANNOT_line_arrow_prefs_t& prefs) {
    m_lineArrow = prefs;
}

// Adds nothing and does not clear the vector, so entries the caller already had remain.
void ANNOT_annotation::GetTextComponents(std::vector<ANNOT_text_component_t>*) const {}

void ANNOT_annotation::ask_pmi_refs_to_load(OM::TagSet*) const {}

}  // namespace Orvik
