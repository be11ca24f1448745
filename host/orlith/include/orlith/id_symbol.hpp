#pragma once
// ID symbols (balloons): an outline of one of eleven shapes around one or two lines of text, at
// an origin on a sheet, with leaders to the geometry they identify.
#include <span>
#include <string>
#include <vector>

#include "orlith/annotation.hpp"
#include "trivex/math.hpp"
#include "zentrak/om.hpp"

// Host ID-symbol shapes.
using ANN_IDSYM_type_t = int;
inline constexpr ANN_IDSYM_type_t ANN_IDSYM_CIRCLE = 1;
inline constexpr ANN_IDSYM_type_t ANN_IDSYM_DIVIDED_CIRCLE = 2;
inline constexpr ANN_IDSYM_type_t ANN_IDSYM_SQUARE = 3;
inline constexpr ANN_IDSYM_type_t ANN_IDSYM_DIVIDED_SQUARE = 4;
inline constexpr ANN_IDSYM_type_t ANN_IDSYM_HEXAGON = 5;
inline constexpr ANN_IDSYM_type_t ANN_IDSYM_DIVIDED_HEXAGON = 6;
inline constexpr ANN_IDSYM_type_t ANN_IDSYM_TRIANGLE_UP = 7;
inline constexpr ANN_IDSYM_type_t ANN_IDSYM_TRIANGLE_DOWN = 8;
inline constexpr ANN_IDSYM_type_t ANN_IDSYM_QUADRANT_CIRCLE = 9;
inline constexpr ANN_IDSYM_type_t ANN_IDSYM_ROUNDED_BOX = 10;
inline constexpr ANN_IDSYM_type_t ANN_IDSYM_UNDERLINE = 11;

// Leader types (0 plain, 1, 4 and 11 among the host's others), stub sides, arrowheads and the
// leader orientations 1 and 2 (leaving to one side or the other) are the host's integers.
using ANN_LEADER_type_t = int;
using ANN_LEADER_side_t = int;
using ANN_GBL_arrowhead_and_fill_type_t = int;
using ANN_GBL_leader_orientation_t = int;

// The text-component type of a shape's first text block: 7 + shape - 1 (circle 7, divided
// circle 8, ... underline 17).
int ANN_IDSYM_text_component_type(ANN_IDSYM_type_t type);
// Divided circle, divided square, divided hexagon and quadrant circle show an upper and a lower
// text (component types 8, 10, 12 and 15).
bool ANN_IDSYM_is_divided_type(ANN_IDSYM_type_t type);

namespace Orvik::Annot {

extern OM::ClassId IdSymbolClassId;
extern OM::ClassId CircleIdSymbolClassId;
extern OM::ClassId DividedCircleIdSymbolClassId;
extern OM::ClassId SquareIdSymbolClassId;
extern OM::ClassId DividedSquareIdSymbolClassId;
extern OM::ClassId HexagonIdSymbolClassId;
extern OM::ClassId DividedHexagonIdSymbolClassId;
extern OM::ClassId TriangleUpIdSymbolClassId;
extern OM::ClassId TriangleDownIdSymbolClassId;
extern OM::ClassId QuadrantCircleIdSymbolClassId;
extern OM::ClassId RoundedBoxIdSymbolClassId;
extern OM::ClassId UnderlineIdSymbolClassId;
extern OM::ClassId ApplicationDataClassId;
extern OM::ClassId LeaderRecordClassId;

// The class of a host shape (1..11); 0 for any other value.
OM::ClassId ANN_IDSYM_class_of_type(ANN_IDSYM_type_t type);

// What one leader is: where it ends (object, view and point, the point in the object's part
// space), its stub, type, arrowhead and constraint mask (1: perpendicular). A value, read from
// and written back to a symbol.
class LeaderDefinition {
public:
    Tag GetTerminatorObject() const { return m_object; }
    void SetTerminatorObject(Tag object) { m_object = object; }
    Tag GetTerminatorView() const { return m_view; }
    void SetTerminatorView(Tag view) { m_view = view; }
    Math::Point3 GetTerminatorPoint() const { return m_point; }
    void SetTerminatorPoint(const Math::Point3& point) { m_point = point; }
    ANN_LEADER_side_t GetStubSide() const { return m_stubSide; }
    void SetStubSide(ANN_LEADER_side_t side) { m_stubSide = side; }
    double GetStubSize() const { return m_stubSize; }
    void SetStubSize(double size) { m_stubSize = size; }
    ANN_LEADER_type_t GetLeaderType() const { return m_leaderType; }
    void SetLeaderType(ANN_LEADER_type_t type) { m_leaderType = type; }
    ANN_GBL_arrowhead_and_fill_type_t GetArrowheadType() const { return m_arrowhead; }
    void SetArrowheadType(ANN_GBL_arrowhead_and_fill_type_t type) { m_arrowhead = type; }
    int GetConstraintMask() const { return m_constraintMask; }
    void SetConstraintMask(int mask) { m_constraintMask = mask; }
    // The terminator point on the drawing of the terminator view (map525); the point as it is
    // when the view is none or lies on no drawing.
    Math::Point3 GetTerminatorPointOnDrawing() const;

private:
    Tag m_object = NULL_TAG;
    Tag m_view = NULL_TAG;
    Math::Point3 m_point;
    ANN_LEADER_side_t m_stubSide = 1;
    double m_stubSize = 0.0;
    ANN_LEADER_type_t m_leaderType = 0;
    ANN_GBL_arrowhead_and_fill_type_t m_arrowhead = 1;
    int m_constraintMask = 0;
};

// Data an application hangs on an ID symbol; the symbol owns it (its m_applicationData
// attribute). The annotation library calls back while it draws and updates the symbol.
class ApplicationData : public OM::StorableObject {
public:
    using OM::StorableObject::StorableObject;
    // Extra segments to draw beside the symbol: position[1], position[2] are the symbol's x
    // and y; count segments are written from coordinates[1] on, four values (two points) each,
    // three segments at most (coordinates has 13 slots, slot 0 unused). Default: none (false).
    virtual bool Render(Tag symbol, const double* size, const double* position, int* count,
                        double* coordinates);
    // The symbol was updated. Default: nothing (false).
    virtual bool Update(Tag symbol);
};

// An ID symbol (entity type 25, subtype 3). Everything is stored in the symbol (and in its
// leader records, which it owns), so it is undone, saved and loaded with it.
class IdSymbol : public ANNOT_annotation {
public:
    IdSymbol(int value, void* pointer) : ANNOT_annotation(value, pointer) {}
    ~IdSymbol() override;
    static OM::AttributeId symbol_typeAttId, sizeAttId, text_angleAttId, alignmentAttId,
        leader_orientationAttId, assoc_originAttId, assoc_offsetAttId, assoc_viewsAttId,
        assoc_geometryAttId, block_typesAttId, block_textsAttId, block_char_sizesAttId,
        leadersAttId, m_applicationDataAttId;

    ANN_IDSYM_type_t ask_symbol_type() const { return symbol_type; }
    double ask_size() const { return size; }
    // A size that is not finite and positive raises the out-of-range error.
    void set_size(double value);
    double ask_text_angle() const { return text_angle; }
    void set_text_angle(double angle);
    int ask_alignment_position() const { return alignment; }
    // 1..9, else the out-of-range error.
    void set_alignment_position(int position);
    ANN_GBL_leader_orientation_t ask_leader_orientation() const { return leader_orientation; }
    void set_leader_orientation(ANN_GBL_leader_orientation_t orientation);

    // Leaders, 0-based. An index outside 0..count-1 raises the index error; removing one shifts
    // the later ones down.
    int GetNumLeaders() const { return static_cast<int>(leaders.size()); }
    LeaderDefinition GetNthLeader(int index) const;
    void EditNthLeader(int index, const LeaderDefinition& leader);
    void AddLeader(const LeaderDefinition& leader);
    void RemoveNthLeader(int index);

    // The application data; null when none. Setting replaces (and deletes) the old data.
    ApplicationData* GetApplicationData() const;
    void SetApplicationData(ApplicationData* data);

    // An associative origin keeps the symbol at (dx, dy) times the parent's size from the
    // parent's origin; the symbol's update puts it back there.
    Tag ask_associative_origin_parent() const { return assoc_origin.Get(); }
    void set_associative_origin(Tag parent, double dx, double dy);
    void remove_associative_origin();

    std::vector<Tag> ask_associated_views() const { return assoc_views.ToVector(); }
    void add_associated_view(Tag view);
    // Valid until the geometry changes: set again, one of its objects deleted, an undo.
    std::span<const Tag> ask_associated_geometry() const { return assoc_geometry.Get(); }
    void set_associated_geometry(const std::vector<Tag>& geometry);

    // Text blocks, 1-based: each has a component type, lines and a character size.
    int ask_text_block_count() const { return static_cast<int>(block_types.size()); }
    int ask_text_block_type(int block) const;
    std::vector<std::string> ask_text_block_lines(int block) const;
    double ask_text_block_char_size(int block) const;
    void replace_text_block(int block, const std::vector<std::string>& lines, double charSize);
    void add_text_block(int type, const std::vector<std::string>& lines, double charSize);

    // The side follows from where the origin lies against the first leader's end on the drawing:
    // 1 when the origin is right of it (the leader leaves to the left), else 2.
    bool can_infer_leader_side() const override { return !leaders.empty(); }
    void* ask_leader_infer_data() const override;
    int infer_leader_side(const Math::Point3& origin, const void* data) const override;
    void free_leader_infer_data(void* data) const override;

    // Back at the associative origin, regenerated, then the application data's Update (unless a
    // parts-list update is running). 1.
    int update() override;
    void destroy() override;
    // The journal names ID symbols by their number in their part's ".Annotations.IdSymbols".
    JAM_naming_context_t* ask_sid_context() override;
    // Outline, text, leaders and the application data's segments, in drawing space.
    void render(void* annotationData, void* draftData, Tag occurrence, bool rubberBand,
                int rubberBandMethod, bool* drawn) override;

    // Set by the creation only.
    void init_symbol(ANN_IDSYM_type_t type);

protected:
    // First, beside the annotation's retained flag: attaching symbols to rows reads the
    // geometry of every symbol of the part along with that flag (its count and first tag, held
    // inline, lie in the flag's line), and the text blocks of those it may change.
    std::int32_t symbol_type = 0;
    OM::RefVla assoc_geometry;
    std::vector<std::int32_t> block_types;
    // Then what a callout-group refresh reads and writes of every grouped symbol (its size and
    // stacking, its associative origin, its application data and leaders), within two lines:
    // the look-ups that find a member's symbol read only the application data.
    double size = 10.0;
    double text_angle = 0.0;
    std::int32_t alignment = 5;
    std::int32_t leader_orientation = 1;
    OM::Ref assoc_origin;
    std::array<double, 2> assoc_offset{};
    OM::Ref m_applicationData;
    OM::RefVla leaders;  // owned leader records, in order
    OM::RefVla assoc_views;
    std::vector<std::string> block_texts;  // each block's lines joined by '\n'
    std::vector<double> block_char_sizes;
    friend struct IdSymbolRegistration;
};

// One subclass per shape; they differ only in their class.
#define ORLITH_ID_SYMBOL_SHAPE(Name)                                 \
    class Name : public IdSymbol {                                   \
    public:                                                          \
        Name(int value, void* pointer) : IdSymbol(value, pointer) {} \
    };
ORLITH_ID_SYMBOL_SHAPE(CircleIdSymbol)
ORLITH_ID_SYMBOL_SHAPE(DividedCircleIdSymbol)
ORLITH_ID_SYMBOL_SHAPE(SquareIdSymbol)
ORLITH_ID_SYMBOL_SHAPE(DividedSquareIdSymbol)
ORLITH_ID_SYMBOL_SHAPE(HexagonIdSymbol)
ORLITH_ID_SYMBOL_SHAPE(DividedHexagonIdSymbol)
ORLITH_ID_SYMBOL_SHAPE(TriangleUpIdSymbol)
ORLITH_ID_SYMBOL_SHAPE(TriangleDownIdSymbol)
ORLITH_ID_SYMBOL_SHAPE(QuadrantCircleIdSymbol)
ORLITH_ID_SYMBOL_SHAPE(RoundedBoxIdSymbol)
ORLITH_ID_SYMBOL_SHAPE(UnderlineIdSymbol)
#undef ORLITH_ID_SYMBOL_SHAPE

// Stacking a symbol on another.
class StackedBalloonOrigin {
public:
    // The symbol's origin becomes the parent's origin + (dx, dy) x the parent's size, and stays
    // associated with the parent when associative is set. The mode is the host's (5 stacks).
    static void StackBalloon(Tag symbol, Tag parent, int mode, double dx, double dy,
                             bool associative);
};

// The live ID symbol of the tag; any other tag raises the deleted-tag or bad-object error.
IdSymbol& ANN_IDSYM_ask_live(Tag symbol);
// The ID symbol of the tag (its prototype for an occurrence is the caller's business); null for
// any other object or a dead tag.
IdSymbol* ANN_IDSYM_ask(Tag object);

}  // namespace Orvik::Annot

// The size of an ID symbol (its outline's height).
double ANN_IDSYM_ask_size(Tag symbol);
void ANN_IDSYM_set_size(Tag symbol, double size);
ANN_IDSYM_type_t ANN_IDSYM_ask_type(Tag symbol);

// Associated views and geometry of an annotation; none for an annotation that is no ID symbol.
int ANN_ASSOC_ask_num_assoc_views(Tag annotation);
void ANN_ASSOC_add_assoc_view(Tag annotation, Tag view);
std::vector<Tag> ANNOT_ask_associated_views(Tag annotation);
std::vector<Tag> ANN_ASSOC_ask_assoc_geometry(Tag annotation);
void ANN_ASSOC_set_assoc_geometry(Tag annotation, const std::vector<Tag>& geometry);

// Hands annotations made in a view to the annotation library's inheritance service, which
// places them in the view. The stand-in records each call.
void ANN_INH_move_annotation(const std::vector<Tag>& annotations, Tag view);
struct ANN_INH_move_call_t {
    std::vector<Tag> annotations;
    Tag view = NULL_TAG;
};
const std::vector<ANN_INH_move_call_t>& ANN_INH_move_calls_for_test();
