#pragma once
// Creating ID symbols, and the callout objects that wrap the symbols an application made.
#include <string>
#include <vector>

#include "hostrel/entity.hpp"
#include "trivex/math.hpp"
#include "zentrak/text.hpp"

// Where a new symbol's leader ends: the object and view, three host values and a point.
struct ANN_LEADER_terminator_t {
    Tag object = NULL_TAG;
    Tag view = NULL_TAG;
    int terminator_kind = 0;
    int attach_kind = 0;
    int flags = 0;
    double point[3] = {0, 0, 0};
};

// A new ID symbol of the host type (1..11) in the work part at the origin, with one leader of the
// leader type ending on the terminator's object and view at the point, the upper text (and for a
// divided shape the lower one) in its first text block, lettered and sized by the global
// lettering preferences. The two mode values are the host's. Answers the symbol's tag; 0 for a
// type outside 1..11.
Tag ANN_CREATE_id_symbol(int symbolType, int leaderType, const TEXT_s* upper, const TEXT_s* lower,
                         const double origin[3], int mode1, int mode2,
                         const ANN_LEADER_terminator_t& terminator, const double point[3]);

// What ANN_CREATE_id_symbol was given, per call.
struct ANN_CREATE_id_symbol_call_t {
    int symbol_type = 0;
    int leader_type = 0;
    std::string upper;
    std::string lower;
    Orvik::Math::Point3 origin;
    int mode1 = 0;
    int mode2 = 0;
    ANN_LEADER_terminator_t terminator;
    Orvik::Math::Point3 point;
    Tag answer = NULL_TAG;
};
const std::vector<ANN_CREATE_id_symbol_call_t>& ANN_CREATE_id_symbol_calls_for_test();
// 0 creates (the default), 1 answers 0 and creates nothing, 2 raises ERR_SEVERE.
inline constexpr int ANN_CREATE_CREATES = 0;
inline constexpr int ANN_CREATE_ANSWERS_NONE = 1;
inline constexpr int ANN_CREATE_RAISES = 2;
void ANN_CREATE_set_id_symbol_mode_for_test(int mode);

namespace Orvik {

extern OM::ClassId CALLOUTClassId;

// The callout of an annotation an application made: the annotation and the point it was made
// for. A displayable entity, so that it can be dependent in a view.
class CALLOUT : public RM_displayable_entity {
public:
    CALLOUT(int value, void* pointer) : RM_displayable_entity(value, pointer) {}
    static OM::AttributeId annotationAttId, pointAttId, assocOriginAttId;
    Tag ask_annotation() const { return m_annotation.Get(); }
    Math::Point3 ask_point() const { return {m_point[0], m_point[1], m_point[2]}; }
    // An associative origin ties where the callout stands to another object (0: none).
    Tag ask_associative_origin() const { return m_assocOrigin.Get(); }
    void set_associative_origin(Tag parent);
    void remove_associative_origin() { set_associative_origin(NULL_TAG); }

    OM::Ref m_annotation;
    std::array<double, 3> m_point{};
    OM::Ref m_assocOrigin;
};

class CALLOUTFactory {
public:
    // A callout of the annotation (a live annotation) in its part, for the point.
    static CALLOUT* object(Tag annotation, const double point[3]);
};

}  // namespace Orvik

// The callout made for the annotation; 0 when none. Costs the annotation's referrers.
Tag CALLOUT_ask_callout_of_annotation(Tag annotation);
