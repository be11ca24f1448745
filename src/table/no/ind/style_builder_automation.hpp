#pragma once
// The automation methods of the cell style builder that the journalling frame runs.
#include <cstdint>

namespace Orvik::Table {
class TableCellStyleBuilder;
}  // namespace Orvik::Table

namespace Orvik::Table::Automation {

// The fit methods in a new array of the host's persistent allocation, owned by the caller.
int GetFitMethods(TableCellStyleBuilder* builder, std::int32_t* count, std::int32_t** methods);
// Replaces the fit methods unless the table's format is locked. A negative count, or no values
// for a positive one, is refused with the index-out-of-range error before anything changes.
int SetFitMethods(TableCellStyleBuilder* builder, std::int32_t count, const std::int32_t* methods);

}  // namespace Orvik::Table::Automation
