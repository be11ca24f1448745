#pragma once
#include <string>

#include "hostrel/entity.hpp"

namespace Orvik::Error {
inline constexpr int VIEW_ERR_BAD_NAME = 650101;
}  // namespace Orvik::Error

namespace Orvik {

extern OM::ClassId VIEW_baseClassId;

// A drawing view: an object of its part, so that it has a tag of its own. What entities are
// dependent in it is kept by the view-dependency service, not by the view.
class VIEW_base : public RM_entity {
public:
    VIEW_base(int value, void* pointer);
    ~VIEW_base() override;
    static OM::ClassRegistrant* Register();
};

}  // namespace Orvik

// A new view of the part (a live part, else the part errors) with a non-null name, else
// VIEW_ERR_BAD_NAME. The name lasts until the session resets.
Tag VIEW_create_for_test(Tag part, const char* name);
// A tag that is not a live view raises the deleted-tag or bad-object error.
std::string VIEW_ask_name(Tag view);
