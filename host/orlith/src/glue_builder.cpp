// The annotation library's builders and the glue builder's create-or-edit protocol.
#include "orlith/glue_builder.hpp"

#include <cstddef>

#include "orlith/annotation.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/session.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik::Annot {

// Constant initialisation gives the ids their value before any dynamic initialiser runs, so the
// registration at the end of the file can take their addresses without depending on initialisation
// order.
constinit OM::ClassId OriginBuilderClassId = 0;
constinit OM::ClassId LeaderBuilderClassId = 0;
constinit OM::ClassId GlueBuilderClassId = 0;
constinit OM::ClassId StyleBuilderClassId = 0;
constinit OM::AttributeId OriginBuilder::locationAttId{};
constinit OM::AttributeId OriginBuilder::earlyFinishAttId{};
constinit OM::AttributeId OriginBuilder::hasAnnotationPlaneAttId{};
constinit OM::AttributeId OriginBuilder::annotationViewApplicableAttId{};
constinit OM::AttributeId LeaderBuilder::leaderCountAttId{};

namespace {

// The message validate_nothrow answers; it is 0 at the start and after each session reset.
int& GlueValidation() {
    static int message = 0;
    return message;
}
[[maybe_unused]] const bool registered =
    (Host::AddSessionReset([] { GlueValidation() = 0; }), true);

// Registers T as a transient class, taking its creation and size functions from the type. The
// count must equal the number of entries in the table, and is 0 when the table is null.
template <class T>
OM::ClassRegistrant* Make(const char* name, OM::ClassId& id, std::uint32_t number,
                          std::uint32_t count, const OM::ClassAttributeStruct* table,
                          const char* base) {
    return new OM::ClassRegistrant(name, 0, nullptr, id, number, OM::CLASS_TRANSIENT, count, table,
                                   base, "Orvik::Annot", 0, nullptr, 0, &OM::CreateHostObject<T>,
                                   &OM::HostObjectSize<T>, nullptr, nullptr);
}

constexpr std::uint32_t kTransient = OM::STORAGE_TRANSIENT;

// Answers null when the tag's object is not an annotation, which callers use to skip the work.
ANNOT_annotation* AnnotationOf(Tag tag) {
    return dynamic_cast<ANNOT_annotation*>(TAG_ask_pointer_of_tag(tag));
}

template <class T>
T* NewIn(OM::ClassId cls, Tag part) {
    // The creation part is set only for the length of this function, so objects the caller creates
    // afterwards are not affected by it.
    const OM::CreationPartScope scope(part);
    auto* object = static_cast<T*>(OM::ObjectFactory::CreateObject(cls, 1, nullptr));
    object->init_object(part);
    return object;
}

}  // namespace

// OriginBuilder --------------------------------------------------------------------------------

OriginBuilder::OriginBuilder(int value, void* pointer) : JAX_BASE_BUILDER(value, pointer) {}
OriginBuilder::~OriginBuilder() = default;

const OM::ClassAttributeStruct* OriginBuilder::AttributeTable() {
    using Self = OriginBuilder;
    // Each attribute ties an id to a member offset and a type, so changing a member's type or
    // array length means changing its entry here as well.
    OM::ClassId* const cls = &OriginBuilderClassId;
    static const OM::ClassAttributeStruct table[] = {
        OM::HostAttribute(cls, &locationAttId, "location", 0x80000000u, offsetof(Self, m_location),
                          OM::TypeWord(OM::TYPE_REAL8, 3), kTransient),
        OM::HostAttribute(cls, &earlyFinishAttId, "early_finish", 0x80000001u,
                          offsetof(Self, m_earlyFinish), OM::TypeWord(OM::TYPE_LOGICAL),
                          kTransient),
        OM::HostAttribute(cls, &hasAnnotationPlaneAttId, "has_annotation_plane", 0x80000002u,
                          offsetof(Self, m_hasAnnotationPlane), OM::TypeWord(OM::TYPE_LOGICAL),
                          kTransient),
        OM::HostAttribute(cls, &annotationViewApplicableAttId, "annotation_view_applicable",
                          0x80000003u, offsetof(Self, m_annotationViewApplicable),
                          OM::TypeWord(OM::TYPE_LOGICAL), kTransient),
    };
    return table;
}

OM::ClassRegistrant* OriginBuilder::Register() {
    return Make<OriginBuilder>("Orvik::Annot::OriginBuilder", OriginBuilderClassId, 0x80000008u, 4,
                               AttributeTable(), "Orvik::JAX_BASE_BUILDER");
}

// Like the setters after it, this goes through the store with the attribute's id instead of
// assigning the member, so the object manager takes part in the change.
void OriginBuilder::SetOriginLocation(const Math::Point3& location) {
    OM::Store::Value(this, locationAttId, m_location,
                     std::array<double, 3>{location.x, location.y, location.z});
}
void OriginBuilder::SetEarlyFinish(bool earlyFinish) {
    OM::Store::Value(this, earlyFinishAttId, m_earlyFinish, earlyFinish);
}
void OriginBuilder::SetHasAnnotationPlane(bool has) {
    OM::Store::Value(this, hasAnnotationPlaneAttId, m_hasAnnotationPlane, has);
}
void OriginBuilder::SetIsAnnotationViewApplicable(bool applicable) {
    OM::Store::Value(this, annotationViewApplicableAttId, m_annotationViewApplicable, applicable);
}

OriginBuilder* OriginBuilderFactory::Create(Tag part, Tag annotation) {
    const OM::RollbackScope rollback;
    auto* builder = NewIn<OriginBuilder>(OriginBuilderClassId, part);
    // Starts from where the annotation already is. For a tag that is no annotation the location
    // keeps the value it was constructed with.
    if (const ANNOT_annotation* placed = AnnotationOf(annotation))
        builder->SetOriginLocation(placed->ask_origin());
    return builder;
}

// LeaderBuilder --------------------------------------------------------------------------------

LeaderBuilder::LeaderBuilder(int value, void* pointer) : JAX_BASE_BUILDER(value, pointer) {}
LeaderBuilder::~LeaderBuilder() = default;

const OM::ClassAttributeStruct* LeaderBuilder::AttributeTable() {
    static const OM::ClassAttributeStruct table[] = {
        OM::HostAttribute(&LeaderBuilderClassId, &leaderCountAttId, "leader_count", 0x80000000u,
                          offsetof(LeaderBuilder, m_leaderCount), OM::TypeWord(OM::TYPE_INT32),
                          kTransient),
    };
    return table;
}

OM::ClassRegistrant* LeaderBuilder::Register() {
    return Make<LeaderBuilder>("Orvik::Annot::LeaderBuilder", LeaderBuilderClassId, 0x80000009u, 1,
                               AttributeTable(), "Orvik::JAX_BASE_BUILDER");
}

void LeaderBuilder::SetLeaderCount(int count) {
    // The braces make the value the exact 32-bit type the attribute is declared with.
    OM::Store::Value(this, leaderCountAttId, m_leaderCount, std::int32_t{count});
}

LeaderBuilder* LeaderBuilderFactory::Create(Tag part, Tag annotation) {
    const OM::RollbackScope rollback;
    auto* builder = NewIn<LeaderBuilder>(LeaderBuilderClassId, part);
    // An existing annotation hands its leader count to the builder, so a commit without further
    // changes finds the counts equal and leaves them alone.
    if (const ANNOT_annotation* placed = AnnotationOf(annotation))
        builder->SetLeaderCount(placed->ask_nm_leaders());
    return builder;
}

// GlueBuilderData ------------------------------------------------------------------------------

GlueBuilderData::GlueBuilderData() { ANN_GBL_ask_lettering_preferences(&m_lettering); }

// GlueBuilder ----------------------------------------------------------------------------------

GlueBuilder::GlueBuilder(int value, void* pointer) : JAX_BUILDER(value, pointer) {}
GlueBuilder::~GlueBuilder() = default;

OM::ClassRegistrant* GlueBuilder::Register() {
    return Make<GlueBuilder>("Orvik::Annot::GlueBuilder", GlueBuilderClassId, 0x8000000Au, 0,
                             nullptr, "Orvik::JAX_BUILDER");
}

int GlueBuilder::validate_nothrow() { return GlueValidation(); }

// Runs the create-or-edit sequence: make the data, fill it from the sub-builders, create or edit
// the object, then apply the style. The data lives only for this call.
Tag GlueBuilder::commit() {
    const std::unique_ptr<GlueBuilderData> data = CreateGlueBuilderData();
    // Must come before the object is created or edited, since both take the origin from the data.
    GetGlueBuilderData(*data);
    Tag object = GetObject();
    // The builder's own object decides the path: a null tag means there is nothing to edit yet.
    if (object == NULL_TAG)
        object = CreateObject(*data);
    else
        EditObject(*data, object);
    // Covers both paths. If creation answered a null tag, the style step is skipped and commit
    // returns that null tag.
    if (object != NULL_TAG) EditObjectStyleFromGlueData(*data, object);
    return object;
}

Tag* GlueBuilder::GetCommittedObjects(int*) { return nullptr; }
bool GlueBuilder::CanHaveMultipleCommittedObjects() { return false; }
// The null tag makes commit end without styling anything.
Tag GlueBuilder::CreateObject(GlueBuilderData&) { return NULL_TAG; }

void GlueBuilder::EditObject(GlueBuilderData& data, Tag object) {
    ANNOT_annotation* annotation = AnnotationOf(object);
    // An object that is not an annotation is left as it is, with no error raised.
    if (!annotation) return;
    annotation->set_origin(data.GetOriginLocation());
    // The count is written only when it differs: with 2 leaders in both builder and annotation
    // nothing is stored, with 3 in the builder the annotation is set to 3. Without a leader
    // builder the count is not looked at.
    if (const LeaderBuilder* leader = ask_leader_builder();
        leader && leader->GetLeaderCount() != annotation->ask_nm_leaders())
        annotation->set_nm_leaders(leader->GetLeaderCount());
}

void GlueBuilder::GetGlueBuilderData(GlueBuilderData& data) {
    // Without an origin builder the data keeps the origin it was constructed with.
    if (const OriginBuilder* origin = ask_origin_builder())
        data.SetOriginLocation(origin->GetOriginLocation());
}

std::unique_ptr<GlueBuilderData> GlueBuilder::CreateGlueBuilderData() {
    return std::make_unique<GlueBuilderData>();
}

// Does nothing here; commit calls it for each non-null object after creating or editing it.
void GlueBuilder::EditObjectStyleFromGlueData(GlueBuilderData&, Tag) {}
// Null is a valid answer for both sub-builders, and the methods that use them test for it.
OriginBuilder* GlueBuilder::ask_origin_builder() const { return nullptr; }
LeaderBuilder* GlueBuilder::ask_leader_builder() const { return nullptr; }

void GlueBuilder_set_validation_for_test(int message) { GlueValidation() = message; }

// StyleBuilder ---------------------------------------------------------------------------------

StyleBuilder::StyleBuilder(int value, void* pointer) : JAX_BASE_BUILDER(value, pointer) {}
StyleBuilder::~StyleBuilder() = default;

OM::ClassRegistrant* StyleBuilder::Register() {
    return Make<StyleBuilder>("Orvik::Annot::StyleBuilder", StyleBuilderClassId, 0x8000000Bu, 0,
                              nullptr, "Orvik::JAX_BASE_BUILDER");
}

// The part is set up first and the annotation is recorded as the builder's object after that.
void StyleBuilder::init_style_builder(Tag part, Tag annotation) {
    init_object(part);
    SetObject(annotation);
}

void LeaderUtils::SetTextToLineDistance(Tag annotation, double distance) {
    // Writes only when the distance really changes, so setting the same value again does not
    // modify the annotation. Tags that are not annotations are ignored.
    if (ANNOT_annotation* target = AnnotationOf(annotation);
        target && target->ask_text_to_line_distance() != distance)
        target->set_text_to_line_distance(distance);
}

namespace {

// One object holds all four registrants. It is built during static initialisation, when the class
// ids and attribute ids already have their constant values.
const OM::HostClassRegistrations registration{OriginBuilder::Register(), LeaderBuilder::Register(),
                                              GlueBuilder::Register(), StyleBuilder::Register()};

}  // namespace

}  // namespace Orvik::Annot

// Returns the very pointer it was given, so the text must outlive the use of the result.
const char* nat110(const char* text) { return text; }

#pragma GCC diagnostic pop
