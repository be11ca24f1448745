#pragma once
// A cell of an old tabular note: its text is the parametric text of the base.
#include "orlith/annotation.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"

namespace Orvik {

class TABNOT_pre_qj2_cell : public PMTEXT {
#include "table/no/ind/tabnot_pre_qj2_cell_om.inc"

public:
    OM::Object* ask_client() const { return TAG_ask_pointer_of_tag(client_object); }
};

}  // namespace Orvik
