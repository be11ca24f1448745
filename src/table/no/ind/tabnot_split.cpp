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

// The shadow rows a section shows from the previous split are logged for deletion. They keep
// their slots until the section is settled, so that the body rows keep theirs.
void RetireShadowRows(TABNOT_section* section) {
    // A shadow row knows its table only through its section: look while it is still there.
    std::vector<TABNOT_row*> shadows;
    for (int i = 0; i < section->ask_nm_rows(); ++i) {
        TABNOT_row* row = section->ask_ith_row(i);
        if (row && row->is_header_row()) shadows.push_back(row);
    }
    for (TABNOT_row* row : shadows) row->set_local_index(-2);
    for (TABNOT_row* row : shadows) TABNOT_log_shadow_row_for_deletion(row);
}

// The deal's answer for one section, written over what the section held before: its first
// `stale` slots are the previous split's rows, the slots after them the shadow rows just added.
// Only slots whose row changes are written, and only a row that comes from another section (or
// from none) takes the section's layer; a row that keeps its slot is not touched. Rows pushed out
// of their slots go to `displaced`: the caller clears the local index of those left in no section.
void Settle(TABNOT_section* section, std::size_t stale, const std::vector<Tag>& body, bool below,
            std::vector<Tag>* displaced) {
    const std::vector<Tag> current = section->att_rows().ToVector();
    std::vector<Tag> wanted;
    wanted.reserve(current.size() - stale + body.size());
    const auto added = current.begin() + static_cast<std::ptrdiff_t>(stale);
    if (below) wanted.insert(wanted.end(), body.begin(), body.end());
    wanted.insert(wanted.end(), added, current.end());
    if (!below) wanted.insert(wanted.end(), body.begin(), body.end());

    const int layer = RM_ask_display_data(section).layer;
    const std::size_t bodyStart = below ? 0 : wanted.size() - body.size();
    std::vector<TABNOT_row*> arrived;
    for (std::size_t i = bodyStart; i < bodyStart + body.size(); ++i) {
        if (i < current.size() && current[i] == wanted[i]) continue;
        TABNOT_row* row = TABNOT_row::TaggedObjectFromTag(wanted[i]);
        if (row && row->ask_section() != section) arrived.push_back(row);
    }
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (i < wanted.size() && current[i] == wanted[i]) continue;
        displaced->push_back(current[i]);
        if (i < wanted.size()) section->store_rows(static_cast<int>(i), wanted[i]);
    }
    if (wanted.size() < current.size()) section->set_length_rows(static_cast<int>(wanted.size()));
    for (std::size_t i = current.size(); i < wanted.size(); ++i)
        section->store_rows(static_cast<int>(i), wanted[i]);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (i < current.size() && current[i] == wanted[i]) continue;
        if (TABNOT_row* row = TABNOT_row::TaggedObjectFromTag(wanted[i]))
            row->set_local_index(static_cast<int>(i));
    }
    for (TABNOT_row* row : arrived) row->process_move_layer(layer);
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
    for (int s = 0; s < ask_nm_sections(); ++s) RetireShadowRows(ask_ith_section(s));
    if (ask_nm_sections() == 0) {
        Table::Note::HeldSectionPrefs tablePrefs;
        ask_section_prefs(&tablePrefs.record);
        create_continuation_section(&tablePrefs.record);
    }

    // Each section's body rows are gathered and written when the section is full, before the
    // next section is placed beside it (the placement reads the section's height).
    std::vector<Tag> displaced;
    std::vector<Tag> body;
    std::size_t stale = 0;
    int index = 0;
    TABNOT_section* section = ask_ith_section(0);
    Table::Note::HeldSectionPrefs held;
    TABNOT_section_prefs_t& prefs = held.record;
    // The shadow rows go after the section's stale slots; the running height counts only them,
    // as if the section had been emptied first.
    const auto open = [&](TABNOT_row* first) {
        section->ask_prefs(&prefs);
        stale = static_cast<std::size_t>(section->ask_nm_rows());
        on_pre_update_section(section, first);
        double height = 0.0;
        for (int i = static_cast<int>(stale); i < section->ask_nm_rows(); ++i) {
            if (const TABNOT_row* shadow = section->ask_ith_row(i)) height += shadow->ask_height();
        }
        body.clear();
        return height;
    };
    const auto close = [&] {
        Settle(section, stale, body, prefs.header_location == TABNOT_HEADER_LOCATION_BELOW,
               &displaced);
        on_post_update_section(section);
    };
    double running = open(nullptr);
    bool closed = false;
    // Each row is looked at once: a row taller than the maximum height goes alone into the next
    // section and is never checked again, so the loop cannot keep making sections.
    for (int r = 0; r < nmRows; ++r) {
        TABNOT_row* row = ask_ith_row(r);
        const double height = row->ask_height();
        running += height;
        if (Overflows(running, prefs.max_height, static_cast<int>(body.size()), index)) {
            close();
            ++index;
            if (index >= ask_nm_sections()) {
                if (noNewSections) {
                    closed = true;
                    break;
                }
                create_continuation_section(&prefs);
            }
            TABNOT_section_free_prefs(&prefs);
            section = ask_ith_section(index);
            running = height + open(row);
        }
        body.push_back(row->GetTag());
    }
    // A deal stopped for want of sections has finished its last section already.
    if (!closed) close();
    // Sections the deal did not reach give up what they showed.
    for (int s = index + 1; s < ask_nm_sections(); ++s)
        Settle(ask_ith_section(s), static_cast<std::size_t>(ask_ith_section(s)->ask_nm_rows()), {},
               false, &displaced);
    for (Tag tag : displaced) {
        TABNOT_row* row = TABNOT_row::TaggedObjectFromTag(tag);
        if (row && !row->ask_section()) row->set_local_index(-2);
    }

    for (int s = ask_nm_sections() - 1; s >= 1; --s) {
        TABNOT_section* candidate = ask_ith_section(s);
        if (candidate->ask_nm_rows() == 0) {
            remove_section(candidate);
            UPDATE_log_object_to_delete(candidate->GetTag());
        }
    }
}

}  // namespace Orvik
