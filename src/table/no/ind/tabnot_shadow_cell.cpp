// Shadow cells: header cells repeated in a section, forwarding to the header cell they stand for.
#include "table/no/ind/tabnot_shadow_cell.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/om.hpp"

namespace Orvik {

namespace {

// The cell a comparison sees for a cell: a shadow its parent. False when a shadow has none.
bool StandIn(const TABNOT_cell* cell, const TABNOT_cell** standIn) {
    const auto* shadow = dynamic_cast<const TABNOT_shadow_cell*>(cell);
    *standIn = shadow ? shadow->ask_shadow_parent() : cell;
    return !shadow || *standIn;
}

// Whether a header cell is in another cell's merge set. Every section's shadow of it asks, each
// time the section is drawn, and the answer is a walk over the header cell's referrers, its
// shadows among them: the latest answers are kept by tag while no link changes (the answer
// changes only with the referrers and the sets that name the cell, whose changes are links).
bool HeaderIsMergeChild(const TABNOT_cell* header) {
    struct Kept {
        Tag tag = NULL_TAG;
        std::uint64_t epoch = 0;
        bool child = false;
    };
    static std::array<Kept, 64> kept;
    const Tag tag = header->GetTag();
    const std::uint64_t epoch = OM::OM_ask_links_epoch();
    Kept& slot = kept[tag % kept.size()];
    if (slot.tag != tag || slot.epoch != epoch) slot = {tag, epoch, header->is_merge_child()};
    return slot.child;
}

TABNOT_cell* ShadowIn(const TABNOT_cell* cell, const TABNOT_section* section) {
    return cell && section ? cell->ask_shadow(section) : nullptr;
}

int PositionOf(const OM::RefVla& list, Tag tag) {
    const auto found = std::find(list.begin(), list.end(), tag);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

// The split puts a section's shadow rows in the order of the header rows, before its body rows
// (or after them, for headers below): the shadow of header cell (h, i) is cell i of the
// section's row h, or of its row h counted from the last header's place at the end.
TABNOT_shadow_cell* ShadowAtItsPlace(const TABNOT_cell* cell, const TABNOT_section* section) {
    const TABNOT_row* row = cell->ask_row();
    const TABNOT* table = section->ask_tabnote();
    if (!row || !table) return nullptr;
    const int header = PositionOf(table->att_header_rows(), row->GetTag());
    const int index = PositionOf(row->att_items(), cell->GetTag());
    if (header < 0 || index < 0) return nullptr;
    const auto& rows = section->att_rows();
    const auto headers = static_cast<long>(table->att_header_rows().size());
    for (const long at :
         {static_cast<long>(header), static_cast<long>(rows.size()) - headers + header}) {
        if (at < 0 || at >= static_cast<long>(rows.size())) continue;
        const auto* candidateRow = dynamic_cast<const TABNOT_row*>(
            TAG_ask_pointer_of_tag(rows[static_cast<std::size_t>(at)]));
        if (!candidateRow || index >= static_cast<int>(candidateRow->att_items().size())) continue;
        auto* shadow = dynamic_cast<TABNOT_shadow_cell*>(
            TAG_ask_pointer_of_tag(candidateRow->att_items()[static_cast<std::size_t>(index)]));
        if (shadow && shadow->att_shadow_parent() == cell->GetTag() &&
            shadow->ask_section() == section)
            return shadow;
    }
    return nullptr;
}

}  // namespace

TABNOT_shadow_cell* TABNOT_cell::ask_shadow(const TABNOT_section* section) const {
    if (!section) return nullptr;
    if (TABNOT_shadow_cell* shadow = ShadowAtItsPlace(this, section)) return shadow;
    // Elsewhere only the cell's referrers are looked at, never all cells.
    for (const Tag referrer : OM::OM_ask_referrers(GetTag())) {
        auto* shadow = dynamic_cast<TABNOT_shadow_cell*>(TAG_ask_pointer_of_tag(referrer));
        if (shadow && shadow->att_shadow_parent() == GetTag() && shadow->ask_section() == section)
            return shadow;
    }
    return nullptr;
}

void TABNOT_shadow_cell::init_object(TABNOT_cell* parent) {
    init_displayable_entity(this, parent->GetTag());
    store_shadow_parent(parent->GetTag());
    SetAlgorithmVersion(parent->ask_algorithm_version());
    const bool plain = OM::IsExactClass(this, TABNOT_shadow_cellClassId) &&
                       OM::IsExactClass(parent, TABNOT_cellClassId);
    // What this shadow's set_prefs would do with the parent's record, without the record: the
    // parent's own store of a record that holds its values as they are stores nothing.
    if (plain && TABNOT_cell::take_prefs_of(*parent)) return;
    Table::Note::HeldCellPrefs prefs;
    parent->ask_prefs(&prefs.record);
    TABNOT_cell::set_prefs(&prefs.record);
    if (!plain) {
        set_prefs(&prefs.record);
        return;
    }
    // What this shadow's set_prefs would do: the record passed its checks just now, and the
    // shadow holds it already, which the parent's storing it cannot change.
    parent->set_checked_prefs(&prefs.record);
}

TABNOT_cell* TABNOT_shadow_cell::ask_shadow_parent() const {
    return dynamic_cast<TABNOT_cell*>(TAG_ask_pointer_of_tag(att_shadow_parent()));
}

void TABNOT_shadow_cell::ask_prefs(TABNOT_cell_prefs_t* prefs) const {
    *prefs = TABNOT_cell_prefs_t{};
    if (const TABNOT_cell* parent = ask_shadow_parent()) parent->ask_prefs(prefs);
}

void TABNOT_shadow_cell::set_prefs(const TABNOT_cell_prefs_t* prefs) {
    if (TABNOT_cell* parent = ask_shadow_parent()) parent->set_prefs(prefs);
    TABNOT_cell::set_prefs(prefs);
}

void TABNOT_shadow_cell::ask_eval_data(TABNOT_cell_eval_data_t* data) {
    if (TABNOT_cell* parent = ask_shadow_parent()) parent->ask_eval_data(data);
}

void TABNOT_shadow_cell::free_eval_data(TABNOT_cell_eval_data_t* /*data*/) const {}

TEXT_s* TABNOT_shadow_cell::ask_cell_text() const {
    const TABNOT_cell* parent = ask_shadow_parent();
    return parent ? parent->ask_cell_text() : nullptr;
}

void TABNOT_shadow_cell::set_cell_text(const TEXT_s* text) {
    if (TABNOT_cell* parent = ask_shadow_parent()) parent->set_cell_text(text);
}

TEXT_s* TABNOT_shadow_cell::ask_formatted_text(bool withAffixes) const {
    const TABNOT_cell* parent = ask_shadow_parent();
    return parent ? parent->ask_formatted_text(withAffixes) : nullptr;
}

bool TABNOT_shadow_cell::is_merge_parent() const {
    const TABNOT_cell* parent = ask_shadow_parent();
    return parent && parent->is_merge_parent();
}

bool TABNOT_shadow_cell::is_merge_child() const {
    const TABNOT_cell* parent = ask_shadow_parent();
    return parent && HeaderIsMergeChild(parent);
}

TABNOT_cell* TABNOT_shadow_cell::ask_merge_parent() const {
    const TABNOT_cell* parent = ask_shadow_parent();
    return parent ? ShadowIn(parent->ask_merge_parent(), ask_section()) : nullptr;
}

std::vector<TABNOT_cell*> TABNOT_shadow_cell::ask_merged_cell_children() const {
    std::vector<TABNOT_cell*> shadows;
    const TABNOT_cell* parent = ask_shadow_parent();
    if (!parent) return shadows;
    const TABNOT_section* section = ask_section();
    for (const TABNOT_cell* child : parent->ask_merged_cell_children())
        shadows.push_back(ShadowIn(child, section));
    return shadows;
}

int TABNOT_shadow_cell::add_merge_children(int count, TABNOT_cell* const* cells) {
    std::vector<TABNOT_cell*> parents;
    parents.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        TABNOT_cell* cell = cells[i];
        if (const auto* shadow = dynamic_cast<const TABNOT_shadow_cell*>(cell)) {
            cell = shadow->ask_shadow_parent();
            if (!cell) return 1;
        }
        parents.push_back(cell);
    }
    TABNOT_cell* parent = ask_shadow_parent();
    if (!parent) return 1;
    return parent->add_merge_children(static_cast<int>(parents.size()), parents.data());
}

int TABNOT_shadow_cell::remove_merge_children(int count, TABNOT_cell* const* cells) {
    std::vector<TABNOT_cell*> parents;
    parents.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        TABNOT_cell* cell = cells[i];
        if (const auto* shadow = dynamic_cast<const TABNOT_shadow_cell*>(cell))
            cell = shadow->ask_shadow_parent();
        if (cell) parents.push_back(cell);
    }
    TABNOT_cell* parent = ask_shadow_parent();
    if (!parent) return 0;
    return parent->remove_merge_children(static_cast<int>(parents.size()), parents.data());
}

void TABNOT_shadow_cell::unmerge() {
    if (TABNOT_cell* parent = ask_shadow_parent()) parent->unmerge();
}

void TABNOT_shadow_cell::init_update() {
    if (TABNOT_cell* parent = ask_shadow_parent()) parent->init_update();
    TABNOT_cell::init_update();
}

OM::UpdateResult TABNOT_shadow_cell::do_update(bool forced) {
    if (TABNOT_cell* parent = ask_shadow_parent()) parent->do_update(forced);
    return TABNOT_cell::do_update(forced);
}

int TABNOT_shadow_cell::compare(const TABNOT_cell* other) const {
    const TABNOT_cell* parent = ask_shadow_parent();
    const TABNOT_cell* theirs = nullptr;
    if (!parent) return 1;
    if (!StandIn(other, &theirs)) return -1;
    return parent->compare(theirs);
}

int TABNOT_shadow_cell::compare_formatted_text(const TABNOT_cell* other) const {
    const TABNOT_cell* parent = ask_shadow_parent();
    const TABNOT_cell* theirs = nullptr;
    if (!parent) return 1;
    if (!StandIn(other, &theirs)) return -1;
    return parent->compare_formatted_text(theirs);
}

int TABNOT_shadow_cell::implement_on_reference_deleted(OM::Object* deleted,
                                                       const OM::AttributeId& attribute) {
    if (!(attribute == shadow_parentAttId) || deleted->GetTag() != att_shadow_parent())
        return OM::REFERENCE_ACTION_NONE;
    store_shadow_parent(NULL_TAG);
    return OM::REFERENCE_ACTION_UPDATE;
}

void TABNOT_shadow_cell::implement_check_validity() {
    const Tag part = GetOwningPart();
    if (part == NULL_TAG || !PART_is_part_fully_loaded(part)) return;
    if (!ask_shadow_parent())
        OM_check_message_with_severity(this, 5,
                                       "TABNOT_shadow_cell: shadow parent cannot be NULL.");
}

}  // namespace Orvik

// The row goes first: a cell deleted while its row still lists it has the row copied for undo
// and its list shortened, each cell in turn, just before the row goes too.
void TABNOT_log_shadow_row_for_deletion(Orvik::TABNOT_row* row) {
    UPDATE_log_object_to_delete(row->GetTag());
    for (int i = 0; i < row->ask_nm_cells(); ++i) {
        if (Orvik::TABNOT_cell* cell = row->ask_ith_cell(i))
            UPDATE_log_object_to_delete(cell->GetTag());
    }
}
