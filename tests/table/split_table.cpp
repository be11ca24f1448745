/*
 * Builds a table from a Layout in a new work part for the drawing tests. Make creates the table,
 * puts the split limits, origin and pen on its first section, and fills in sizes and texts. Only
 * then does it update the table, because the split depends on the heights and limits set before.
 * The pen is applied again at the end to reach the sections that the update added.
 */
#include "table/split_table.hpp"

#include <memory>
#include <string>

#include "hostrel/entity.hpp"
#include "hostrel/part.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/om.hpp"

namespace SplitTable {

namespace {

// The unique_ptr frees the text on every way out, also if set_cell_text throws.
void SetText(Orvik::TABNOT_cell* cell, const std::string& text) {
    std::unique_ptr<TEXT_s, decltype(&TEXT_free)> t(TEXT_create(text.c_str()), &TEXT_free);
    cell->set_cell_text(t.get());
}

}  // namespace

Orvik::TABNOT* Make(const Layout& layout) {
    // Counts on through the whole run, so each call names its part differently: "split 1", "split
    // 2" and so on.
    static int made = 0;
    const Tag part = PART_create_part(("split " + std::to_string(++made)).c_str(), layout.units);
    CONTEXT_set_work_part(part);
    TABNOT_section_prefs_t prefs{};
    TABNOT_section_ask_default_prefs(&prefs);
    const Orvik::Table::TabularNoteData data(1.0, 1.0, static_cast<int>(layout.heights.size()),
                                             static_cast<int>(layout.widths.size()), {0, 0, 0});
    Orvik::TABNOT* table = nullptr;
    if (layout.tableClass == 0) {
        table = Orvik::TABNOTFactory::FromDataAndPreferences(part, &data, &prefs);
    } else {
        // An object made by class id starts without contents, so the data and preferences follow
        // in a second step.
        table = Orvik::TABNOT::TaggedObjectFromTag(OM_create_object(layout.tableClass));
        table->InitFromDataAndPreferences(part, &data, &prefs);
    }
    TABNOT_section_free_prefs(&prefs);

    Orvik::TABNOT_section* first = table->ask_first_section();
    TABNOT_section_prefs_t split{};
    split.header_location = TABNOT_HEADER_LOCATION_ABOVE;
    split.max_height = static_cast<float>(layout.maxHeight);
    split.overflow_direction = TABNOT_OVERFLOW_RIGHT;
    split.overflow_spacing = static_cast<float>(layout.spacing);
    split.attach_point = TABNOT_ATTACH_TOP_LEFT;
    first->set_prefs(&split);
    first->set_origin(layout.origin);
    RM_set_display_data(first, layout.pen[0], layout.pen[1], layout.pen[2], 0);

    for (std::size_t j = 0; j < layout.widths.size(); ++j)
        table->ask_ith_col(static_cast<int>(j))->set_width(layout.widths[j]);
    for (std::size_t i = 0; i < layout.heights.size(); ++i) {
        Orvik::TABNOT_row* row = table->ask_ith_row(static_cast<int>(i));
        row->set_height(layout.heights[i]);
        // Every body row starts in the first section, and the update deals them out from there.
        first->add_row(-1, row);
        for (std::size_t j = 0; j < layout.widths.size(); ++j)
            SetText(row->ask_ith_cell(static_cast<int>(j)),
                    "r" + std::to_string(i) + "c" + std::to_string(j));
    }
    for (int h = 0; h < layout.headers; ++h) {
        Orvik::TABNOT_row* header = table->create_header_row(-1);
        header->set_height(0.3);
        for (std::size_t j = 0; j < layout.widths.size(); ++j)
            SetText(header->ask_ith_cell(static_cast<int>(j)), "H" + std::to_string(j));
    }
    table->PerformUpdate();
    // Sections beyond the first exist only after the update, so this loop cannot move above it.
    for (int s = 0; s < table->ask_nm_sections(); ++s)
        RM_set_display_data(table->ask_ith_section(s), layout.pen[0], layout.pen[1], layout.pen[2],
                            0);
    return table;
}

}  // namespace SplitTable
