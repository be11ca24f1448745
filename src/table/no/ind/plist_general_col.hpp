#pragma once
#include "table/no/ind/plist_col.hpp"

namespace Orvik {

// A column whose cells show what their default text names for the row's member.
class PLIST_general_col : public PLIST_col {
#include "table/no/ind/plist_general_col_om.inc"

public:
    TABNOT_col* copy_object() override;

protected:
};

}  // namespace Orvik
