#pragma once
// The placeholder row and column classes of converted tables of earlier releases.
#include "table/no/ind/TABNOT_class_ids.hpp"

namespace Orvik::Table::Note {

// Whether the object is of the named class or a subclass, for classes another library registers.
inline bool IsOfClassNamed(const OM::Object* object, const char* className) {
    if (!object) return false;
    const OM::ClassInfo* info = OM::Registry::FindByName(className);
    return info && OM::IsSubClass(object->GetClassId(), info->id);
}

inline bool IsLegacyRow(const OM::Object* row) {
    return row && OM::IsSubClass(row->GetClassId(), TABNOT_pre_qj2_rowClassId);
}
inline bool IsLegacyCol(const OM::Object* col) {
    return col && OM::IsSubClass(col->GetClassId(), TABNOT_pre_qj2_colClassId);
}

}  // namespace Orvik::Table::Note
