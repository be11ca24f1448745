#pragma once
#include "table/no/ind/tabnot_array.hpp"

namespace Orvik {

class TABNOT_col : public TABNOT_array {
#include "table/no/ind/tabnot_col_om.inc"
};

}  // namespace Orvik
