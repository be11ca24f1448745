#include "hostrel/part.hpp"
#include "table/no/ind/tabnot_customer_defaults.hpp"
#include "table/no/ind/tabnot_module.hpp"

// A work part's defaults are kept in its table root. Until parts hold one, a work part's
// defaults are the customer defaults read for that part; without a work part the records stay
// zero-filled.

void TABNOT_cell_ask_default_prefs(TABNOT_cell_prefs_t* prefs) {
    *prefs = TABNOT_cell_prefs_t{};
    if (CONTEXT_ask_work_part() != NULL_TAG) TABNOT_cell_ask_customer_defaults(prefs);
}

void TABNOT_section_ask_default_prefs(TABNOT_section_prefs_t* prefs) {
    *prefs = TABNOT_section_prefs_t{};
    if (CONTEXT_ask_work_part() != NULL_TAG) TABNOT_section_ask_customer_defaults(prefs);
}

// Until parts hold a root, the table-wide defaults are the customer defaults with or without a
// work part.
void Orvik::Table::Note::AskTabularNoteDefaultPrefs(TabularNotePreferences* prefs) {
    *prefs = TabularNotePreferences{};
    AskTabularNoteCustomerDefaults(prefs);
}
