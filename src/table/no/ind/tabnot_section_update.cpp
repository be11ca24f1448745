// The section's part of the table's update cycle.
#include "hostrel/update.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"
#include "table/no/ind/tabnot_update.hpp"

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
    if (!repeats || !m_updated.contains(parent->GetTag())) {
        ForceUpdate(shadow);
        if (repeats) m_updated.insert(parent->GetTag());
        return;
    }
    // The shadow's own part of its init_update and do_update.
    shadow->TABNOT_cell::init_update();
    shadow->TABNOT_cell::do_update(true);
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
