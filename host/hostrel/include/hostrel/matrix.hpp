#pragma once
// Coordinate matrices as objects of a part. An entity takes a matrix's values when the matrix is
// set on it (RM_displayable_entity::set_matrix_tag); a part keeps one matrix object per distinct
// matrix, so that making one per new entity does not grow the part.
#include "hostrel/entity.hpp"

// The part's matrix object of these values and kind, made when the part has none yet.
Tag ES_create_matrix_in_part(Tag part, const RM_matrix_values_t& values, int kind);

namespace Orvik {

extern OM::ClassId ES_matrixClassId;

class ES_matrix : public RM_entity {
public:
    static OM::AttributeId valuesAttId;
    static OM::AttributeId kindAttId;

    ES_matrix(int value, void* pointer);
    ~ES_matrix() override;
    static OM::ClassRegistrant* Register();

    const RM_matrix_values_t& values() const { return m_values; }
    int kind() const { return m_kind; }

private:
    static const OM::ClassAttributeStruct* AttributeTable();
    friend Tag(::ES_create_matrix_in_part)(Tag part, const RM_matrix_values_t& values, int kind);
    RM_matrix_values_t m_values = RM_identity_matrix;
    std::int32_t m_kind = 0;
};

}  // namespace Orvik

// The work coordinate system's matrix.
RM_matrix_values_t WCS_ask_matrix();
