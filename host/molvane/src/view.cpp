// Drawing views: their class, the names tests give them, their orientation and clip.
#include "molvane/view.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "hostrel/part.hpp"
#include "live.hpp"
#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace Orvik {

constinit OM::ClassId VIEW_baseClassId = 0;

namespace {

OM::Object* CreateView(void* memory, int value, void* pointer) {
    return memory ? new (memory) VIEW_base(value, pointer) : nullptr;
}
std::uint64_t ViewSize(void*) { return sizeof(VIEW_base); }

std::unordered_map<Tag, std::string>& Names() {
    static std::unordered_map<Tag, std::string> names;
    return names;
}

struct Geometry {
    TRIVEX_matrix_t matrix = TRIVEX_identity_matrix();
    std::array<double, 4> clip{};
};

// Views never given a matrix or clip have none here and answer the defaults.
std::unordered_map<Tag, Geometry>& Geometries() {
    static std::unordered_map<Tag, Geometry> geometries;
    return geometries;
}

[[maybe_unused]] const bool registered = (Host::AddSessionReset([] {
                                              Names().clear();
                                              Geometries().clear();
                                          }),
                                          true);

const Geometry& GeometryOf(Tag view) {
    static const Geometry defaults;
    Molvane::Live<VIEW_base>(view, "Orvik::VIEW_base");
    const auto found = Geometries().find(view);
    return found == Geometries().end() ? defaults : found->second;
}

Geometry& GeometryToSet(Tag view) {
    Molvane::Live<VIEW_base>(view, "Orvik::VIEW_base");
    return Geometries()[view];
}

struct Registration {
    std::array<OM::ClassRegistrant*, 1> holders{VIEW_base::Register()};
    ~Registration() {
        for (auto it = holders.rbegin(); it != holders.rend(); ++it) {
            OM::ClassRegistrant::Destroy(*it);
        }
    }
} registration;

}  // namespace

VIEW_base::VIEW_base(int value, void* pointer) : RM_entity(value, pointer) {}
VIEW_base::~VIEW_base() = default;

OM::ClassRegistrant* VIEW_base::Register() {
    return new OM::ClassRegistrant("Orvik::VIEW_base", 0, nullptr, VIEW_baseClassId, 1000,
                                   OM::CLASS_ORDINARY, 0, nullptr, "Orvik::RM_entity",
                                   "Orvik::VIEW", 0, nullptr, 1, &CreateView, &ViewSize, nullptr,
                                   nullptr);
}

}  // namespace Orvik

Tag VIEW_create_for_test(Tag part, const char* name) {
    if (!name) GM_RAISE(Orvik::Error::VIEW_ERR_BAD_NAME, "a view needs a name");
    PART_ask_name(part);  // raises unless the part is live
    const Orvik::OM::CreationPartScope scope(part);
    const Tag view = OM_create_object(Orvik::VIEW_baseClassId);
    Orvik::Names()[view] = name;
    return view;
}

std::string VIEW_ask_name(Tag view) {
    Orvik::Molvane::Live<Orvik::VIEW_base>(view, "Orvik::VIEW_base");
    // A view made otherwise than by VIEW_create_for_test has no name.
    const auto found = Orvik::Names().find(view);
    return found == Orvik::Names().end() ? std::string() : found->second;
}

TRIVEX_matrix_t VIEW_ask_matrix(Tag view) { return Orvik::GeometryOf(view).matrix; }

void VIEW_set_matrix(Tag view, const TRIVEX_matrix_t& matrix) {
    Orvik::GeometryToSet(view).matrix = matrix;
}

void VIEW_ask_xy_clip(Tag view, double clip[4]) {
    const std::array<double, 4>& stored = Orvik::GeometryOf(view).clip;
    std::copy(stored.begin(), stored.end(), clip);
}

void VIEW_set_xy_clip(Tag view, const double clip[4]) {
    Orvik::Molvane::Live<Orvik::VIEW_base>(view, "Orvik::VIEW_base");
    if (clip[0] > clip[2] || clip[1] > clip[3]) {
        GM_RAISE(Orvik::Error::VIEW_ERR_BAD_CLIP, "clip (%g, %g) to (%g, %g) is not a rectangle",
                 clip[0], clip[1], clip[2], clip[3]);
    }
    std::copy(clip, clip + 4, Orvik::GeometryToSet(view).clip.begin());
}
