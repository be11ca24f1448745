#pragma once
// Solid bodies of the modeller: boxes with their twelve edges and six faces. A body is entity
// type 70 subtype 0, its edges and faces type 70 subtype 3. Geometry lasts until the session
// resets; tags that are not live objects of the expected kind raise the deleted-tag or
// bad-object error.
#include <vector>

#include "hostrel/entity.hpp"
#include "zentrak/tag.hpp"

namespace Orvik::Error {
inline constexpr int ES_SOLID_ERR_NOT_SOLID = 670101;
inline constexpr int ES_SOLID_ERR_BAD_BOX = 670102;
}  // namespace Orvik::Error

namespace Orvik {

extern OM::ClassId ES_solid_bodyClassId;
extern OM::ClassId ES_solid_edgeClassId;
extern OM::ClassId ES_solid_faceClassId;

class ES_solid_body : public RM_displayable_entity {
public:
    ES_solid_body(int value, void* pointer);
    ~ES_solid_body() override;
    static OM::ClassRegistrant* Register();
};

class ES_solid_edge : public RM_displayable_entity {
public:
    ES_solid_edge(int value, void* pointer);
    ~ES_solid_edge() override;
    static OM::ClassRegistrant* Register();
};

class ES_solid_face : public RM_displayable_entity {
public:
    ES_solid_face(int value, void* pointer);
    ~ES_solid_face() override;
    static OM::ClassRegistrant* Register();
};

}  // namespace Orvik

// A box body in the part that holds owner (0: the work part) spanning corner to corner + size
// (every size positive, else ES_SOLID_ERR_BAD_BOX). Its edges are made in the order: the four of
// the bottom (z = corner z) from the corner counter-clockwise seen from above, the four of the
// top likewise, then the four uprights; its faces bottom, top, front (y min), right, back, left.
Tag ES_solid_create_box_for_test(Tag owner, const double corner[3], const double size[3]);
// The live boxes of the part in the order made.
std::vector<Tag> ES_solid_ask_bodies_of_part(Tag part);
void ES_solid_ask_box(Tag body, double low[3], double high[3]);

// Of an entity occurrence of a body, the occurrences of its prototype's edges and faces.
std::vector<Tag> ES_solid_ask_edges(Tag body);
std::vector<Tag> ES_solid_ask_faces(Tag body);
// The body of a body, an edge or a face (of their occurrences, the body occurrence); any other
// object raises ES_SOLID_ERR_NOT_SOLID, and so does every call while a test set a failure.
Tag ES_solid_ask_body(Tag object);
void ES_solid_set_ask_body_failure_for_test(bool failing);
// The modeller's kernel entity of a body, edge or face; 0 for any other tag and once a test took
// the body's away.
Tag ES_solid_ask_quorvane_tag(Tag object);
void ES_solid_clear_quorvane_tag_for_test(Tag body);

// An edge is the straight line from start to end, its parameter the distance from start: the
// range is [0, length].
void ES_solid_ask_edge_ends(Tag edge, double start[3], double end[3]);
// The edges bounding a face, in order.
std::vector<Tag> ES_solid_ask_face_edges(Tag face);
