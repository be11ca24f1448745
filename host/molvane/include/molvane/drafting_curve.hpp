#pragma once
// Curves the drafting library makes in views: silhouettes and section edges of faces, drop
// curves of edges, and drafting edges, which may be suspended. Each is a wire-frame line
// (Orvik::WireFrame::Curve, its geometry through CURVE_set_line) that refers to its face or edge,
// so the object manager's reverse index finds it from there.
#include "calvoro/geometry.hpp"
#include "zentrak/tag.hpp"

namespace Orvik {

extern OM::ClassId DRAFT_curveClassId;

class DRAFT_curve : public WireFrame::Curve {
public:
    DRAFT_curve(int value, void* pointer);
    ~DRAFT_curve() override;
    static OM::ClassRegistrant* Register();

    static OM::AttributeId sourceAttId;
    OM::Ref m_source;  // the face or edge it is drawn from; none for a drafting edge

private:
    static const OM::ClassAttributeStruct* AttributeTable();
};

}  // namespace Orvik

// Made in the part of the face or edge (a live object, else the deleted-tag error) as the line
// between the points.
Tag SL_create_silhouette_for_test(Tag face, const double start[3], const double end[3]);
Tag SXE_create_section_edge_for_test(Tag face, const double start[3], const double end[3]);
Tag DROP_create_for_test(Tag edge, const double start[3], const double end[3]);
// A drafting edge in the part that holds owner (0: the work part).
Tag DEDGE_create_for_test(Tag owner, const double start[3], const double end[3]);
void DEDGE_set_suspended_for_test(Tag curve, bool suspended);

bool SL_is_curve_a_sil(Tag curve);
bool SXE_is_curve_a_sxedge(Tag curve);
bool DEDGE_is_curve_a_dedge(Tag curve);
bool DEDGE_is_curve_suspended(Tag curve);
// The face of a silhouette or section edge, the edge of a drop curve; 0 for any other tag.
Tag SL_ask_face(Tag curve);
Tag SXE_ask_face(Tag curve);
Tag DROP_ask_edge(Tag curve);
