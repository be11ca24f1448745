// Parts-list rows: members, flags, parent and children, symbols, views, key fit and the
// locked/deleted-row handling.
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/session_reset.hpp"

#include <algorithm>
#include <unordered_set>

#include "hostrel/update.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/info.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/session.hpp"

namespace Orvik {

namespace Error {
inline constexpr int PLIST_ERR_ROW_CYCLE = 1175201;
}

namespace {

// The member that update_cells_using_member is working on, NULL_TAG outside it. It is shared by
// all rows, and ask_key_member prefers it to the row's own members.
Tag g_currentMember = NULL_TAG;
[[maybe_unused]] const bool reset =
    Orvik::Table::AddLibrarySessionReset([] { g_currentMember = NULL_TAG; });

}  // namespace

Tag PLIST_row_ask_current_member() { return g_currentMember; }

void PLIST_row::init_object(Tag owner, double height) {
    init_displayable_entity(this, owner);
    ES_VDG_remove(GetTag(), NULL_TAG);
    ES_VDG_set_display_bit(GetTag(), false);
    OCC_made_occurrenced(GetTag());
    set_height(height);
    const int unset[3] = {-1, 8, 3};
    set_header_line_display(unset);
}

// The manual flag is what makes add_member ignore every later call on this row.
void PLIST_row::init_manual_object(Tag owner, double height) {
    init_object(owner, height);
    SetManual(true);
}

PLIST* PLIST_row::ask_plist() const { return dynamic_cast<PLIST*>(ask_tabnote()); }

PLIST* PLIST_row::ask_plist_of(Tag row) {
    // ask_tabnote's first answer, the table holding the row, needs only the row's tag; the
    // registered lineage mirrors the C++ one, so the class test stands for a dynamic cast.
    if (OM::Object* table = OM::OM_ask_first_referrer_object_of_class(row, TABNOTClassId))
        return OM::IsSubClass(table->GetClassId(), PLISTClassId)
                   ? static_cast<PLIST*>(static_cast<TABNOT*>(table))
                   : nullptr;
    // With no table holding the row, the row object itself is asked, which can still find one by
    // ask_tabnote's other answers; a tag that does not resolve gives null.
    const auto* self = static_cast<const PLIST_row*>(TAG_ask_pointer_of_tag(row));
    return self ? self->ask_plist() : nullptr;
}

// For a row with members A and B the answer is A, but B while update_cells_using_member(B) runs.
// An empty row outside such an update gives NULL_TAG.
Tag PLIST_row::ask_key_member() const {
    if (g_currentMember != NULL_TAG) return g_currentMember;
    return members.empty() ? NULL_TAG : members[0];
}

// New members go to the end, so the first one, which ask_key_member answers with, does not change.
// Manual rows, null tags and duplicates are ignored.
void PLIST_row::add_member(Tag member) {
    if (is_manual() || member == NULL_TAG || contains_member(member)) return;
    insert_members(static_cast<int>(members.size()), member);
}

// Taking out the first member makes the next one the key member; a tag that is not a member
// changes nothing.
void PLIST_row::remove_member(Tag member) {
    const auto found = std::find(members.begin(), members.end(), member);
    if (found != members.end()) erase_members(static_cast<int>(found - members.begin()));
}

bool PLIST_row::contains_member(Tag member) const {
    return member != NULL_TAG && std::find(members.begin(), members.end(), member) != members.end();
}

void PLIST_row::attach_to_parent(OM::Object* parentObject) {
    // A row under itself or under its own descendant would make the child ordering endless.
    for (auto* up = dynamic_cast<PLIST_row*>(parentObject); up;
         up = dynamic_cast<PLIST_row*>(up->ask_attached_parent())) {
        // The walk begins at the new parent itself. With A under B and B under C, attaching C to A
        // visits A, B and then C, and raises before anything is stored. A table as parent is no
        // row, so the loop does not start, and null detaches the row.
        if (up == this)
            ERROR_raise(__FILE__, __LINE__, Error::PLIST_ERR_ROW_CYCLE,
                        "A row cannot be attached under itself or one of its child rows");
    }
    store_parent(parentObject ? parentObject->GetTag() : NULL_TAG);
}

OM::Object* PLIST_row::ask_attached_parent() const { return TAG_ask_pointer_of_tag(parent); }

// Only the child stores the link, so children are found among the rows that refer to this one. A
// row can refer to it for another reason, hence the comparison with its parent.
std::vector<PLIST_row*> PLIST_row::ask_attached_children() const {
    std::vector<PLIST_row*> children;
    for (const Tag referrer : OM_ask_referencing_top_objects(GetTag(), PLIST_rowClassId)) {
        auto* row = static_cast<PLIST_row*>(TAG_ask_pointer_of_tag(referrer));
        if (row && row->parent.Get() == GetTag()) children.push_back(row);
    }
    return children;
}

void PLIST_row::blank_cells() {
    for (int i = 0; i < ask_nm_cells(); ++i) {
        auto* cell = dynamic_cast<PLIST_cell*>(ask_ith_cell(i));
        // The callout cell is left showing, so a locked row blanked by handle_ldr_method keeps its
        // callout.
        if (cell && !dynamic_cast<PLIST_callout_col*>(cell->ask_col())) cell->blank();
    }
}

void PLIST_row::unblank_cells() {
    for (int i = 0; i < ask_nm_cells(); ++i) {
        if (auto* cell = dynamic_cast<PLIST_cell*>(ask_ith_cell(i))) cell->unblank();
    }
}

// Undoes each of the three marks handle_ldr_method can leave on a locked row: the blanked row, the
// blanked cells and the strike-through.
void PLIST_row::reset_display() {
    unblank();
    unblank_cells();
    store_display_with_strike_thru(false);
}

void PLIST_row::add_symbol(bool main, Tag symbol) {
    if (symbol == NULL_TAG) return;
    const OM::RefVla& list = main ? main_symbols : reference_symbols;
    // Duplicates are looked for in the chosen list only; the other list is not consulted.
    if (std::find(list.begin(), list.end(), symbol) != list.end()) return;
    if (main)
        insert_main_symbols(static_cast<int>(list.size()), symbol);
    else
        insert_reference_symbols(static_cast<int>(list.size()), symbol);
}

// The main list is searched first, and one call takes out at most one entry.
void PLIST_row::remove_symbol(Tag symbol) {
    if (const auto m = std::find(main_symbols.begin(), main_symbols.end(), symbol);
        m != main_symbols.end()) {
        erase_main_symbols(static_cast<int>(m - main_symbols.begin()));
    } else if (const auto r = std::find(reference_symbols.begin(), reference_symbols.end(), symbol);
               r != reference_symbols.end()) {
        erase_reference_symbols(static_cast<int>(r - reference_symbols.begin()));
    }
}

void PLIST_row::remove_all_symbols(bool main, bool reference) {
    if (main && !main_symbols.empty()) set_length_main_symbols(0);
    if (reference && !reference_symbols.empty()) set_length_reference_symbols(0);
}

std::vector<Tag> PLIST_row::ask_symbols(bool main, bool reference) const {
    std::vector<Tag> symbols;
    if (main) symbols.insert(symbols.end(), main_symbols.begin(), main_symbols.end());
    if (reference)
        symbols.insert(symbols.end(), reference_symbols.begin(), reference_symbols.end());
    return symbols;
}

void PLIST_row::update_cells_using_member(Tag member) {
    // Clears the slot on an exception too; otherwise ask_key_member would go on answering with
    // this member for every row. It goes back to NULL_TAG, not to an earlier value, so these
    // updates must not be nested.
    struct ClearSlot {
        ~ClearSlot() { g_currentMember = NULL_TAG; }
    } clear;
    g_currentMember = member;
    try {
        for (int i = 0; i < ask_nm_cells(); ++i) {
            TABNOT_cell* cell = ask_ith_cell(i);
            cell->init_update();
            cell->do_update(true);
        }
    } catch (...) {
        Error::RethrowStamped(__FILE__, __LINE__);
    }
}

// Tries the member out in a temporary row: the probe gets it as a member, joins the table, has its
// key cells updated, and is then compared with this row by keys. The table is therefore changed
// for a moment even though the call only asks a question.
bool PLIST_row::does_member_fit_based_on_keys(Tag member) {
    PLIST* plist = ask_plist();
    if (!plist) return false;
    PLIST_row* probe = PLIST_rowFactory::object(GetTag(), 1.0);
    // The probe leaves the table and is deleted on every path, also when an error passes.
    struct DropProbe {
        PLIST* plist;
        PLIST_row* probe;
        // Stays false until add_row has returned, so a probe that never got into the table is only
        // logged for delete.
        bool added = false;
        ~DropProbe() {
            if (added && plist->ask_nm_rows() > 0) {
                try {
                    // The destructor may be running because of an exception, and a second one
                    // escaping from it would end the program.
                    plist->remove_row(probe);
                } catch (...) {
                }
            }
            UPDATE_log_object_to_delete(probe->GetTag());
        }
    } drop{plist, probe};
    probe->add_member(member);
    plist->add_row(-1, probe);
    drop.added = true;
    for (int i = 0; i < ask_nm_cells() && i < probe->ask_nm_cells(); ++i) {
        TABNOT_cell* own = ask_ith_cell(i);
        auto* column = dynamic_cast<PLIST_col*>(own->ask_col());
        if (!column || !column->is_key_column()) continue;
        TABNOT_cell* target = probe->ask_ith_cell(i);
        // The probe starts from this row's text, so a key text the update leaves alone does not
        // count as a difference.
        TEXT_s* text = own->ask_cell_text();
        target->set_cell_text(text);
        TEXT_free(text);
        target->init_update();
        target->do_update(true);
    }
    // The result is worked out before the guard's destructor runs, so the probe is still in the
    // table during the comparison.
    return compare_using_keys(probe) == 0;
}

void PLIST_row::add_unannotated_view(Tag view) {
    if (view == NULL_TAG || std::find(unannotated_views.begin(), unannotated_views.end(), view) !=
                                unannotated_views.end())
        return;
    insert_unannotated_views(static_cast<int>(unannotated_views.size()), view);
}

void PLIST_row::remove_unannotated_view(Tag view) {
    const auto found = std::find(unannotated_views.begin(), unannotated_views.end(), view);
    if (found != unannotated_views.end())
        erase_unannotated_views(static_cast<int>(found - unannotated_views.begin()));
}

// Also prunes: views the parts list no longer has are erased while searching. Without a parts list
// nothing can be judged stale, so nothing is erased.
bool PLIST_row::should_annotate_in_view(Tag view) {
    const PLIST* plist = ask_plist();
    const std::vector<Tag> plistViews = plist ? plist->ask_views() : std::vector<Tag>{};
    const std::unordered_set<Tag> current(plistViews.begin(), plistViews.end());
    bool annotate = true;
    // Runs backwards so that an erase does not shift entries still to be visited: with three views
    // and the second one stale, erasing index 1 leaves index 0 in place for the next step.
    for (int i = static_cast<int>(unannotated_views.size()) - 1; i >= 0; --i) {
        const Tag listed = unannotated_views[static_cast<std::size_t>(i)];
        if (plist && !current.contains(listed)) {
            erase_unannotated_views(i);
            continue;
        }
        if (listed == view) annotate = false;
    }
    return annotate;
}

// True means the row was taken out and logged for delete, so the caller must not go on using it;
// false means it was locked and stays. Each method only adds its own mark, and an earlier one
// remains until reset_display.
bool PLIST_row::handle_ldr_method(int method) {
    if (is_locked()) {
        switch (static_cast<PLIST_ldr_method_t>(method)) {
            case PLIST_LDR_STRIKE_THROUGH: store_display_with_strike_thru(true); break;
            case PLIST_LDR_BLANK: blank_cells(); break;
            case PLIST_LDR_REMOVE: blank(); break;
            default: break;
        }
        return false;
    }
    // The parts list is found through its hold on the row, so it has to be asked for before the
    // row is removed.
    if (PLIST* plist = ask_plist()) plist->remove_row(this);
    if (TABNOT_section* section = ask_section()) section->remove_row(this);
    for (int i = 0; i < ask_nm_cells(); ++i) ask_ith_cell(i)->remove_from_merge_set_no_repair();
    UPDATE_log_object_to_delete(GetTag());
    return true;
}

int PLIST_row::update() { return TABNOT_row::do_update(); }

// The copy is made in this row's part, whichever part is current for creation. It is a manual row
// of the same height; members are not carried over here.
TABNOT_row* PLIST_row::copy_object() {
    const OM::CreationPartScope scope(GetOwningPart());
    return PLIST_rowFactory::manual_object(GetTag(), ask_height());
}

void PLIST_row::annotation_info(ANNOT_INFO_data_t* data) {
    TABNOT_row::annotation_info(data);
    auto yesNo = [](bool value) { return value ? "Yes" : "No"; };
    ANNOT_INFO_add_info_string(data, 3, "Manually Added Row", yesNo(is_manual()));
    ANNOT_INFO_add_info_string(data, 3, "Locked", yesNo(is_locked()));
    const OM::Object* up = ask_attached_parent();
    const char* attached = "No";
    // A row that is both child and parent is reported as a child, since its own children are
    // looked at last.
    if (dynamic_cast<const TABNOT_row*>(up))
        attached = "Child (attached to another row)";
    else if (dynamic_cast<const TABNOT*>(up))
        attached = "Child (attached to bottom of table)";
    else if (!ask_attached_children().empty())
        attached = "Parent";
    ANNOT_INFO_add_info_string(data, 3, "Attached", attached);
    ANNOT_INFO_add_info_integer(data, 3, "Number of Members Referenced", ask_nm_members());
    int selected = 0;
    if (const PLIST* plist = ask_plist()) {
        for (const Tag member : members) {
            // A member chosen both directly and as a subassembly counts once.
            if (plist->is_manually_selected_member(member) ||
                plist->is_manually_selected_subassy(member))
                ++selected;
        }
    }
    ANNOT_INFO_add_info_integer(data, 3, "Number of Manually Selected Members Referenced",
                                selected);
}

}  // namespace Orvik
