#pragma once
// Upgrades the host runs on the parts lists of the work part written by earlier releases of the
// current class. Each is all or nothing.

// Old link lists of symbols and views to ordered arrays; the old part-name token "$=" to the
// part-name attribute reference.
void PLIST_convert_to_qj3();
// The old optional link lists removed; the rows of parts lists on layer 0 lose their ID symbols.
void PLIST_convert_to_qj4();
// Under the PDM manager only: quantity cells of automatic rows take the column's automatic text
// and the parts list is out of date; parts lists on layer 0 are deleted.
void PLIST_convert_to_qj6();
