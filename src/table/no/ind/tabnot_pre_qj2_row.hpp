#pragma once
// A placeholder row of a converted table, until its first update finishes the conversion.
#include "table/no/ind/tabnot_row.hpp"

namespace Orvik {

class TABNOT_pre_qj2_row : public TABNOT_row {
#include "table/no/ind/tabnot_pre_qj2_row_om.inc"

public:
    void init_object(Tag owner);
};

}  // namespace Orvik
