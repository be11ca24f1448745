#pragma once
#include <array>
#include <string>
#include <vector>

#include "orlith/annotation.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "zentrak/text.hpp"

namespace Orvik {

class TABNOT_section : public ANNOT_annotation {
#include "table/no/ind/tabnot_section_om.inc"
};

}  // namespace Orvik
