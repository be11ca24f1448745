/*
 * Connects the table classes to the host and gives the library's callback reasons their host
 * numbers. TABNOT_init_module does this once per session: it maps entity types to classes, adds
 * the grid checker and stores the number the host returns for each reason. Firing a reason and
 * asking whether it is heard both look the number up through TABNOT_ask_callback_reason, where 0
 * means there is none, so before start-up they do nothing and answer false. The session reset
 * clears the numbers and the started flag together, which lets the next start-up register afresh.
 */
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/session_reset.hpp"

#include <array>

#include "hostrel/entity_type.hpp"
#include "table/no/ind/tabnot_entity.hpp"
#include "table/no/ind/tabnot_grid_checker.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"
#include "zentrak/rdebug.hpp"
#include "zentrak/session.hpp"

namespace {

constexpr int kTableEntityType = 165;
constexpr int kCellEntityType = 218;
constexpr int kParameterEntityType = 53;

// Names in reason order: entry r - 1 is reason r.
constexpr std::array<const char*, TABNOT_NM_CALLBACK_REASONS> kReasonNames = {
    "TABNOT_pre_update_reason",      "TABNOT_post_update_reason",
    "TABNOT_add_row_reason",         "TABNOT_remove_row_reason",
    "TABNOT_cell_pre_update_reason", "TABNOT_cell_post_update_reason",
    "TABNOT_cell_edit_text_reason",  "TABNOT_cell_post_log_reason",
};

// Holds the address of the class id, so the id is read when the module starts and not while static
// objects are being built.
struct TypeMapping {
    int type;
    int subtype;
    const ClassId* cls;
};

// The three cell classes share one type and subtype, so that pair alone does not tell them apart.
const TypeMapping kTypeMappings[] = {
    {kTableEntityType, 1, &Orvik::TABNOTClassId},
    {kTableEntityType, 0, &Orvik::TABNOT_sectionClassId},
    {kTableEntityType, 2, &Orvik::TABNOT_rowClassId},
    {kTableEntityType, 3, &Orvik::TABNOT_colClassId},
    {kCellEntityType, 2, &Orvik::TABNOT_cellClassId},
    {kCellEntityType, 2, &Orvik::TABNOT_shadow_cellClassId},
    {kCellEntityType, 2, &Orvik::TABNOT_ss_cellClassId},
    {kParameterEntityType, 46, &Orvik::TABNOT_rootClassId},
};

// The host's number of reason r is entry r; entry 0 stays 0. Written at start-up, read after.
std::array<int, TABNOT_NM_CALLBACK_REASONS + 1> reasonNumbers{};
bool startedInSession = false;

// The host's reasons die with its session: until the module starts again, a kept number could
// name another library's reason.
void resetModule() {
    reasonNumbers.fill(0);
    startedInSession = false;
}

// The variable exists only for its initializer, which hooks up the reset while static objects are
// being built.
[[maybe_unused]] const bool registered = Orvik::Table::AddLibrarySessionReset(&resetModule);

}  // namespace

void TABNOT_init_module() {
    // A second call in the same session must not add the reasons again.
    if (startedInSession) return;
    TABNOT_declare_old_classes();
    for (const TypeMapping& mapping : kTypeMappings) {
        RM_set_type_class_mapping(mapping.type, mapping.subtype, *mapping.cls);
    }
    RM_add_entity_checker(kTableEntityType, &TABNOT_check_grid_entity);
    for (int reason = 1; reason <= TABNOT_NM_CALLBACK_REASONS; ++reason) {
        // Reason 1 takes name 0 and fills entry 1.
        reasonNumbers[static_cast<std::size_t>(reason)] =
            CALLBACK_add_reason(kReasonNames[static_cast<std::size_t>(reason - 1)]);
    }
    RDEBUG_register_token("TABNOT_spreadsheet");
    // Set last, so a start-up cut short by an exception is run again in full by the next call.
    startedInSession = true;
}

int TABNOT_ask_callback_reason(int reason) {
    GM_ASSERT(reason > 0 && reason <= TABNOT_NM_CALLBACK_REASONS);
    // Should the assertion let the call go on, a reason out of range yields 0 and does not index
    // past the array.
    if (reason <= 0 || reason > TABNOT_NM_CALLBACK_REASONS) return 0;
    return reasonNumbers[static_cast<std::size_t>(reason)];
}

void TABNOT_fire_callback_reason(int reason, void* data) {
    const int number = TABNOT_ask_callback_reason(reason);
    if (number != 0) CALLBACK_call_list(number, data);
}

bool TABNOT_is_callback_reason_heard(int reason) {
    const int number = TABNOT_ask_callback_reason(reason);
    return number != 0 && CALLBACK_has_functions(number);
}

bool TABNOT_is_cell_update_heard() {
    return TABNOT_is_callback_reason_heard(TABNOT_cell_pre_update_reason) ||
           TABNOT_is_callback_reason_heard(TABNOT_cell_post_update_reason);
}
