/*
 * Answers queries about parts lists, their rows and their ID symbols, and edits them in place for
 * callers holding a tag or a pointer. Tags become live objects mostly through one checked cast, so
 * a tag of another class falls out as null and the query gives its negative answer. Cell texts are
 * read as stored when a token or an attribute reference is looked for, and as evaluated when the
 * number the user sees is wanted. Edits are set on the cell or column, or logged with the table
 * engine; the host's update is run in one place, after the work part's lists have been logged.
 */
#include "table/no/ind/plist_services.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "dromick/ztmgr.hpp"
#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "hostrel/user_attributes.hpp"
#include "molvane/drawing.hpp"
#include "molvane/vde.hpp"
#include "molvane/view_member.hpp"
#include "oskaline/rtenv.hpp"
#include "peldrin/assembly.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/plist_prefs.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_legacy.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/text.hpp"

namespace {

using namespace Orvik;

constexpr int kTableType = 165;
// This name and the one inside kCalloutReference must stay the same, or converted cells would
// refer to an attribute that the conversion does not set.
constexpr const char* kCalloutAttribute = "CALLOUT";
constexpr const char* kCalloutReference = "<W$=@CALLOUT>";

// The cast is checked at run time, so callers may pass a tag of any class and need to test only
// for null.
template <class T>
T* Live(Tag tag) {
    return tag == NULL_TAG ? nullptr : dynamic_cast<T*>(TAG_ask_pointer_of_tag(tag));
}

// A null text gives an empty string, so callers can compare the result without a test of their
// own.
std::string Utf8(const TEXT_s* text) { return text ? TEXT_convert_to_utf8(text) : std::string(); }

// The type number alone does not settle the class, so the cast picks out the parts lists;
// occurrences of lists and lists on layer 0 are dropped as well.
std::vector<PLIST*> VisiblePlistsOf(Tag part) {
    std::vector<PLIST*> plists;
    for (const Tag tag : RM_ask_entities_of_type(part, kTableType, -1)) {
        auto* plist = Live<PLIST>(tag);
        if (plist && !OCC_is_occurrence(tag) && RM_ask_display_data(plist).layer != 0)
            plists.push_back(plist);
    }
    return plists;
}

bool IsMemberOfAny(const std::unordered_set<Tag>& members, const std::vector<Tag>& candidates,
                   bool skipDraftingComponents) {
    return std::any_of(candidates.begin(), candidates.end(), [&](Tag candidate) {
        return members.contains(candidate) &&
               !(skipDraftingComponents && ES_VDE_is_drafting_component(candidate));
    });
}

// Walks the tree with a stack instead of recursion and appends what lies below the occurrence. The
// occurrence itself is seeded into the seen set and so stays out of the result. With children B
// and C, both are appended first, then C's children before B's; the callers test membership and do
// not depend on that order.
void CollectDescendants(Tag occurrence, std::vector<Tag>& out) {
    // A stored cycle must not hang the walk: each occurrence is visited once.
    std::unordered_set<Tag> seen{occurrence};
    std::vector<Tag> pending{occurrence};
    while (!pending.empty()) {
        const Tag next = pending.back();
        pending.pop_back();
        for (const Tag child : OCC_ask_children_of_part_occ(next))
            if (seen.insert(child).second) {
                out.push_back(child);
                pending.push_back(child);
            }
    }
}

// Moves the numbers of one callout column from generated text to attributes. A cell that stores
// "$~C" and shows 7 gives each member of its row CALLOUT = "7" and then stores the reference to
// it. A column of another class is left alone, so the caller can pass every index.
void ConvertCalloutColumn(PLIST* plist, int column) {
    auto* col = dynamic_cast<PLIST_callout_col*>(plist->ask_ith_col(column));
    if (!col) return;
    for (PLIST_row* row : plist->ask_plist_rows()) {
        // A row may have fewer cells than the table has columns, so the index is checked before
        // the cell is asked for.
        if (row->is_manual() || column >= row->ask_nm_cells()) continue;
        TABNOT_cell* cell = row->ask_ith_cell(column);
        const TEXT_owned_t stored(cell->ask_cell_text());
        if (Utf8(stored.get()) != "$~C") continue;
        // The shown number has to be read before the cell text is replaced below, because it is
        // evaluated from the "$~C" that is still stored.
        const TEXT_owned_t shown(cell->ask_eval_string());
        ES_attribute_value_t value;
        value.type = ES_ATTR_TYPE_STRING;
        value.text = Utf8(shown.get());
        for (const Tag member : row->ask_members())
            ES_add_attribute(member, kCalloutAttribute, value);
        const TEXT_owned_t reference(TEXT_create(kCalloutReference));
        cell->set_cell_text(reference.get());
    }
    Table::PartsList::HeldColPrefs prefs;
    col->ask_prefs(&prefs.record);
    // The column default is converted even when no cell was, so that it agrees with the converted
    // cells. The old text is freed before its pointer is overwritten, which would otherwise leak
    // it.
    if (Utf8(prefs.record.default_text) == "$~C") {
        TEXT_free(prefs.record.default_text);
        prefs.record.default_text = TEXT_create(kCalloutReference);
        col->set_prefs(&prefs.record);
    }
}

}  // namespace

void PLIST_veto_rows_for_sort(int* count, TABNOT_row** rows) {
    if (*count < 1 || !rows) {
        *count = 0;
        return;
    }
    // The kept rows move forward and the entries behind the new count are leftovers that must not
    // be read: A, locked B, C with count 3 becomes A, C with count 2. Rows that are not parts-list
    // rows fail the cast and stay.
    TABNOT_row** end = std::remove_if(rows, rows + *count, [](const TABNOT_row* row) {
        const auto* plistRow = dynamic_cast<const PLIST_row*>(row);
        return plistRow && plistRow->is_locked();
    });
    *count = static_cast<int>(end - rows);
}

void PLIST_fixup_after_xfer(TABNOT* table) {
    auto* plist = dynamic_cast<PLIST*>(table);
    if (!plist) return;
    plist->assign_selected_members({});
    plist->assign_deselected_members({});
    plist->assign_selected_subassemblies({});
    plist->assign_deselected_subassemblies({});
    plist->assign_views({});
}

void PLIST_row_transfer_symbols(PLIST_row* from, PLIST_row* to) {
    // Onto itself every symbol would be added (already there) and then removed.
    if (!from || !to || from == to) return;
    // The two flags select main symbols in the first pass and reference symbols in the second, so
    // each symbol keeps its kind in the new row.
    for (const bool main : {true, false}) {
        for (const Tag symbol : from->ask_symbols(main, !main)) {
            // Adding comes before removing, so the symbol is not left without a row in between.
            to->add_symbol(main, symbol);
            from->remove_symbol(symbol);
        }
    }
}

int PLIST_enable_ztmgr_plist_callbacks() { return ZTMGR_enable_plist_callbacks(); }
int PLIST_disable_ztmgr_plist_callbacks() { return ZTMGR_disable_plist_callbacks(); }

TABNOT_cell* PLIST_ask_cell_at_row_col(const TABNOT_row* row, const TABNOT_col* col) {
    return TABNOT_ask_cell_at_row_col(row, col);
}

void PLIST_log_new_attr_refs(Tag part, const char* title) {
    if (part == NULL_TAG || !title) return;
    // The closing ">" ends the name: "CALLOUT" gives "@CALLOUT>", which occurs in "<W$=@CALLOUT>",
    // while "CALL" gives "@CALL>", which does not.
    const std::string mark = std::string("@") + title + ">";
    for (const Tag occurrence : OCC_ask_occs_of_part(part)) {
        if (!OCC_is_loaded(occurrence)) continue;
        for (const Tag tag : OM_ask_referencing_top_objects(occurrence, PLIST_rowClassId)) {
            auto* row = static_cast<PLIST_row*>(TAG_ask_pointer_of_tag(tag));
            // A row can reference an occurrence without having it as a member; such rows are
            // passed over.
            if (!row->contains_member(occurrence)) continue;
            for (int c = 0; c < row->ask_nm_cells(); ++c) {
                TABNOT_cell* cell = row->ask_ith_cell(c);
                if (!cell) continue;
                // The search needs the stored text, since the evaluated one shows the value in
                // place of the reference.
                const TEXT_owned_t stored(cell->ask_cell_text());
                if (Utf8(stored.get()).find(mark) != std::string::npos)
                    TABNOT_log_for_edit_operation(cell);
            }
        }
    }
}

bool PLIST_apply_text_color_to_plist_header_row_cells(PLIST* plist, int color) {
    if (!plist) return false;
    for (int h = 0; h < plist->ask_nm_header_rows(); ++h) {
        const TABNOT_row* header = plist->ask_ith_header_row(h);
        for (int c = 0; c < header->ask_nm_cells(); ++c) {
            TABNOT_cell* cell = header->ask_ith_cell(c);
            if (!cell) continue;
            // The whole record is read, changed in one field and written back, which keeps the
            // cell's other preferences.
            Table::Note::HeldCellPrefs prefs;
            cell->ask_prefs(&prefs.record);
            prefs.record.text_color = color;
            cell->set_prefs(&prefs.record);
        }
    }
    return true;
}

namespace Orvik::Table::PartsList {

bool IsValid(Tag tag) {
    const PLIST* plist = Live<PLIST>(tag);
    return plist && RM_ask_display_data(plist).layer != 0;
}

bool IsPartListSection(Tag tag) {
    return Live<TABNOT_section>(tag) && !OM_ask_referencing_top_objects(tag, PLISTClassId).empty();
}

bool IsPartsListCallout(Tag tag) {
    const OM::Object* object = tag == NULL_TAG ? nullptr : TAG_ask_pointer_of_tag(tag);
    return Note::IsOfClassNamed(object, "Orvik::Annot::IdSymbol") &&
           !OM_ask_referencing_top_objects(tag, PLIST_rowClassId).empty();
}

// Both flags are set, so a row with only reference symbols counts too.
bool HasAssociatedIdSymbols(const PLIST* plist) {
    if (!plist) return false;
    const std::vector<PLIST_row*> rows = plist->ask_plist_rows();
    return std::any_of(rows.begin(), rows.end(),
                       [](const PLIST_row* row) { return !row->ask_symbols(true, true).empty(); });
}

// The status is tested first, so the sections of up-to-date lists are not walked. Each section is
// asked for its own drawing: a list continued on a second sheet is found from either sheet.
bool IsOutOfDatePartsListPresentOnSheet(Tag sheetView) {
    const Tag workPart = CONTEXT_ask_work_part();
    if (sheetView == NULL_TAG || workPart == NULL_TAG) return false;
    for (PLIST* plist : VisiblePlistsOf(workPart)) {
        if (!plist->GetOutOfDateStatus()) continue;
        for (int i = 0; i < plist->ask_nm_sections(); ++i) {
            const TABNOT_section* section = plist->ask_ith_section(i);
            const Tag drawing = section ? DWG_ask_drawing_of_object(section->GetTag()) : NULL_TAG;
            if (drawing != NULL_TAG && DWG_ask_drawing_view(drawing) == sheetView) return true;
        }
    }
    return false;
}

// Collects the members of all rows of the given lists into one set, then compares it with the
// occurrences below what the view shows. Tags that are not parts lists add nothing.
bool CanViewBeAutoBallooned(const std::unordered_set<Tag>* plists, Tag view) {
    if (!plists || view == NULL_TAG) return false;
    std::unordered_set<Tag> members;
    for (const Tag tag : *plists)
        if (const PLIST* plist = Live<PLIST>(tag))
            for (const PLIST_row* row : plist->ask_plist_rows())
                for (const Tag member : row->ask_members()) members.insert(member);
    const Tag shown = Drawing::ViewMember::GetViewMemberObject(view);
    if (shown == NULL_TAG) return false;
    std::vector<Tag> descendants;
    if (OCC_is_part_occurrence_p(shown)) {
        CollectDescendants(shown, descendants);
        return IsMemberOfAny(members, descendants, false);
    }
    // When the view does not show a part occurrence, the search starts from the root occurrence of
    // the part that owns the view. Drafting components are left out in this case alone.
    const OM::Object* viewObject = TAG_ask_pointer_of_tag(view);
    const Tag root = viewObject ? OCC_ask_root_part_occ(viewObject->GetOwningPart()) : NULL_TAG;
    if (root == NULL_TAG) return false;
    CollectDescendants(root, descendants);
    return IsMemberOfAny(members, descendants, true);
}

int AskLdrMethod(Tag tag) {
    const PLIST_row* row = Live<PLIST_row>(tag);
    if (!row || !row->is_locked()) return -1;
    // A manual row without members does not count as lost; it gets an answer only when it was
    // removed by hand.
    const bool lost = row->ask_nm_members() == 0 && !row->is_manual();
    if (!lost && !row->is_manually_removed()) return -1;
    const auto* plist = dynamic_cast<const PLIST*>(row->ask_tabnote());
    if (!plist) return -1;
    HeldPrefs prefs;
    plist->ask_prefs(&prefs.record);
    return prefs.record.ldr_method;
}

char* PlistGetCalloutCellData(Tag tag, bool* found) {
    if (found) *found = false;
    const PLIST_row* row = Live<PLIST_row>(tag);
    if (!row) return nullptr;
    Memory::SmBlock<char> text;
    for (int c = 0; c < row->ask_nm_cells(); ++c) {
        const TABNOT_cell* cell = row->ask_ith_cell(c);
        if (!cell || !dynamic_cast<const PLIST_callout_col*>(cell->ask_col())) continue;
        if (found) *found = true;
        const TEXT_owned_t shown(cell->ask_eval_string());
        // The loop runs on after a match, so with two callout cells the later text is the one
        // returned.
        text.reset(SM_string_copy(TEXT_ask_locale_string(shown.get()).c_str()));
    }
    return text.release();
}

// Unlike the queries above, this takes in lists on layer 0 as well.
bool PlistUpdateAllPlists() {
    const Tag workPart = CONTEXT_ask_work_part();
    if (workPart == NULL_TAG) return false;
    for (const Tag tag : RM_ask_entities_of_type(workPart, kTableType, -1))
        if (PLIST* plist = Live<PLIST>(tag)) TABNOT_log_for_edit_operation(plist);
    // Logging everything first lets a single update run cover all the lists.
    UPDATE_do_update();
    return true;
}

void ReplacePartsListCalloutColDefaultText(Tag part) {
    if (!RTENV_ask_ztmanager_active() || part == NULL_TAG) return;
    for (PLIST* plist : VisiblePlistsOf(part))
        for (int c = 0; c < plist->ask_nm_cols(); ++c) ConvertCalloutColumn(plist, c);
}

}  // namespace Orvik::Table::PartsList
