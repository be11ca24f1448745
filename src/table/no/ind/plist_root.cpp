#include "table/no/ind/plist_root.hpp"

#include "quimble/defaults.hpp"
#include "table/no/ind/tabnot_module.hpp"

namespace Orvik {

namespace {

std::string Utf8(const TEXT_s* text) { return TEXT_convert_to_utf8(text); }

}  // namespace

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
    prefs->grow_direction = grow_direction;
    prefs->ldr_method = ldr_method;
    prefs->create_new_rows_as_locked = create_new_rows_as_locked;
    prefs->allow_manual_rows = m_allowManualRows;
    prefs->initial_callout = TEXT_create(initial_callout_field.c_str());
    prefs->callout_increment = callout_increment;
    prefs->symbol_type = symbol_type;
    prefs->symbol_leader_type = symbol_leader_type;
    prefs->main_symbol_text = TEXT_create(main_symbol_text.c_str());
    prefs->ref_symbol_text = TEXT_create(ref_symbol_text.c_str());
    prefs->letters_to_skip = TEXT_create(characters_to_skip.c_str());
    prefs->auto_update = auto_update;
    prefs->sort_on_update = sort_on_update;
    prefs->highlight_manual_text = highlight_manual_text;
    prefs->callout_suffix = TEXT_create(callout_suffix.c_str());
    prefs->is_protected = m_protected;
}

void PLIST_root::set_plist_prefs(const PLIST_prefs_s* prefs) {
    // Only the root keeps a leader type outside 0..3 from being stored.
    const int leader = prefs->symbol_leader_type >= 0 && prefs->symbol_leader_type <= 3
                           ? prefs->symbol_leader_type
                           : 0;
    const OM::RollbackScope rollback;
    store_grow_direction(static_cast<std::uint8_t>(prefs->grow_direction));
    store_ldr_method(static_cast<std::uint8_t>(prefs->ldr_method));
    store_create_new_rows_as_locked(prefs->create_new_rows_as_locked);
    store_initial_callout_field(Utf8(prefs->initial_callout));
    store_callout_increment(prefs->callout_increment);
    store_symbol_type(static_cast<std::uint8_t>(prefs->symbol_type));
    store_main_symbol_text(Utf8(prefs->main_symbol_text));
    store_ref_symbol_text(Utf8(prefs->ref_symbol_text));
    store_characters_to_skip(Utf8(prefs->letters_to_skip));
    store_auto_update(prefs->auto_update);
    store_sort_on_update(prefs->sort_on_update);
    store_highlight_manual_text(prefs->highlight_manual_text);
    store_callout_suffix(Utf8(prefs->callout_suffix));
    store_symbol_leader_type(static_cast<std::uint8_t>(leader));
    store_m_protected(prefs->is_protected);
    store_m_allowManualRows(prefs->allow_manual_rows);
}

}  // namespace Orvik
