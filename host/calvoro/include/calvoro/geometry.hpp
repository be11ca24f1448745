#pragma once
#include "hostrel/entity.hpp"
#include "zentrak/tag.hpp"

namespace Orvik {

extern OM::ClassId SCALARClassId;
extern OM::ClassId POINTClassId;

// A number the geometry library keeps as an object, so that points can be defined by it.
class SCALAR : public RM_entity {
public:
    SCALAR(int value, void* pointer);
    ~SCALAR() override;
    static OM::ClassRegistrant* Register();
};

// A point of the geometry library.
class POINT : public RM_entity {
public:
    POINT(int value, void* pointer);
    ~POINT() override;
    static OM::ClassRegistrant* Register();
};

namespace WireFrame {

extern OM::ClassId CurveClassId;

// A wire-frame curve (edges drawn on their own, silhouettes, section edges).
class Curve : public RM_entity {
public:
    Curve(int value, void* pointer);
    ~Curve() override;
    static OM::ClassRegistrant* Register();
};

}  // namespace WireFrame

}  // namespace Orvik

// Scalars, points on annotations and the ties of annotation origins to points. The objects are
// made in the part of their owner (a part or any object of one; 0 for the work part). Tags that
// are not live objects of the expected class raise the deleted-tag or bad-object error. The
// records last until the session resets.

// A scalar of the kind and value; flags are kept as given.
Tag SCALAR_create_double(Tag owner, int kind, double value, int flags);
double SCALAR_ask_value(Tag scalar);

// What defines a point on an annotation.
struct POINT_on_annotation_t {
    Tag annotation = NULL_TAG;
    Tag scalar = NULL_TAG;
    int position = 0;  // which point of the annotation
    int kind = 0;
    int mode = 0;
    bool flag = false;
};

// A point on the annotation at its position, parametrised by the scalar.
Tag POINT_create_on_annotation(Tag owner, int kind, Tag annotation, Tag scalar, int position,
                               int mode, bool flag);
POINT_on_annotation_t POINT_ask_on_annotation(Tag point);

// Makes the annotation's origin follow the point; a later tie replaces an earlier one.
void ANN_ORIGIN_relate_to_geometry_point(Tag annotation, Tag point, int mode);
// The point the annotation's origin follows; 0 when none.
Tag ANN_ORIGIN_ask_related_point(Tag annotation);
