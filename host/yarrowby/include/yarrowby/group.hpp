#pragma once
// Groups: named sets of entities picked by hand, kept by the host as objects of their own.
#include "hostrel/entity.hpp"
#include "zentrak/tag.hpp"

namespace Orvik {

extern OM::ClassId GROUPClassId;

class GROUP : public RM_entity {
public:
    GROUP(int value, void* pointer);
    ~GROUP() override;
    static OM::ClassRegistrant* Register();
};

}  // namespace Orvik
