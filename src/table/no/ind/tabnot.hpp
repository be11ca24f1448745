#pragma once
#include <array>
#include <string>
#include <vector>

#include "hostrel/entity.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "zentrak/text.hpp"

namespace Orvik {

class TABNOT : public RM_displayable_entity {
#include "table/no/ind/tabnot_om.inc"
};

}  // namespace Orvik
