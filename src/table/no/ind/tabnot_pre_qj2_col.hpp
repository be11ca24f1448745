#pragma once
// A placeholder column of a converted table, until its first update finishes the conversion.
#include "table/no/ind/tabnot_col.hpp"

namespace Orvik {

class TABNOT_pre_qj2_col : public TABNOT_col {
#include "table/no/ind/tabnot_pre_qj2_col_om.inc"

public:
    void init_object(Tag owner);
};

}  // namespace Orvik
