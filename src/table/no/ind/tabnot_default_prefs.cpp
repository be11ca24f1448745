#include "table/no/ind/tabnot_customer_defaults.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_root.hpp"

// A work part's defaults are kept in its table root; without a work part the records stay
// zero-filled and nothing is stored.

void TABNOT_cell_ask_default_prefs(TABNOT_cell_prefs_t* prefs) {
    *prefs = TABNOT_cell_prefs_t{};
    if (const Orvik::TABNOT_root* root = TABNOT_ask_module_root()) root->ask_cell_prefs(prefs);
}

void TABNOT_cell_set_default_prefs(const TABNOT_cell_prefs_t* prefs) {
    if (Orvik::TABNOT_root* root = TABNOT_ask_module_root()) root->set_cell_prefs(prefs);
}

void TABNOT_section_ask_default_prefs(TABNOT_section_prefs_t* prefs) {
    *prefs = TABNOT_section_prefs_t{};
    if (const Orvik::TABNOT_root* root = TABNOT_ask_module_root()) root->ask_section_prefs(prefs);
}

void TABNOT_section_set_default_prefs(const TABNOT_section_prefs_t* prefs) {
    if (Orvik::TABNOT_root* root = TABNOT_ask_module_root()) root->set_section_prefs(prefs);
}

// Without a work part the table-wide defaults are the customer defaults.
void Orvik::Table::Note::AskTabularNoteDefaultPrefs(TabularNotePreferences* prefs) {
    *prefs = TabularNotePreferences{};
    if (const Orvik::TABNOT_root* root = TABNOT_ask_module_root())
        root->GetTabularNotePrefs(prefs);
    else
        AskTabularNoteCustomerDefaults(prefs);
}
