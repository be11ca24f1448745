/*
 * Keeps nine-value matrices as stored entities of a part and shares equal ones. A request first
 * walks the matrices the part already holds and returns the tag of one with the same values and
 * kind; only when none fits is an object made in that part and filled through the store. The class
 * must be registered before this, since both the walk and the creation go by its class id. The
 * current WCS matrix is available separately as plain values.
 */
#include "hostrel/matrix.hpp"

#include <cstddef>

#include "trivex/math.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/om.hpp"

#pragma GCC diagnostic push
// Attribute positions are member offsets in this single-inheritance class.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

constinit OM::ClassId ES_matrixClassId = 0;
constinit OM::AttributeId ES_matrix::valuesAttId{};
constinit OM::AttributeId ES_matrix::kindAttId{};

ES_matrix::ES_matrix(int value, void* pointer) : RM_entity(value, pointer) {}
ES_matrix::~ES_matrix() = default;

const OM::ClassAttributeStruct* ES_matrix::AttributeTable() {
    using OM::HostAttribute;
    using OM::TypeWord;
    OM::ClassId* const cls = &ES_matrixClassId;
    static const OM::ClassAttributeStruct table[] = {
        HostAttribute(cls, &ES_matrix::valuesAttId, "values", 5001, offsetof(ES_matrix, m_values),
                      TypeWord(OM::TYPE_REAL8, 9)),
        HostAttribute(cls, &ES_matrix::kindAttId, "kind", 5002, offsetof(ES_matrix, m_kind),
                      TypeWord(OM::TYPE_INT32)),
    };
    return table;
}

OM::ClassRegistrant* ES_matrix::Register() {
    return OM::RegisterHostClass<ES_matrix>("Orvik::ES_matrix", ES_matrixClassId, 5000,
                                            "Orvik::RM_entity", "Orvik::RM", 2, AttributeTable());
}

}  // namespace Orvik

#pragma GCC diagnostic pop

RM_matrix_values_t WCS_ask_matrix() {
    const TRIVEX_matrix_t wcs = TRIVEX_ask_wcs_matrix();
    RM_matrix_values_t values{};
    std::copy(std::begin(wcs.m), std::end(wcs.m), values.begin());
    return values;
}

Tag ES_create_matrix_in_part(Tag part, const RM_matrix_values_t& values, int kind) {
    using Orvik::ES_matrix;
    // A part holds few distinct matrices: the walk is over those, not over its objects.
    for (const Tag tag :
         Orvik::OM::OM_ask_objects_of_class_in_part(part, Orvik::ES_matrixClassId)) {
        const auto* matrix = static_cast<const ES_matrix*>(TAG_ask_pointer_of_tag(tag));
        // The comparison is exact: values that differ in the last bit make a second object.
        // Callers with equal input share one tag, so changing that object changes it for all of
        // them.
        if (matrix->values() == values && matrix->kind() == kind) return tag;
    }
    // Directs the creation to the given part, whatever part is being filled at the time.
    const Orvik::OM::CreationPartScope scope(part);
    const Tag tag = OM_create_object(Orvik::ES_matrixClassId);
    auto* matrix = static_cast<ES_matrix*>(TAG_ask_pointer_of_tag(tag));
    Orvik::OM::Store::Value(matrix, ES_matrix::valuesAttId, matrix->m_values, values);
    Orvik::OM::Store::Value(matrix, ES_matrix::kindAttId, matrix->m_kind, std::int32_t{kind});
    return tag;
}
