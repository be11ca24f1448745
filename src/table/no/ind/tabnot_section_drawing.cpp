// Sections and drawing sheets: picking a section's corner and moving a section from a view onto
// a drawing.
#include "table/no/ind/tabnot_section.hpp"

#include <algorithm>

#include "hostrel/update.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "trivex/math.hpp"
#include "zentrak/om.hpp"

namespace {

// Finds the section corner nearest to a picked point, and moves a section out of a view onto a
// drawing. Unless forced, the move first tests whether the section's four corners lie inside the
// view's clip, with both expressed in drawing coordinates. It then combines the view's matrix with
// the section's, maps the origin, drops the old view dependency and makes the section depend on
// the drawing's own view. The boxes serve that clip test and hold just x and y.
struct Box {
    double minX, minY, maxX, maxY;
};

// Takes two opposite corners in either order: (5, 1) and (2, 7) give minX 2, minY 1, maxX 5 and
// maxY 7. Passing one point twice gives a box of no size to grow from.
Box BoxOf(const double (&a)[3], const double (&b)[3]) {
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
}

void Grow(Box& box, const double (&point)[3]) {
    box.minX = std::min(box.minX, point[0]);
    box.minY = std::min(box.minY, point[1]);
    box.maxX = std::max(box.maxX, point[0]);
    box.maxY = std::max(box.maxY, point[1]);
}

// Touching edges count as inside, since the comparisons include equality.
bool Holds(const Box& outer, const Box& inner) {
    return outer.minX <= inner.minX && inner.maxX <= outer.maxX && outer.minY <= inner.minY &&
           inner.maxY <= outer.maxY;
}

// Whether the section's corners, mapped onto the view's drawing, lie inside the view's clip.
bool FitsClip(const Orvik::TABNOT_section* section, const DWG_drawing_view_pair_t& from) {
    double corners[12];
    TABNOT_section_ask_absolute_corners(section, corners);
    double mapped[3];
    map525(from.drawing, from.view, corners, mapped);
    // Seeding the extent from the first mapped corner keeps an arbitrary start value, such as
    // zero, from stretching it.
    Box extent = BoxOf(mapped, mapped);
    for (int i = 1; i < 4; ++i) {
        map525(from.drawing, from.view, corners + 3 * i, mapped);
        Grow(extent, mapped);
    }
    double clip[4];
    VIEW_ask_xy_clip(from.view, clip);
    const double low[3] = {clip[0], clip[1], 0.0};
    const double high[3] = {clip[2], clip[3], 0.0};
    double lowOnDrawing[3];
    double highOnDrawing[3];
    map526(from.drawing, from.view, low, lowOnDrawing);
    map526(from.drawing, from.view, high, highOnDrawing);
    // BoxOf sorts the two clip corners again, so the box is ordered even if the mapping reverses
    // an axis.
    return Holds(BoxOf(lowOnDrawing, highOnDrawing), extent);
}

}  // namespace

void TABNOT_section_select_control_point(const Orvik::TABNOT_section* section, const double pick[3],
                                         double point[3]) {
    if (!section) Orvik::OM::ThrowBadObjectError(NULL_TAG, "Orvik::TABNOT_section");
    const TRIVEX_matrix_t matrix = section->ask_matrix();
    // Without the double width border the offset is zero and the candidates are the corners of the
    // grid itself.
    const double d = section->att_use_double_width_border() ? section->att_border_width() : 0.0;
    const double width = section->ask_width();
    const double height = section->ask_height();
    const Orvik::Math::Point3 origin = section->ask_normalized_origin();
    const Tag view = ES_VDG_ask_first_view(section->GetTag());
    // Width 100, height 40 and d 2 give (-2, 2), (102, 2), (102, -42) and (-2, -42): y falls from
    // the origin towards the bottom.
    const double offsets[4][2] = {
        {-d, d}, {width + d, d}, {width + d, -height - d}, {-d, -height - d}};

    double bestDistance = 0.0;
    for (int i = 0; i < 4; ++i) {
        const Orvik::Math::Point3 corner = TRIVEX_apply_matrix(
            matrix, {origin.x + offsets[i][0], origin.y + offsets[i][1], origin.z});
        const double turned[3] = {corner.x, corner.y, corner.z};
        double mapped[3];
        map02(view, turned, mapped);
        const double dx = mapped[0] - pick[0];
        const double dy = mapped[1] - pick[1];
        const double distance = dx * dx + dy * dy;
        // The first corner is taken unconditionally, so point is filled however far away the pick
        // is; on a tie the earlier corner stays. Squared distances rank like real ones, so no root
        // is needed.
        if (i == 0 || distance < bestDistance) {
            bestDistance = distance;
            std::copy(turned, turned + 3, point);
        }
    }
}

// Returns false with the section untouched when it does not fit the clip; force skips that test. A
// null section throws instead.
bool TABNOT_section_move_to_drawing(Orvik::TABNOT_section* section,
                                    const DWG_drawing_view_pair_t& from, Tag drawing, bool force) {
    if (!section) Orvik::OM::ThrowBadObjectError(NULL_TAG, "Orvik::TABNOT_section");
    if (!force && !FitsClip(section, from)) return false;

    // Everything that can fail is asked before the section changes.
    const TRIVEX_matrix_t matrix =
        MTX3_multiply_t(VIEW_ask_matrix(from.view), section->ask_matrix());
    const Tag drawingView = DWG_ask_drawing_view(drawing);
    // The origin is a part-space point: it goes onto the drawing as the corners went.
    const Orvik::Math::Point3 origin = section->ask_origin();
    const double inPart[3] = {origin.x, origin.y, origin.z};
    double onDrawing[3];
    map525(from.drawing, from.view, inPart, onDrawing);

    const Tag tag = section->GetTag();
    section->set_matrix(matrix);
    // The old dependency goes before the new one is made, so the section does not stay tied to the
    // view it leaves.
    ES_VDG_remove(tag, NULL_TAG);
    ES_VDG_make_dependent(tag, drawingView);
    section->set_origin({onDrawing[0], onDrawing[1], onDrawing[2]});
    UPDATE_log_object_to_update(tag);
    UPDATE_do_update_no_message();
    return true;
}
