#pragma once
#include <array>
#include <string>

#include "hostrel/entity.hpp"
#include "trivex/math.hpp"

namespace Orvik::Error {
inline constexpr int VIEW_ERR_BAD_NAME = 650101;
inline constexpr int VIEW_ERR_BAD_CLIP = 650102;
}  // namespace Orvik::Error

namespace Orvik {

extern OM::ClassId VIEW_baseClassId;

// A drawing view: an object of its part holding its name, orientation, clip, where it lies on a
// drawing and the entities dependent in it (for the view-dependency service), so that part files
// carry them.
class VIEW_base : public RM_entity {
public:
    VIEW_base(int value, void* pointer);
    ~VIEW_base() override;
    static OM::ClassRegistrant* Register();

    static OM::AttributeId nameAttId, matrixAttId, clipAttId, drawingAttId, positionAttId,
        scaleAttId, dependentsAttId;
    std::string m_name;
    std::array<double, 9> m_matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<double, 4> m_clip{};
    OM::Ref m_drawing;  // the drawing it lies on, none when it lies on none
    std::array<double, 2> m_position{};
    double m_scale = 1.0;
    OM::RefVla m_dependents;  // in the order made

private:
    static const OM::ClassAttributeStruct* AttributeTable();
};

}  // namespace Orvik

// A new view of the part (a live part, else the part errors) with a non-null name, else
// VIEW_ERR_BAD_NAME. The name lasts until the session resets.
Tag VIEW_create_for_test(Tag part, const char* name);
// A tag that is not a live view raises the deleted-tag or bad-object error.
std::string VIEW_ask_name(Tag view);

// The view's orientation: its rows are the view's x, y and z axes in part space, so the part-space
// point p lies at matrix x p in the view's plane. A new view has the identity.
TRIVEX_matrix_t VIEW_ask_matrix(Tag view);
void VIEW_set_matrix(Tag view, const TRIVEX_matrix_t& matrix);
// The rectangle of the view's plane that the view shows: x min, y min, x max, y max. A new view's
// is all zeros. A minimum above its maximum raises VIEW_ERR_BAD_CLIP and changes nothing.
void VIEW_ask_xy_clip(Tag view, double clip[4]);
void VIEW_set_xy_clip(Tag view, const double clip[4]);
