/*
 * Starts the parts-list module within a session and serves the code around it. PLIST_init_module
 * registers classes, reasons and listeners and fills the table of reason numbers that
 * PLIST_fire_callback_reason depends on, so it has to run before a reason can reach a listener. A
 * session reset clears that state and lets start-up run again. Other functions find a legacy parts
 * list, move one to layer 0 and turn preference values into symbol texts.
 */
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/session_reset.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part_hooks.hpp"
#include "hostrel/record.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/gridmark_functions.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/plist_general_col.hpp"
#include "table/no/ind/plist_pre_qj2.hpp"
#include "table/no/ind/plist_qty_col.hpp"
#include "table/no/ind/plist_replace.hpp"
#include "table/no/ind/plist_root.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/plist_services.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_table_services.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/env.hpp"
#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

int PLIST_create_reason = 0;
int PLIST_add_entity_reason = 0;
int PLIST_delete_entity_reason = 0;
int PLIST_modify_entity_reason = 0;

namespace {

constexpr int kTableEntityType = 165;
constexpr int kCellEntityType = 218;
constexpr int kParameterEntityType = 53;
constexpr int kPlistSubtype = 11;
constexpr int kViewDependencyRecordIndex = 25;

// The order is tied to PLIST_callback_reason_t: reason r has its name at index r - 1, so reason 7
// finds "PLIST_delete_reason" at index 6. A new reason needs its name at the matching place and a
// higher PLIST_NM_CALLBACK_REASONS.
constexpr std::array<const char*, PLIST_NM_CALLBACK_REASONS> kReasonNames = {
    "PLIST_post_create_reason",   "PLIST_add_member_reason",     "PLIST_remove_member_reason",
    "PLIST_on_visit_part_reason", "PLIST_callout_update_reason", "PLIST_cell_auto_data_reason",
    "PLIST_delete_reason",        "PLIST_pre_update_reason",     "PLIST_post_update_reason",
    "PLIST_start_convert_reason", "PLIST_end_convert_reason",    "PLIST_pre_remove_row_reason",
    "PLIST_post_hide_reason",
};

struct TypeMapping {
    int type;
    int subtype;
    const ClassId* cls;
};
// The three column classes share type 165 and subtype 13, so that pair alone does not tell which
// column class is meant.
const TypeMapping kTypeMappings[] = {
    {kParameterEntityType, 47, &Orvik::PLIST_rootClassId},
    {kTableEntityType, kPlistSubtype, &Orvik::PLISTClassId},
    {kTableEntityType, 12, &Orvik::PLIST_rowClassId},
    {kTableEntityType, 13, &Orvik::PLIST_callout_colClassId},
    {kTableEntityType, 13, &Orvik::PLIST_general_colClassId},
    {kTableEntityType, 13, &Orvik::PLIST_qty_colClassId},
    {kCellEntityType, 12, &Orvik::PLIST_cellClassId},
};

// Slot r holds the host's number of reason r; slot 0 stays 0.
std::array<int, PLIST_NM_CALLBACK_REASONS + 1> reasonNumbers{};
bool startedInSession = false;
bool draftingComponent = false;

// Clearing startedInSession is what lets the next PLIST_init_module do its work again. The
// once-only class move and the cached environment answer live in function statics and are not
// reset.
void ResetModule() {
    reasonNumbers.fill(0);
    PLIST_create_reason = PLIST_add_entity_reason = PLIST_delete_entity_reason =
        PLIST_modify_entity_reason = 0;
    startedInSession = false;
    draftingComponent = false;
}
[[maybe_unused]] const bool registered = Orvik::Table::AddLibrarySessionReset(&ResetModule);

int AcceptEveryEntity(Tag) { return 0; }

std::string Upper(std::string text) {
    // toupper is undefined for negative values other than EOF, so each byte goes through unsigned
    // char first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

void PLIST_init_module() {
    if (startedInSession) return;
    static std::once_flag declared;
    // Runs once per process, not once per session, so a start-up after a reset does not declare
    // the class move again.
    std::call_once(declared, [] {
        OM_declare_class_moved("PLIST", 1, "PLIST", "PLIST_OLD", 1, "PLIST_pre_qj2", 0, nullptr);
    });
    RM_set_type_class_mapping(REPRT_ENTITY_TYPE, 1, Orvik::PLIST_pre_qj2ClassId);
    RM_set_type_class_mapping(REPRT_ENTRY_ENTITY_TYPE, 1, Orvik::PLIST_entryClassId);
    for (const TypeMapping& mapping : kTypeMappings)
        RM_set_type_class_mapping(mapping.type, mapping.subtype, *mapping.cls);
    // The parts lists of earlier releases load through classes registered only where their
    // conversion is; they are mapped once they are there.
    for (const auto& [type, name] :
         {std::pair{48, "Orvik::PLIST_pre_qj2"}, std::pair{49, "Orvik::PLIST_entry"}})
        if (const Orvik::OM::ClassInfo* legacy = Orvik::OM::Registry::FindByName(name))
            RM_set_type_class_mapping(type, 1, legacy->id);
    RM_add_entity_checker(kTableEntityType, &AcceptEveryEntity);
    PLIST_create_reason = CALLBACK_add_reason("KVEL: create parts list");
    PLIST_add_entity_reason = CALLBACK_add_reason("KVEL: add entity to plist");
    PLIST_delete_entity_reason = CALLBACK_add_reason("KVEL: delete entity from plist");
    PLIST_modify_entity_reason = CALLBACK_add_reason("KVEL: modify entity in plist");
    // Fills slots 1 to 13 from names 0 to 12 and leaves slot 0 at 0, the value
    // PLIST_fire_callback_reason takes as nothing to call.
    for (int reason = 1; reason <= PLIST_NM_CALLBACK_REASONS; ++reason)
        reasonNumbers[static_cast<std::size_t>(reason)] =
            CALLBACK_add_reason(kReasonNames[static_cast<std::size_t>(reason - 1)]);
    PART_add_pre_open_as_part_cb(&Orvik::Table::PartsList::PlistPreOpenAsPartCb);
    PART_add_open_as_part_cb(&Orvik::Table::PartsList::PlistOpenAsPartCb);
    const ANN_REG_gridmark_functions_t functions{
        &Orvik::Table::PartsList::IsPartListSection,
        &Orvik::Table::Note::GetAllTabNoteSectionsFromSingleTabNoteSection};
    ANN_REG_register_gridmark_functions(&functions);
    CALLBACK_add_function(PART_open_as_part_reason(), &Orvik::Table::PartsList::PlistPartReplaceCb,
                          nullptr);
    // Set last: if a step above throws, the flag stays false and the next call goes through the
    // registrations again.
    startedInSession = true;
}

int PLIST_ask_callback_reason(int reason) {
    // Out of range is answered 0 at every checking level: the table has only 14 slots.
    if (reason < 0 || reason > PLIST_NM_CALLBACK_REASONS) {
        if (MACH__checking_level >= 1)
            ERROR_assertion_failed(__FILE__, __LINE__,
                                   "reason >= 0 && reason <= PLIST_NM_CALLBACK_REASONS");
        return 0;
    }
    return reasonNumbers[static_cast<std::size_t>(reason)];
}

void PLIST_fire_callback_reason(int reason, void* data) {
    const int number = PLIST_ask_callback_reason(reason);
    // Number 0 covers reason 0, an out-of-range reason and a module not yet started; in these
    // cases no listener is called.
    if (number != 0) CALLBACK_call_list(number, data);
}

Orvik::PLIST* PLIST_ask_legacy_plist(Tag part) {
    if (part == NULL_TAG) return nullptr;
    for (const Tag tag : RM_ask_entities_of_type(part, kTableEntityType, kPlistSubtype)) {
        auto* plist = dynamic_cast<Orvik::PLIST*>(TAG_ask_pointer_of_tag(tag));
        // Occurrences and parts lists on other layers are passed over, and the first match in the
        // host's order wins.
        if (plist && !OCC_is_occurrence(tag) && RM_ask_display_data(plist).layer == 0) return plist;
    }
    return nullptr;
}

// The view dependency is dealt with before sections, rows and columns are touched, so
// PLIST_ERR_LAYER_MOVE is raised before those are moved.
void PLIST_move_to_layer_zero(Orvik::PLIST* plist) {
    if (!plist || plist->GetTag() == NULL_TAG) return;
    const Tag tag = plist->GetTag();
    if (ES_ask_entity_layer(tag) != 0) ES_set_object_layer(tag, 0);
    if (ES_VDG_ask_first_view(tag) != NULL_TAG) {
        const int record = RM__record_type_codes[kViewDependencyRecordIndex];
        // Each removal must take one away: a record that stays would keep the loop going.
        for (int left = rm503(tag, record); left > 0; left = rm503(tag, record)) {
            // With 2 records the count has to go 2, 1, 0; if it is still 2 after the first
            // removal, the error is raised.
            rm311(tag, record, 1);
            if (rm503(tag, record) >= left)
                GM_RAISE(PLIST_ERR_LAYER_MOVE, "parts list %u keeps its view-dependency record",
                         tag);
        }
        rmwdsp(tag, 5, 0);
        OCC_made_occurrenced(tag);
    }
    for (int i = 0; i < plist->ask_nm_sections(); ++i) {
        Orvik::TABNOT_section* section = plist->ask_ith_section(i);
        if (!section) continue;
        ES_set_object_layer(section->GetTag(), 0);
        for (Orvik::TABNOT_row* row = section->ask_first_row(); row;
             row = row->ask_relative_row_in_section(1)) {
            ES_set_object_layer(row->GetTag(), 0);
            for (int j = 0; j < plist->ask_nm_cols(); ++j)
                if (Orvik::TABNOT_cell* cell =
                        TABNOT_ask_cell_at_row_col(row, plist->ask_ith_col(j)))
                    ES_set_object_layer(cell->GetTag(), 0);
        }
    }
    for (int j = 0; j < plist->ask_nm_cols(); ++j) {
        Orvik::TABNOT_col* col = plist->ask_ith_col(j);
        ES_set_object_layer(col->GetTag(), 0);
        col->process_move_layer(0);
    }
    // Header rows are walked on their own, with cells taken by index within the row rather than
    // looked up by column.
    for (int i = 0; i < plist->ask_nm_header_rows(); ++i) {
        Orvik::TABNOT_row* row = plist->ask_ith_header_row(i);
        ES_set_object_layer(row->GetTag(), 0);
        for (int k = 0; k < row->ask_nm_cells(); ++k)
            if (Orvik::TABNOT_cell* cell = row->ask_ith_cell(k))
                ES_set_object_layer(cell->GetTag(), 0);
    }
}

// Each path returns a text of its own, which the caller must free; a literal is copied, so the one
// passed in stays with its owner. A null literal and an unknown type both give an empty text.
TEXT_s* PLIST_format_symbol_text(PLIST_text_type_t type, const TEXT_s* literal) {
    switch (type) {
        case PLIST_TEXT_CALLOUT: return TEXT_create("$~C");
        case PLIST_TEXT_CALLOUT_AND_QUANTITY: return TEXT_create("$~C\n$~Q");
        case PLIST_TEXT_PART_NAME: return TEXT_create("<W$=@$PART_NAME>");
        case PLIST_TEXT_LITERAL: return literal ? TEXT_copy(literal) : TEXT_create("");
        case PLIST_TEXT_NONE:
        default: return TEXT_create("");
    }
}

// Keywords match in any case, so "plist_callout" gives "$~C". Anything else is a literal and keeps
// its original spelling, because the upper-case copy serves the comparison alone; null is treated
// as an empty literal.
TEXT_s* PLIST_keyword_to_symbol_text(const char* value) {
    const std::string text = value ? value : "";
    const std::string upper = Upper(text);
    PLIST_text_type_t type = PLIST_TEXT_LITERAL;
    if (upper == "PLIST_NO_SYMBOL_TEXT")
        type = PLIST_TEXT_NONE;
    else if (upper == "PLIST_CALLOUT")
        type = PLIST_TEXT_CALLOUT;
    else if (upper == "PLIST_CALLOUT_AND_QUANTITY")
        type = PLIST_TEXT_CALLOUT_AND_QUANTITY;
    else if (upper == "PLIST_PART_NAME")
        type = PLIST_TEXT_PART_NAME;
    TEXT_s* literal = TEXT_create(text.c_str());
    TEXT_s* result = PLIST_format_symbol_text(type, literal);
    TEXT_free(literal);
    return result;
}

bool PLIST_update_symbols_with_plist_state_in_on() {
    // The static is set on the first call, so a later change to the variable has no effect in this
    // process.
    static const bool on = Orvik::Table::PartsList::SymbolsFollowPlist(
        ENV_translate_variable("KVEL_UPDATE_ALL_ID_SYMBOLS_WITH_PLIST"));
    return on;
}

namespace Orvik::Table::PartsList {

// The flag is process-wide, and besides these functions a session reset turns it off.
bool GetDraftingComponentFlag() { return draftingComponent; }
void SetDraftingComponentFlag(bool on) { draftingComponent = on; }
void ClearDraftingComponentFlag() { draftingComponent = false; }

// An unset variable means true. The comparison is exact, so "OFF" gives false, while "oFF" or "no"
// gives true.
bool SymbolsFollowPlist(const char* value) {
    if (!value) return true;
    for (const char* off : {"0", "off", "Off", "OFF", "false", "False"}) {
        if (std::strcmp(value, off) == 0) return false;
    }
    return true;
}

// Just the bare token counts; the template for callout and quantity together gives false.
bool IsAutoCalloutText(const std::string& text) { return text == "$~C" || text == "$~c"; }

}  // namespace Orvik::Table::PartsList
