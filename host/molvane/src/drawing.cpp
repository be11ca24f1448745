// Drawing sheets, the views placed on them and the maps between their spaces.
#include "molvane/drawing.hpp"
#include "zentrak/fault.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "hostrel/part.hpp"
#include "live.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "trivex/math.hpp"
#include "zentrak/error.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/session.hpp"

#pragma GCC diagnostic push
// Attribute positions are member offsets.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

// Creates drawing sheets with a view of their own, places other views on them, numbers them and
// maps points from a part or a view's plane to the sheet. A sheet refers to its own view, and a
// placed view refers back to its drawing and holds its position and scale there. The session state
// adds a name index per part, the current drawing and test settings; it can hold tags of deleted
// sheets, so its readers check for a live object first. Loaded sheets enter the index through
// post_load, on which name lookup and sheet numbering both depend.
constinit OM::ClassId DWG_drawingClassId = 0;
constinit OM::AttributeId DWG_drawing::nameAttId{};
constinit OM::AttributeId DWG_drawing::sizeAttId{};
constinit OM::AttributeId DWG_drawing::scaleAttId{};
constinit OM::AttributeId DWG_drawing::unitsAttId{};
constinit OM::AttributeId DWG_drawing::projectionAttId{};
constinit OM::AttributeId DWG_drawing::numberAttId{};
constinit OM::AttributeId DWG_drawing::revisionAttId{};
constinit OM::AttributeId DWG_drawing::viewAttId{};

namespace {

struct Drawings {
    // Per part, each name's latest sheet; an entry whose sheet was deleted frees the name. Made
    // anew for loaded sheets by their post_load.
    std::unordered_map<Tag, std::unordered_map<std::string, Tag>> byName;
    // May name a sheet that has since been deleted; DWG_ask_current_drawing answers 0 then.
    Tag current = NULL_TAG;
    // The error code that sheet creation raises; 0 lets creation go ahead.
    int creationFailure = 0;
    std::unordered_map<Tag, double> factors;  // set by tests
};

Drawings& State() {
    static Drawings state;
    return state;
}

// Replaces the whole state at a session reset, so names, the current drawing and the test settings
// go together. The comma expression only gives the call a value, so that it can run as a static
// initialiser.
[[maybe_unused]] const bool registered =
    (Host::AddSessionReset([] { State() = Drawings{}; }), true);

const OM::HostClassRegistrations registration{DWG_drawing::Register()};

bool IsLive(Tag tag) { return TAG_ask_pointer_of_tag(tag) != nullptr; }

// Also called just for its check, with the result dropped, where a function must refuse a tag that
// is not a live sheet before it goes on.
DWG_drawing& SheetOf(Tag drawing) {
    return Molvane::Live<DWG_drawing>(drawing, "Orvik::DWG_drawing");
}

// The live view lying on a live drawing; null when it lies on none.
const VIEW_base* PlacementOf(Tag view) {
    const VIEW_base& live = Molvane::Live<VIEW_base>(view, "Orvik::VIEW_base");
    // A view can still refer to a drawing that has been deleted; it then counts as lying on none.
    return live.m_drawing.Get() != NULL_TAG && IsLive(live.m_drawing.Get()) ? &live : nullptr;
}

// Raises for a bad drawing tag, a bad view tag, or a view that lies on another drawing or on none,
// so callers can use the placement without further checks.
const VIEW_base& PlacementOn(Tag drawing, Tag view) {
    SheetOf(drawing);
    const VIEW_base* placement = PlacementOf(view);
    if (!placement || placement->m_drawing.Get() != drawing) {
        GM_RAISE(Error::DWG_ERR_NOT_ON_DRAWING, "view %u does not lie on drawing %u", view,
                 drawing);
    }
    return *placement;
}

// Scales the plane point, then shifts it by the view's position; the sheet is flat, so z is 0.
// With position (100, 50) and scale 2, the point (3, 4) lands at (106, 58, 0).
void PlaceOnDrawing(const VIEW_base& placement, double x, double y, double out[3]) {
    out[0] = placement.m_position[0] + placement.m_scale * x;
    out[1] = placement.m_position[1] + placement.m_scale * y;
    out[2] = 0.0;
}

// A view has a single drawing reference, so placing it again moves it. The reference is set
// through the object manager, whose reverse index DWG_ask_views_of_drawing reads.
void Place(VIEW_base& view, Tag drawing, const std::array<double, 2>& position, double scale) {
    OM::SetReferencedObject(&view, VIEW_base::drawingAttId, view.m_drawing, drawing);
    OM::Store::Value(&view, VIEW_base::positionAttId, view.m_position, position);
    OM::Store::Value(&view, VIEW_base::scaleAttId, view.m_scale, scale);
}

void CheckParms(const double size[2], const double scale[2], int units, int projection) {
    // Written as greater-than tests so that a NaN fails as well as zero and negative values.
    const bool positive = size[0] > 0.0 && size[1] > 0.0 && scale[0] > 0.0 && scale[1] > 0.0;
    const bool knownUnits = units == DWG_UNITS_INCH || units == DWG_UNITS_MM;
    const bool knownProjection =
        projection == DWG_PROJECTION_FIRST_ANGLE || projection == DWG_PROJECTION_THIRD_ANGLE;
    if (!positive || !knownUnits || !knownProjection) {
        GM_RAISE(Error::DWG_ERR_BAD_PARMS,
                 "bad drawing parameters: size %g x %g, scale %g : %g, units %d, projection %d",
                 size[0], size[1], scale[0], scale[1], units, projection);
    }
}

// The number when the text is a decimal number that fits; else false.
bool ReadSheetNumber(const std::string& text, unsigned long long* number) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *number);
    return error == std::errc{} && stop == end;
}

}  // namespace

DWG_drawing::DWG_drawing(int value, void* pointer) : RM_entity(value, pointer) {}
DWG_drawing::~DWG_drawing() = default;

// The index is not among the saved attributes, so a loaded sheet has to add itself. When two
// sheets of a part share a name, the one loaded last takes the entry.
void DWG_drawing::post_load() { State().byName[GetOwningPart()][m_name] = GetTag(); }

const OM::ClassAttributeStruct* DWG_drawing::AttributeTable() {
    using OM::HostAttribute;
    using OM::TypeWord;
    OM::ClassId* const cls = &DWG_drawingClassId;
    const std::uint32_t int32 = TypeWord(OM::TYPE_INT32);
    static const OM::ClassAttributeStruct table[] = {
        HostAttribute(cls, &nameAttId, "name", 1001, offsetof(DWG_drawing, m_name),
                      TypeWord(OM::TYPE_STRING), OM::STORAGE_STRING),
        HostAttribute(cls, &sizeAttId, "size", 1002, offsetof(DWG_drawing, m_size),
                      TypeWord(OM::TYPE_REAL8, 2)),
        HostAttribute(cls, &scaleAttId, "scale", 1003, offsetof(DWG_drawing, m_scale),
                      TypeWord(OM::TYPE_REAL8, 2)),
        HostAttribute(cls, &unitsAttId, "units", 1004, offsetof(DWG_drawing, m_units), int32),
        HostAttribute(cls, &projectionAttId, "projection", 1005,
                      offsetof(DWG_drawing, m_projection), int32),
        HostAttribute(cls, &numberAttId, "number", 1006, offsetof(DWG_drawing, m_number),
                      TypeWord(OM::TYPE_STRING), OM::STORAGE_STRING),
        HostAttribute(cls, &revisionAttId, "revision", 1007, offsetof(DWG_drawing, m_revision),
                      TypeWord(OM::TYPE_STRING), OM::STORAGE_STRING),
        HostAttribute(cls, &viewAttId, "view", 1008, offsetof(DWG_drawing, m_view),
                      TypeWord(OM::TYPE_REFERENCE)),
    };
    return table;
}

OM::ClassRegistrant* DWG_drawing::Register() {
    // The 8 matches the number of rows in AttributeTable; change both together.
    return OM::RegisterHostClass<DWG_drawing>("Orvik::DWG_drawing", DWG_drawingClassId, 1000,
                                              "Orvik::RM_entity", "Orvik::DWG", 8,
                                              AttributeTable());
}

}  // namespace Orvik

#pragma GCC diagnostic pop

using Orvik::State;

Tag DWG_create_drawing_no_display(const char* name, const double size[2], const double scale[2],
                                  int units, int projection) {
    Orvik::Host::FaultPoint(Orvik::Host::Service::SheetCreation);
    // Raised before the part, the name and the parameters are looked at, so a failure set by a
    // test shows whatever the arguments are.
    if (const int code = State().creationFailure) {
        GM_RAISE(code, "drawing creation made to fail");
    }
    const Tag part = RM_ask_current_part();
    if (part == NULL_TAG) GM_RAISE(Orvik::Error::DWG_ERR_NO_ROOT_PART, "no displayed root part");
    if (!name || !*name) GM_RAISE(Orvik::Error::DWG_ERR_BAD_NAME, "a drawing needs a name");
    // Only a live sheet blocks the name; the name of a deleted sheet can be used again, and its
    // index entry is overwritten below.
    if (DWG_ask_drawing_by_name(part, name) != NULL_TAG) {
        GM_RAISE(Orvik::Error::DWG_ERR_NAME_IN_USE, "the part has a drawing named \"%s\"", name);
    }
    // The last check before anything is made, so refused arguments leave no half-made sheet or
    // view behind.
    Orvik::CheckParms(size, scale, units, projection);

    // Must stay in force for both creations below, so that the sheet and its view belong to the
    // same part.
    const Orvik::OM::CreationPartScope scope(part);
    const Tag drawing = OM_create_object(Orvik::DWG_drawingClassId);
    const Tag view = OM_create_object(Orvik::VIEW_baseClassId);
    namespace OM = Orvik::OM;
    Orvik::DWG_drawing& sheet = Orvik::SheetOf(drawing);
    OM::Store::Value(&sheet, Orvik::DWG_drawing::nameAttId, sheet.m_name, std::string(name));
    OM::Store::Value(&sheet, Orvik::DWG_drawing::sizeAttId, sheet.m_size,
                     std::array<double, 2>{size[0], size[1]});
    OM::Store::Value(&sheet, Orvik::DWG_drawing::scaleAttId, sheet.m_scale,
                     std::array<double, 2>{scale[0], scale[1]});
    OM::Store::Value(&sheet, Orvik::DWG_drawing::unitsAttId, sheet.m_units, std::int32_t{units});
    OM::Store::Value(&sheet, Orvik::DWG_drawing::projectionAttId, sheet.m_projection,
                     std::int32_t{projection});
    OM::SetReferencedObject(&sheet, Orvik::DWG_drawing::viewAttId, sheet.m_view, view);
    State().byName[part][name] = drawing;
    // The sheet's own view sits at the origin with scale 1, so its plane and the sheet share
    // coordinates.
    Orvik::Place(Orvik::Molvane::Live<Orvik::VIEW_base>(view, "Orvik::VIEW_base"), drawing,
                 {0.0, 0.0}, 1.0);
    // Needs the units stored above, since the factor compares them with the units of the sheet's
    // part.
    const double factor = DWG_ask_part_to_drawing_factor(drawing);
    // The clip is the sheet in part units, and size holds the height first, so size[1] gives the x
    // maximum. A 210 by 297 mm sheet in an inch part has the factor 25.4 and a clip of about 11.69
    // by 8.27.
    const double clip[4] = {0.0, 0.0, size[1] / factor, size[0] / factor};
    VIEW_set_xy_clip(view, clip);
    return drawing;
}

// The size comes back as stored, height before width; the x extent of the sheet is size[1].
void DWG_ask_parms(Tag drawing, double size[2], double scale[2], int* units, int* projection) {
    const Orvik::DWG_drawing& sheet = Orvik::SheetOf(drawing);
    size[0] = sheet.m_size[0];
    size[1] = sheet.m_size[1];
    scale[0] = sheet.m_scale[0];
    scale[1] = sheet.m_scale[1];
    *units = sheet.m_units;
    *projection = sheet.m_projection;
}

void DWG_ask_size(Tag drawing, double size[2]) {
    const Orvik::DWG_drawing& sheet = Orvik::SheetOf(drawing);
    size[0] = sheet.m_size[0];
    size[1] = sheet.m_size[1];
}

std::string DWG_ask_name(Tag drawing) { return Orvik::SheetOf(drawing).m_name; }

// A null name answers 0, but a part that is not live raises even then. An index entry alone is not
// enough: the sheet must be alive and still carry the name.
Tag DWG_ask_drawing_by_name(Tag part, const char* name) {
    PART_ask_name(part);  // raises unless the part is live
    if (!name) return NULL_TAG;
    const auto names = State().byName.find(part);
    if (names == State().byName.end()) return NULL_TAG;
    const auto found = names->second.find(name);
    if (found == names->second.end() || !Orvik::IsLive(found->second)) return NULL_TAG;
    // An undo may have taken the sheet back and its tag is never reused, but check the name too.
    const auto* sheet =
        dynamic_cast<const Orvik::DWG_drawing*>(TAG_ask_pointer_of_tag(found->second));
    return sheet && sheet->m_name == name ? found->second : NULL_TAG;
}

// Null clears the number, which makes the sheet one that AssignSheetNumbersToSheetsInPart will
// fill in. The text is not checked for being a number or for being in use on another sheet.
void DWG_set_sheet_number(Tag drawing, const char* number) {
    Orvik::DWG_drawing& sheet = Orvik::SheetOf(drawing);
    Orvik::OM::Store::Value(&sheet, Orvik::DWG_drawing::numberAttId, sheet.m_number,
                            std::string(number ? number : ""));
}
std::string DWG_ask_sheet_number(Tag drawing) { return Orvik::SheetOf(drawing).m_number; }

void DWG_set_revision(Tag drawing, const char* revision) {
    Orvik::Host::FaultPoint(Orvik::Host::Service::SheetNumbering);
    Orvik::DWG_drawing& sheet = Orvik::SheetOf(drawing);
    Orvik::OM::Store::Value(&sheet, Orvik::DWG_drawing::revisionAttId, sheet.m_revision,
                            std::string(revision ? revision : ""));
}
std::string DWG_ask_revision(Tag drawing) { return Orvik::SheetOf(drawing).m_revision; }

// One more than the highest decimal number on the part's live sheets. Texts that are not plain
// numbers are passed over and gaps are not filled: "2", "5" and "A1" give "6", and a part without
// numbered sheets gives "1".
std::string GetSubsequentSheetNumber(Tag part) {
    PART_ask_name(part);
    unsigned long long highest = 0;
    if (const auto names = State().byName.find(part); names != State().byName.end()) {
        for (const auto& [name, drawing] : names->second) {
            unsigned long long number = 0;
            if (Orvik::IsLive(drawing) &&
                Orvik::ReadSheetNumber(Orvik::SheetOf(drawing).m_number, &number) &&
                number > highest) {
                highest = number;
            }
        }
    }
    return std::to_string(highest + 1);
}

void AssignSheetNumbersToSheetsInPart(Tag part) {
    Orvik::Host::FaultPoint(Orvik::Host::Service::SheetNumbering);
    PART_ask_name(part);
    const auto names = State().byName.find(part);
    if (names == State().byName.end()) return;
    unsigned long long next = std::stoull(GetSubsequentSheetNumber(part));
    // Sheets that already have a number keep it. The index is unordered, so which empty sheet gets
    // which number is not fixed: with "2", "A" and two empty sheets, the empty ones become "3" and
    // "4" in either order.
    for (const auto& [name, drawing] : names->second)
        if (Orvik::IsLive(drawing) && Orvik::SheetOf(drawing).m_number.empty())
            DWG_set_sheet_number(drawing, std::to_string(next++).c_str());
}

// What a length in part units is multiplied by to give drawing units: 25.4 for a millimetre sheet
// in an inch part, its inverse the other way round, and 1 when the units agree. A factor set by a
// test comes before the units.
double DWG_ask_part_to_drawing_factor(Tag drawing) {
    const Orvik::DWG_drawing& sheet = Orvik::SheetOf(drawing);
    if (const auto set = Orvik::State().factors.find(drawing); set != Orvik::State().factors.end())
        return set->second;
    const int partUnits = PART_ask_units(sheet.GetOwningPart());
    if (sheet.m_units == DWG_UNITS_MM && partUnits == PART_UNITS_INCH) return TRIVEX_MM_PER_INCH;
    if (sheet.m_units == DWG_UNITS_INCH && partUnits == PART_UNITS_MM) return TRIVEX_INCH_PER_MM;
    return 1.0;
}

// Does not touch the clip that the sheet's own view was given at creation, which was worked out
// with the factor of that time.
void DWG_set_part_to_drawing_factor_for_test(Tag drawing, double factor) {
    Orvik::SheetOf(drawing);
    Orvik::State().factors[drawing] = factor;
}

bool DWG_is_point_on_dwg(Tag drawing, const double point[2]) {
    const Orvik::DWG_drawing& sheet = Orvik::SheetOf(drawing);
    // The edges count as on the sheet, and x runs along size[1]. For the size {210, 297} the point
    // (297, 210) is on it and (210, 297) is not.
    return point[0] >= 0.0 && point[0] <= sheet.m_size[1] && point[1] >= 0.0 &&
           point[1] <= sheet.m_size[0];
}

Tag DWG_ask_drawing_view(Tag drawing) { return Orvik::SheetOf(drawing).m_view.Get(); }

// Both tags and the scale are checked before anything is stored, so a refused call leaves the view
// where it was. The negated test refuses a NaN scale too.
void DWG_add_view(Tag drawing, Tag view, const double position[2], double scale) {
    Orvik::SheetOf(drawing);
    Orvik::VIEW_base& live = Orvik::Molvane::Live<Orvik::VIEW_base>(view, "Orvik::VIEW_base");
    if (!(scale > 0.0)) GM_RAISE(Orvik::Error::DWG_ERR_BAD_PARMS, "view scale %g", scale);
    Orvik::Place(live, drawing, {position[0], position[1]}, scale);
}

Tag DWG_ask_drawing_of_view(Tag view) {
    const Orvik::VIEW_base* placement = Orvik::PlacementOf(view);
    return placement ? placement->m_drawing.Get() : NULL_TAG;
}

std::vector<Tag> DWG_ask_views_of_drawing(Tag drawing) {
    Orvik::SheetOf(drawing);
    // A view lying on the drawing refers to it: the reverse index answers without a search.
    std::vector<Tag> views;
    // Referrers can be objects of other kinds, so only views whose own drawing reference is this
    // sheet are kept. The sheet's own view is among them, since creation places it like the
    // others.
    for (const Tag referrer : Orvik::OM::OM_ask_referrers(drawing))
        if (const auto* view =
                dynamic_cast<const Orvik::VIEW_base*>(TAG_ask_pointer_of_tag(referrer));
            view && view->m_drawing.Get() == drawing)
            views.push_back(referrer);
    return views;
}

// A sheet answers itself and a view the sheet it lies on. Any other object goes by its oldest view
// dependency alone: if that view lies on no drawing the answer is 0, even when a later one does.
Tag DWG_ask_drawing_of_object(Tag object) {
    Orvik::OM::Object* live = TAG_ask_pointer_of_tag(object);
    if (!live) Orvik::OM::ThrowDeletedTagError(object, "object");
    if (dynamic_cast<Orvik::DWG_drawing*>(live)) return object;
    if (dynamic_cast<Orvik::VIEW_base*>(live)) return DWG_ask_drawing_of_view(object);
    const Tag view = ES_VDG_ask_first_view(object);
    return view == NULL_TAG || !Orvik::IsLive(view) ? NULL_TAG : DWG_ask_drawing_of_view(view);
}

Tag DWG_ask_current_drawing() {
    const Tag current = State().current;
    return Orvik::IsLive(current) ? current : NULL_TAG;
}

// Passing 0 clears the current drawing; any other tag must be a live sheet, or the old setting
// stays.
void DWG_set_current_drawing(Tag drawing) {
    if (drawing != NULL_TAG) Orvik::SheetOf(drawing);
    State().current = drawing;
}

// Turns a part-space point into the view's axes; view 0 leaves it as it is. The input is copied
// first, so out may be the same array as point.
void map02(Tag view, const double point[3], double out[3]) {
    const Orvik::Math::Point3 p{point[0], point[1], point[2]};
    const Orvik::Math::Point3 mapped =
        view == NULL_TAG ? p : TRIVEX_apply_matrix(VIEW_ask_matrix(view), p);
    out[0] = mapped.x;
    out[1] = mapped.y;
    out[2] = mapped.z;
}

// Takes a point in part space: the view's matrix brings it into the view's plane, then the
// placement puts it on the sheet. The depth along the view's z axis is dropped.
void map525(Tag drawing, Tag view, const double point[3], double out[3]) {
    const Orvik::VIEW_base& placement = Orvik::PlacementOn(drawing, view);
    double plane[3];
    map02(view, point, plane);
    Orvik::PlaceOnDrawing(placement, plane[0], plane[1], out);
}

// Takes a point already in the view's plane, so the matrix is not applied and point[2] is not
// used.
void map526(Tag drawing, Tag view, const double point[3], double out[3]) {
    const Orvik::VIEW_base& placement = Orvik::PlacementOn(drawing, view);
    Orvik::PlaceOnDrawing(placement, point[0], point[1], out);
}

void DWG_set_creation_failure_for_test(int code) { State().creationFailure = code; }

Tag DMV_ask_drawing_of_view(Tag view) { return DWG_ask_drawing_of_view(view); }
