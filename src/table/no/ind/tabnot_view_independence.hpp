#pragma once
#include "zentrak/tag.hpp"

namespace Orvik::Table {

// A new entity of a table is drawn wherever its table is: every view-dependency record goes,
// its display record gets display code 5 without the view-dependent flag, and the occurrence
// service makes it occurrenced.
void MakeViewIndependent(Tag entity);

}  // namespace Orvik::Table
