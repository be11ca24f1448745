// Spreadsheet cells: the binding to a spreadsheet cell, its refresh through the halvex bridge,
// and the host's operations on such cells.
#include "table/no/ind/tabnot_ss_cell.hpp"

#include <memory>
#include <vector>

#include "halvex/halvex_tabnot.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_legacy.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_spreadsheet.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "yarrowby/spreadsheet.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"

namespace Orvik {

namespace {

// What a spreadsheet cell's font style and text effect make of its preferences.
constexpr int kStruckEffect = 2;
// Given to cells read in font style 3 or 4; other styles get a slant of 0.0.
constexpr double kItalicSlant = 10.0;
constexpr int kTableUpdateFlagsRecreated = 0x10000F5F;
// The deleted-reference action of a cell whose spreadsheet went.
constexpr int kSpreadsheetGoneAction = 2;

// Set while a pass refreshes the cells of one spreadsheet; one thread only, as the host runs.
bool g_refreshing = false;

// The destructor sets false rather than an earlier value, so guards must not nest. They do not,
// because do_update starts no pass while the flag is set; a cell updated during a pass refreshes
// itself alone.
class RefreshGuard {
public:
    RefreshGuard() { g_refreshing = true; }
    ~RefreshGuard() { g_refreshing = false; }
    RefreshGuard(const RefreshGuard&) = delete;
    RefreshGuard& operator=(const RefreshGuard&) = delete;
};

// Closes the bridge without changes unless the work it guards got through.
class FailureCloser {
public:
    explicit FailureCloser(Halvex::IHalvexTabnot* bridge) : m_bridge(bridge) {}
    ~FailureCloser() {
        if (!m_bridge) return;
        try {
            m_bridge->Close(false);
        } catch (...) {
            // The failure in flight is the one to report.
        }
    }
    // Leaves the bridge open, because the caller goes on using it after a successful call.
    void Dismiss() { m_bridge = nullptr; }
    FailureCloser(const FailureCloser&) = delete;
    FailureCloser& operator=(const FailureCloser&) = delete;

private:
    Halvex::IHalvexTabnot* m_bridge;
};

// Runs a bridge call; a failure becomes a severe error stamped with this place, after the bridge
// was closed without changes.
template <typename Call>
void Guarded(Halvex::IHalvexTabnot* bridge, const char* file, int line, Call call) {
    try {
        // Lives inside the try block, so on a failure its destructor closes the bridge during
        // unwinding, before the handler converts and rethrows the error.
        FailureCloser closer(bridge);
        call();
        closer.Dismiss();
    } catch (...) {
        Error::Severe severe = Error::Severe::Convert(std::current_exception());
        severe.addLocation(file, line);
        throw severe;
    }
}

// Steps 1 and 2 of a spreadsheet cell's update: whether it updates at all.
bool Updates(const TABNOT_ss_cell* cell, const TABNOT* table) {
    // The automatic update preference is asked of plain tables only; a derived table, or no table,
    // goes straight to should_update. With the preference off, a plain table's cell still gets
    // through when the table carries TABNOT_UPDATE_EVEN_IF_AUTO_OFF.
    if (table && OM::IsExactClass(table, TABNOTClassId)) {
        Table::Note::TabularNotePreferences prefs;
        table->AskPreferences(&prefs);
        if (!prefs.automatic_update &&
            !(table->ask_update_flags() & TABNOT_UPDATE_EVEN_IF_AUTO_OFF))
            return false;
    }
    return cell->should_update();
}

// The table's spreadsheet cells that show the spreadsheet, row by row.
std::vector<TABNOT_ss_cell*> CellsShowing(const TABNOT* table, Tag spreadsheet) {
    std::vector<TABNOT_ss_cell*> cells;
    // An empty list is a valid answer here: RefreshPass then falls back to the cell that asked.
    if (!table) return cells;
    for (int i = 0; i < table->ask_nm_rows(); ++i) {
        const TABNOT_row* row = table->ask_ith_row(i);
        for (int j = 0; row && j < row->ask_nm_cells(); ++j) {
            auto* cell = dynamic_cast<TABNOT_ss_cell*>(row->ask_ith_cell(j));
            if (cell && cell->att_referenced_spreadsheet() == spreadsheet) cells.push_back(cell);
        }
    }
    return cells;
}

// One pass over the cells of a table showing one spreadsheet: every flagged text is written
// before any cell is read, so that a cell reads what the others wrote whatever their order.
// True when any text was written.
bool RefreshPass(TABNOT* table, TABNOT_ss_cell* self, Tag spreadsheet,
                 Halvex::IHalvexTabnot* bridge) {
    const RefreshGuard guard;
    std::vector<TABNOT_ss_cell*> cells = CellsShowing(table, spreadsheet);
    // A cell without a table, or one not found among the table's body cells, is refreshed alone.
    if (cells.empty()) cells.push_back(self);
    bool written = false;
    for (TABNOT_ss_cell* cell : cells) {
        if (cell->GetUpdateSpreadsheetText() && Updates(cell, table)) {
            cell->write_to_spreadsheet(bridge);
            written = true;
        }
    }
    for (TABNOT_ss_cell* cell : cells) {
        if (cell->GetUpdateSpreadsheetText()) cell->SetUpdateSpreadsheetText(false);
        cell->read_from_spreadsheet(bridge);
        // The qualified call runs the base update only; the virtual one would come back into the
        // spreadsheet update and open the bridge again. The asking cell is left out because its
        // own do_update ends with this same base call.
        if (cell != self && cell->should_update()) cell->TABNOT_cell::do_update(true);
    }
    return written;
}

// The innermost live scope, or null outside of one. Scopes link to each other through m_outer.
Table::Note::SpreadsheetPassScope* g_passScope = nullptr;

}  // namespace

void TABNOT_ss_cell::init_object(Tag owner, int algorithmVersion,
                                 const TABNOT_cell_prefs_t* prefs) {
    TABNOT_cell::init_object(owner, algorithmVersion, prefs);
}

// Adds the binding to what the base class reports, so a caller can change one field and hand the
// whole record back to set_prefs without losing the binding.
void TABNOT_ss_cell::ask_prefs(TABNOT_cell_prefs_t* prefs) const {
    TABNOT_cell::ask_prefs(prefs);
    prefs->referenced_spreadsheet = TAG_ask_pointer_of_tag(att_referenced_spreadsheet());
    prefs->ss_sheet = ss_sheet;
    prefs->ss_row = ss_row;
    prefs->ss_col = ss_col;
}

void TABNOT_ss_cell::set_prefs(const TABNOT_cell_prefs_t* prefs) {
    const OM::RollbackScope rollback;
    const struct {
        const OM::AttributeId& id;
        int value;
    } ranged[] = {{ss_sheetAttId, prefs->ss_sheet},
                  {ss_rowAttId, prefs->ss_row},
                  {ss_colAttId, prefs->ss_col}};
    // All three numbers, and the class of the spreadsheet after them, are checked before the first
    // store, so a rejected record leaves the cell as it was.
    for (const auto& [id, value] : ranged) {
        if (!CheckAttributeValue(id, value)) ThrowAttributeOutOfRange(id);
    }
    const OM::Object* spreadsheet = prefs->referenced_spreadsheet;
    if (spreadsheet && !OM::IsSubClass(spreadsheet->GetClassId(), XS_spreadsheetClassId))
        OM::ThrowBadObjectError(spreadsheet->GetTag(), "Orvik::XS_spreadsheet");
    TABNOT_cell::set_prefs(prefs);
    const Tag tag = spreadsheet ? spreadsheet->GetTag() : NULL_TAG;
    // The reference is stored only when it changes, so rewriting the same preferences, as each
    // read from the spreadsheet does, leaves it alone.
    if (tag != att_referenced_spreadsheet()) store_referenced_spreadsheet(tag);
    store_ss_sheet(prefs->ss_sheet);
    store_ss_row(prefs->ss_row);
    store_ss_col(prefs->ss_col);
}

void TABNOT_ss_cell::init_eval_string() {
    // A bound cell drops its cached text and builds the string anew each time. An unbound cell
    // keeps a string it already has and builds one only when it is empty.
    if (att_referenced_spreadsheet() != NULL_TAG) {
        store_cached_text({});
        TABNOT_cell::init_eval_string();
    } else if (eval_string.empty()) {
        TABNOT_cell::init_eval_string();
    }
}

OM::UpdateResult TABNOT_ss_cell::update() {
    TABNOT* table = ask_tabnote();
    if (!ask_row() || !ask_col() || !table) return 0;
    // An unbound cell logs its table, whose update does the loading that binds such cells.
    if (att_referenced_spreadsheet() == NULL_TAG) TABNOT_log_for_edit_operation(table);
    return TABNOT_cell::update();
}

// Opens the spreadsheet, lets one pass write and read the table's cells that show it, closes the
// bridge when that falls to this cell, and runs the base update last, so that it works on the text
// just read. Returns 0 when the cell does not update or there is no bridge, else 1.
OM::UpdateResult TABNOT_ss_cell::do_update(bool forced) {
    TABNOT* table = ask_tabnote();
    if (!Updates(this, table)) return 0;
    const Tag tag = GetTag();
    const int data = UPDATE_ask_int_app_data_count(tag);
    // The item at index 1 exists only with two or more items; with fewer, the request defaults to
    // true and the condition further down looks at whether this call opened the spreadsheet.
    const bool closeRequest = data > 1 ? UPDATE_ask_int_app_data_item(tag, 1) != 0 : true;
    const Tag spreadsheet = att_referenced_spreadsheet();
    if (spreadsheet == NULL_TAG) {
        TABNOT_cell::do_update(forced);
        return 1;
    }
    Halvex::IHalvexTabnot* bridge = TABNOT_ask_halvex();
    if (!bridge) return 0;

    const OM::RollbackScope rollback;
    // Open takes the tag by address, so it gets a copy; the cell's own spreadsheet tag stays as it
    // was for the calls below.
    Tag handle = spreadsheet;
    const bool opened = bridge->Open(&handle, 0, 0, 0);
    // OpenTest is asked only when Open returned false, to find a spreadsheet that is open already.
    const bool open = opened || bridge->OpenTest(spreadsheet);
    // Taken before the pass, which clears the flag; Close needs to know later whether there was
    // text to write.
    bool written = GetUpdateSpreadsheetText();
    if (g_refreshing) {
        refresh_from_spreadsheet(bridge);
    } else if (open) {
        Table::Note::SpreadsheetPassScope* scope = Table::Note::SpreadsheetPassScope::Current();
        const Tag tableTag = table ? table->GetTag() : NULL_TAG;
        // Without a scope each cell makes a pass. Within one, only the first cell for a pair of
        // table and spreadsheet does, as that pass already served the others. RefreshPass stands
        // first in the "or" so that it runs even when written is already true.
        if (!scope || scope->Begin(tableTag, spreadsheet))
            written = RefreshPass(table, this, spreadsheet, bridge) || written;
    }
    // With no app data, the call that opened the spreadsheet closes it, and one that found it open
    // leaves it open. With two items, item 1 decides alone: 0 keeps it open, and any other value
    // closes it even if it was opened elsewhere.
    if ((opened && data <= 1) || (closeRequest && data > 1)) {
        if (GetUpdateSpreadsheetText()) SetUpdateSpreadsheetText(false);
        bridge->Close(written);
    }
    TABNOT_cell::do_update(forced);
    return 1;
}

void TABNOT_ss_cell::refresh_from_spreadsheet(Halvex::IHalvexTabnot* bridge) {
    if (!bridge) return;
    // Pending text goes out before the read, which would otherwise replace it with what the
    // spreadsheet held. The flag is not cleared here; do_update does that when it closes the
    // bridge.
    if (GetUpdateSpreadsheetText()) write_to_spreadsheet(bridge);
    read_from_spreadsheet(bridge);
}

void TABNOT_ss_cell::write_to_spreadsheet(Halvex::IHalvexTabnot* bridge) {
    // If this throws, the bridge has already been closed without changes, and the exception leaves
    // do_update before it reaches its own Close.
    Guarded(bridge, __FILE__, __LINE__, [&] {
        const TEXT_owned_t text(ask_cell_text());
        bridge->Write(ss_sheet, ss_row, ss_col, format, precision, ask_is_a_formula(), text.get());
    });
}

void TABNOT_ss_cell::read_from_spreadsheet(Halvex::IHalvexTabnot* bridge) {
    Guarded(bridge, __FILE__, __LINE__, [&] { read_style_and_text(bridge); });
}

void TABNOT_ss_cell::read_style_and_text(Halvex::IHalvexTabnot* bridge) {
    Halvex::HalvexCellStyle style;
    const TEXT_owned_t text(bridge->Read(ss_sheet, ss_row, ss_col, &style));
    set_cell_text_dont_notify(text.get());
    store_cached_text(TEXT_convert_to_utf8(text.get()));
    Table::Note::HeldCellPrefs prefs;
    ask_prefs(&prefs.record);
    prefs.record.strikethru = style.text_effect == kStruckEffect;
    // Styles 3 and 4 slant, 2 and 4 are heavy: style 1 gives slant 0.0 and thin, 2 gives heavy and
    // upright, 3 gives slanted and thin, 4 gives slanted and heavy.
    const bool italic = style.font_style == 3 || style.font_style == 4;
    prefs.record.ss_font_style_flag = italic;
    prefs.record.text_slant = italic ? kItalicSlant : 0.0;
    prefs.record.text_density =
        style.font_style == 2 || style.font_style == 4 ? TABNOT_WIDTH_HEAVY : TABNOT_WIDTH_THIN;
    // The record came from ask_prefs, so the binding goes back unchanged and only the style fields
    // differ.
    set_prefs(&prefs.record);
}

void TABNOT_ss_cell::display(void* draftingData, const TRIVEX_matrix_t& originMatrix,
                             const TRIVEX_matrix_t& symbolMatrix, const int entityCfw[3],
                             bool* drawn, unsigned int occurrence) {
    // A cell in a legacy row or column draws nothing here and leaves the drawn flag untouched.
    if (Table::Note::IsLegacyRow(ask_row()) || Table::Note::IsLegacyCol(ask_col())) return;
    TABNOT_cell::display(draftingData, originMatrix, symbolMatrix, entityCfw, drawn, occurrence);
}

int TABNOT_ss_cell::recreate() {
    // A cell that is in no row has no table to log; the result is 1 either way.
    if (ask_row()) {
        if (TABNOT* table = ask_tabnote()) TABNOT_log(table, kTableUpdateFlagsRecreated);
    }
    return 1;
}

bool TABNOT_ss_cell::can_copy() const {
    // An unbound cell cannot be copied either, since no spreadsheet counts as private. Cutting and
    // pasting over follow the same rule.
    return !TABNOT_is_a_private_ss(att_referenced_spreadsheet());
}
bool TABNOT_ss_cell::can_cut() const { return can_copy(); }
bool TABNOT_ss_cell::can_paste_over() const { return can_copy(); }

int TABNOT_ss_cell::implement_on_reference_deleted(OM::Object* deleted,
                                                   const OM::AttributeId& attribute) {
    // Only the loss of the spreadsheet itself is handled; other attributes and other classes are
    // left without an action.
    if (!(attribute == referenced_spreadsheetAttId) ||
        !OM::IsSubClass(deleted->GetClassId(), XS_spreadsheetClassId))
        return OM::REFERENCE_ACTION_NONE;
    const Tag spreadsheet = deleted->GetTag();
    int showing = 0;
    for (const Tag referrer : OM::OM_ask_referrers(spreadsheet)) {
        const auto* cell = dynamic_cast<const TABNOT_ss_cell*>(TAG_ask_pointer_of_tag(referrer));
        if (cell && cell->att_referenced_spreadsheet() == spreadsheet) ++showing;
    }
    // This cell may or may not still be among the referrers, so a count of 0 or 1 both mean that
    // no other cell shows the spreadsheet. With two cells counted, nothing is released.
    if (showing < 2) {
        if (Halvex::IHalvexTabnot* bridge = TABNOT_ask_halvex()) bridge->Release(spreadsheet);
        if (TABNOT_is_a_private_ss(spreadsheet)) UPDATE_log_object_to_delete(spreadsheet);
    }
    return kSpreadsheetGoneAction;
}

void TABNOT_ss_cell::implement_check_validity() {
    const Tag part = GetOwningPart();
    const auto* spreadsheet =
        dynamic_cast<const XS_spreadsheet*>(TAG_ask_pointer_of_tag(att_referenced_spreadsheet()));
    // A part that is not fully loaded is not judged, and an unbound cell has nothing to check.
    if (part == NULL_TAG || !PART_is_part_fully_loaded(part) || !spreadsheet) return;
    if (spreadsheet->IsStub())
        OM_check_message_with_severity(this, 5, "Referenced spreadsheet cannot be a stub.");
    if (spreadsheet->GetOwningPart() != part)
        OM_check_message_with_severity(
            this, 5, "Referenced spreadsheet must be in the same part as the cell.");
}

void TABNOT_ss_cell::implement_fixup_xfered_object() {
    // The reference is dropped while sheet, row and column stay; the table is logged so that its
    // update can bind the cell again.
    if (att_referenced_spreadsheet() != NULL_TAG) store_referenced_spreadsheet(NULL_TAG);
    if (TABNOT* table = ask_tabnote()) TABNOT_log_for_edit_operation(table);
}

}  // namespace Orvik

namespace Orvik::Table::Note {

// Scopes form a stack: each remembers the one before it and puts it back, so they must end in the
// reverse order of their making.
SpreadsheetPassScope::SpreadsheetPassScope() : m_outer(g_passScope) { g_passScope = this; }
SpreadsheetPassScope::~SpreadsheetPassScope() { g_passScope = m_outer; }

bool SpreadsheetPassScope::Begin(Tag table, Tag spreadsheet) {
    // True only the first time a pair comes up. The pair is remembered before the pass runs, so a
    // pass that fails is not tried again for it within this scope.
    return m_done.emplace(table, spreadsheet).second;
}

SpreadsheetPassScope* SpreadsheetPassScope::Current() { return g_passScope; }

}  // namespace Orvik::Table::Note
