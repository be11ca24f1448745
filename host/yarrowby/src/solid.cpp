// Box bodies, their edges and faces.
#include "yarrowby/solid.hpp"

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "peldrin/entity_occurrence.hpp"
#include "peldrin/occurrence.hpp"
#include "zentrak/error.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/session.hpp"

namespace Orvik {

// constinit sets these to zero before any dynamic initialiser runs, so an id filled in by the
// registration below cannot be overwritten later in start-up.
constinit OM::ClassId ES_solid_bodyClassId = 0;
constinit OM::ClassId ES_solid_edgeClassId = 0;
constinit OM::ClassId ES_solid_faceClassId = 0;

namespace {

using Point = std::array<double, 3>;

// The box is held as two opposite corners. The edge and face tags stay in creation order, which is
// the order of the index tables in ES_solid_create_box_for_test().
struct Body {
    Point low{}, high{};
    std::vector<Tag> edges, faces;
    // Once cleared, ES_solid_ask_quorvane_tag() answers NULL_TAG for the body and for its edges
    // and faces as well.
    bool kernel = true;
};
struct Edge {
    Tag body = NULL_TAG;
    Point start{}, end{};
};
struct Face {
    Tag body = NULL_TAG;
    std::vector<Tag> edges;
};

// Records are keyed by the tag of the object itself, not of its occurrences. Deleting an object
// does not remove its record here, so readers also ask whether the tag still has an object.
struct Solids {
    std::unordered_map<Tag, Body> bodies;
    std::unordered_map<Tag, Edge> edges;
    std::unordered_map<Tag, Face> faces;
    std::unordered_map<Tag, std::vector<Tag>> bodiesOfPart;
    // Makes ES_solid_ask_body() raise for whatever it is given; the other queries do not look at
    // it.
    bool failing = false;
};

Solids& State() {
    static Solids state;
    return state;
}
// Assigning a fresh Solids also clears the failing flag, so a forced failure does not outlast the
// session.
[[maybe_unused]] const bool reset = (Host::AddSessionReset([] { State() = Solids{}; }), true);

template <class T>
OM::ClassRegistrant* RegisterClass(const char* name, OM::ClassId& id, std::uint32_t number) {
    return OM::RegisterHostClass<T>(name, id, number, "Orvik::RM_displayable_entity",
                                    "Orvik::ES_SOLID");
}

// The member is initialised before the constructor body runs, so the classes are registered by the
// time the mappings read their ids.
struct Registration {
    OM::HostClassRegistrations classes{ES_solid_body::Register(), ES_solid_edge::Register(),
                                       ES_solid_face::Register()};
    Registration() {
        RM_set_host_type_class_mapping(70, 0, ES_solid_bodyClassId);
        RM_set_host_type_class_mapping(70, 3, ES_solid_edgeClassId);
        RM_set_host_type_class_mapping(70, 3, ES_solid_faceClassId);
    }
} registration;

// The two failures are kept apart: a tag with no object is reported as deleted, even if its record
// remains, and a live object of another kind is reported as a bad object.
template <class Record>
Record& Find(std::unordered_map<Tag, Record>& records, Tag tag, const char* className) {
    if (!TAG_ask_pointer_of_tag(tag)) OM::ThrowDeletedTagError(tag, className);
    const auto found = records.find(tag);
    if (found == records.end()) OM::ThrowBadObjectError(tag, className);
    return found->second;
}

Body& LiveBody(Tag body) { return Find(State().bodies, body, "Orvik::ES_solid_body"); }

// NULL_TAG means the work part, a part stands for itself, and other objects give the part that
// owns them.
Tag PartOf(Tag owner) {
    if (owner == NULL_TAG) return CONTEXT_ask_work_part();
    const OM::Object* object = TAG_ask_pointer_of_tag(owner);
    if (!object) OM::ThrowDeletedTagError(owner, "owner");
    return object->GetClassId() == PART_partClassId ? owner : object->GetOwningPart();
}

}  // namespace

ES_solid_body::ES_solid_body(int value, void* pointer) : RM_displayable_entity(value, pointer) {}
ES_solid_body::~ES_solid_body() = default;
OM::ClassRegistrant* ES_solid_body::Register() {
    return RegisterClass<ES_solid_body>("Orvik::ES_solid_body", ES_solid_bodyClassId, 1000);
}
ES_solid_edge::ES_solid_edge(int value, void* pointer) : RM_displayable_entity(value, pointer) {}
ES_solid_edge::~ES_solid_edge() = default;
OM::ClassRegistrant* ES_solid_edge::Register() {
    return RegisterClass<ES_solid_edge>("Orvik::ES_solid_edge", ES_solid_edgeClassId, 2000);
}
ES_solid_face::ES_solid_face(int value, void* pointer) : RM_displayable_entity(value, pointer) {}
ES_solid_face::~ES_solid_face() = default;
OM::ClassRegistrant* ES_solid_face::Register() {
    return RegisterClass<ES_solid_face>("Orvik::ES_solid_face", ES_solid_faceClassId, 3000);
}

}  // namespace Orvik

Tag ES_solid_create_box_for_test(Tag owner, const double corner[3], const double size[3]) {
    using namespace Orvik;
    // The test is written as a negated "greater than" so that NaN fails it too. It comes before
    // any object is created, so a bad size leaves nothing behind.
    if (!(size[0] > 0 && size[1] > 0 && size[2] > 0))
        GM_RAISE(Error::ES_SOLID_ERR_BAD_BOX, "box size %g x %g x %g is not positive", size[0],
                 size[1], size[2]);
    const Tag part = PartOf(owner);
    const OM::CreationPartScope scope(part);
    // The body is created first because each edge and face record stores its tag.
    const Tag body = OM_create_object(ES_solid_bodyClassId);
    Body record;
    record.low = {corner[0], corner[1], corner[2]};
    // Corner (1, 2, 3) with size (10, 20, 30) gives a high corner of (11, 22, 33).
    record.high = {corner[0] + size[0], corner[1] + size[1], corner[2] + size[2]};
    const Point& l = record.low;
    const Point& h = record.high;
    // Corners 0..3 the bottom counter-clockwise from the low corner, 4..7 the top above them.
    const std::array<Point, 8> p{Point{l[0], l[1], l[2]}, Point{h[0], l[1], l[2]},
                                 Point{h[0], h[1], l[2]}, Point{l[0], h[1], l[2]},
                                 Point{l[0], l[1], h[2]}, Point{h[0], l[1], h[2]},
                                 Point{h[0], h[1], h[2]}, Point{l[0], h[1], h[2]}};
    // Edges 0 to 3 run round the bottom, 4 to 7 round the top, and 8 to 11 go upward. For the box
    // from (1, 2, 3) to (11, 22, 33), edge 0 runs from (1, 2, 3) to (11, 2, 3).
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& ends : kEdges) {
        const Tag edge = OM_create_object(ES_solid_edgeClassId);
        State().edges[edge] = {body, p[static_cast<std::size_t>(ends[0])],
                               p[static_cast<std::size_t>(ends[1])]};
        record.edges.push_back(edge);
    }
    // Each face by the indexes of its edges.
    static constexpr int kFaces[6][4] = {{0, 1, 2, 3},  {4, 5, 6, 7},   {0, 9, 4, 8},
                                         {1, 10, 5, 9}, {2, 11, 6, 10}, {3, 8, 7, 11}};
    // Each edge is shared by two faces. The indexes follow the boundary, but an edge keeps its own
    // direction: face {0, 9, 4, 8} passes corners 0, 1, 5, 4 and so takes edges 4 and 8 backwards.
    for (const auto& edges : kFaces) {
        const Tag face = OM_create_object(ES_solid_faceClassId);
        Face faceRecord{body, {}};
        for (const int e : edges)
            faceRecord.edges.push_back(record.edges[static_cast<std::size_t>(e)]);
        State().faces[face] = std::move(faceRecord);
        record.faces.push_back(face);
    }
    // The record is moved only now, when both lists are complete; l and h refer into it and must
    // not be used after this.
    State().bodies[body] = std::move(record);
    State().bodiesOfPart[part].push_back(body);
    return body;
}

std::vector<Tag> ES_solid_ask_bodies_of_part(Tag part) {
    std::vector<Tag> bodies;
    if (const auto found = Orvik::State().bodiesOfPart.find(part);
        found != Orvik::State().bodiesOfPart.end()) {
        // Deleted bodies are still listed for their part, so they are skipped here. The rest come
        // in creation order, and a part without boxes gives an empty list.
        for (const Tag body : found->second)
            if (TAG_ask_pointer_of_tag(body)) bodies.push_back(body);
    }
    return bodies;
}

void ES_solid_ask_box(Tag body, double low[3], double high[3]) {
    const Orvik::Body& record = Orvik::LiveBody(body);
    for (int i = 0; i < 3; ++i) {
        low[i] = record.low[static_cast<std::size_t>(i)];
        high[i] = record.high[static_cast<std::size_t>(i)];
    }
}

namespace {

// The parts of a body; of a body occurrence, the occurrences of its prototype's parts.
std::vector<Tag> PartsOf(Tag body, std::vector<Tag> Orvik::Body::*parts) {
    // The member pointer picks edges or faces, so both queries share this path.
    if (!OCC_is_occurrence(body)) return Orvik::LiveBody(body).*parts;
    std::vector<Tag> occurrences;
    // Records exist only for prototypes, so the lists are read there and each tag is turned into
    // its occurrence within this body occurrence, in the same order.
    for (const Tag part : Orvik::LiveBody(OCC_ask_prototype(body)).*parts)
        occurrences.push_back(OCC_ask_child_entity_occ(body, part));
    return occurrences;
}

}  // namespace

std::vector<Tag> ES_solid_ask_edges(Tag body) { return PartsOf(body, &Orvik::Body::edges); }
std::vector<Tag> ES_solid_ask_faces(Tag body) { return PartsOf(body, &Orvik::Body::faces); }

Tag ES_solid_ask_body(Tag object) {
    using namespace Orvik;
    Solids& state = State();
    // Occurrences are tried first because their tags are not keys of the record maps.
    if (!state.failing && OCC_is_occurrence(object) && TAG_ask_pointer_of_tag(object)) {
        // An edge or face occurrence belongs to the body occurrence it was made within.
        if (const Tag parent = OCC_ask_parent_entity_occ(object); parent != NULL_TAG) return parent;
        // With no parent occurrence, the object counts only if its prototype is a body, and then
        // it is its own answer.
        if (state.bodies.contains(OCC_ask_prototype(object))) return object;
    }
    // A body answers itself, and an edge or face the body noted at creation. Deleted tags,
    // unrelated objects and the forced failure fall through to the raise below.
    if (!state.failing && TAG_ask_pointer_of_tag(object)) {
        if (state.bodies.contains(object)) return object;
        if (const auto edge = state.edges.find(object); edge != state.edges.end())
            return edge->second.body;
        if (const auto face = state.faces.find(object); face != state.faces.end())
            return face->second.body;
    }
    GM_RAISE(Error::ES_SOLID_ERR_NOT_SOLID, "object %u has no solid body", object);
}

void ES_solid_set_ask_body_failure_for_test(bool failing) { Orvik::State().failing = failing; }

// Edges and faces are traced to their body only to read its kernel flag; the answer is the tag
// that was passed in. Objects without a record here, occurrences among them, get NULL_TAG.
Tag ES_solid_ask_quorvane_tag(Tag object) {
    using namespace Orvik;
    Solids& state = State();
    Tag body = object;
    if (const auto edge = state.edges.find(object); edge != state.edges.end())
        body = edge->second.body;
    else if (const auto face = state.faces.find(object); face != state.faces.end())
        body = face->second.body;
    // The kernel's own tags are not ours to show; a solid answers its own tag as the stand-in.
    const auto found = state.bodies.find(body);
    return TAG_ask_pointer_of_tag(object) && found != state.bodies.end() && found->second.kernel
               ? object
               : NULL_TAG;
}

void ES_solid_clear_quorvane_tag_for_test(Tag body) { Orvik::LiveBody(body).kernel = false; }

// The ends come in the order the edge was created with, so the upright edges start at the bottom.
void ES_solid_ask_edge_ends(Tag edge, double start[3], double end[3]) {
    const Orvik::Edge& record = Orvik::Find(Orvik::State().edges, edge, "Orvik::ES_solid_edge");
    for (std::size_t i = 0; i < 3; ++i) {
        start[i] = record.start[i];
        end[i] = record.end[i];
    }
}

// The face is looked up by its own tag, so unlike ES_solid_ask_edges() this does not resolve
// occurrences.
std::vector<Tag> ES_solid_ask_face_edges(Tag face) {
    return Orvik::Find(Orvik::State().faces, face, "Orvik::ES_solid_face").edges;
}
