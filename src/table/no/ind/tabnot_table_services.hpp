#pragma once

namespace Orvik {
class TABNOT;
}

namespace Orvik::Table::Note {

// The algorithm version of the table's first section; -1 for no table or one without sections.
int TabnotGetAlgorithmVersion(const TABNOT* table);

}  // namespace Orvik::Table::Note
