/*
 * Keeps parts lists in step when occurrences join an assembly or are replaced in it. Before a
 * replace, the rows and manual choices holding each occurrence are recorded by parent occurrence
 * and instance; afterwards the same keys are looked up for the occurrences then found, and
 * membership and choices are carried over to them. Both steps share one process-wide state, which
 * also serves as the sign that a replace is running, so it has to be emptied at the end. Offering
 * new occurrences to parts lists needs none of that state and only logs the lists for a later
 * rebuild.
 */
#include "table/no/ind/plist_replace.hpp"
#include "table/no/ind/session_reset.hpp"

#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/vde.hpp"
#include "peldrin/assembly.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/session.hpp"
#include "zentrak/tag_set.hpp"

namespace {

using namespace Orvik;

constexpr int kTableType = 165;
constexpr int kPlistSubtype = 11;
// A rebuild that builds rows only for the occurrences logged with it.
constexpr int kNewOccurrenceFlags = 0xD5F | 0x2000;

// What a parts list held the replaced occurrence as; exactly one is set.
struct Selection {
    // FillSelectionMap sets this one by position in its braces, so it has to stay the first field.
    Tag plist = NULL_TAG;
    bool selectedMember = false;
    bool selectedSubassembly = false;
    bool deselectedMember = false;
    bool deselectedSubassembly = false;
};

struct ReplaceState {
    Table::PartsList::RowMap rows;
    std::map<Table::PartsList::ReplaceKey, Selection> selections;
};
// A function-local static is built on first use, so the reset registration and the listeners do
// not depend on the order in which static objects are initialized.
ReplaceState& Replace() {
    static ReplaceState state;
    return state;
}
[[maybe_unused]] const bool registered =
    Orvik::Table::AddLibrarySessionReset([] { Replace() = ReplaceState{}; });

// Empties both maps on every way out of a listener: a replace that failed half-way must not
// leave every parts-list update refused.
struct ClearOnExit {
    ClearOnExit() = default;
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;
    ~ClearOnExit() { PLIST_clear_in_replace(); }
};

// Clears the part's transient mark at the end unless it was set before.
class TransientMark {
public:
    // The old state is read before the mark is set; of two nested marks on one part, the inner
    // finds it set and leaves the clearing to the outer.
    explicit TransientMark(Tag part) : m_part(part), m_wasSet(PART_ask_transient_mod(part)) {
        if (!m_wasSet) PART_set_transient_mod(part);
    }
    ~TransientMark() {
        // The part is looked up again because its tag may have stopped resolving since the
        // constructor ran.
        if (!m_wasSet && TAG_ask_pointer_of_tag(m_part)) PART_clear_transient_mod(m_part);
    }
    TransientMark(const TransientMark&) = delete;
    TransientMark& operator=(const TransientMark&) = delete;

private:
    Tag m_part;
    bool m_wasSet;
};

bool StandsInSelections(const PLIST* plist, Tag occurrence) {
    return plist->is_manually_selected_member(occurrence) ||
           plist->is_manually_deselected_member(occurrence) ||
           plist->is_manually_selected_subassy(occurrence) ||
           plist->is_manually_deselected_subassy(occurrence);
}

// Whether the parts list's traversal settings take the occurrence under the root in.
bool InScope(const PLIST* plist, Tag root, Tag occurrence) {
    // With the master model setting, the listed assembly hangs one level below the root. For root
    // R, master M and component C, the parent of C is M and the parent of M is R, so C counts as
    // top level, while M itself is refused.
    Tag configuration = NULL_TAG;
    bool masterModel = false;
    bool topLevelOnly = false;
    bool leavesOnly = false;
    plist->ask_traversal_settings(&configuration, &masterModel, &topLevelOnly, &leavesOnly);
    const Tag parent = OCC_ask_parent_part_occ(occurrence);
    const Tag top = masterModel ? OCC_ask_parent_part_occ(parent) : parent;
    if (topLevelOnly && top != root) return false;
    if (masterModel && parent == root) return false;
    if (leavesOnly && !OCC_ask_children_of_part_occ(occurrence).empty()) return false;
    return true;
}

Tag PartOf(Tag object) {
    const OM::Object* found = TAG_ask_pointer_of_tag(object);
    return found ? found->GetOwningPart() : NULL_TAG;
}

void FillSelectionMap(Tag instance) {
    for (const Tag occurrence : OCC_ask_part_occs_of_instance(instance)) {
        const Tag parent = OCC_ask_parent_part_occ(occurrence);
        for (const Tag tag : OM_ask_referencing_top_objects(occurrence, PLISTClassId)) {
            const auto* plist = static_cast<const PLIST*>(TAG_ask_pointer_of_tag(tag));
            Selection entry{tag};
            // The chain stops at the first match, which is what keeps a single flag set. A parts
            // list that refers to the occurrence without a manual choice gets no entry.
            if (plist->is_manually_selected_member(occurrence))
                entry.selectedMember = true;
            else if (plist->is_manually_deselected_member(occurrence))
                entry.deselectedMember = true;
            else if (plist->is_manually_selected_subassy(occurrence))
                entry.selectedSubassembly = true;
            else if (plist->is_manually_deselected_subassy(occurrence))
                entry.deselectedSubassembly = true;
            else
                continue;
            // A root occurrence has no parent and so no complete key; PopulateRowMapForInstance
            // leaves it out in the same way.
            if (parent != NULL_TAG)
                Replace().selections.emplace(std::pair{parent, instance}, entry);
        }
    }
}

// Old and new occurrences of an instance under one parent share a key, so this can run for each:
// one logged for delete leaves the row, any other joins it.
void CarryRow(const Table::PartsList::ReplaceKey& key, Tag occurrence) {
    const auto found = Replace().rows.find(key);
    if (found == Replace().rows.end()) return;
    auto* row = dynamic_cast<PLIST_row*>(TAG_ask_pointer_of_tag(found->second));
    // The row may no longer resolve by now, and an instance can have occurrences in several parts;
    // a row only takes those of its own part.
    if (!row || row->GetOwningPart() != PartOf(occurrence)) return;
    if (UPDATE_is_entity_logged_for_delete(occurrence))
        row->remove_member(occurrence);
    else
        row->add_member(occurrence);
    // The occurrence is passed explicitly because the row's first member may be another one.
    row->update_cells_using_member(occurrence);
    if (TABNOT* table = row->ask_tabnote()) TABNOT_log_for_edit_operation(table);
}

void CarrySelection(const Table::PartsList::ReplaceKey& key, Tag occurrence) {
    const auto found = Replace().selections.find(key);
    if (found == Replace().selections.end()) return;
    const Selection& entry = found->second;
    auto* plist = dynamic_cast<PLIST*>(TAG_ask_pointer_of_tag(entry.plist));
    if (!plist || plist->GetOwningPart() != PartOf(occurrence)) return;
    // A recorded deselection is repeated as a removal, so the user's refusal of the old occurrence
    // also holds for the new one.
    if (entry.selectedMember)
        plist->add_member(occurrence);
    else if (entry.selectedSubassembly)
        plist->add_subassembly(occurrence);
    else if (entry.deselectedMember)
        plist->remove_member(occurrence);
    else if (entry.deselectedSubassembly)
        plist->remove_subassembly(occurrence);
}

}  // namespace

void PLIST_add_part_occ_to_assy(Tag root, Tag occurrence, bool from_replace) {
    if (!OCC_is_part_occurrence_p(root) || occurrence == NULL_TAG || occurrence == root) return;
    const Tag part = OCC_ask_component_part(root);
    if (part == NULL_TAG || !TAG_ask_pointer_of_tag(part)) return;
    try {
        const TransientMark mark(part);
        for (const Tag tag : RM_ask_entities_of_type(part, kTableType, kPlistSubtype)) {
            auto* plist = dynamic_cast<PLIST*>(TAG_ask_pointer_of_tag(tag));
            if (!plist || RM_ask_display_data(plist).layer == 0) continue;
            // In a replace this test is skipped, since the occurrence may already have been put in
            // a row by CarryRow and the list still has to be logged.
            if (!from_replace && plist->ask_row_of_member(occurrence)) continue;
            if (!InScope(plist, root, occurrence)) continue;
            // Occurrences the user has already decided on by hand are left as they are, whichever
            // way the choice went.
            if (OCC_is_suppressed(occurrence) || StandsInSelections(plist, occurrence) ||
                plist->is_manually_excluded_component(occurrence) ||
                ES_VDE_is_drafting_component(occurrence))
                continue;
            TABNOT_log_with_object(plist, kNewOccurrenceFlags, TAG_ask_pointer_of_tag(occurrence));
            plist->SetOutOfDateStatus(true);
        }
    } catch (...) {
        Error::RethrowStamped("plist", __LINE__);
    }
}

// There is no separate flag: a replace whose occurrences stand in no row and no manual selection
// leaves both maps empty and does not hold updates back.
bool PLIST_is_in_replace() { return !Replace().rows.empty() || !Replace().selections.empty(); }

void PLIST_clear_in_replace() {
    Replace().rows.clear();
    Replace().selections.clear();
}

namespace Orvik::Table::PartsList {

void PopulateRowMapForInstance(Tag instance, RowMap& map) {
    for (const Tag occurrence : OCC_ask_part_occs_of_instance(instance)) {
        const Tag parent = OCC_ask_parent_part_occ(occurrence);
        if (parent == NULL_TAG) continue;
        for (const Tag row : OM_ask_referencing_top_objects(occurrence, PLIST_rowClassId))
            map.emplace(std::pair{parent, instance}, row);
    }
}

void PlistPreOpenAsPartCb(PART_open_as_part_data_t* data) {
    if (!data || !data->instances) return;
    // A failed fill leaves nothing of the replace behind.
    struct ClearOnFailure {
        bool filled = false;
        ~ClearOnFailure() {
            if (!filled) PLIST_clear_in_replace();
        }
    } clear;
    try {
        for (const Tag instance : data->instances->AskMembers()) {
            PopulateRowMapForInstance(instance, Replace().rows);
            FillSelectionMap(instance);
        }
    } catch (...) {
        Error::RethrowStamped("plist", __LINE__);
    }
    // Set last, so that leaving by an exception anywhere above still empties the maps.
    clear.filled = true;
}

void PlistOpenAsPartCb(PART_open_as_part_data_t* data) {
    // Stands before the check of the data, so that even a call without instances ends the replace.
    const ClearOnExit clear;
    if (!data || !data->instances) return;
    for (const Tag instance : data->instances->AskMembers()) {
        for (const Tag occurrence : OCC_ask_part_occs_of_instance(instance)) {
            const Table::PartsList::ReplaceKey key{OCC_ask_parent_part_occ(occurrence), instance};
            CarryRow(key, occurrence);
            // An occurrence about to be deleted has left its row in CarryRow, but must not receive
            // a manual choice.
            if (UPDATE_is_entity_logged_for_delete(occurrence)) continue;
            CarrySelection(key, occurrence);
        }
    }
}

int PlistPartReplaceCb(int reason, void* data, void*) {
    auto* replace = static_cast<PART_open_as_part_data_t*>(data);
    if (reason != PART_open_as_part_reason() || !replace || !replace->instances) return 0;
    for (const Tag instance : replace->instances->AskMembers()) {
        if (instance == NULL_TAG) continue;
        for (const Tag occurrence : OCC_ask_part_occs_of_instance_in_dp(instance)) {
            // The root is taken from the part owning the occurrence, so each one is offered only
            // to its own assembly.
            const Tag root = OCC_ask_root_part_occ(PartOf(occurrence));
            if (root != NULL_TAG) PLIST_add_part_occ_to_assy(root, occurrence, true);
        }
    }
    return 0;
}

}  // namespace Orvik::Table::PartsList
