#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hostrel/entity.hpp"
#include "zentrak/tag.hpp"

namespace Orvik::Error {
inline constexpr int DWG_ERR_BAD_NAME = 650201;
inline constexpr int DWG_ERR_NAME_IN_USE = 650202;
inline constexpr int DWG_ERR_BAD_PARMS = 650203;
inline constexpr int DWG_ERR_NO_ROOT_PART = 650204;
inline constexpr int DWG_ERR_NOT_ON_DRAWING = 650205;
}  // namespace Orvik::Error

// Units of a sheet's size.
inline constexpr int DWG_UNITS_INCH = 1;
inline constexpr int DWG_UNITS_MM = 2;
// Projection angles of a sheet.
inline constexpr int DWG_PROJECTION_FIRST_ANGLE = 1;
inline constexpr int DWG_PROJECTION_THIRD_ANGLE = 3;

namespace Orvik {

extern OM::ClassId DWG_drawingClassId;

// A drawing sheet: an object of its part holding its name, size, parameters, number, revision
// and own view, so that part files carry them.
class DWG_drawing : public RM_entity {
public:
    DWG_drawing(int value, void* pointer);
    ~DWG_drawing() override;
    static OM::ClassRegistrant* Register();
    void post_load() override;

    static OM::AttributeId nameAttId, sizeAttId, scaleAttId, unitsAttId, projectionAttId,
        numberAttId, revisionAttId, viewAttId;
    std::string m_name;
    std::array<double, 2> m_size{};
    std::array<double, 2> m_scale{};
    std::int32_t m_units = 2;       // DWG_UNITS_MM
    std::int32_t m_projection = 3;  // DWG_PROJECTION_THIRD_ANGLE
    std::string m_number;
    std::string m_revision;
    OM::Ref m_view;

private:
    static const OM::ClassAttributeStruct* AttributeTable();
};

}  // namespace Orvik

// A view together with the drawing it lies on.
struct DWG_drawing_view_pair_t {
    Tag drawing = NULL_TAG;
    Tag view = NULL_TAG;
};

// Drawing sheets of a part and the views placed on them.
//
// Spaces. Part space is where the part's geometry and annotations lie. A view's plane is part
// space turned by the view's matrix (VIEW_ask_matrix): p lies at matrix x p. Drawing space is the
// sheet's plane, measured in the units of the drawing's part, with the sheet's bottom-left corner
// at (0, 0); the sheet's own size is in the sheet's units, and the part-to-drawing factor f turns
// a drawing-space length into sheet units, so the sheet covers width / f by height / f there.
//
// Placement. A view placed on a drawing has a position P (where the origin of the view's plane
// lands in drawing space) and a scale s. A drawing's own view, made with it, lies on it with the
// identity matrix, P = (0, 0), s = 1 and the whole sheet as its clip.
//
// Maps, each a point of three doubles to three doubles (in and out may be the same array):
// - map02 (view): part space to the view's plane, matrix x p; view 0 leaves the point as it is.
// - map525 (drawing, view): part space through the view onto the drawing: with v = matrix x p,
//   (P.x + s * v.x, P.y + s * v.y, 0).
// - map526 (drawing, view): a point of the view's plane onto the drawing: (P.x + s * x,
//   P.y + s * y, 0).
// map525 and map526 raise DWG_ERR_NOT_ON_DRAWING when the view does not lie on the drawing.
//
// Tags that are not live drawings (or views, or parts) raise the deleted-tag or bad-object error.
// Everything lasts until the session resets.

// A new sheet in the displayed root part (RM_ask_current_part; none raises DWG_ERR_NO_ROOT_PART),
// with its own view; it is not displayed and does not become the current drawing. The name must
// be non-empty (DWG_ERR_BAD_NAME) and not that of a live sheet of the part (DWG_ERR_NAME_IN_USE);
// size (height, width, in the sheet's units) and scale (numerator, denominator, which the sheet's
// views start with) must be positive, units DWG_UNITS_INCH or DWG_UNITS_MM and the projection
// first or third angle (DWG_ERR_BAD_PARMS). A new sheet has an empty number and revision.
Tag DWG_create_drawing_no_display(const char* name, const double size[2], const double scale[2],
                                  int units, int projection);
// The parameters the sheet was made with, ready to make another like it.
void DWG_ask_parms(Tag drawing, double size[2], double scale[2], int* units, int* projection);
// Height and width in the sheet's units.
void DWG_ask_size(Tag drawing, double size[2]);
std::string DWG_ask_name(Tag drawing);
// The live sheet of that name in the part, or 0; a null name finds nothing.
Tag DWG_ask_drawing_by_name(Tag part, const char* name);

// The sheet's number and revision are texts of the user's.
void DWG_set_sheet_number(Tag drawing, const char* number);
std::string DWG_ask_sheet_number(Tag drawing);
void DWG_set_revision(Tag drawing, const char* revision);
std::string DWG_ask_revision(Tag drawing);
// The number a further sheet of the part would take: one more than the largest sheet number of
// the part's live sheets that is a decimal number, "1" when there is none.
std::string GetSubsequentSheetNumber(Tag part);
// Sheets of the part that have no number yet get the next numbers, in the order of their names.
void AssignSheetNumbersToSheetsInPart(Tag part);

// f: 25.4 for a millimetre sheet of an inch part, 1 / 25.4 for an inch sheet of a millimetre
// part, else 1.
double DWG_ask_part_to_drawing_factor(Tag drawing);
// From then on the drawing answers this factor.
void DWG_set_part_to_drawing_factor_for_test(Tag drawing, double factor);
// Whether (x, y), in the sheet's units, lies on the sheet, its edges included.
bool DWG_is_point_on_dwg(Tag drawing, const double point[2]);

// The sheet's own view.
Tag DWG_ask_drawing_view(Tag drawing);
// Places the view on the drawing with its plane's origin at position (drawing space) and the
// given scale (positive, else DWG_ERR_BAD_PARMS); a view placed before moves.
void DWG_add_view(Tag drawing, Tag view, const double position[2], double scale);
// The live drawing the view lies on; 0 when none.
Tag DWG_ask_drawing_of_view(Tag view);
// The views placed on the drawing, its own view among them, in no particular order.
std::vector<Tag> DWG_ask_views_of_drawing(Tag drawing);
// For a drawing, itself; for a view, the drawing it lies on; for any other object, the drawing of
// the first view it is dependent in (ES_VDG_ask_first_view). 0 when there is none.
Tag DWG_ask_drawing_of_object(Tag object);

// The sheet the user works on; 0 for none (also once it is deleted).
Tag DWG_ask_current_drawing();
void DWG_set_current_drawing(Tag drawing);

void map02(Tag view, const double point[3], double out[3]);
void map525(Tag drawing, Tag view, const double point[3], double out[3]);
void map526(Tag drawing, Tag view, const double point[3], double out[3]);

// While code is not 0, DWG_create_drawing_no_display raises it and makes nothing.
void DWG_set_creation_failure_for_test(int code);

// The drawing the view lies on (DWG_ask_drawing_of_view), as the drawing-member services ask it.
Tag DMV_ask_drawing_of_view(Tag view);
