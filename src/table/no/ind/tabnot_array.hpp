#pragma once
#include <array>
#include <string>
#include <vector>

#include "hostrel/entity.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "zentrak/text.hpp"

namespace Orvik {

class TABNOT_array : public RM_displayable_entity {
#include "table/no/ind/tabnot_array_om.inc"

protected:
    // Rows and columns keep what refers to them; nothing of the array's own to clean up.
    int implement_on_reference_deleted(Orvik::OM::Object*, const Orvik::OM::AttributeId&) {
        return Orvik::OM::REFERENCE_ACTION_NONE;
    }
};

}  // namespace Orvik
