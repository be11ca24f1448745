// Scalars, points on annotations and the origin ties of annotations.
#include "calvoro/geometry.hpp"

#include <array>
#include <unordered_map>

#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "zentrak/error.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/session.hpp"

namespace Orvik {

constinit OM::ClassId SCALARClassId = 0;
constinit OM::ClassId POINTClassId = 0;
constinit OM::ClassId WireFrame::CurveClassId = 0;

namespace {

// Values live in these tables rather than in the tagged objects, keyed by tag. Nothing here erases
// an entry when its object is deleted, so a lookup must also check that the tag is still alive.
// The key of ties is the annotation and its value the point, so an annotation has at most one tie
// while a point may serve several.
struct Geometry {
    std::unordered_map<Tag, double> scalars;
    std::unordered_map<Tag, POINT_on_annotation_t> points;
    std::unordered_map<Tag, Tag> ties;
};

// Built on first call, so code running during static initialisation can reach it whatever the
// order in which source files are initialised.
Geometry& State() {
    static Geometry state;
    return state;
}

// Replacing the whole struct keeps an entry of one session from answering for the same tag in the
// next. The comma expression only gives the registration a variable to initialise, so that it runs
// at load.
[[maybe_unused]] const bool registered =
    (Host::AddSessionReset([] { State() = Geometry{}; }), true);

// Members are initialised before the constructor body, so the three classes are registered before
// the mappings read their class ids.
struct Registration {
    OM::HostClassRegistrations classes{SCALAR::Register(), POINT::Register(),
                                       WireFrame::Curve::Register()};
    Registration() {
        RM_set_host_type_class_mapping(2, 0, POINTClassId);
        RM_set_host_type_class_mapping(3, 0, WireFrame::CurveClassId);
    }
} registration;

// Tells two failures apart: a tag without an object raises the deleted-tag error, an object of
// another class the bad-object error. The dynamic_cast also accepts derived classes, so a SCALAR
// passes a check for RM_entity.
template <class T>
void CheckLive(Tag tag, const char* className) {
    OM::Object* object = TAG_ask_pointer_of_tag(tag);
    if (!object) OM::ThrowDeletedTagError(tag, className);
    if (!dynamic_cast<T*>(object)) OM::ThrowBadObjectError(tag, className);
}

// The part that holds the owner: the owner itself when it is a part, 0 for the work part.
Tag PartOf(Tag owner) {
    if (owner == NULL_TAG) return CONTEXT_ask_work_part();
    OM::Object* object = TAG_ask_pointer_of_tag(owner);
    if (!object) OM::ThrowDeletedTagError(owner, "owner");
    return object->GetClassId() == PART_partClassId ? owner : object->GetOwningPart();
}

// PartOf runs first, so a deleted owner raises before anything is created. The scope must stay
// alive across the create call.
Tag CreateIn(Tag owner, ClassId cls) {
    const OM::CreationPartScope scope(PartOf(owner));
    return OM_create_object(cls);
}

}  // namespace

SCALAR::SCALAR(int value, void* pointer) : RM_entity(value, pointer) {}
SCALAR::~SCALAR() = default;
OM::ClassRegistrant* SCALAR::Register() {
    return OM::RegisterHostClass<SCALAR>("Orvik::SCALAR", SCALARClassId, 1000, "Orvik::RM_entity",
                                         "Orvik::CALVORO");
}

POINT::POINT(int value, void* pointer) : RM_entity(value, pointer) {}
POINT::~POINT() = default;
OM::ClassRegistrant* POINT::Register() {
    return OM::RegisterHostClass<POINT>("Orvik::POINT", POINTClassId, 2000, "Orvik::RM_entity",
                                        "Orvik::CALVORO");
}

WireFrame::Curve::Curve(int value, void* pointer) : RM_entity(value, pointer) {}
WireFrame::Curve::~Curve() = default;
OM::ClassRegistrant* WireFrame::Curve::Register() {
    return OM::RegisterHostClass<Curve>("Orvik::WireFrame::Curve", CurveClassId, 3000,
                                        "Orvik::RM_entity", "Orvik::CALVORO");
}

}  // namespace Orvik

using Orvik::State;

Tag SCALAR_create_double(Tag owner, int /*kind*/, double value, int /*flags*/) {
    const Tag scalar = Orvik::CreateIn(owner, Orvik::SCALARClassId);
    State().scalars[scalar] = value;
    return scalar;
}

double SCALAR_ask_value(Tag scalar) {
    Orvik::CheckLive<Orvik::SCALAR>(scalar, "Orvik::SCALAR");
    // at() throws std::out_of_range for a live scalar that has no entry, so a scalar must come
    // from SCALAR_create_double to be readable.
    return State().scalars.at(scalar);
}

Tag POINT_create_on_annotation(Tag owner, int kind, Tag annotation, Tag scalar, int position,
                               int mode, bool flag) {
    // Both arguments are checked before the point is created, so a bad tag leaves no stray point
    // behind.
    Orvik::CheckLive<Orvik::RM_entity>(annotation, "Orvik::ANNOT_annotation");
    Orvik::CheckLive<Orvik::SCALAR>(scalar, "Orvik::SCALAR");
    const Tag point = Orvik::CreateIn(owner, Orvik::POINTClassId);
    // Position comes before kind here, the reverse of their order in the parameter list.
    State().points[point] = {annotation, scalar, position, kind, mode, flag};
    return point;
}

POINT_on_annotation_t POINT_ask_on_annotation(Tag point) {
    Orvik::CheckLive<Orvik::POINT>(point, "Orvik::POINT");
    const auto found = State().points.find(point);
    // A live point without an entry gets a default-constructed answer instead of an exception.
    return found == State().points.end() ? POINT_on_annotation_t{} : found->second;
}

void ANN_ORIGIN_relate_to_geometry_point(Tag annotation, Tag point, int /*mode*/) {
    Orvik::CheckLive<Orvik::RM_entity>(annotation, "Orvik::ANNOT_annotation");
    Orvik::CheckLive<Orvik::POINT>(point, "Orvik::POINT");
    // Relating the annotation again replaces its earlier point.
    State().ties[annotation] = point;
}

Tag ANN_ORIGIN_ask_related_point(Tag annotation) {
    const auto found = State().ties.find(annotation);
    // A tie outlives its point in the table, so the point is looked up again and a deleted one
    // answers NULL_TAG, just as a missing tie does.
    return found == State().ties.end() || !TAG_ask_pointer_of_tag(found->second) ? NULL_TAG
                                                                                 : found->second;
}
