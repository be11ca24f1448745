#pragma once
// The legacy row and column classes of tables of earlier releases, asked for by name: they are
// registered only where the upgrade code is.
#include "zentrak/om.hpp"

namespace Orvik::Table::Note {

inline bool IsOfClassNamed(const OM::Object* object, const char* className) {
    if (!object) return false;
    const OM::ClassInfo* info = OM::Registry::FindByName(className);
    return info && OM::IsSubClass(object->GetClassId(), info->id);
}
inline bool IsLegacyRow(const OM::Object* row) {
    return IsOfClassNamed(row, "Orvik::TABNOT_pre_qj2_row");
}
inline bool IsLegacyCol(const OM::Object* col) {
    return IsOfClassNamed(col, "Orvik::TABNOT_pre_qj2_col");
}

}  // namespace Orvik::Table::Note
