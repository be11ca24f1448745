#include "hostrel/part.hpp"
#include "table/no/ind/tabnot_customer_defaults.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "zentrak/session.hpp"

// A work part's defaults are kept in its table root. Until parts hold one, a work part's
// defaults are the customer defaults read for that part; without a work part the records stay
// zero-filled.

namespace {

// Every cell asks for the defaults when its preferences are asked: they are read once per work
// part and kept while no default, lettering default or font changes. The cell record holds no
// text of its own, so it is handed out by copy.
struct CellDefaults {
    bool valid = false;
    Tag part = NULL_TAG;
    int units = 0;
    std::uint64_t generation = 0;
    TABNOT_cell_prefs_t record{};
};

}  // namespace

void TABNOT_cell_ask_default_prefs(TABNOT_cell_prefs_t* prefs) {
    *prefs = TABNOT_cell_prefs_t{};
    const Tag part = CONTEXT_ask_work_part();
    if (part == NULL_TAG) return;
    static CellDefaults cached;
    const int units = PART_ask_units(part);
    const std::uint64_t generation = Orvik::Host::DefaultsGeneration();
    if (!cached.valid || cached.part != part || cached.units != units ||
        cached.generation != generation) {
        cached.valid = false;
        TABNOT_cell_ask_customer_defaults(&cached.record);
        cached = {true, part, units, generation, cached.record};
    }
    *prefs = cached.record;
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
