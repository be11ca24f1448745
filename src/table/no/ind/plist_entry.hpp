#pragma once
// An entry of an old report-based parts list. Only loads.
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "worrant/report.hpp"

namespace Orvik {

class PLIST_entry : public REPRT_entry {
#include "table/no/ind/plist_entry_om.inc"
};

}  // namespace Orvik
