// The split: body rows dealt out to sections, header rows repeated in each as shadow rows,
// continuation sections made as needed and empty ones removed.
#include <cmath>
#include <vector>

#include "hostrel/update.hpp"
#include "molvane/entity_display.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_section_placement.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"

namespace Orvik {

namespace {

constexpr double kHeightTolerance = 1e-6;

void EmptySection(TABNOT_section* section) {
    std::vector<TABNOT_row*> shown;
    shown.reserve(static_cast<std::size_t>(section->ask_nm_rows()));
    for (int i = 0; i < section->ask_nm_rows(); ++i) shown.push_back(section->ask_ith_row(i));
    // A shadow row knows its table only through its section: look before it leaves.
    std::vector<TABNOT_row*> shadows;
    for (TABNOT_row* row : shown) {
        if (row->is_header_row()) shadows.push_back(row);
    }
    section->remove_rows(static_cast<int>(shown.size()), shown.data());
    for (TABNOT_row* row : shadows) TABNOT_log_shadow_row_for_deletion(row);
}

bool Overflows(double running, double maxHeight, int placed, int sectionIndex) {
    return std::fabs(maxHeight) > kHeightTolerance && running - maxHeight > kHeightTolerance &&
           (placed > 0 || sectionIndex > 0);
}

}  // namespace

void Table::Context::DoSplit(Tag table, bool noNewSections) {
    if (auto* tabnote = dynamic_cast<TABNOT*>(TAG_ask_pointer_of_tag(table)))
        tabnote->PartitionRows(noNewSections);
}

void TABNOT::DoSplit(bool noNewSections) {
    if (Table::Context* context = ask_context())
        context->DoSplit(GetTag(), noNewSections);
    else
        PartitionRows(noNewSections);
}

void TABNOT::on_pre_update_section(TABNOT_section* section, TABNOT_row* /*firstRow*/) {
    Table::Note::HeldSectionPrefs held;
    section->ask_prefs(&held.record);
    const int headerLocation = held.record.header_location;
    if (headerLocation != TABNOT_HEADER_LOCATION_ABOVE &&
        headerLocation != TABNOT_HEADER_LOCATION_BELOW)
        return;
    for (int h = 0; h < ask_nm_header_rows(); ++h) {
        const TABNOT_row* header = ask_ith_header_row(h);
        TABNOT_row* shadowRow = TABNOT_rowFactory::object(GetTag(), header->ask_height());
        for (int i = 0; i < header->ask_nm_cells(); ++i)
            shadowRow->insert_cell(-1, TABNOT_shadow_cellFactory::object(header->ask_ith_cell(i)));
        section->add_row(-1, shadowRow);
    }
}

void TABNOT::on_post_update_section(TABNOT_section* /*section*/) {}

TABNOT_section* TABNOT::create_continuation_section(const TABNOT_section_prefs_t* prefs) {
    const int count = ask_nm_sections();
    Math::Point3 origin{};
    Math::Point3 delta{};
    const Tag sheet =
        count > 0 ? TABNOT_update_section_position(this, count, true, &origin, &delta) : NULL_TAG;
    TABNOT_section* previous = count > 0 ? ask_ith_section(count - 1) : nullptr;

    TABNOT_section* section = TABNOT_sectionFactory::object(GetTag(), origin, prefs);
    section->set_saved_origin_delta(delta);
    add_section(section, -1);
    section->process_move_layer(ask_layer());

    const Tag model = previous ? previous->GetTag() : GetTag();
    es0030(model, section->GetTag());
    ES_replace_matrix_of_entity(section->GetTag(), model);
    if (previous) {
        for (int j = 0; j < ask_nm_cols(); ++j) {
            const TABNOT_col* col = ask_ith_col(j);
            int display[3];
            previous->ask_col_header_line_display(col, display);
            section->set_col_header_line_display(col, display);
        }
        TABNOT_tie_section_origin(this, previous, section);
    }
    if (sheet != NULL_TAG) TABNOT_put_section_on_drawing(section, sheet);
    return section;
}

void TABNOT::PartitionRows(bool noNewSections) {
    const int nmRows = ask_nm_rows();
    if (nmRows == 0 && ask_nm_header_rows() == 0) return;
    for (int s = 0; s < ask_nm_sections(); ++s) EmptySection(ask_ith_section(s));
    if (ask_nm_sections() == 0) {
        Table::Note::HeldSectionPrefs tablePrefs;
        ask_section_prefs(&tablePrefs.record);
        create_continuation_section(&tablePrefs.record);
    }

    int index = 0;
    TABNOT_section* section = ask_ith_section(0);
    Table::Note::HeldSectionPrefs held;
    TABNOT_section_prefs_t& prefs = held.record;
    section->ask_prefs(&prefs);
    on_pre_update_section(section, nullptr);
    double running = section->ask_height();
    int placed = 0;
    // Each row is looked at once: a row taller than the maximum height goes alone into the next
    // section and is never checked again, so the loop cannot keep making sections.
    for (int r = 0; r < nmRows; ++r) {
        TABNOT_row* row = ask_ith_row(r);
        const double height = row->ask_height();
        running += height;
        if (Overflows(running, prefs.max_height, placed, index)) {
            on_post_update_section(section);
            ++index;
            if (index >= ask_nm_sections()) {
                if (noNewSections) break;
                create_continuation_section(&prefs);
            }
            TABNOT_section_free_prefs(&prefs);
            section = ask_ith_section(index);
            section->ask_prefs(&prefs);
            on_pre_update_section(section, row);
            running = height + section->ask_height();
            placed = 0;
        }
        section->add_row(prefs.header_location == TABNOT_HEADER_LOCATION_BELOW ? placed : -1, row);
        ++placed;
    }
    on_post_update_section(section);

    for (int s = ask_nm_sections() - 1; s >= 1; --s) {
        TABNOT_section* candidate = ask_ith_section(s);
        if (candidate->ask_nm_rows() == 0) {
            remove_section(candidate);
            UPDATE_log_object_to_delete(candidate->GetTag());
        }
    }
}

}  // namespace Orvik
