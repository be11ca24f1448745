/*
 * Rebuilds one parts list's content inside another. PLIST_merge first clears the target's rows
 * that are not manual and replays the source's selections, then makes a new row for each source
 * row, gives it height, lock and members, and fills its cells. The host's update comes last, when
 * rows and cells are complete.
 */
#include "table/no/ind/plist_merge.hpp"

#include <string>

#include "hostrel/update.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/plist_prefs.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/text.hpp"

namespace {

using namespace Orvik;

// A column that is not a parts-list column, or has no default text, gives an empty string, so
// CopyCells then copies any non-empty cell text.
std::string DefaultText(const TABNOT_col* col) {
    const auto* plistCol = dynamic_cast<const PLIST_col*>(col);
    if (!plistCol) return {};
    Table::PartsList::HeldColPrefs prefs;
    plistCol->ask_prefs(&prefs.record);
    return prefs.record.default_text ? TEXT_convert_to_utf8(prefs.record.default_text) : "";
}

void DropRowsNotManual(PLIST* target) {
    for (PLIST_row* row : target->ask_plist_rows()) {
        if (row->is_manual()) continue;
        // The row leaves its section, if it has one, and the table before it is logged for
        // deletion; its tag is still read after both removals.
        if (TABNOT_section* section = row->ask_section()) section->remove_row(row);
        target->remove_row(row);
        UPDATE_log_object_to_delete(row->GetTag());
    }
}

// Removals are replayed after additions, so a member found in both source lists ends up removed.
void ReplaySelections(const PLIST* source, PLIST* target) {
    target->reset_members();
    for (const Tag member : source->ask_selected_members()) target->add_member(member);
    for (const Tag member : source->ask_deselected_members()) target->remove_member(member);
    for (const Tag occurrence : source->ask_selected_subassemblies())
        target->add_subassembly(occurrence);
    for (const Tag occurrence : source->ask_deselected_subassemblies())
        target->remove_subassembly(occurrence);
}

void CopyCells(const PLIST* source, PLIST* target, const PLIST_row* from, PLIST_row* to) {
    // A locked row whose members are gone keeps showing what it showed.
    const bool keepShown = !from->is_manual() && from->is_locked() && from->ask_nm_members() == 0;
    // Columns are paired by position up to the shorter list: with 5 source and 3 target columns,
    // only 0 to 2 are copied.
    for (int c = 0; c < source->ask_nm_cols() && c < target->ask_nm_cols(); ++c) {
        const TABNOT_cell* fromCell = TABNOT_ask_cell_at_row_col(from, source->ask_ith_col(c));
        TABNOT_cell* toCell = TABNOT_ask_cell_at_row_col(to, target->ask_ith_col(c));
        if (!fromCell || !toCell) continue;
        const TEXT_owned_t text(fromCell->ask_cell_text());
        // With the default "$~C", a cell holding "$~C" is skipped and the new cell keeps its own
        // text, while "Bolt" is copied; manual rows copy either way.
        if (from->is_manual() ||
            TEXT_convert_to_utf8(text.get()) != DefaultText(source->ask_ith_col(c)))
            toCell->set_cell_text(text.get());
        toCell->init_update();
        if (keepShown) {
            const TEXT_owned_t shown(fromCell->ask_eval_string());
            toCell->replace(shown.get());
        }
        toCell->do_update(true);
    }
}

}  // namespace

void PLIST_merge(PLIST* source, PLIST* target) {
    if (!source || !target || source == target) return;
    const OM::RollbackScope rollback;
    const OM::CreationPartScope inTarget(target->GetOwningPart());
    DropRowsNotManual(target);
    ReplaySelections(source, target);
    for (const PLIST_row* from : source->ask_plist_rows()) {
        const double height = from->ask_height();
        PLIST_row* to = from->is_manual()
                            ? PLIST_rowFactory::manual_object(target->GetTag(), height)
                            : PLIST_rowFactory::object(target->GetTag(), height);
        if (!from->is_manual() && from->is_locked()) to->set_lock(true);
        target->add_row(-1, to);
        for (const Tag member : from->ask_members()) to->add_member(member);
        CopyCells(source, target, from, to);
    }
    UPDATE_do_update();
}
