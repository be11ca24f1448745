// Private spreadsheets, loading a table's cells into one, and whole-table conversions between
// plain and spreadsheet cells.
#include "table/no/ind/tabnot_spreadsheet.hpp"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "halvex/halvex_tabnot.hpp"
#include "hostrel/update.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_ss_cell.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "yarrowby/spreadsheet.hpp"
#include "zentrak/error.hpp"
#include "zentrak/loader.hpp"
#include "zentrak/user_name.hpp"

namespace {

using namespace Orvik;

// One flag for the whole process, not one per table; the loading and the conversions below neither
// set it nor clear it.
bool g_spreadsheetModified = false;
constexpr int kNoteCode = 0;

// Closes the bridge on every path: with changes once the work got through, else without.
class BridgeCloser {
public:
    explicit BridgeCloser(Halvex::IHalvexTabnot* bridge) : m_bridge(bridge) {}
    ~BridgeCloser() {
        if (!m_bridge) return;
        try {
            m_bridge->Close(false);
        } catch (...) {
            // The failure in flight is the one to report.
        }
    }
    // The member is cleared before the call, so a Close(true) that throws is not followed by a
    // second Close from the destructor.
    void CloseChanged() {
        Halvex::IHalvexTabnot* bridge = m_bridge;
        m_bridge = nullptr;
        bridge->Close(true);
    }
    BridgeCloser(const BridgeCloser&) = delete;
    BridgeCloser& operator=(const BridgeCloser&) = delete;

private:
    Halvex::IHalvexTabnot* m_bridge;
};

// Only the first two characters decide: "<W1>" counts, " <W1>" with a leading blank does not.
// PutCell then hands such a text over as a formula even when the cell itself does not claim to be
// one.
bool IsParametricReference(const std::string& text) {
    return text.starts_with("<X") || text.starts_with("<x") || text.starts_with("<W") ||
           text.starts_with("<w");
}

// Travels through the untyped data pointer of TABNOT_for_all_cells to PutCell. The spreadsheet tag
// has to be filled by the bridge's Open before the walk starts, since PutCell binds cells to it
// and compares against it.
struct LoadContext {
    Halvex::IHalvexTabnot* bridge;
    Tag spreadsheet;
};

bool PutCell(TABNOT_cell* cell, void* data) {
    auto* context = static_cast<LoadContext*>(data);
    auto* ssCell = dynamic_cast<TABNOT_ss_cell*>(cell);
    if (!ssCell) return true;
    Table::Note::HeldCellPrefs prefs;
    ssCell->ask_prefs(&prefs.record);
    // An unbound cell is bound first, so that it passes the comparison below and is put in the
    // same visit.
    if (!prefs.record.referenced_spreadsheet) {
        prefs.record.referenced_spreadsheet = TAG_ask_pointer_of_tag(context->spreadsheet);
        ssCell->set_prefs(&prefs.record);
    }
    // A cell of another spreadsheet has its own place there; putting it here could overwrite a
    // cell of this spreadsheet at the same address.
    if (prefs.record.referenced_spreadsheet->GetTag() != context->spreadsheet) return true;
    const TEXT_owned_t raw(ssCell->ask_raw_string());
    // Expanded before the formula test, so both the test and the bridge see the expanded text
    // rather than the raw one.
    const TEXT_owned_t text(ssCell->ExpandInterPartExpressions(raw.get()));
    const bool isFormula =
        ssCell->ask_is_a_formula() || IsParametricReference(TEXT_ask_locale_string(text.get()));
    context->bridge->Put(prefs.record.ss_sheet, prefs.record.ss_row, prefs.record.ss_col,
                         prefs.record.format, prefs.record.precision, isFormula, text.get());
    return true;
}

// A list taken before any change, so a caller can replace cells in their rows while going through
// it.
std::vector<TABNOT_cell*> BodyCells(const TABNOT* table) {
    std::vector<TABNOT_cell*> cells;
    for (int i = 0; i < table->ask_nm_rows(); ++i) {
        const TABNOT_row* row = table->ask_ith_row(i);
        for (int j = 0; j < row->ask_nm_cells(); ++j) cells.push_back(row->ask_ith_cell(j));
    }
    return cells;
}

// True when every spreadsheet cell showing the spreadsheet is one of the cells given.
bool OnlyShownBy(Tag spreadsheet, const std::unordered_set<Tag>& cells) {
    for (const Tag referrer : OM::OM_ask_referrers(spreadsheet)) {
        const auto* cell = dynamic_cast<const TABNOT_ss_cell*>(TAG_ask_pointer_of_tag(referrer));
        // A referrer may be some other object, so both the class and the tag the cell holds are
        // checked. With no referrers at all the answer is true.
        if (cell && cell->att_referenced_spreadsheet() == spreadsheet && !cells.count(referrer))
            return false;
    }
    return true;
}

}  // namespace

Orvik::Halvex::IHalvexTabnot* TABNOT_ask_halvex() {
    return static_cast<Orvik::Halvex::IHalvexTabnot*>(
        Orvik::System::LibraryCallbackRegistrant::GetInterfaceInternal(
            Orvik::Halvex::kHalvexLibraryName, Orvik::Halvex::kHalvexTabnotTypeName));
}

bool TABNOT_is_a_private_ss(Tag spreadsheet) {
    // No spreadsheet counts as private, so a caller that is about to delete one must test for
    // NULL_TAG itself, as the conversion to plain cells does. A spreadsheet with an empty user
    // name is not private.
    if (spreadsheet == NULL_TAG) return true;
    const std::string name = Orvik::OM::UserObjectName::Get(spreadsheet).utf8_str();
    return !name.empty() && name.starts_with(TABNOT_PRIVATE_SS_PREFIX);
}

void TABNOT_set_sprdsheet_modified(bool modified) { g_spreadsheetModified = modified; }
bool TABNOT_is_sprdsheet_modified() { return g_spreadsheetModified; }

bool TABNOT_load_cells_into_private_ss(Orvik::TABNOT* table, Tag* spreadsheet) {
    // Cleared before anything can fail, so the caller reads NULL_TAG after each false return.
    if (spreadsheet) *spreadsheet = NULL_TAG;
    Halvex::IHalvexTabnot* bridge = TABNOT_ask_halvex();
    if (!bridge) return false;
    const OM::RollbackScope rollback;
    LoadContext context{bridge, NULL_TAG};
    if (!bridge->Open(&context.spreadsheet, 0, 0, 0)) return false;
    // Made only after Open succeeded, so a bridge that opened nothing is not closed. Being
    // declared after the rollback scope it is destroyed first: on a failure the bridge closes
    // before the rollback scope ends.
    BridgeCloser closer(bridge);
    TABNOT_for_all_cells(table, &PutCell, &context);
    closer.CloseChanged();
    if (spreadsheet) *spreadsheet = context.spreadsheet;
    return true;
}

void TABNOT_convert_to_spreadsheet_tabnote(Orvik::TABNOT* table) {
    const OM::RollbackScope rollback;
    Tag loaded = NULL_TAG;
    // PutCell skips plain cells, so a table of plain cells puts nothing here; the call still shows
    // that the bridge can open a spreadsheet before any cell is replaced.
    if (!TABNOT_load_cells_into_private_ss(table, &loaded)) return;
    std::unordered_set<Tag> replaced;
    for (int i = 0; i < table->ask_nm_rows(); ++i) {
        const TABNOT_row* row = table->ask_ith_row(i);
        for (int j = 0; j < row->ask_nm_cells(); ++j) {
            TABNOT_cell* old = row->ask_ith_cell(j);
            const bool wasSpreadsheetCell = dynamic_cast<TABNOT_ss_cell*>(old) != nullptr;
            // A spreadsheet cell passes on its evaluated string, a plain cell its own cell text.
            const TEXT_owned_t text(wasSpreadsheetCell ? old->ask_eval_string()
                                                       : old->ask_cell_text());
            Table::Note::HeldCellPrefs prefs;
            old->ask_prefs(&prefs.record);
            prefs.record.referenced_spreadsheet = nullptr;
            prefs.record.ss_sheet = 1;
            // Rows are shifted by one and columns are not: the cell at row index 0, position 2
            // gets sheet 1, row 1, column 2.
            prefs.record.ss_row = row->ask_index() + 1;
            prefs.record.ss_col = j;
            TABNOT_ss_cell* cell = TABNOT_ss_cellFactory::object(
                old->GetTag(), old->ask_algorithm_version(), &prefs.record);
            old->replace_cell(cell);
            cell->set_cell_text_dont_notify(text.get());
            // The old cell belongs to nothing any more.
            UPDATE_log_object_to_delete(old->GetTag());
            // Old cells are only logged for deletion and may still refer to the spreadsheet, so
            // OnlyShownBy needs their tags to leave them out of account.
            replaced.insert(old->GetTag());
        }
    }
    // The spreadsheet the loading opened shows no new cell: the update's own loading binds them.
    if (loaded != NULL_TAG && OnlyShownBy(loaded, replaced)) UPDATE_log_object_to_delete(loaded);
    TABNOT_log_for_edit_operation(table);
    UPDATE_do_update();
}

void TABNOT_convert_to_non_spreadsheet_tabnote(Orvik::TABNOT* table) {
    const OM::RollbackScope rollback;
    // The last private spreadsheet met, and the one considered for deletion after the loop. Cells
    // showing A, B, A in turn give two notes, one at each change, and leave A here.
    Tag remembered = NULL_TAG;
    std::unordered_set<Tag> replaced;
    for (TABNOT_cell* cell : BodyCells(table)) {
        auto* old = dynamic_cast<TABNOT_ss_cell*>(cell);
        if (!old) continue;
        Table::Note::HeldCellPrefs prefs;
        old->ask_prefs(&prefs.record);
        const Tag spreadsheet = old->att_referenced_spreadsheet();
        prefs.record.referenced_spreadsheet = nullptr;
        // A plain cell has no place in a spreadsheet, so the address is zeroed along with the
        // reference.
        prefs.record.ss_sheet = prefs.record.ss_row = prefs.record.ss_col = 0;
        TABNOT_cell* plain =
            TABNOT_cellFactory::object(old->GetTag(), old->ask_algorithm_version(), &prefs.record);
        // Read while the old cell still stands in its row; the replacement comes after.
        const TEXT_owned_t text(old->ask_cell_text());
        old->replace_cell(plain);
        plain->set_cell_text(text.get());
        UPDATE_log_object_to_delete(old->GetTag());
        replaced.insert(old->GetTag());
        // Only a real spreadsheet can be deleted with its cells.
        if (spreadsheet != NULL_TAG && TABNOT_is_a_private_ss(spreadsheet)) {
            if (remembered != NULL_TAG && remembered != spreadsheet)
                ERROR_note(__FILE__, __LINE__, kNoteCode, "%s", TABNOT_MULTIPLE_PRIVATE_SS_NOTE);
            remembered = spreadsheet;
        }
    }
    // Cells of other tables count too: one of them still showing the spreadsheet keeps it from
    // being deleted.
    if (remembered != NULL_TAG && OnlyShownBy(remembered, replaced))
        UPDATE_log_object_to_delete(remembered);
    TABNOT_log_for_edit_operation(table);
    UPDATE_do_update();
}

namespace Orvik::Table::Note {

void LogTabularNotesReferencingSpreadsheet(Tag spreadsheet) {
    if (spreadsheet == NULL_TAG) return;
    for (const Tag referrer : OM::OM_ask_referrers(spreadsheet)) {
        const auto* cell = dynamic_cast<const TABNOT_ss_cell*>(TAG_ask_pointer_of_tag(referrer));
        if (!cell || cell->att_referenced_spreadsheet() != spreadsheet) continue;
        TABNOT* table = cell->ask_tabnote();
        // The exact class is asked for, so tables of a derived class are passed over. The flag
        // test means that a table with several such cells is marked once, at the first of them.
        if (table && OM::IsExactClass(table, TABNOTClassId) && !table->GetOutOfDateFlag())
            table->SetOutOfDateFlag(true);
    }
}

}  // namespace Orvik::Table::Note
