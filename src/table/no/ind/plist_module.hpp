#pragma once
// Module functions of the parts list: start-up, callback reasons, process-wide switches, symbol
// texts of the preferences, and helpers the parts-list units share.
#include <string>

#include "zentrak/om.hpp"
#include "zentrak/text.hpp"

namespace Orvik {
class PLIST;
}

// The thirteen parts-list reasons; the value is the reason's slot.
enum PLIST_callback_reason_t : int {
    PLIST_post_create_reason = 1,
    PLIST_add_member_reason = 2,
    PLIST_remove_member_reason = 3,
    PLIST_on_visit_part_reason = 4,
    PLIST_callout_update_reason = 5,
    PLIST_cell_auto_data_reason = 6,
    PLIST_delete_reason = 7,
    PLIST_pre_update_reason = 8,
    PLIST_post_update_reason = 9,
    PLIST_start_convert_reason = 10,
    PLIST_end_convert_reason = 11,
    PLIST_pre_remove_row_reason = 12,
    PLIST_post_hide_reason = 13,
};
inline constexpr int PLIST_NM_CALLBACK_REASONS = 13;

// The host's numbers of the four legacy reasons (registered, never fired).
extern int PLIST_create_reason;
extern int PLIST_add_entity_reason;
extern int PLIST_delete_entity_reason;
extern int PLIST_modify_entity_reason;

// Records of the reasons.
struct PLIST_member_reason_data_t {  // add/remove member, pre-remove row
    Orvik::PLIST* plist;
    Tag object;
    std::uint32_t flags;  // 0x100 member, 0x101 subassembly
};
struct PLIST_visit_part_data_t {
    Orvik::PLIST* plist;
    Tag occurrence;
    bool member;
    Orvik::OM::Object* set;  // an Orvik::OM::TagSet a listener adds objects to
};
struct PLIST_cell_auto_data_t {
    bool part_occurrence_name;  // false: the member's name, true: its part-occurrence name
    Orvik::OM::Object* cell;
    TEXT_s** text;  // a listener may replace the text (free the old one, give a new one)
};
struct PLIST_post_update_data_t {
    Orvik::PLIST* plist;
    int flags;
};

// Class moves, type mappings, the entity checker, the reasons, the part library's replace
// listeners and the annotation library's functions; again in one session: nothing.
void PLIST_init_module();
// The host's number of a reason; 0 outside 0..13 (reported from checking level 1).
int PLIST_ask_callback_reason(int reason);
void PLIST_fire_callback_reason(int reason, void* data);
// The layer-0 parts list of the part; null for none.
Orvik::PLIST* PLIST_ask_legacy_plist(Tag part);
// Raised when a parts list's view dependency cannot be taken away.
inline constexpr int PLIST_ERR_LAYER_MOVE = 1176201;
// The parts list, its sections with their rows and cells, its columns and header rows to layer 0.
void PLIST_move_to_layer_zero(Orvik::PLIST* plist);

// Symbol-text kinds and their template texts.
enum PLIST_text_type_t : int {
    PLIST_TEXT_NONE = 0,
    PLIST_TEXT_CALLOUT = 1,
    PLIST_TEXT_CALLOUT_AND_QUANTITY = 2,
    PLIST_TEXT_PART_NAME = 3,
    PLIST_TEXT_LITERAL = 4,
};
TEXT_s* PLIST_format_symbol_text(PLIST_text_type_t type, const TEXT_s* literal);
TEXT_s* PLIST_keyword_to_symbol_text(const char* value);

// The environment decides once per process whether every ID symbol follows the parts list.
bool PLIST_update_symbols_with_plist_state_in_on();

namespace Orvik::Table::PartsList {
bool GetDraftingComponentFlag();
void SetDraftingComponentFlag(bool on);
void ClearDraftingComponentFlag();
// The three user-attribute titles of exclusion marks.
inline constexpr const char* kIgnoreMember = "PLIST_IGNORE_MEMBER";
inline constexpr const char* kIgnoreSubassembly = "PLIST_IGNORE_SUBASSEMBLY";
inline constexpr const char* kReferenceComponent = "REFERENCE_COMPONENT";
// The auto-data tokens.
inline constexpr const char* kCalloutToken = "$~C";
inline constexpr const char* kQuantityToken = "$~Q";
inline constexpr const char* kMemberToken = "$=";
inline constexpr const char* kMergeMark = "[...]";
// The environment value's answer: only the six words of "off" mean false.
bool SymbolsFollowPlist(const char* value);
// Whether the default text numbers the rows automatically ("$~C" or "$~c").
bool IsAutoCalloutText(const std::string& text);
}  // namespace Orvik::Table::PartsList
