#pragma once
#include "table/no/ind/tabnot_prefs.hpp"

// Reads a blank-separated list of fit-method keywords ("wrap truncate auto_size_row") into
// `prefs`' fit methods and their count. Unknown words, and words beyond the eighth method, are
// reported as notes and skipped; null or empty text gives no methods.
void TABNOT_cell_read_fit_methods(const char* methods, TABNOT_cell_prefs_t* prefs);
