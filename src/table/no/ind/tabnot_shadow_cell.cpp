// Shadow cells: header cells repeated in a section, forwarding to the header cell they stand for.
#include "table/no/ind/tabnot_shadow_cell.hpp"

#include "hostrel/part.hpp"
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

TABNOT_cell* ShadowIn(const TABNOT_cell* cell, const TABNOT_section* section) {
    return cell && section ? cell->ask_shadow(section) : nullptr;
}

}  // namespace

TABNOT_shadow_cell* TABNOT_cell::ask_shadow(const TABNOT_section* section) const {
    // Only the cell's referrers are looked at, never all cells.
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
    Table::Note::HeldCellPrefs prefs;
    parent->ask_prefs(&prefs.record);
    TABNOT_cell::set_prefs(&prefs.record);
    set_prefs(&prefs.record);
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
    return parent && parent->is_merge_child();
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

void TABNOT_shadow_cell::init_update() {
    if (TABNOT_cell* parent = ask_shadow_parent()) parent->init_update();
    TABNOT_cell::init_update();
}

int TABNOT_shadow_cell::do_update(bool forced) {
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
        OM_check_message_with_severity(this, 5, "TABNOT_shadow_cell: shadow parent cannot be NULL.");
}

}  // namespace Orvik
