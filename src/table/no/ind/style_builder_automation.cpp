/*
 * Moves a cell style builder's fit methods between the builder and a plain array, one element at a
 * time through its indexed accessors. Both functions answer 0 when they return.
 */
#include "table/no/ind/style_builder_automation.hpp"

#include "table/no/ind/table_cell_style_builder.hpp"
#include "table/no/ind/table_style_builder.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/om.hpp"

namespace Orvik::Table::Automation {

int GetFitMethods(TableCellStyleBuilder* builder, std::int32_t* count, std::int32_t** methods) {
    const int length = builder->GetLengthFitMethods();
    auto* values = static_cast<std::int32_t*>(
        SM_alloc_persistent(static_cast<std::size_t>(length) * sizeof(std::int32_t)));
    for (int i = 0; i < length; ++i) values[i] = builder->GetFitMethods(i);
    *count = length;
    *methods = values;
    return 0;
}

int SetFitMethods(TableCellStyleBuilder* builder, std::int32_t count, const std::int32_t* methods) {
    // A locked format also answers 0, before the arguments are looked at.
    if (IsTabularNoteFormatLockedFromBuilder(builder)) return 0;
    if (count < 0 || (count > 0 && !methods))
        Orvik::OM::VariableObject::ThrowIndexOutOfRange(count);
    // Logging comes ahead of the first setter, while the builder still holds its old values.
    if ((builder->GetOmFlags() & 4) == 0) Orvik::OM::OM__log(builder);
    // Count and array length are separate values; both are set before the elements are written.
    builder->SetNumberOfFitMethods(count);
    builder->SetLengthFitMethods(count);
    for (std::int32_t i = 0; i < count; ++i) builder->SetFitMethods(i, methods[i]);
    return 0;
}

}  // namespace Orvik::Table::Automation
