#include "table/no/ind/plist_root.hpp"

#include "quimble/defaults.hpp"
#include "table/no/ind/tabnot_module.hpp"

namespace Orvik {

void PLIST_root::init_object(Tag) {
    Table::PartsList::HeldPrefs defaults;
    PLIST_ask_customer_defaults(&defaults.record);
    set_plist_prefs(&defaults.record);
    int color = 0;
    if (cdUIgetDefault("Drafting_plistManualTextHighlightColor", CDUI_COLOR, 0, &color) !=
        CDUI_ABSENT)
        set_manual_text_color(color);
}

void PLIST_root::ask_plist_prefs(PLIST_prefs_s* prefs) const {
    *prefs = PLIST_prefs_s{};
    // The section part belongs to the part's table defaults.
    TABNOT_section_ask_default_prefs(&prefs->section);
    Table::PartsList::AskListPrefFields(*this, prefs);
}

void PLIST_root::set_plist_prefs(const PLIST_prefs_s* prefs) {
    // Only the root keeps a leader type outside 0..3 from being stored.
    const int leader = prefs->symbol_leader_type >= 0 && prefs->symbol_leader_type <= 3
                           ? prefs->symbol_leader_type
                           : 0;
    const OM::RollbackScope rollback;
    Table::PartsList::StoreListPrefFields(*this, *prefs, leader);
}

}  // namespace Orvik
