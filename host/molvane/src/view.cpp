// Drawing views: their class, the names tests give them, their orientation and clip.
#include "molvane/view.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "hostrel/part.hpp"
#include "live.hpp"
#include "zentrak/error.hpp"
#include "zentrak/host_class.hpp"

#pragma GCC diagnostic push
// Attribute positions are member offsets.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

// This id and the attribute ids below are constant-initialized, so their addresses can be handed
// out during static initialization without a later initializer overwriting what registration put
// there.
constinit OM::ClassId VIEW_baseClassId = 0;
constinit OM::AttributeId VIEW_base::nameAttId{};
constinit OM::AttributeId VIEW_base::matrixAttId{};
constinit OM::AttributeId VIEW_base::clipAttId{};
constinit OM::AttributeId VIEW_base::drawingAttId{};
constinit OM::AttributeId VIEW_base::positionAttId{};
constinit OM::AttributeId VIEW_base::scaleAttId{};
constinit OM::AttributeId VIEW_base::dependentsAttId{};

namespace {

VIEW_base& LiveView(Tag view) { return Molvane::Live<VIEW_base>(view, "Orvik::VIEW_base"); }

// Runs while the program's static objects are being built, so the class is registered before any
// view can be created from main.
const OM::HostClassRegistrations registration{VIEW_base::Register()};

}  // namespace

VIEW_base::VIEW_base(int value, void* pointer) : RM_entity(value, pointer) {}
VIEW_base::~VIEW_base() = default;

// Ties each attribute's id, name and number to the offset and type of the member that holds it. A
// row must match its member: the matrix is declared as 9 reals, the clip as 4 and the position as
// 2, so a change to the member's size needs the same change here. The table is static because the
// pointer returned outlives the call.
const OM::ClassAttributeStruct* VIEW_base::AttributeTable() {
    using OM::HostAttribute;
    using OM::TypeWord;
    OM::ClassId* const cls = &VIEW_baseClassId;
    static const OM::ClassAttributeStruct table[] = {
        HostAttribute(cls, &nameAttId, "name", 1001, offsetof(VIEW_base, m_name),
                      TypeWord(OM::TYPE_STRING), OM::STORAGE_STRING),
        HostAttribute(cls, &matrixAttId, "matrix", 1002, offsetof(VIEW_base, m_matrix),
                      TypeWord(OM::TYPE_REAL8, 9)),
        HostAttribute(cls, &clipAttId, "clip", 1003, offsetof(VIEW_base, m_clip),
                      TypeWord(OM::TYPE_REAL8, 4)),
        HostAttribute(cls, &drawingAttId, "drawing", 1004, offsetof(VIEW_base, m_drawing),
                      TypeWord(OM::TYPE_REFERENCE)),
        HostAttribute(cls, &positionAttId, "position", 1005, offsetof(VIEW_base, m_position),
                      TypeWord(OM::TYPE_REAL8, 2)),
        HostAttribute(cls, &scaleAttId, "scale", 1006, offsetof(VIEW_base, m_scale),
                      TypeWord(OM::TYPE_REAL8)),
        HostAttribute(cls, &dependentsAttId, "dependents", 1007, offsetof(VIEW_base, m_dependents),
                      TypeWord(OM::TYPE_REFERENCE, OM::COUNT_VARIABLE)),
    };
    return table;
}

OM::ClassRegistrant* VIEW_base::Register() {
    // The 7 is the number of rows in AttributeTable and has to change whenever a row is added or
    // removed.
    return OM::RegisterHostClass<VIEW_base>("Orvik::VIEW_base", VIEW_baseClassId, 1000,
                                            "Orvik::RM_entity", "Orvik::VIEW", 7, AttributeTable());
}

}  // namespace Orvik

#pragma GCC diagnostic pop

Tag VIEW_create_for_test(Tag part, const char* name) {
    // Tested first because a std::string cannot be built from a null pointer, and so that nothing
    // has been created when the error is raised.
    if (!name) GM_RAISE(Orvik::Error::VIEW_ERR_BAD_NAME, "a view needs a name");
    PART_ask_name(part);  // raises unless the part is live
    // Must stand before the object is created, so that the view is made in the given part.
    const Orvik::OM::CreationPartScope scope(part);
    const Tag view = OM_create_object(Orvik::VIEW_baseClassId);
    Orvik::VIEW_base& live = Orvik::LiveView(view);
    // The write goes through the store together with the attribute's id rather than straight to
    // the member, and the other setters here do the same. A direct assignment would bypass the
    // object manager.
    Orvik::OM::Store::Value(&live, Orvik::VIEW_base::nameAttId, live.m_name, std::string(name));
    return view;
}

// A view made otherwise than by VIEW_create_for_test has no name.
std::string VIEW_ask_name(Tag view) { return Orvik::LiveView(view).m_name; }

// Returns a copy of the nine numbers in their stored order, so changing the result does not change
// the view.
TRIVEX_matrix_t VIEW_ask_matrix(Tag view) {
    TRIVEX_matrix_t matrix;
    const auto& stored = Orvik::LiveView(view).m_matrix;
    std::copy(stored.begin(), stored.end(), matrix.m);
    return matrix;
}

// Stores the nine numbers as they are given; nothing tests that they form a rotation.
void VIEW_set_matrix(Tag view, const TRIVEX_matrix_t& matrix) {
    Orvik::VIEW_base& live = Orvik::LiveView(view);
    std::array<double, 9> value;
    std::copy(matrix.m, matrix.m + 9, value.begin());
    Orvik::OM::Store::Value(&live, Orvik::VIEW_base::matrixAttId, live.m_matrix, value);
}

// The order is low x, low y, high x, high y, as the setter's test requires.
void VIEW_ask_xy_clip(Tag view, double clip[4]) {
    const std::array<double, 4>& stored = Orvik::LiveView(view).m_clip;
    std::copy(stored.begin(), stored.end(), clip);
}

void VIEW_set_xy_clip(Tag view, const double clip[4]) {
    Orvik::VIEW_base& live = Orvik::LiveView(view);
    // Equal limits pass, so a clip from (0, 0) to (0, 5) is accepted, while (3, 0) to (2, 5)
    // raises and leaves the old clip in place.
    if (clip[0] > clip[2] || clip[1] > clip[3]) {
        GM_RAISE(Orvik::Error::VIEW_ERR_BAD_CLIP, "clip (%g, %g) to (%g, %g) is not a rectangle",
                 clip[0], clip[1], clip[2], clip[3]);
    }
    Orvik::OM::Store::Value(&live, Orvik::VIEW_base::clipAttId, live.m_clip,
                            std::array<double, 4>{clip[0], clip[1], clip[2], clip[3]});
}
