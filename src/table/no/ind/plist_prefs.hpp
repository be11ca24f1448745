#pragma once
// Preference records of parts lists and their columns, the process-wide column defaults and the
// per-part preference root.
#include <cstdint>

#include "table/no/ind/tabnot_prefs.hpp"

namespace Orvik {
class PLIST_root;
}

struct PLIST_routing_bom_prefs_s {
    int is_routing_bom{};
    int detail_level{};
    int report_count_of_stock_pieces{};
    int fabrication_numbering{};
    bool include_components{};
    bool include_gaskets{};
    bool include_stock{};
    bool include_overstock{};
    bool include_wire_stock{};
    int stock_length{};
};

struct PLIST_prefs_s {
    TABNOT_section_prefs_t section;
    int grow_direction{};  // 1 up, 2 down
    int ldr_method{};      // Orvik::Table::Note::LockedDeletedRowMethod
    bool create_new_rows_as_locked{};
    bool allow_manual_rows{};
    TEXT_s* initial_callout{};
    int callout_increment{};
    int symbol_type{};
    int symbol_leader_type{};
    TEXT_s* main_symbol_text{};
    TEXT_s* ref_symbol_text{};
    TEXT_s* letters_to_skip{};
    bool auto_update{};
    bool sort_on_update{};
    bool highlight_manual_text{};
    TEXT_s* callout_suffix{};
    bool is_protected{};  // "protected"
    PLIST_routing_bom_prefs_s routing;
};

struct PLIST_col_prefs_s {
    bool is_key_field{};
    bool protect_cells{};
    TEXT_s* default_text{};
    TABNOT_cell_prefs_t cell_prefs;
};

// The locked/deleted-row method of a parts list, valued as
// Orvik::Table::Note::LockedDeletedRowMethod.
enum PLIST_ldr_method_t : int {
    PLIST_LDR_STRIKE_THROUGH = 1,
    PLIST_LDR_BLANK = 2,
    PLIST_LDR_REMOVE = 3,
    PLIST_LDR_ORDINARY = 4,
};

// The three two-valued routing choices; a setter stores its bit for 1 only.
enum PLIST_RoutingBomDetailLevel : int {
    PLIST_ROUTING_BOM_DETAIL_SUMMARY = 0,
    PLIST_ROUTING_BOM_DETAIL_FULL = 1
};
enum PLIST_RoutingBomFabricationNumberingPreference : int {
    PLIST_ROUTING_BOM_NUMBER_BY_PART = 0,
    PLIST_ROUTING_BOM_NUMBER_BY_FABRICATION = 1,
};
enum PLIST_RoutingBomStockLengthPreference : int {
    PLIST_ROUTING_BOM_STOCK_LENGTH_TOTAL = 0,
    PLIST_ROUTING_BOM_STOCK_LENGTH_EACH = 1,
};

inline constexpr int PLIST_GROW_UP = 1;
inline constexpr int PLIST_GROW_DOWN = 2;

// Frees the section's and the record's own texts and leaves them null.
void PLIST_free_prefs(PLIST_prefs_s* prefs);
void PLIST_col_free_prefs(PLIST_col_prefs_s* prefs);

// Zeroed, then the section defaults and the keys found; a missing key leaves its zero.
void PLIST_ask_customer_defaults(PLIST_prefs_s* prefs);
void PLIST_routing_bom_ask_customer_defaults(PLIST_routing_bom_prefs_s* prefs);
// The work part's root, made on first use; null without a work part.
Orvik::PLIST_root* PLIST_ask_module_root();
void PLIST_ask_default_prefs(PLIST_prefs_s* prefs);
void PLIST_routing_bom_ask_default_prefs(PLIST_prefs_s* prefs);
void PLIST_set_default_prefs(const PLIST_prefs_s* prefs);
void PLIST_routing_bom_set_default_prefs(const PLIST_prefs_s* prefs);
// The process-wide column defaults; ask gives a copy with the work part's cell defaults.
void PLIST_col_ask_default_prefs(PLIST_col_prefs_s* prefs);
void PLIST_col_set_default_prefs(const PLIST_col_prefs_s* prefs);
// Copies take the source first; the destination's texts are freed first.
void PLIST_col_copy_prefs(const PLIST_col_prefs_s* source, PLIST_col_prefs_s* destination);

namespace Orvik::Table::PartsList {

// Records that free their texts on every path out of the scope holding them.
struct HeldPrefs {
    PLIST_prefs_s record{};
    HeldPrefs() = default;
    HeldPrefs(const HeldPrefs&) = delete;
    HeldPrefs& operator=(const HeldPrefs&) = delete;
    ~HeldPrefs() { PLIST_free_prefs(&record); }
};
// A parts list and the part's root hold the same preference attributes under the same names: one
// copy of them each way. The record's texts are made for it (its owner frees them); the section
// part and the routing settings are each holder's own.
template <class Holder>
void AskListPrefFields(const Holder& holder, PLIST_prefs_s* prefs) {
    prefs->grow_direction = holder.att_grow_direction();
    prefs->ldr_method = holder.att_ldr_method();
    prefs->create_new_rows_as_locked = holder.att_create_new_rows_as_locked();
    prefs->allow_manual_rows = holder.att_m_allowManualRows();
    prefs->initial_callout = TEXT_create(holder.att_initial_callout_field().c_str());
    prefs->callout_increment = holder.att_callout_increment();
    prefs->symbol_type = holder.att_symbol_type();
    prefs->symbol_leader_type = holder.att_symbol_leader_type();
    prefs->main_symbol_text = TEXT_create(holder.att_main_symbol_text().c_str());
    prefs->ref_symbol_text = TEXT_create(holder.att_ref_symbol_text().c_str());
    prefs->letters_to_skip = TEXT_create(holder.att_characters_to_skip().c_str());
    prefs->auto_update = holder.att_auto_update();
    prefs->sort_on_update = holder.att_sort_on_update();
    prefs->highlight_manual_text = holder.att_highlight_manual_text();
    prefs->callout_suffix = TEXT_create(holder.att_callout_suffix().c_str());
    prefs->is_protected = holder.att_m_protected();
}

// Stores the record's fields, the leader type as given (the root keeps its own range).
template <class Holder>
void StoreListPrefFields(Holder& holder, const PLIST_prefs_s& prefs, int leaderType) {
    holder.store_grow_direction(static_cast<std::uint8_t>(prefs.grow_direction));
    holder.store_ldr_method(static_cast<std::uint8_t>(prefs.ldr_method));
    holder.store_create_new_rows_as_locked(prefs.create_new_rows_as_locked);
    holder.store_m_allowManualRows(prefs.allow_manual_rows);
    holder.store_initial_callout_field(TEXT_convert_to_utf8(prefs.initial_callout));
    holder.store_callout_increment(prefs.callout_increment);
    holder.store_symbol_type(static_cast<std::uint8_t>(prefs.symbol_type));
    holder.store_symbol_leader_type(static_cast<std::uint8_t>(leaderType));
    holder.store_main_symbol_text(TEXT_convert_to_utf8(prefs.main_symbol_text));
    holder.store_ref_symbol_text(TEXT_convert_to_utf8(prefs.ref_symbol_text));
    holder.store_characters_to_skip(TEXT_convert_to_utf8(prefs.letters_to_skip));
    holder.store_auto_update(prefs.auto_update);
    holder.store_sort_on_update(prefs.sort_on_update);
    holder.store_m_protected(prefs.is_protected);
    holder.store_highlight_manual_text(prefs.highlight_manual_text);
    holder.store_callout_suffix(TEXT_convert_to_utf8(prefs.callout_suffix));
}

struct HeldColPrefs {
    PLIST_col_prefs_s record{};
    HeldColPrefs() = default;
    HeldColPrefs(const HeldColPrefs&) = delete;
    HeldColPrefs& operator=(const HeldColPrefs&) = delete;
    ~HeldColPrefs() { PLIST_col_free_prefs(&record); }
};

}  // namespace Orvik::Table::PartsList
