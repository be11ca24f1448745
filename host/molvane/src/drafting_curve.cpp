// Silhouettes, section edges, drop curves and drafting edges.
#include "molvane/drafting_curve.hpp"

#include <array>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

#include "calvoro/curve.hpp"
#include "hostrel/part.hpp"
#include "zentrak/error.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/session.hpp"

#pragma GCC diagnostic push
// Attribute positions are member offsets.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

// Makes straight curves for drafting geometry and answers which kind a curve is and which object
// it came from. The source is an attribute of the curve object, while the kind and the suspended
// mark sit in session tables keyed by tag, so a query needs both a table entry and a live object.
// Creation goes through Make, which fills both places; the kind tests go through Is, and the
// source queries through SourceIf, which answers 0 when the kind does not match.
constinit OM::ClassId DRAFT_curveClassId = 0;
constinit OM::AttributeId DRAFT_curve::sourceAttId{};

namespace {

enum class Kind { Silhouette, SectionEdge, Drop, DraftingEdge };

// Deleting a curve does not remove its entries here, so readers must also check that the tag is
// alive. A session reset empties both tables.
struct DraftingCurves {
    std::unordered_map<Tag, Kind> kinds;
    std::unordered_set<Tag> suspended;
};

DraftingCurves& State() {
    static DraftingCurves state;
    return state;
}
[[maybe_unused]] const bool reset =
    (Host::AddSessionReset([] { State() = DraftingCurves{}; }), true);

const OM::HostClassRegistrations registration{DRAFT_curve::Register()};

// The scope keeps the owner's creation part in force while the object is made. A null source
// leaves m_source unset. The kind is recorded last, so the curve answers to it only once its line
// is set.
Tag Make(Tag owner, Tag source, Kind kind, const double start[3], const double end[3]) {
    const OM::CreationPartScope scope(PART_ask_creation_part_of_owner(owner));
    const Tag curve = OM_create_object(DRAFT_curveClassId);
    auto* live = static_cast<DRAFT_curve*>(TAG_ask_pointer_of_tag(curve));
    if (source != NULL_TAG)
        OM::SetReferencedObject(live, DRAFT_curve::sourceAttId, live->m_source, source);
    CURVE_set_line(curve, start, end);
    State().kinds[curve] = kind;
    return curve;
}

bool Is(Tag curve, Kind kind) {
    const auto found = State().kinds.find(curve);
    return found != State().kinds.end() && found->second == kind && TAG_ask_pointer_of_tag(curve);
}

// Is has to come first: a tag in the kinds table was made by Make as a DRAFT_curve, which the
// unchecked cast relies on, and Is has also found its pointer non-null.
Tag SourceIf(Tag curve, Kind kind) {
    return Is(curve, kind)
               ? static_cast<DRAFT_curve*>(TAG_ask_pointer_of_tag(curve))->m_source.Get()
               : NULL_TAG;
}

}  // namespace

DRAFT_curve::DRAFT_curve(int value, void* pointer) : WireFrame::Curve(value, pointer) {}
DRAFT_curve::~DRAFT_curve() = default;

const OM::ClassAttributeStruct* DRAFT_curve::AttributeTable() {
    using OM::HostAttribute;
    using OM::TypeWord;
    static const OM::ClassAttributeStruct table[] = {
        HostAttribute(&DRAFT_curveClassId, &sourceAttId, "source", 1001,
                      offsetof(DRAFT_curve, m_source), TypeWord(OM::TYPE_REFERENCE)),
    };
    return table;
}

OM::ClassRegistrant* DRAFT_curve::Register() {
    // The 1 matches the number of rows in AttributeTable; change both together.
    return OM::RegisterHostClass<DRAFT_curve>("Orvik::DRAFT_curve", DRAFT_curveClassId, 1000,
                                              "Orvik::WireFrame::Curve", "Orvik::DRAFT", 1,
                                              AttributeTable());
}

}  // namespace Orvik

#pragma GCC diagnostic pop

using Orvik::Kind;

Tag SL_create_silhouette_for_test(Tag face, const double start[3], const double end[3]) {
    return Orvik::Make(face, face, Kind::Silhouette, start, end);
}
Tag SXE_create_section_edge_for_test(Tag face, const double start[3], const double end[3]) {
    return Orvik::Make(face, face, Kind::SectionEdge, start, end);
}
Tag DROP_create_for_test(Tag edge, const double start[3], const double end[3]) {
    return Orvik::Make(edge, edge, Kind::Drop, start, end);
}
// The owner only decides the part; it is not kept as a source, as it is for the other three kinds.
Tag DEDGE_create_for_test(Tag owner, const double start[3], const double end[3]) {
    return Orvik::Make(owner, NULL_TAG, Kind::DraftingEdge, start, end);
}

// Takes any tag unchecked. A mark on a curve of another kind has no effect, because
// DEDGE_is_curve_suspended tests the kind first.
void DEDGE_set_suspended_for_test(Tag curve, bool suspended) {
    if (suspended)
        Orvik::State().suspended.insert(curve);
    else
        Orvik::State().suspended.erase(curve);
}

bool SL_is_curve_a_sil(Tag curve) { return Orvik::Is(curve, Kind::Silhouette); }
bool SXE_is_curve_a_sxedge(Tag curve) { return Orvik::Is(curve, Kind::SectionEdge); }
bool DEDGE_is_curve_a_dedge(Tag curve) { return Orvik::Is(curve, Kind::DraftingEdge); }
bool DEDGE_is_curve_suspended(Tag curve) {
    return DEDGE_is_curve_a_dedge(curve) && Orvik::State().suspended.contains(curve);
}
Tag SL_ask_face(Tag curve) { return Orvik::SourceIf(curve, Kind::Silhouette); }
Tag SXE_ask_face(Tag curve) { return Orvik::SourceIf(curve, Kind::SectionEdge); }
Tag DROP_ask_edge(Tag curve) { return Orvik::SourceIf(curve, Kind::Drop); }
