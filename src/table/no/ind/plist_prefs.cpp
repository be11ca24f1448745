// Preference records of parts lists and columns, their customer defaults, and the per-part root.
#include "table/no/ind/plist_prefs.hpp"
#include "table/no/ind/session_reset.hpp"

#include <string>
#include <unordered_map>
#include <vector>

#include "hostrel/part.hpp"
#include "lusmere/pman.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_root.hpp"
#include "table/no/ind/tabnot_customer_defaults.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

using Orvik::Table::Note::CopyTabularNoteCellPrefs;

// Nulling the caller's pointer after the free keeps a record that has been freed from holding on
// to released text.
void FreeText(TEXT_s** text) {
    TEXT_free(*text);
    *text = nullptr;
}

void ReadOption(const char* key, int* field) { cdUIgetDefault(key, CDUI_OPTION, 0, field); }

// An absent default leaves the field as the caller set it; a default that is present gives true
// for 1 and false for any other number, so 2 reads as false.
void ReadOptionIsOne(const char* key, bool* field) {
    int value = 0;
    if (cdUIgetDefault(key, CDUI_OPTION, 0, &value) != CDUI_ABSENT) *field = value == 1;
}

// The text is newly created and belongs to the record it is stored in, whose free function
// releases it. An absent default gives null, which is distinct from a default that is present but
// empty.
TEXT_s* ReadString(const char* key) {
    std::string value;
    if (cdUIgetDefault(key, CDUI_STRING, 0, &value) == CDUI_ABSENT) return nullptr;
    return TEXT_create(value.c_str());
}

TEXT_s* ReadSymbolText(const char* key) {
    std::string value;
    if (cdUIgetDefault(key, CDUI_STRING, 0, &value) == CDUI_ABSENT) return nullptr;
    return PLIST_keyword_to_symbol_text(value.c_str());
}

// The column defaults of the process; they outlive sessions as the host's process state does.
PLIST_col_prefs_s& ColumnDefaults() {
    // Zero-initialised, so the first copy into it finds a null text to free instead of an
    // indeterminate pointer.
    static PLIST_col_prefs_s defaults{};
    return defaults;
}

// Each part's root once found, so that asking for it does not look through the part again.
std::unordered_map<Tag, Tag>& KnownRoots() {
    static std::unordered_map<Tag, Tag> roots;
    return roots;
}
// Registered during static initialisation. The tags remembered here belong to one session, so the
// map is emptied on a session reset.
[[maybe_unused]] const bool reset =
    Orvik::Table::AddLibrarySessionReset([] { KnownRoots().clear(); });

// A remembered tag is checked before use: it must still lead to a parts-list root, and that root
// must still be owned by this part. An entry that fails either test is dropped and the part is
// searched again.
Orvik::PLIST_root* FindRoot(Tag part) {
    const auto known = KnownRoots().find(part);
    if (known != KnownRoots().end()) {
        auto* root = dynamic_cast<Orvik::PLIST_root*>(TAG_ask_pointer_of_tag(known->second));
        if (root && root->GetOwningPart() == part) return root;
        KnownRoots().erase(known);
    }
    // A root loaded with the part is found once, then remembered.
    const std::vector<Tag> roots =
        Orvik::OM::OM_ask_objects_of_class_in_part(part, Orvik::PLIST_rootClassId);
    // Nothing is remembered for a part without a root, so the next call searches it again and can
    // find one made in the meantime.
    if (roots.empty()) return nullptr;
    // If the part holds several roots, the first one reported is used from then on.
    KnownRoots()[part] = roots.front();
    return static_cast<Orvik::PLIST_root*>(TAG_ask_pointer_of_tag(roots.front()));
}

}  // namespace

// Releases what the record holds, not the record itself, which stays the caller's.
void PLIST_free_prefs(PLIST_prefs_s* prefs) {
    if (!prefs) return;
    TABNOT_section_free_prefs(&prefs->section);
    FreeText(&prefs->initial_callout);
    FreeText(&prefs->main_symbol_text);
    FreeText(&prefs->ref_symbol_text);
    FreeText(&prefs->letters_to_skip);
    FreeText(&prefs->callout_suffix);
}

void PLIST_col_free_prefs(PLIST_col_prefs_s* prefs) {
    if (!prefs) return;
    FreeText(&prefs->default_text);
    TABNOT_cell_free_prefs(&prefs->cell_prefs);
}

// The destination must be an initialised record, because the text it holds is freed before the new
// one is copied in. That is also why copying a record onto itself returns early: its text would be
// gone before it could be copied.
void PLIST_col_copy_prefs(const PLIST_col_prefs_s* source, PLIST_col_prefs_s* destination) {
    if (source == destination) return;
    FreeText(&destination->default_text);
    destination->is_key_field = source->is_key_field;
    destination->protect_cells = source->protect_cells;
    destination->default_text = TEXT_copy(source->default_text);
    CopyTabularNoteCellPrefs(&source->cell_prefs, &destination->cell_prefs);
}

// The record is overwritten without freeing what it held, so a caller reusing one has to free its
// texts first. Options with no customer default keep the initial values of the struct.
void PLIST_ask_customer_defaults(PLIST_prefs_s* prefs) {
    *prefs = PLIST_prefs_s{};
    TABNOT_section_ask_customer_defaults(&prefs->section);
    ReadOption("Drafting_plistCalloutType", &prefs->symbol_type);
    ReadOption("Drafting_plistCalloutLeaderPlacement", &prefs->symbol_leader_type);
    prefs->initial_callout = ReadString("Drafting_plistInitialCallout");
    cdUIgetDefault("Drafting_plistCalloutIncrement", CDUI_INTEGER, 0, &prefs->callout_increment);
    prefs->main_symbol_text = ReadSymbolText("Drafting_plistMainSymbolText");
    prefs->ref_symbol_text = ReadSymbolText("Drafting_plistReferenceSymbolText");
    prefs->letters_to_skip = ReadString("Drafting_plistLettersToSkip");
    ReadOption("Drafting_plistGrowDirection", &prefs->grow_direction);
    ReadOption("Drafting_plistShowLockedDeletedRowsMethod", &prefs->ldr_method);
    ReadOptionIsOne("Drafting_plistCreateNewRowsAsLocked", &prefs->create_new_rows_as_locked);
    ReadOptionIsOne("Drafting_plistAllowManualRows", &prefs->allow_manual_rows);
    ReadOptionIsOne("Drafting_plistAutoUpdate", &prefs->auto_update);
    ReadOptionIsOne("Drafting_plistSortOnUpdate", &prefs->sort_on_update);
    ReadOptionIsOne("Drafting_plistHighlightManualText", &prefs->highlight_manual_text);
    // The suffix is fixed here and not read from a customer default, but it is allocated like the
    // other texts because the record's free function releases it.
    prefs->callout_suffix = TEXT_create(" (REF)");
}

void PLIST_routing_bom_ask_customer_defaults(PLIST_routing_bom_prefs_s* prefs) {
    if (!prefs) return;
    // Saved across the reset below, since this flag is the caller's statement about the list and
    // not a default.
    const int isRoutingBom = prefs->is_routing_bom;
    *prefs = PLIST_routing_bom_prefs_s{};
    prefs->is_routing_bom = isRoutingBom;
    // Stands unless the default read further down is known.
    prefs->report_count_of_stock_pieces = 1;
    auto known = [](const char* key) { return PMAN_is_known_default(key); };
    // Any nonzero setting counts as 1, so a stored 3 becomes 1; an unknown key leaves the field
    // alone.
    auto readChoice = [&](const char* key, int* field) {
        if (known(key)) *field = PMAN_ask_int(key) != 0 ? 1 : 0;
    };
    auto readLogical = [&](const char* key, auto* field) {
        if (known(key)) *field = PMAN_ask_logical(key);
    };
    readChoice("RTE_BomDetailLevel", &prefs->detail_level);
    readLogical("RTE_BomReportCountOfStockPieces", &prefs->report_count_of_stock_pieces);
    readChoice("RTE_BomFabricationNumbering", &prefs->fabrication_numbering);
    readLogical("RTE_BomIncludeComponents", &prefs->include_components);
    readLogical("RTE_BomIncludeGaskets", &prefs->include_gaskets);
    readLogical("RTE_BomIncludeStock", &prefs->include_stock);
    readLogical("RTE_BomIncludeOverstock", &prefs->include_overstock);
    readLogical("RTE_BomIncludeWireStock", &prefs->include_wire_stock);
    readChoice("RTE_BomStockLength", &prefs->stock_length);
    // Has to follow both reads: with detail level 0, a stock length read as 1 is put back to 0.
    if (prefs->detail_level == 0) prefs->stock_length = 0;
}

// Gives the work part's root, creating it on first request, or null when there is no work part;
// callers must handle the null.
Orvik::PLIST_root* PLIST_ask_module_root() {
    const Tag part = CONTEXT_ask_work_part();
    if (part == NULL_TAG) return nullptr;
    if (Orvik::PLIST_root* root = FindRoot(part)) return root;
    // Made while the part is marked as only transiently modified: asking for defaults is no edit.
    const bool wasMarked = PART_ask_transient_mod(part);
    PART_set_transient_mod(part);
    // The destructor takes the mark off on the normal return and when creation throws. A part that
    // was already marked on entry stays marked.
    struct Unmark {
        Tag part;
        bool wasMarked;
        ~Unmark() {
            if (!wasMarked) PART_clear_transient_mod(part);
        }
    } unmark{part, wasMarked};
    try {
        const Orvik::OM::CreationPartScope scope(part);
        Orvik::PLIST_root* root = Orvik::PLIST_rootFactory::object(part);
        // Remembered at once, so the next request finds the new root without searching the part.
        KnownRoots()[part] = root->GetTag();
        return root;
    } catch (...) {
        Orvik::Error::RethrowStamped("plist", __LINE__);
    }
}

// The work part's own preferences come first; customer defaults serve only when there is no work
// part to hold a root.
void PLIST_ask_default_prefs(PLIST_prefs_s* prefs) {
    if (Orvik::PLIST_root* root = PLIST_ask_module_root()) {
        root->ask_plist_prefs(prefs);
    } else {
        PLIST_ask_customer_defaults(prefs);
    }
}

// The routing part is filled last because the fallback to customer defaults resets the whole
// record. The routing flag that survives is therefore the one the first call left, not one the
// caller set beforehand.
void PLIST_routing_bom_ask_default_prefs(PLIST_prefs_s* prefs) {
    PLIST_ask_default_prefs(prefs);
    PLIST_routing_bom_ask_customer_defaults(&prefs->routing);
}

// Without a work part there is no root to store in, and the call does nothing.
void PLIST_set_default_prefs(const PLIST_prefs_s* prefs) {
    if (Orvik::PLIST_root* root = PLIST_ask_module_root()) root->set_plist_prefs(prefs);
}

void PLIST_routing_bom_set_default_prefs(const PLIST_prefs_s* prefs) {
    PLIST_set_default_prefs(prefs);
}

void PLIST_col_ask_default_prefs(PLIST_col_prefs_s* prefs) {
    *prefs = PLIST_col_prefs_s{};
    // The reset above comes first because this copy frees the destination's old text, which in a
    // caller's fresh record could be an indeterminate pointer.
    PLIST_col_copy_prefs(&ColumnDefaults(), prefs);
    // The cell preferences just copied are released and replaced by the current cell defaults, so
    // from the column defaults the caller gets only the key-field flag, the protection flag and
    // the default text.
    TABNOT_cell_free_prefs(&prefs->cell_prefs);
    TABNOT_cell_ask_default_prefs(&prefs->cell_prefs);
}

// The text is copied, so the caller keeps ownership of its own record and can free it afterwards.
void PLIST_col_set_default_prefs(const PLIST_col_prefs_s* prefs) {
    PLIST_col_copy_prefs(prefs, &ColumnDefaults());
}
