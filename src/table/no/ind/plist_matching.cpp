// Row matching: the key set, the row pass that finds or makes each member's row, merging and
// its marks, the clean-up of rows without members, hiding rows by hand, and child rows.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_qty_col.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/tag_set.hpp"

namespace Orvik {

namespace Table::PartsList {

// Rows by their keys. compare_using_keys is no ordering (an amount against a plain quantity is 1
// both ways), so rows are hashed by what a key comparison of 0 requires to be equal, and a
// bucket is searched in row order for the first row that compares 0.
class KeySet {
public:
    // Choosing the columns must be finished before the first insert, because every hash is built
    // from them. Rows then go in by table order, so of several rows with equal keys the topmost is
    // the one that find returns.
    explicit KeySet(PLIST* plist) {
        for (int j = 0; j < plist->ask_nm_cols(); ++j) {
            auto* column = dynamic_cast<PLIST_col*>(plist->ask_ith_col(j));
            if (column && hashed(column)) m_columns.push_back(column);
        }
        const std::vector<PLIST_row*> rows = plist->ask_plist_rows();
        // A key column holding dates compares them by their leading number only: leave it out.
        std::erase_if(m_columns, [&](PLIST_col* column) {
            // One cell in such a format drops its column for the whole set, not just for that row,
            // since all rows must be hashed over the same columns.
            for (const PLIST_row* row : rows) {
                const TABNOT_cell* cell = column->ask_cell_of_row(row);
                if (cell && cell->att_format() >= 14 && cell->att_format() <= 21) return true;
            }
            return false;
        });
        // With merge marks in use, manual rows stay out of the set, so no member can be merged
        // into one through find. Without them, manual rows are matched like the others.
        const bool skipManual = plist->uses_merge_marks();
        for (PLIST_row* row : rows) {
            if (skipManual && row->is_manual()) continue;
            insert(row);
        }
    }

    // The hash only narrows the search; compare_using_keys has the last word, so two different
    // keys that share a bucket are still told apart. Null means that no held row has equal keys.
    PLIST_row* find(const PLIST_row* row) const {
        const auto bucket = m_buckets.find(hash(row));
        if (bucket == m_buckets.end()) return nullptr;
        for (PLIST_row* candidate : bucket->second) {
            if (TAG_ask_pointer_of_tag(candidate->GetTag()) &&
                candidate->compare_using_keys(row) == 0)
                return candidate;
        }
        return nullptr;
    }

    // A row whose keys equal a row's already held gets no entry.
    bool insert(PLIST_row* row) {
        if (find(row)) return false;
        m_buckets[hash(row)].push_back(row);
        return true;
    }

private:
    // Leaving a column out only makes buckets longer, as find still compares the rows. Hashing a
    // column in which equal rows may differ would put them in different buckets, and the match
    // would be lost.
    bool hashed(const PLIST_col* column) const {
        if (dynamic_cast<const PLIST_qty_col*>(column)) return false;
        if (!column->is_key_column()) return false;
        return !(dynamic_cast<const PLIST_callout_col*>(column) &&
                 IsAutoCalloutText(column->ask_default_string()));
    }

    // The separator after each column keeps neighbouring texts apart: "ab" and "c" do not hash
    // like "a" and "bc". A missing cell adds the separator alone, the same as an empty text.
    std::size_t hash(const PLIST_row* row) const {
        std::string key;
        for (const PLIST_col* column : m_columns) {
            if (const TABNOT_cell* cell = column->ask_cell_of_row(row))
                key += TABNOT_cell_ask_comparison_text(cell);
            key += '\x1f';
        }
        return std::hash<std::string>{}(key);
    }

    // Not owned, and unchanged once the constructor has run: with other columns, later lookups
    // would miss the rows already in the buckets.
    std::vector<PLIST_col*> m_columns;
    // Rows are filed under the key texts they had when inserted. A row whose key cells change
    // afterwards is not moved to another bucket.
    std::unordered_map<std::size_t, std::vector<PLIST_row*>> m_buckets;
};

}  // namespace Table::PartsList

namespace {

using Table::PartsList::KeySet;
using Table::PartsList::MemberList;

// Looks for the token anywhere in the cell's text, so a cell that has other text around it counts
// too.
bool TextHas(const TABNOT_cell* cell, const char* token) {
    const TEXT_owned_t text(cell->ask_cell_text());
    return TEXT_convert_to_utf8(text.get()).find(token) != std::string::npos;
}

// The row's key or non-key cells computed for its key member; quantities and callouts wait for
// their own passes.
void EvaluateCells(PLIST* plist, PLIST_row* row, bool keys) {
    const Tag key = row->ask_key_member();
    // The key member is suggested before any cell is updated, so that the cells are computed with
    // it. A row without a key member suggests nothing, but its cells are updated all the same.
    if (key != NULL_TAG) Table::PartsList::SetSuggestedCandidates(1, &key);
    for (int j = 0; j < plist->ask_nm_cols(); ++j) {
        auto* column = dynamic_cast<PLIST_col*>(plist->ask_ith_col(j));
        if (!column || column->is_key_column() != keys || dynamic_cast<PLIST_qty_col*>(column))
            continue;
        TABNOT_cell* cell = column->ask_cell_of_row(row);
        if (!cell || TextHas(cell, "$~C")) continue;
        cell->init_update();
        cell->do_update(false);
    }
}

// Non-key cells of both rows are computed first, so that the comparison works on current texts.
// Each cell of the receiving row that differs gets the merge mark in place of its text; the row
// that is merged away keeps its texts.
void MarkDifferences(PLIST* plist, PLIST_row* into, PLIST_row* from) {
    EvaluateCells(plist, into, false);
    EvaluateCells(plist, from, false);
    const TEXT_owned_t mark(TEXT_create(Table::PartsList::kMergeMark));
    for (int j = 0; j < plist->ask_nm_cols(); ++j) {
        auto* column = dynamic_cast<PLIST_col*>(plist->ask_ith_col(j));
        if (!column || column->is_key_column() || dynamic_cast<PLIST_qty_col*>(column)) continue;
        if (dynamic_cast<PLIST_callout_col*>(column) &&
            Table::PartsList::IsAutoCalloutText(column->ask_default_string()))
            continue;
        TABNOT_cell* mine = column->ask_cell_of_row(into);
        const TABNOT_cell* theirs = column->ask_cell_of_row(from);
        if (!mine || !theirs || mine->compare_formatted_text(theirs) == 0) continue;
        // The text is set without notification, so the cell's update is run here by hand to make
        // the mark take effect.
        mine->set_cell_text_dont_notify(mark.get());
        mine->init_update();
        mine->do_update(true);
    }
}

void RemoveAndDelete(PLIST* plist, PLIST_row* row) {
    plist->remove_row(row);
    UPDATE_log_object_to_delete(row->GetTag());
}

// R merges into Q: its members move over and it leaves the table.
PLIST_row* Merge(PLIST* plist, PLIST_row* from, PLIST_row* into, bool mark) {
    // Differences are marked before the member is added, while the receiving row still stands for
    // its earlier members. A receiving row with no members has nothing to differ from, so it gets
    // no marks. Callers must go on with the returned row, as the other one is logged for deletion.
    for (const Tag member : from->ask_members()) {
        if (mark && plist->uses_merge_marks() && into->ask_nm_members() > 0)
            MarkDifferences(plist, into, from);
        into->add_member(member);
    }
    RemoveAndDelete(plist, from);
    return into;
}

// The initial values last only when the table offers neither a last row nor a usable first column
// to take the look from.
struct RowLook {
    double height = 0.0;
    int display[3] = {-1, 8, 3};
};

// New rows copy the height and header lines of the last row. In a table without rows the height
// comes from the customer defaults and the lines from the first column's right line. Without an
// owning part, the non-inch unit index 1 is used.
RowLook LookOfNewRows(const PLIST* plist) {
    RowLook look;
    if (const TABNOT_row* last = plist->ask_last_row()) {
        look.height = last->ask_height();
        last->ask_header_line_display(look.display);
        return look;
    }
    const Tag part = plist->GetOwningPart();
    const int unitIndex = part != NULL_TAG && PART_ask_units(part) == PART_UNITS_INCH ? 2 : 1;
    cdUIgetDefault("Drafting_tabnoteInitialRowHeight", CDUI_LENGTH, unitIndex, &look.height);
    if (const auto* first = dynamic_cast<const PLIST_col*>(plist->ask_first_col())) {
        Table::PartsList::HeldColPrefs prefs;
        first->ask_prefs(&prefs.record);
        std::copy(std::begin(prefs.record.cell_prefs.right_line_cfw),
                  std::end(prefs.record.cell_prefs.right_line_cfw), look.display);
    }
    return look;
}

// A key column with the automatic callout text changes how rows are matched: FindOrCreate then
// goes by the row that already holds the member, not by equal keys, and each row is cut down to
// one member.
bool HasKeyedCallout(const PLIST* plist) {
    for (int j = 0; j < plist->ask_nm_cols(); ++j) {
        const auto* column = dynamic_cast<const PLIST_callout_col*>(plist->ask_ith_col(j));
        if (column && column->is_key_column() && column->ask_default_string() == "$~C") return true;
    }
    return false;
}

// A new row is always built first, because the member's keys are known only once its cells are
// computed. The row then stays or is merged into an existing one, so the result may be either.
PLIST_row* FindOrCreate(PLIST* plist, KeySet& keys, Tag member, const RowLook& look, bool keyed,
                        bool lockNew) {
    PLIST_row* row = PLIST_rowFactory::object(plist->GetTag(), look.height);
    row->set_header_line_display(look.display);
    row->add_member(member);
    plist->add_row(-1, row);
    if (lockNew) row->set_lock(true);

    PLIST_row* previous = nullptr;
    // The new row holds the member already, so it is among the referrers and has to be skipped.
    // Manual rows and rows of other parts lists do not count as the member's earlier row.
    for (const Tag referrer : OM_ask_referencing_top_objects(member, PLIST_rowClassId)) {
        auto* candidate = static_cast<PLIST_row*>(TAG_ask_pointer_of_tag(referrer));
        if (candidate != row && !candidate->is_manual() && candidate->ask_plist() == plist &&
            candidate->contains_member(member)) {
            previous = candidate;
            break;
        }
    }
    if (previous) {
        // Texts and preferences are carried over by cell position, up to the shorter of the two
        // rows, so that the new row starts out looking like the member's earlier one.
        for (int i = 0; i < row->ask_nm_cells() && i < previous->ask_nm_cells(); ++i) {
            TABNOT_cell* target = row->ask_ith_cell(i);
            const TABNOT_cell* source = previous->ask_ith_cell(i);
            const TEXT_owned_t text(source->ask_cell_text());
            target->set_cell_text_dont_notify(text.get());
            Table::Note::HeldCellPrefs prefs;
            source->ask_prefs(&prefs.record);
            target->set_prefs(&prefs.record);
        }
        row->set_height(previous->ask_height());
        if (!keyed) {
            // The member must not stand in two rows. The emptied row may still be in the key set:
            // if its keys match, the find below returns it and the member goes back in; if not,
            // clean_up_rows deals with it.
            previous->remove_member(member);
            previous = nullptr;
        } else {
            // In keyed mode the earlier row keeps this member alone. With A and B in one row, the
            // turn of A removes B, and B later finds no row holding it and gets one of its own.
            for (const Tag other : previous->ask_members()) {
                if (other != member) previous->remove_member(other);
            }
            EvaluateCells(plist, previous, false);
        }
    }
    // Keys must be computed before the lookup, since both the hash and the comparison read the key
    // cells.
    EvaluateCells(plist, row, true);
    if (!keyed) {
        if (PLIST_row* same = keys.find(row)) return Merge(plist, row, same, true);
    } else if (previous) {
        return Merge(plist, row, previous, false);
    }
    // Only a row that stays is entered, so that later members with the same keys are merged into
    // it. Its other cells are computed last, since a merged row would not need them here.
    keys.insert(row);
    EvaluateCells(plist, row, false);
    return row;
}

}  // namespace

// A marked cell gets its column's default text back and is updated from that; what the cell held
// before the mark is not restored. Rows without members are passed over.
void PLIST::reset_merge_marks() {
    if (!uses_merge_marks()) return;
    for (PLIST_row* row : ask_plist_rows()) {
        if (row->ask_nm_members() == 0) continue;
        for (int j = 0; j < ask_nm_cols(); ++j) {
            auto* column = dynamic_cast<PLIST_col*>(ask_ith_col(j));
            TABNOT_cell* cell = column ? column->ask_cell_of_row(row) : nullptr;
            if (!cell || !TextHas(cell, Table::PartsList::kMergeMark)) continue;
            const TEXT_owned_t given(TEXT_create(column->ask_default_string().c_str()));
            cell->set_cell_text_dont_notify(given.get());
            cell->init_update();
            cell->do_update(true);
        }
    }
}

// Rows emptied here stay in the table, so that the row pass can still fill them again. Removing
// them is left to clean_up_rows.
void PLIST::remove_members_not_in(const MemberList& list) {
    for (PLIST_row* row : ask_plist_rows()) {
        for (const Tag member : row->ask_members()) {
            if (!list.set->IsMember(member)) row->remove_member(member);
        }
    }
}

// The flags choose the work: 0x2000 with a logged set handles only logged objects that are in the
// list, 0x4000 only places balloons, and otherwise the whole list is gone through. The look of new
// rows is read once, before any row is added.
void PLIST::row_pass(KeySet& keys, const MemberList& list, int flags, OM::TagSet* logged) {
    const RowLook look = LookOfNewRows(this);
    const bool keyed = HasKeyedCallout(this);
    Table::PartsList::HeldPrefs prefs;
    ask_prefs(&prefs.record);
    const bool lockNew = prefs.record.create_new_rows_as_locked;
    Table::PartsList::BalloonViews balloons;
    balloons.views = ask_views();
    // Kept the same length as the views, one entry for each.
    balloons.made.resize(balloons.views.size());
    if ((flags & 0x2000) && logged) {
        for (const Tag object : logged->AskMembers()) {
            if (!list.set->IsMember(object)) continue;
            auto_balloon_row(FindOrCreate(this, keys, object, look, keyed, lockNew), balloons);
        }
        place_balloons(balloons);
        return;
    }
    if (flags & 0x4000) {
        place_balloons(balloons);
        return;
    }
    // The sign of the height limit does not matter, and a limit of practically zero means none,
    // even with flag 0x20.
    const double maxHeight = std::fabs(prefs.record.section.max_height);
    const bool bounded = (flags & 0x20) && maxHeight > 1e-10;
    for (const auto& entry : list.entries) {
        PLIST_row* row = FindOrCreate(this, keys, entry.member, look, keyed, lockNew);
        if (bounded) {
            // The table's height is estimated from the height of new rows. With a limit of 100 and
            // rows of 8, 12 rows make 96 and the pass goes on; the 13th makes 104 and ends it,
            // leaving later members without a row. Bounded passes do not balloon their rows.
            if (ask_nm_rows() * look.height > maxHeight) break;
            continue;
        }
        auto_balloon_row(row, balloons);
    }
    place_balloons(balloons);
}

// The order matters. The key set is built while all rows are present, so a row that then loses its
// members can still be found by a new member with equal keys. Cleaning up comes last, when it is
// known which rows stayed empty.
void PLIST::run_row_pass(const MemberList& list, int flags, OM::TagSet* logged) {
    KeySet keys(this);
    remove_members_not_in(list);
    row_pass(keys, list, flags, logged);
    clean_up_rows();
}

void PLIST::clean_up_rows() {
    const int method = ldr_method;
    // Rows that go are taken out together: one pass over the table, not one per row.
    std::vector<TABNOT_row*> going;
    for (PLIST_row* row : ask_plist_rows()) {
        // A manual row may be empty and stay, but a row removed by hand goes even if it is manual
        // or still has members.
        if (!((row->ask_nm_members() == 0 && !row->is_manual()) || row->is_manually_removed()))
            continue;
        // Locked rows are not taken out; what becomes of them is left to the parts list's ldr
        // method.
        if (row->is_locked()) {
            row->handle_ldr_method(method);
            continue;
        }
        row->detach_from_parent();
        going.push_back(row);
    }
    if (going.empty()) return;
    remove_rows(static_cast<int>(going.size()), going.data());
    // Each section is given only its own rows, in one call. A row without a section needs no such
    // step.
    std::unordered_map<TABNOT_section*, std::vector<TABNOT_row*>> bySection;
    for (TABNOT_row* row : going) {
        if (TABNOT_section* section = row->ask_section()) bySection[section].push_back(row);
    }
    for (auto& [section, rows] : bySection)
        section->remove_rows(static_cast<int>(rows.size()), rows.data());
    for (TABNOT_row* row : going) {
        for (int i = 0; i < row->ask_nm_cells(); ++i)
            row->ask_ith_cell(i)->remove_from_merge_set_no_repair();
        UPDATE_log_object_to_delete(row->GetTag());
    }
}

// The parts list's own remove_member is used, so the members are deselected and stay out of later
// passes. The callback is fired once, with the first member, and can clear 0x100 to keep the row
// from being marked as removed. A row without members is marked directly.
void PLIST::hide_row(PLIST_row* row) {
    const std::vector<Tag> members = row->ask_members();
    std::uint32_t keep = 0x100;
    if (!members.empty()) {
        PLIST_member_reason_data_t data{this, members.front(), 0x100};
        PLIST_fire_callback_reason(PLIST_pre_remove_row_reason, &data);
        keep = data.flags;
        for (const Tag member : members) remove_member(member);
    }
    if (keep & 0x100) row->set_manually_removed(true);
}

// Matching members are collected first, because add_member takes them out of the deselected list.
// The flag is cleared at the end in any case, which covers a row that no deselected member fits.
void PLIST::unhide_row(PLIST_row* row) {
    std::vector<Tag> matching;
    for (const Tag member : ask_deselected_members()) {
        if (row->does_member_fit_based_on_keys(member)) matching.push_back(member);
    }
    for (const Tag member : matching) add_member(member);
    row->set_manually_removed(false);
}

void PLIST::reset_deleted_symbols(Tag view) {
    for (PLIST_row* row : ask_plist_rows()) row->remove_unannotated_view(view);
}

// Attached rows are put right behind their parent row, and rows attached to the table itself go to
// the end. With rows A, B, C and C attached to A, the order becomes A, C, B. Rows that are not
// attached keep their order.
void PLIST::order_child_rows() {
    const std::vector<PLIST_row*> rows = ask_plist_rows();
    if (rows.size() < 2) return;
    // Without attached rows the order stands as it is: no tables of all rows to build.
    if (std::none_of(rows.begin(), rows.end(),
                     [](const PLIST_row* row) { return row->ask_attached_parent() != nullptr; }))
        return;
    std::unordered_map<const PLIST_row*, std::vector<PLIST_row*>> children;
    std::vector<PLIST_row*> tops;
    std::vector<PLIST_row*> bottom;
    std::unordered_set<const PLIST_row*> inTable(rows.begin(), rows.end());
    for (PLIST_row* row : rows) {
        const OM::Object* up = row->ask_attached_parent();
        if (up == this) {
            bottom.push_back(row);
            continue;
        }
        auto* parentRow = dynamic_cast<PLIST_row*>(const_cast<OM::Object*>(up));
        // A parent chain that comes back to the row (only a loaded file can hold one) is cut here.
        bool cycle = false;
        // The row itself is the first one seen, so both a chain that returns to it and one that
        // runs into a loop further up end the walk.
        std::unordered_set<const PLIST_row*> seen{row};
        for (const PLIST_row* p = parentRow; p;
             p = dynamic_cast<const PLIST_row*>(p->ask_attached_parent())) {
            if (!seen.insert(p).second) {
                cycle = true;
                break;
            }
        }
        // A parent that is no row, or is not in this table, cannot be followed, so the row is
        // placed as a top row.
        if (parentRow && inTable.contains(parentRow) && !cycle)
            children[parentRow].push_back(row);
        else
            tops.push_back(row);
    }
    std::vector<PLIST_row*> order;
    order.reserve(rows.size());
    std::unordered_set<const PLIST_row*> placed;
    auto place = [&](PLIST_row* start) {
        std::vector<PLIST_row*> pending{start};
        while (!pending.empty()) {
            PLIST_row* current = pending.back();
            pending.pop_back();
            // The later loops offer rows that are already placed; this skips them, so each row
            // enters the order once and the comparison with the old rows can go index by index.
            if (!placed.insert(current).second) continue;
            order.push_back(current);
            const auto found = children.find(current);
            if (found != children.end())
                pending.insert(pending.end(), found->second.rbegin(), found->second.rend());
        }
    };
    for (PLIST_row* row : tops) place(row);
    for (PLIST_row* row : bottom) place(row);
    for (PLIST_row* row : rows) place(row);  // rows only reachable through a cut cycle
    bool moved = false;
    // When the order comes out as it was, the table is left untouched.
    for (std::size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != rows[i];
    if (!moved) return;
    std::vector<int> indexes;
    std::vector<TABNOT_row*> given;
    for (std::size_t i = 0; i < order.size(); ++i) {
        indexes.push_back(static_cast<int>(i));
        given.push_back(order[i]);
    }
    reorder_rows(static_cast<int>(given.size()), indexes.data(), given.data());
}

}  // namespace Orvik
