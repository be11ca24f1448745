#pragma once
#include <array>
#include <string>
#include <vector>

#include "orlith/annotation.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "zentrak/text.hpp"

namespace Orvik {

class TABNOT_cell : public PMTEXT {
#include "table/no/ind/tabnot_cell_om.inc"
};

}  // namespace Orvik
