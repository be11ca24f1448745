#pragma once

namespace Orvik {
class TABNOT;
}  // namespace Orvik

namespace Orvik::Table::Note {

// Brings every cell of the body and header rows to the current algorithm version (-61 for cells
// of the other drafting product, else 61) and logs the table as for an edit. Null does nothing.
void UpgradeAllCellsToLatestVersion(TABNOT* table);

}  // namespace Orvik::Table::Note
