// ID symbols: their classes, stored data, leaders, application data, stacking and drawing.
#include "orlith/id_symbol.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "kandor/naming_context.hpp"
#include "molvane/drawing.hpp"
#include "orlith/basic_note.hpp"
#include "orlith/display.hpp"
#include "orlith/measure.hpp"
#include "orlith/plist_notice.hpp"
#include "zentrak/error.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/om_attribute.hpp"
#include "zentrak/session.hpp"

#pragma GCC diagnostic push
// Attribute positions are member offsets.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

int ANN_IDSYM_text_component_type(ANN_IDSYM_type_t type) { return 6 + type; }

// The quadrant circle counts as divided: it gets the horizontal divider like the others, and
// Outline adds a vertical one.
bool ANN_IDSYM_is_divided_type(ANN_IDSYM_type_t type) {
    return type == ANN_IDSYM_DIVIDED_CIRCLE || type == ANN_IDSYM_DIVIDED_SQUARE ||
           type == ANN_IDSYM_DIVIDED_HEXAGON || type == ANN_IDSYM_QUADRANT_CIRCLE;
}

namespace Orvik::Annot {

// These must hold their constant values before the static registration object further down runs,
// because it passes their addresses and reads one of them; constinit makes the compiler enforce
// that.
constinit OM::ClassId IdSymbolClassId = 0;
constinit OM::ClassId CircleIdSymbolClassId = 0;
constinit OM::ClassId DividedCircleIdSymbolClassId = 0;
constinit OM::ClassId SquareIdSymbolClassId = 0;
constinit OM::ClassId DividedSquareIdSymbolClassId = 0;
constinit OM::ClassId HexagonIdSymbolClassId = 0;
constinit OM::ClassId DividedHexagonIdSymbolClassId = 0;
constinit OM::ClassId TriangleUpIdSymbolClassId = 0;
constinit OM::ClassId TriangleDownIdSymbolClassId = 0;
constinit OM::ClassId QuadrantCircleIdSymbolClassId = 0;
constinit OM::ClassId RoundedBoxIdSymbolClassId = 0;
constinit OM::ClassId UnderlineIdSymbolClassId = 0;
constinit OM::ClassId ApplicationDataClassId = 0;
constinit OM::ClassId LeaderRecordClassId = 0;

constinit OM::AttributeId IdSymbol::symbol_typeAttId{};
constinit OM::AttributeId IdSymbol::sizeAttId{};
constinit OM::AttributeId IdSymbol::text_angleAttId{};
constinit OM::AttributeId IdSymbol::alignmentAttId{};
constinit OM::AttributeId IdSymbol::leader_orientationAttId{};
constinit OM::AttributeId IdSymbol::assoc_originAttId{};
constinit OM::AttributeId IdSymbol::assoc_offsetAttId{};
constinit OM::AttributeId IdSymbol::assoc_viewsAttId{};
constinit OM::AttributeId IdSymbol::assoc_geometryAttId{};
constinit OM::AttributeId IdSymbol::block_typesAttId{};
constinit OM::AttributeId IdSymbol::block_textsAttId{};
constinit OM::AttributeId IdSymbol::block_char_sizesAttId{};
constinit OM::AttributeId IdSymbol::leadersAttId{};
constinit OM::AttributeId IdSymbol::m_applicationDataAttId{};

// One leader of a symbol, stored as an object of the symbol's part so that the objects it ends
// on and in are references the object manager keeps (and clears when they go).
class LeaderRecord : public OM::StorableObject {
public:
    using OM::StorableObject::StorableObject;
    static OM::AttributeId objectAttId, viewAttId, pointAttId, valuesAttId, stubSizeAttId;
    OM::Ref m_object;
    OM::Ref m_view;
    std::array<double, 3> m_point{};
    std::array<std::int32_t, 4> m_values{};  // stub side, leader type, arrowhead, mask
    double m_stubSize = 0.0;

    // Copies the stored leader into a free-standing definition, so changes to the result reach the
    // symbol only through Write.
    LeaderDefinition Read() const {
        LeaderDefinition d;
        d.SetTerminatorObject(m_object.Get());
        d.SetTerminatorView(m_view.Get());
        d.SetTerminatorPoint({m_point[0], m_point[1], m_point[2]});
        // The positions in the values array are part of the stored layout; Read and Write must
        // agree on them.
        d.SetStubSide(m_values[0]);
        d.SetLeaderType(m_values[1]);
        d.SetArrowheadType(m_values[2]);
        d.SetConstraintMask(m_values[3]);
        d.SetStubSize(m_stubSize);
        return d;
    }
    // Overwrites all fields of the record. The two tags go in as references and the rest as plain
    // values, each under its own attribute id.
    void Write(const LeaderDefinition& d) {
        OM::SetReferencedObject(this, objectAttId, m_object, d.GetTerminatorObject());
        OM::SetReferencedObject(this, viewAttId, m_view, d.GetTerminatorView());
        const Math::Point3 p = d.GetTerminatorPoint();
        OM::Store::Value(this, pointAttId, m_point, std::array<double, 3>{p.x, p.y, p.z});
        // Same order as in Read: stub side, leader type, arrowhead, mask.
        OM::Store::Value(this, valuesAttId, m_values,
                         std::array<std::int32_t, 4>{d.GetStubSide(), d.GetLeaderType(),
                                                     d.GetArrowheadType(), d.GetConstraintMask()});
        OM::Store::Value(this, stubSizeAttId, m_stubSize, d.GetStubSize());
    }
};

constinit OM::AttributeId LeaderRecord::objectAttId{};
constinit OM::AttributeId LeaderRecord::viewAttId{};
constinit OM::AttributeId LeaderRecord::pointAttId{};
constinit OM::AttributeId LeaderRecord::valuesAttId{};
constinit OM::AttributeId LeaderRecord::stubSizeAttId{};

// The base version reports zero lines and false, so the symbol's render draws nothing for it.
bool ApplicationData::Render(Tag, const double*, const double*, int* count, double*) {
    if (count) *count = 0;
    return false;
}

bool ApplicationData::Update(Tag) { return false; }

// Builds the attribute tables and registrants for the symbol classes, the leader record and the
// application data. It is a type so that one static object can do all this at load.
struct IdSymbolRegistration {
    static const OM::ClassAttributeStruct* SymbolTable() {
        using OM::HostAttribute;
        using OM::TypeWord;
        OM::ClassId* const cls = &IdSymbolClassId;
        constexpr std::uint16_t V = OM::COUNT_VARIABLE;
        // The table has 14 entries, and the registrant of IdSymbol below must give the same count.
        // Variable-length attributes use the count V; leaders and application data are marked as
        // owned, which matches how the symbol deletes them.
        static const OM::ClassAttributeStruct table[] = {
            HostAttribute(cls, &IdSymbol::symbol_typeAttId, "symbol_type", 2401,
                          offsetof(IdSymbol, symbol_type), TypeWord(OM::TYPE_INT32)),
            HostAttribute(cls, &IdSymbol::sizeAttId, "size", 2402, offsetof(IdSymbol, size),
                          TypeWord(OM::TYPE_REAL8)),
            HostAttribute(cls, &IdSymbol::text_angleAttId, "text_angle", 2403,
                          offsetof(IdSymbol, text_angle), TypeWord(OM::TYPE_REAL8)),
            HostAttribute(cls, &IdSymbol::alignmentAttId, "alignment", 2404,
                          offsetof(IdSymbol, alignment), TypeWord(OM::TYPE_INT32)),
            HostAttribute(cls, &IdSymbol::leader_orientationAttId, "leader_orientation", 2405,
                          offsetof(IdSymbol, leader_orientation), TypeWord(OM::TYPE_INT32)),
            HostAttribute(cls, &IdSymbol::assoc_originAttId, "assoc_origin", 2406,
                          offsetof(IdSymbol, assoc_origin), TypeWord(OM::TYPE_REFERENCE)),
            HostAttribute(cls, &IdSymbol::assoc_offsetAttId, "assoc_offset", 2407,
                          offsetof(IdSymbol, assoc_offset), TypeWord(OM::TYPE_REAL8, 2)),
            HostAttribute(cls, &IdSymbol::assoc_viewsAttId, "assoc_views", 2408,
                          offsetof(IdSymbol, assoc_views), TypeWord(OM::TYPE_REFERENCE, V)),
            HostAttribute(cls, &IdSymbol::assoc_geometryAttId, "assoc_geometry", 2409,
                          offsetof(IdSymbol, assoc_geometry), TypeWord(OM::TYPE_REFERENCE, V)),
            HostAttribute(cls, &IdSymbol::block_typesAttId, "block_types", 2410,
                          offsetof(IdSymbol, block_types), TypeWord(OM::TYPE_INT32, V),
                          OM::STORAGE_VARIABLE),
            HostAttribute(cls, &IdSymbol::block_textsAttId, "block_texts", 2411,
                          offsetof(IdSymbol, block_texts), TypeWord(OM::TYPE_STRING, V),
                          OM::STORAGE_STRING | OM::STORAGE_VARIABLE),
            HostAttribute(cls, &IdSymbol::block_char_sizesAttId, "block_char_sizes", 2412,
                          offsetof(IdSymbol, block_char_sizes), TypeWord(OM::TYPE_REAL8, V),
                          OM::STORAGE_VARIABLE),
            HostAttribute(cls, &IdSymbol::leadersAttId, "leaders", 2413,
                          offsetof(IdSymbol, leaders), TypeWord(OM::TYPE_REFERENCE, V),
                          OM::STORAGE_OWNED),
            HostAttribute(cls, &IdSymbol::m_applicationDataAttId, "m_applicationData", 2414,
                          offsetof(IdSymbol, m_applicationData), TypeWord(OM::TYPE_REFERENCE),
                          OM::STORAGE_OWNED),
        };
        return table;
    }
    static const OM::ClassAttributeStruct* LeaderTable() {
        using OM::HostAttribute;
        using OM::TypeWord;
        OM::ClassId* const cls = &LeaderRecordClassId;
        // Five entries, the count passed with the LeaderRecord registrant. The fixed lengths 3 and
        // 4 must follow the array sizes in the record.
        static const OM::ClassAttributeStruct table[] = {
            HostAttribute(cls, &LeaderRecord::objectAttId, "object", 2501,
                          offsetof(LeaderRecord, m_object), TypeWord(OM::TYPE_REFERENCE)),
            HostAttribute(cls, &LeaderRecord::viewAttId, "view", 2502,
                          offsetof(LeaderRecord, m_view), TypeWord(OM::TYPE_REFERENCE)),
            HostAttribute(cls, &LeaderRecord::pointAttId, "point", 2503,
                          offsetof(LeaderRecord, m_point), TypeWord(OM::TYPE_REAL8, 3)),
            HostAttribute(cls, &LeaderRecord::valuesAttId, "values", 2504,
                          offsetof(LeaderRecord, m_values), TypeWord(OM::TYPE_INT32, 4)),
            HostAttribute(cls, &LeaderRecord::stubSizeAttId, "stub_size", 2505,
                          offsetof(LeaderRecord, m_stubSize), TypeWord(OM::TYPE_REAL8)),
        };
        return table;
    }
    // Takes the creation and size functions as plain arguments, since the classes marked as not
    // created pass null for both.
    static OM::ClassRegistrant* Make(const char* name, OM::ClassId& id, std::uint32_t number,
                                     std::uint32_t property, std::uint32_t count,
                                     const OM::ClassAttributeStruct* table, const char* base,
                                     OM::CreateCallback create, OM::SizeFunction size) {
        return new OM::ClassRegistrant(name, 0, nullptr, id, number, property, count, table, base,
                                       "Orvik::ANNOT", 0, nullptr, 1, create, size, nullptr,
                                       nullptr);
    }
// Builds a registrant from a bare class name: for CircleIdSymbol it makes the string
// "Orvik::Annot::CircleIdSymbol" and uses CircleIdSymbolClassId. The shapes add no attributes of
// their own, so their table is null and their count 0.
#define ORLITH_SHAPE(Name, number)                                                      \
    Make("Orvik::Annot::" #Name, Name##ClassId, number, OM::CLASS_ORDINARY, 0, nullptr, \
         "Orvik::Annot::IdSymbol", &OM::CreateHostObject<Name>, &OM::HostObjectSize<Name>)
    // The entries of a braced list are evaluated in order, so the registrant of the base IdSymbol
    // is made before those of the shapes that name it as their base.
    OM::HostClassRegistrations classes{
        Make("Orvik::Annot::IdSymbol", IdSymbolClassId, 2400, OM::CLASS_NOT_CREATED, 14,
             SymbolTable(), "Orvik::ANNOT_annotation", nullptr, nullptr),
        ORLITH_SHAPE(CircleIdSymbol, 2421),
        ORLITH_SHAPE(DividedCircleIdSymbol, 2422),
        ORLITH_SHAPE(SquareIdSymbol, 2423),
        ORLITH_SHAPE(DividedSquareIdSymbol, 2424),
        ORLITH_SHAPE(HexagonIdSymbol, 2425),
        ORLITH_SHAPE(DividedHexagonIdSymbol, 2426),
        ORLITH_SHAPE(TriangleUpIdSymbol, 2427),
        ORLITH_SHAPE(TriangleDownIdSymbol, 2428),
        ORLITH_SHAPE(QuadrantCircleIdSymbol, 2429),
        ORLITH_SHAPE(RoundedBoxIdSymbol, 2430),
        ORLITH_SHAPE(UnderlineIdSymbol, 2431),
        Make("Orvik::Annot::LeaderRecord", LeaderRecordClassId, 2500, OM::CLASS_ORDINARY, 5,
             LeaderTable(), "Orvik::OM::StorableObject", &OM::CreateHostObject<LeaderRecord>,
             &OM::HostObjectSize<LeaderRecord>),
        Make("Orvik::Annot::ApplicationData", ApplicationDataClassId, 2600, OM::CLASS_NOT_CREATED,
             0, nullptr, "Orvik::OM::StorableObject", nullptr, nullptr)};
#undef ORLITH_SHAPE
    // Members are initialised before the constructor body, so the mapping is set after the
    // registrations object has been built.
    IdSymbolRegistration() { RM_set_host_type_class_mapping(25, 3, IdSymbolClassId); }
};

namespace {

const IdSymbolRegistration registration;

// The moves asked for in this session, emptied by a session reset.
struct MoveState {
    std::vector<ANN_INH_move_call_t> moves;
};
MoveState& moveState() {
    static MoveState s;
    return s;
}
[[maybe_unused]] const bool movesReset =
    (Host::AddSessionReset([] { moveState() = MoveState{}; }), true);

// Text blocks are numbered from 1, unlike leaders, so 0 is an error here and the count itself is
// the last valid number.
void CheckBlock(const IdSymbol& symbol, int block) {
    if (block < 1 || block > symbol.ask_text_block_count())
        GM_RAISE(Error::OM_ERR_INDEX_OUT_OF_RANGE, "text block %d of %d", block,
                 symbol.ask_text_block_count());
}

// Always yields at least one line: an empty string gives one empty line, and a trailing line break
// gives an empty last line. Empty lines in the middle are kept.
std::vector<std::string> SplitLines(const std::string& joined) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = joined.find('\n', start);
        // For the last line the end is npos and the length comes out far too large; substr cuts it
        // to what is left of the string.
        lines.push_back(joined.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The inverse of SplitLines for lines without a line break of their own. A line that contains one
// comes back as two, and an empty list comes back as one empty line.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The separator goes before each line but the first, so the text does not end in an extra
        // break.
        if (i) joined += '\n';
        joined += lines[i];
    }
    return joined;
}

// Leaders are numbered from 0, so with two leaders 0 and 1 pass and 2 raises.
void CheckLeader(int index, int count) {
    if (index < 0 || index >= count)
        GM_RAISE(Error::OM_ERR_INDEX_OUT_OF_RANGE, "leader %d of %d", index, count);
}

LeaderRecord& LiveRecord(Tag tag) {
    OM::Object* object = TAG_ask_pointer_of_tag(tag);
    // The exact class is required, which is what permits the static cast below.
    if (!OM::IsExactClass(object, LeaderRecordClassId))
        OM::ThrowBadObjectError(tag, "Orvik::Annot::LeaderRecord");
    return *static_cast<LeaderRecord*>(object);
}

// The outline as closed polylines around (0, 0) for half size h; the divider lines of divided
// shapes as open ones.
std::vector<std::vector<Math::Point3>> Outline(ANN_IDSYM_type_t type, double h) {
    std::vector<std::vector<Math::Point3>> paths;
    auto polygon = [&](int corners, double radius, double turn) {
        std::vector<Math::Point3> path;
        // Runs one step past the last corner so that the first point is repeated and the path
        // closes: a hexagon gets seven points.
        for (int i = 0; i <= corners; ++i) {
            // The factor of pi makes this floating-point arithmetic, so i / corners does not round
            // down to 0.
            const double a = turn + 2 * std::numbers::pi * i / corners;
            path.push_back({radius * std::cos(a), radius * std::sin(a), 0});
        }
        paths.push_back(std::move(path));
    };
    switch (type) {
        case ANN_IDSYM_SQUARE:
        case ANN_IDSYM_DIVIDED_SQUARE:
            paths.push_back({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}, {-h, -h, 0}});
            break;
        case ANN_IDSYM_HEXAGON:
        case ANN_IDSYM_DIVIDED_HEXAGON: polygon(6, h, 0); break;
        // The turn of a quarter circle puts the first corner at the top, with the others at 210
        // and 330 degrees; the triangle pointing down is its mirror image.
        case ANN_IDSYM_TRIANGLE_UP: polygon(3, h, std::numbers::pi / 2); break;
        case ANN_IDSYM_TRIANGLE_DOWN: polygon(3, h, -std::numbers::pi / 2); break;
        case ANN_IDSYM_ROUNDED_BOX:
            // Six corners with tips at twice the half size: for h = 5 it reaches from -10 to 10 in
            // x and from -5 to 5 in y.
            paths.push_back({{-1.5 * h, -h, 0},
                             {1.5 * h, -h, 0},
                             {2 * h, 0, 0},
                             {1.5 * h, h, 0},
                             {-1.5 * h, h, 0},
                             {-2 * h, 0, 0},
                             {-1.5 * h, -h, 0}});
            break;
        // A single open line a little above the lower edge: for h = 5 it lies at y = -4.
        case ANN_IDSYM_UNDERLINE: paths.push_back({{-h, -0.8 * h, 0}, {h, -0.8 * h, 0}}); break;
        // Circles are drawn as 32 straight pieces. Types without a case of their own end up here
        // as well.
        default: polygon(32, h, 0); break;
    }
    // The divider ends exactly on the outline, since each divided shape reaches x = -h and x = h
    // at y = 0; the hexagon does so because its first corner is at angle 0.
    if (ANN_IDSYM_is_divided_type(type)) paths.push_back({{-h, 0, 0}, {h, 0, 0}});
    if (type == ANN_IDSYM_QUADRANT_CIRCLE) paths.push_back({{0, -h, 0}, {0, h, 0}});
    return paths;
}

void Line(const Math::Point3& a, const Math::Point3& b, void* draftData, bool* drawn) {
    const double start[3] = {a.x, a.y, a.z};
    const double end[3] = {b.x, b.y, b.z};
    // The flag is only ever raised, so one drawn line is enough and a later failure does not clear
    // it. A null flag is accepted.
    if (ANN_DISP_render_3d_line(start, end, draftData) == 1 && drawn) *drawn = true;
}

}  // namespace

Math::Point3 LeaderDefinition::GetTerminatorPointOnDrawing() const {
    // The view is looked up before it is asked for its drawing, because the stored tag may no
    // longer have an object.
    const Tag drawing = m_view != NULL_TAG && TAG_ask_pointer_of_tag(m_view)
                            ? DWG_ask_drawing_of_view(m_view)
                            : NULL_TAG;
    // Without a view, or with a view on no drawing, the stored point is taken as it is, with no
    // mapping.
    if (drawing == NULL_TAG) return m_point;
    const double in[3] = {m_point.x, m_point.y, m_point.z};
    double out[3];
    map525(drawing, m_view, in, out);
    return {out[0], out[1], out[2]};
}

OM::ClassId ANN_IDSYM_class_of_type(ANN_IDSYM_type_t type) {
    // The order follows the type numbers from 1: type 3 picks the third entry, the square. The
    // list is not static, so it takes the class ids as they are at the time of the call.
    const OM::ClassId ids[] = {
        CircleIdSymbolClassId,        DividedCircleIdSymbolClassId, SquareIdSymbolClassId,
        DividedSquareIdSymbolClassId, HexagonIdSymbolClassId,       DividedHexagonIdSymbolClassId,
        TriangleUpIdSymbolClassId,    TriangleDownIdSymbolClassId,  QuadrantCircleIdSymbolClassId,
        RoundedBoxIdSymbolClassId,    UnderlineIdSymbolClassId};
    // The range is tested before indexing; 0 stands for no class and callers must test for it.
    return type >= 1 && type <= 11 ? ids[type - 1] : 0;
}

IdSymbol::~IdSymbol() = default;

void IdSymbol::init_symbol(ANN_IDSYM_type_t type) {
    OM::Store::Value(this, symbol_typeAttId, symbol_type, std::int32_t{type});
}

void IdSymbol::set_size(double value) {
    // Not a number compares false with everything, so the test for zero or less would let it
    // through; the finite test catches it along with infinities.
    if (!std::isfinite(value) || value <= 0)
        GM_RAISE(Error::OM_ERR_ATTRIBUTE_OUT_OF_RANGE, "ID symbol size %g is not positive", value);
    OM::Store::Value(this, sizeAttId, size, value);
}

void IdSymbol::set_text_angle(double angle) {
    OM::Store::Value(this, text_angleAttId, text_angle, angle);
}

void IdSymbol::set_alignment_position(int position) {
    // Tested before the store, so a rejected position leaves the old one in place.
    if (position < 1 || position > 9)
        GM_RAISE(Error::OM_ERR_ATTRIBUTE_OUT_OF_RANGE, "alignment position %d out of 1..9",
                 position);
    OM::Store::Value(this, alignmentAttId, alignment, std::int32_t{position});
}

void IdSymbol::set_leader_orientation(ANN_GBL_leader_orientation_t orientation) {
    OM::Store::Value(this, leader_orientationAttId, leader_orientation, std::int32_t{orientation});
}

LeaderDefinition IdSymbol::GetNthLeader(int index) const {
    CheckLeader(index, GetNumLeaders());
    // The list holds record tags, not definitions; LiveRecord resolves the tag and raises if it is
    // not a leader record.
    return LiveRecord(leaders[static_cast<std::size_t>(index)]).Read();
}

void IdSymbol::EditNthLeader(int index, const LeaderDefinition& leader) {
    CheckLeader(index, GetNumLeaders());
    LiveRecord(leaders[static_cast<std::size_t>(index)]).Write(leader);
}

// Creates the record, fills it, appends it to the list and then brings the base annotation's
// leader count and the associated geometry up to date.
void IdSymbol::AddLeader(const LeaderDefinition& leader) {
    const OM::RollbackScope rollback;
    // The record must live in the symbol's own part, whatever the work part is.
    const OM::CreationPartScope scope(GetOwningPart());
    const Tag record = OM_create_object(LeaderRecordClassId);
    // Filled before it is linked, so the list never refers to an empty record.
    LiveRecord(record).Write(leader);
    OM::Store::RefInsert(this, leadersAttId, leaders, static_cast<int>(leaders.size()), record);
    // Has to follow the insertion, so that the count includes the new leader.
    set_nm_leaders(GetNumLeaders());
    const Tag object = leader.GetTerminatorObject();
    // An object is listed once however many leaders end on it, and a leader without an object adds
    // nothing.
    if (object != NULL_TAG &&
        std::find(assoc_geometry.begin(), assoc_geometry.end(), object) == assoc_geometry.end())
        OM::Store::RefInsert(this, assoc_geometryAttId, assoc_geometry,
                             static_cast<int>(assoc_geometry.size()), object);
}

void IdSymbol::RemoveNthLeader(int index) {
    CheckLeader(index, GetNumLeaders());
    const OM::RollbackScope rollback;
    // The tag is saved first because erasing the entry removes the only place it is read from.
    const Tag record = leaders[static_cast<std::size_t>(index)];
    OM::Store::RefErase(this, leadersAttId, leaders, index);
    set_nm_leaders(GetNumLeaders());
    // Deleted last, once the list no longer refers to it.
    OM_delete_object(record);
}

ApplicationData* IdSymbol::GetApplicationData() const {
    OM::Object* object = TAG_ask_pointer_of_tag(m_applicationData.Get());
    // The class test covers what the static cast does not check; an empty reference gives null.
    return object && OM::IsSubClass(object->GetClassId(), ApplicationDataClassId)
               ? static_cast<ApplicationData*>(object)
               : nullptr;
}

void IdSymbol::SetApplicationData(ApplicationData* data) {
    const Tag old = m_applicationData.Get();
    const Tag given = data ? data->GetTag() : NULL_TAG;
    // Setting the same object again must stop here, or the deletion below would destroy the very
    // object being set.
    if (old == given) return;
    const OM::RollbackScope rollback;
    // The symbol owns its application data, so the old object is deleted when replaced and not
    // just unlinked.
    if (old != NULL_TAG) OM_delete_referenced_object(GetTag(), m_applicationDataAttId);
    OM::SetReferencedObject(this, m_applicationDataAttId, m_applicationData, given);
}

// The offset is kept in multiples of the parent's size, not as a distance, so update places the
// symbol anew when the parent is resized.
void IdSymbol::set_associative_origin(Tag parent, double dx, double dy) {
    OM::SetReferencedObject(this, assoc_originAttId, assoc_origin, parent);
    OM::Store::Value(this, assoc_offsetAttId, assoc_offset, std::array<double, 2>{dx, dy});
}

// With a null parent update no longer moves the symbol; its present origin stays.
void IdSymbol::remove_associative_origin() { set_associative_origin(NULL_TAG, 0.0, 0.0); }

void IdSymbol::add_associated_view(Tag view) {
    // The list works as a set in the order of adding: a null view or one already listed changes
    // nothing.
    if (view == NULL_TAG ||
        std::find(assoc_views.begin(), assoc_views.end(), view) != assoc_views.end())
        return;
    OM::Store::RefInsert(this, assoc_viewsAttId, assoc_views, static_cast<int>(assoc_views.size()),
                         view);
}

void IdSymbol::set_associated_geometry(const std::vector<Tag>& geometry) {
    // Replaces the whole list, including objects that AddLeader put there.
    OM::Store::RefAssign(this, assoc_geometryAttId, assoc_geometry, geometry);
}

int IdSymbol::ask_text_block_type(int block) const {
    CheckBlock(*this, block);
    // Blocks are numbered from 1 and the arrays from 0, hence the subtraction.
    return block_types[static_cast<std::size_t>(block - 1)];
}

std::vector<std::string> IdSymbol::ask_text_block_lines(int block) const {
    CheckBlock(*this, block);
    return SplitLines(block_texts[static_cast<std::size_t>(block - 1)]);
}

double IdSymbol::ask_text_block_char_size(int block) const {
    CheckBlock(*this, block);
    return block_char_sizes[static_cast<std::size_t>(block - 1)];
}

// Changes the text and character size of an existing block; its type stays as it was added.
void IdSymbol::replace_text_block(int block, const std::vector<std::string>& lines,
                                  double charSize) {
    CheckBlock(*this, block);
    const int at = block - 1;
    OM::Store::VlaElement(this, block_textsAttId, block_texts, at, JoinLines(lines));
    OM::Store::VlaElement(this, block_char_sizesAttId, block_char_sizes, at, charSize);
}

void IdSymbol::add_text_block(int type, const std::vector<std::string>& lines, double charSize) {
    // Taken once before the first store, so that all three arrays get the new block at the same
    // index. They run in parallel, and an index must mean the same block in each.
    const int at = ask_text_block_count();
    OM::Store::VlaElement(this, block_typesAttId, block_types, at, std::int32_t{type});
    OM::Store::VlaElement(this, block_textsAttId, block_texts, at, JoinLines(lines));
    OM::Store::VlaElement(this, block_char_sizesAttId, block_char_sizes, at, charSize);
}

// Gives the first leader's end on the drawing in memory of its own, which the caller hands back to
// free_leader_infer_data. Without leaders the answer is null, and infer_leader_side accepts that.
void* IdSymbol::ask_leader_infer_data() const {
    if (leaders.empty()) return nullptr;
    auto* point = static_cast<Math::Point3*>(SM_alloc_persistent(sizeof(Math::Point3)));
    *point = GetNthLeader(0).GetTerminatorPointOnDrawing();
    return point;
}

int IdSymbol::infer_leader_side(const Math::Point3& at, const void* data) const {
    if (!data) return 1;
    // Compares x alone: with the leader's end at x = 10, a position at 12 gives 1 and one at 8
    // gives 2. Equal values give 2.
    return at.x > static_cast<const Math::Point3*>(data)->x ? 1 : 2;
}

void IdSymbol::free_leader_infer_data(void* data) const { SM_free(data); }

JAM_naming_context_t* IdSymbol::ask_sid_context() {
    return JAM_create_naming_context(PART_ask_part_of_object_p(this), ".Annotations.IdSymbols");
}

int IdSymbol::update() {
    // A parent that is gone or is not an ID symbol gives null, and the symbol then keeps its
    // origin.
    if (IdSymbol* parent = ANN_IDSYM_ask(assoc_origin.Get())) {
        const Math::Point3 o = parent->ask_origin();
        const double s = parent->ask_size();
        // With the parent at (10, 20), size 8 and offsets 1 and 0.5, the symbol goes to (18, 24)
        // at the parent's z.
        set_origin({o.x + assoc_offset[0] * s, o.y + assoc_offset[1] * s, o.z});
    }
    // Comes after the move so that the regeneration sees the new origin.
    ANN_REGEN_regenerate_annotation(GetTag());
    // The application data is not updated while a parts list update is running.
    if (ApplicationData* data = GetApplicationData(); data && !PLIST__ask_in_plist_update())
        data->Update(GetTag());
    return 1;
}

void IdSymbol::destroy() {
    // Leaders and application data belong to the symbol and go with it.
    std::vector<Tag> owned = leaders.ToVector();
    // The tags are gathered in a separate list first, because deleting the objects can clear the
    // references being walked.
    if (m_applicationData.Get() != NULL_TAG) owned.push_back(m_applicationData.Get());
    for (const Tag tag : owned) {
        // Each tag is looked up again just before its deletion, since its object may have gone by
        // then.
        if (TAG_ask_pointer_of_tag(tag)) OM_delete_object(tag);
    }
    // The base class comes last, as the steps above still read the symbol's own members.
    ANNOT_annotation::destroy();
}

// Draws in a fixed order: pen, outline, text, leaders, then the lines supplied by the application
// data. The drawn flag is set when at least one piece reports status 1 and is otherwise left
// alone.
void IdSymbol::render(void*, void* draftData, Tag, bool, int, bool* drawn) {
    const Math::Point3 o = ask_origin();
    const double h = size / 2;
    const RM_display_data_t display = RM_ask_display_data(this);
    // The pen has to be set before the first line, since it applies to what is drawn after it.
    ANN_DISP_set_cfw({display.color, 1, 1}, draftData);
    for (const auto& path : Outline(symbol_type, h)) {
        // A path of n points gives n - 1 lines, so the loop starts at the second point. The
        // outline is built around (0, 0) and shifted by the origin here.
        for (std::size_t i = 1; i < path.size(); ++i)
            Line(o + path[i - 1], o + path[i], draftData, drawn);
    }
    // Text: the first block's lines centred, a divided symbol's two lines in its two halves.
    if (!block_texts.empty()) {
        const std::vector<std::string> lines = ask_text_block_lines(1);
        ANN_GBL_lettering_t lettering;
        ANN_GBL_ask_lettering_preferences(&lettering);
        TC_DRAFT_symbol_data_t symbolData;
        symbolData.annotation = GetTag();
        symbolData.part = GetOwningPart();
        symbolData.algorithm_version = ask_algorithm_version();
        TC_DRAFT_text_data_t text;
        text.font = lettering.font;
        text.height = block_char_sizes[0];
        text.aspect_ratio = lettering.aspect_ratio;
        text.angle = text_angle;
        text.line_space_factor = lettering.line_space_factor;
        text.char_space_factor = lettering.char_space_factor;
        text.horiz_just = 2;
        // A divided symbol with just one line is treated like an undivided one, and its text sits
        // in the centre.
        const bool divided = ANN_IDSYM_is_divided_type(symbol_type) && lines.size() > 1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            TC_DRAFT_settings_t settings;
            TC_DRAFT_init_settings(symbolData, text, &settings);
            // Owns the settings to the end of each pass, so they are released after the line is
            // drawn and also when measuring or drawing throws.
            const TC_DRAFT_settings_owner_t freed(&settings);
            TC_text_box_t box;
            TC_calc_text_box({lines[i]}, settings, &box);
            // Height of the line's centre above the origin. Three lines in boxes of height 2 give
            // 2, 0 and -2; a divided symbol with h = 10 puts its first line at 5 and its second at
            // -5.
            const double middle =
                divided ? (i == 0 ? h / 2 : -h / 2)
                        : (static_cast<double>(lines.size()) / 2 - i - 0.5) * box.height;
            // The upper left corner of the box, worked back from its centre: a box of width 6 and
            // height 2 centred on (10, 10) starts at (7, 11).
            const double corner[3] = {o.x - box.width / 2, o.y + middle + box.height / 2, o.z};
            // The settings carry the same corner that is passed to the renderer, so the two must
            // be changed together.
            settings.text.position = {corner[0], corner[1], corner[2]};
            if (ANN_DISP_render_text({lines[i]}, corner, settings, draftData) == 1 && drawn)
                *drawn = true;
        }
    }
    // Leaders from the outline towards their ends on the drawing.
    for (int i = 0; i < GetNumLeaders(); ++i) {
        const Math::Point3 end = GetNthLeader(i).GetTerminatorPointOnDrawing();
        const Math::Point3 d = end - o;
        // Measured in the drawing plane; z plays no part in the length.
        const double length = std::sqrt(d.x * d.x + d.y * d.y);
        // An end within the half size of the centre gets no line. This also keeps a length of 0
        // away from the division below.
        if (length <= h) continue;
        // The line starts at distance h from the centre whatever the shape: with h = 5 and an end
        // 20 away, it starts a quarter of the way along.
        Line(o + d * (h / length), end, draftData, drawn);
    }
    if (ApplicationData* data = GetApplicationData()) {
        // The first slot is filler: x and y are in slots 1 and 2, and the coordinates below are
        // likewise read from slot 1 on.
        const double position[3] = {0.0, o.x, o.y};
        double coordinates[13] = {};
        int count = 0;
        if (data->Render(GetTag(), &size, position, &count, coordinates)) {
            // The array has room for three lines of four values after its first slot, so a larger
            // count is cut to 3. The second line reads slots 5 to 8.
            for (int k = 0; k < std::min(count, 3); ++k) {
                const double* q = coordinates + 1 + 4 * k;
                Line({q[0], q[1], o.z}, {q[2], q[3], o.z}, draftData, drawn);
            }
        }
    }
}

// Places the symbol next to its parent, with offsets in multiples of the parent's size. Both tags
// must be live ID symbols, otherwise an error is raised before anything moves.
void StackedBalloonOrigin::StackBalloon(Tag symbolTag, Tag parentTag, int, double dx, double dy,
                                        bool associative) {
    IdSymbol& symbol = ANN_IDSYM_ask_live(symbolTag);
    const IdSymbol& parent = ANN_IDSYM_ask_live(parentTag);
    const Math::Point3 o = parent.ask_origin();
    const double s = parent.ask_size();
    symbol.set_origin({o.x + dx * s, o.y + dy * s, o.z});
    // Only the associative form stores the link, which makes later updates follow the parent; the
    // offsets are the same ones used just above.
    if (associative) symbol.set_associative_origin(parentTag, dx, dy);
}

// The registered lineage of the symbol classes mirrors the C++ one, so a passed class test makes
// the cast safe: a few loads instead of a walk over the type information.
IdSymbol& ANN_IDSYM_ask_live(Tag symbol) {
    OM::Object* object = TAG_ask_pointer_of_tag(symbol);
    // No object and an object of another class raise different errors, and the object must exist
    // before its class can be read.
    if (!object) OM::ThrowDeletedTagError(symbol, "Orvik::Annot::IdSymbol");
    if (!OM::IsSubClass(object->GetClassId(), IdSymbolClassId))
        OM::ThrowBadObjectError(symbol, "Orvik::Annot::IdSymbol");
    return *static_cast<IdSymbol*>(object);
}

// The lenient counterpart of ANN_IDSYM_ask_live: a null tag, an unknown one or an object of
// another class answers null instead of raising.
IdSymbol* ANN_IDSYM_ask(Tag object) {
    if (object == NULL_TAG) return nullptr;
    // The class from the store's table: a pass over many symbols reads no symbol's header.
    const OM::ClassId cls = OM::OM_ask_class_of_tag(object);
    return cls != 0 && OM::IsSubClass(cls, IdSymbolClassId)
               ? static_cast<IdSymbol*>(TAG_ask_pointer_of_tag(object))
               : nullptr;
}

}  // namespace Orvik::Annot

#pragma GCC diagnostic pop

using Orvik::Annot::ANN_IDSYM_ask;
using Orvik::Annot::ANN_IDSYM_ask_live;

// This and the other functions below that use ANN_IDSYM_ask_live raise for a tag that is not a
// live ID symbol; those that use ANN_IDSYM_ask answer 0 or an empty list.
double ANN_IDSYM_ask_size(Tag symbol) { return ANN_IDSYM_ask_live(symbol).ask_size(); }

void ANN_IDSYM_set_size(Tag symbol, double size) { ANN_IDSYM_ask_live(symbol).set_size(size); }

ANN_IDSYM_type_t ANN_IDSYM_ask_type(Tag symbol) {
    return ANN_IDSYM_ask_live(symbol).ask_symbol_type();
}

int ANN_ASSOC_ask_num_assoc_views(Tag annotation) {
    const auto* symbol = ANN_IDSYM_ask(annotation);
    return symbol ? static_cast<int>(symbol->ask_associated_views().size()) : 0;
}

void ANN_ASSOC_add_assoc_view(Tag annotation, Tag view) {
    ANN_IDSYM_ask_live(annotation).add_associated_view(view);
}

std::vector<Tag> ANNOT_ask_associated_views(Tag annotation) {
    const auto* symbol = ANN_IDSYM_ask(annotation);
    return symbol ? symbol->ask_associated_views() : std::vector<Tag>{};
}

std::vector<Tag> ANN_ASSOC_ask_assoc_geometry(Tag annotation) {
    const auto* symbol = ANN_IDSYM_ask(annotation);
    if (!symbol) return {};
    // A span only looks into the symbol's own storage, so its contents are copied out for the
    // caller.
    const std::span<const Tag> geometry = symbol->ask_associated_geometry();
    return {geometry.begin(), geometry.end()};
}

void ANN_ASSOC_set_assoc_geometry(Tag annotation, const std::vector<Tag>& geometry) {
    ANN_IDSYM_ask_live(annotation).set_associated_geometry(geometry);
}

// Adds the annotations and the view to the session's list of moves and touches no annotation.
void ANN_INH_move_annotation(const std::vector<Tag>& annotations, Tag view) {
    Orvik::Annot::moveState().moves.push_back({annotations, view});
}

const std::vector<ANN_INH_move_call_t>& ANN_INH_move_calls_for_test() {
    // The reference leads to the live list, so it shows later moves and is emptied by a session
    // reset.
    return Orvik::Annot::moveState().moves;
}
