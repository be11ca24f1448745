#pragma once
#include <string>

#include "orlith/object_value_token.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"

namespace Orvik::Table::PartsList {

// The object-value token of a parts-list cell's parse. A reference to the row's member ("$=")
// names no object of its own until the column resolves it, so its name is left as written.
class ObjectValueToken : public Orvik::Annot::ParametricText::ObjectValueToken {
#include "table/no/ind/objectvaluetoken_om.inc"

public:
    bool ShouldRebuildReferenceName(const TC_PARSE_token_t& token) const override;
};

}  // namespace Orvik::Table::PartsList
