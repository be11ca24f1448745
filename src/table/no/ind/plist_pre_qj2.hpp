#pragma once
// A parts list of the oldest releases: a host report whose data is in its records. Only loads.
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "worrant/report.hpp"

namespace Orvik {

class PLIST_pre_qj2 : public REPRT {
#include "table/no/ind/plist_pre_qj2_om.inc"
};

}  // namespace Orvik
