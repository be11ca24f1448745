// The section's part of the table's update cycle.
#include <cstdint>
#include <cstring>
#include <vector>

#include "hostrel/update.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/om.hpp"

namespace Orvik {

namespace {

template <typename Visit>
void ForCellsOf(const TABNOT_row* row, Visit visit) {
    for (int i = 0; i < row->ask_nm_cells(); ++i) {
        if (TABNOT_cell* cell = row->ask_ith_cell(i)) visit(cell);
    }
}

void ForceUpdate(TABNOT_cell* cell) {
    cell->init_update();
    cell->do_update(true);
}

// Whether a shadow's update reads the same of the two shadows' own members, down to the bits:
// their algorithm version, lettering, style and fit methods. Their texts and affixes are their
// header cell's.
template <class... Reads>
bool SameReads(const TABNOT_cell& a, const TABNOT_cell& b, Reads... reads) {
    return (OM::Undo::SameValue((a.*reads)(), (b.*reads)()) && ...);
}

bool SameOwnValues(const TABNOT_cell& a, const TABNOT_cell& b) {
    using C = TABNOT_cell;
    using Methods = const std::vector<std::uint8_t>& (C::*)() const;
    return a.ask_algorithm_version() == b.ask_algorithm_version() &&
           SameReads(a, b, &C::att_text_font, &C::att_text_height, &C::att_text_aspect_ratio,
                     &C::att_horiz_just, &C::att_vert_just, &C::att_text_angle, &C::att_text_slant,
                     &C::att_is_vertical, &C::att_strikethru, &C::att_line_space_factor,
                     &C::att_char_space_factor, static_cast<Methods>(&C::att_fit_methods),
                     &C::att_is_hidden, &C::att_text_color, &C::att_text_density, &C::att_format,
                     &C::att_precision, &C::att_is_a_formula, &C::att_zero_display,
                     &C::att_bottom_line_cfw, &C::att_right_line_cfw, &C::att_m_protected);
}

// The sizes a cell's update reads: merged, then its own (the same for a cell that is no merge
// parent).
void SizesOf(const TABNOT_cell* cell, double sizes[4]) {
    cell->ask_cell_sizes(false, &sizes[2], &sizes[3]);
    if (cell->is_merge_parent()) {
        cell->ask_cell_sizes(true, &sizes[0], &sizes[1]);
    } else {
        sizes[0] = sizes[2];
        sizes[1] = sizes[3];
    }
}

Table::Note::HeaderCellsPass*& ActivePass() {
    static Table::Note::HeaderCellsPass* active = nullptr;
    return active;
}

}  // namespace

namespace Table::Note {

HeaderCellsPass::HeaderCellsPass(const TABNOT* table) : m_table(table), m_outer(ActivePass()) {
    // With one section every header cell is updated once anyway.
    if (table->ask_nm_sections() < 2) m_repeats = 0;
    ActivePass() = this;
}

HeaderCellsPass::~HeaderCellsPass() { ActivePass() = m_outer; }

HeaderCellsPass* HeaderCellsPass::Of(const TABNOT* table) {
    HeaderCellsPass* pass = ActivePass();
    return pass && pass->m_table == table ? pass : nullptr;
}

bool HeaderCellsPass::Repeats() const {
    if (m_repeats >= 0) return m_repeats;
    m_repeats = 0;
    // A parts list or a listener may do more in a cell's update.
    if (!OM::IsExactClass(m_table, TABNOTClassId)) return false;
    if (TABNOT_is_cell_update_heard()) return false;
    for (int h = 0; h < m_table->ask_nm_header_rows(); ++h) {
        const TABNOT_row* header = m_table->ask_ith_header_row(h);
        for (int i = 0; header && i < header->ask_nm_cells(); ++i) {
            const TABNOT_cell* cell = header->ask_ith_cell(i);
            if (!cell) continue;
            if (!TABNOT_cell_updates_only_its_set(cell) || !TABNOT_cell_merge_set_is_settled(cell))
                return false;
            m_headers.insert(cell->GetTag());
        }
    }
    m_repeats = 1;
    return true;
}

void HeaderCellsPass::Update(TABNOT_cell* shadow) {
    const TABNOT_cell* parent = OM::IsExactClass(shadow, TABNOT_shadow_cellClassId)
                                    ? static_cast<TABNOT_shadow_cell*>(shadow)->ask_shadow_parent()
                                    : nullptr;
    // Asked before the first update of the pass: the cells as the pass found them. A shadow of
    // another cell may change anything: from its update on every header cell is updated in full.
    const bool repeats = Repeats() && parent && m_headers.contains(parent->GetTag());
    if (!repeats) m_repeats = 0;
    const auto kept = repeats ? m_updated.find(parent->GetTag()) : m_updated.end();
    if (kept == m_updated.end()) {
        ForceUpdate(shadow);
        if (repeats) Keep(shadow, m_updated[parent->GetTag()]);
        return;
    }
    UpdateOwn(shadow, kept->second);
}

void HeaderCellsPass::Keep(const TABNOT_cell* shadow, Updated& kept) {
    // Its update stopped before the end, or may have left the eval string as it was.
    if (!shadow->att_has_updated() || shadow->raw_string_holds_less_than()) return;
    kept.shadow = shadow->GetTag();
    SizesOf(shadow, kept.sizes);
}

// The shadow's own part of its init_update and do_update. Its header cell is as the kept shadow's
// update found it, which read nothing else of the pass: one that reads the same of its own
// members and sizes would leave the same eval string, and nothing else.
void HeaderCellsPass::UpdateOwn(TABNOT_cell* shadow, Updated& kept) {
    shadow->TABNOT_cell::init_update();
    const TABNOT_cell* model =
        kept.shadow != NULL_TAG ? TABNOT_cell::TaggedObjectFromTag(kept.shadow) : nullptr;
    // A blanked cell's update stops at once; one whose text holds a reference may stop before
    // its eval string.
    if (model && model != shadow && model->att_has_updated() && !shadow->att_m_blanked() &&
        !shadow->raw_string_holds_less_than() && SameOwnValues(*shadow, *model)) {
        double sizes[4];
        SizesOf(shadow, sizes);
        if (std::memcmp(sizes, kept.sizes, sizeof sizes) == 0) {
            shadow->store_eval_string(model->att_eval_string());
            shadow->store_has_updated(true);
            if (TABNOT* table = shadow->ask_tabnote()) table->SetOutOfDate(false);
            return;
        }
    }
    shadow->TABNOT_cell::do_update(true);
    Keep(shadow, kept);
}

}  // namespace Table::Note

int TABNOT_section::do_update() { return do_restricted_update(true, true, true); }

int TABNOT_section::do_restricted_update(bool rows, bool initCells, bool forceCells) {
    const int nmRows = ask_nm_rows();
    if (initCells) {
        for (int i = 0; i < nmRows; ++i)
            ForCellsOf(ask_ith_row(i), [](TABNOT_cell* cell) { cell->init_update(); });
    }
    if (forceCells) {
        for (int i = 0; i < nmRows; ++i)
            ForCellsOf(ask_ith_row(i), [](TABNOT_cell* cell) { cell->do_update(true); });
    } else if (const TABNOT* table = ask_tabnote()) {
        // The header cells this section repeats.
        Table::Note::HeaderCellsPass* pass = Table::Note::HeaderCellsPass::Of(table);
        for (int i = 0; i < table->ask_nm_header_rows(); ++i) {
            const TABNOT_row* header = table->ask_ith_header_row(i);
            if (const TABNOT_row* shadow = header ? header->ask_shadow(this) : nullptr) {
                if (pass)
                    ForCellsOf(shadow, [pass](TABNOT_cell* cell) { pass->Update(cell); });
                else
                    ForCellsOf(shadow, &ForceUpdate);
            }
        }
    }
    if (rows) {
        for (int i = 0; i < nmRows; ++i) ask_ith_row(i)->do_update();
    }
    UPDATE_log_object_to_update(GetTag());
    return 1;
}

}  // namespace Orvik
