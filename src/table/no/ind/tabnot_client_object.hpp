#pragma once
// What an old cell's data hangs off: never made itself.
#include "table/no/ind/TABNOT_class_ids.hpp"

namespace Orvik {

class TABNOT_client_object : public OM::StorableObject {
#include "table/no/ind/tabnot_client_object_om.inc"
};

}  // namespace Orvik
