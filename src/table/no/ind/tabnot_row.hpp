#pragma once
#include "table/no/ind/tabnot_array.hpp"

namespace Orvik {

class TABNOT_row : public TABNOT_array {
#include "table/no/ind/tabnot_row_om.inc"
};

}  // namespace Orvik
