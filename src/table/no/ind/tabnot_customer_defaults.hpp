#pragma once
#include "table/no/ind/tabnot_prefs.hpp"

// Preference records filled from the customer defaults and the product-manager defaults. Each
// reader zero-fills its record first; a key the customer defaults do not hold leaves its field 0.
// Lengths are read for the work part's units.

void TABNOT_section_ask_customer_defaults(TABNOT_section_prefs_t* prefs);
void TABNOT_cell_ask_customer_defaults(TABNOT_cell_prefs_t* prefs);

namespace Orvik::Table::Note {
void AskTabularNoteCustomerDefaults(TabularNotePreferences* prefs);
// Lengths of the customer defaults are kept per unit system: the index a length of the work
// part is read at (inch parts 2, millimetre parts 1, 0 without a work part or for other units).
int CustomerDefaultsLengthIndex();
}  // namespace Orvik::Table::Note
