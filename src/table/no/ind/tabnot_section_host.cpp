// What the host asks of a section as a displayable entity: highlighting, the end of a drag,
// display changes, blanking and layers.
#include "hostrel/update.hpp"
#include "hostrel/xfer.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"
#include "trellwin/mornet_tabnot.hpp"
#include "tressik/display.hpp"
#include "zentrak/loader.hpp"

namespace Orvik {

namespace {

// Carries what happens to a section as a displayable entity over to the parts that make it up.
// Display changes go to the base class first and then to the cells, the columns and the header
// lines of rows and columns. Blanking and unblanking are passed up to the table, while a layer
// move goes both up to the table and down to rows, cells and columns. Before a transfer the table
// and the shadow rows are prepared as dependents, and on destruction the shadow rows are logged
// for deletion.
template <typename Visit>
void ForAllCells(const TABNOT_section& section, Visit visit) {
    for (int i = 0; i < section.ask_nm_rows(); ++i) {
        const TABNOT_row* row = section.ask_ith_row(i);
        for (int j = 0; j < row->ask_nm_cells(); ++j) {
            if (TABNOT_cell* cell = row->ask_ith_cell(j)) visit(cell);
        }
    }
}

// Sets components of the header-line displays of the section's rows and columns: those marked
// in `which` (colour, font, width) take the values' ones.
void SetHeaderLineDisplays(TABNOT_section& section, const int values[3], const bool which[3]) {
    // One buffer serves each row and column in turn. The current display is read into it before
    // apply runs, so unmarked components are written back unchanged: {3, 1, 2} with only colour
    // marked and value 5 becomes {5, 1, 2}.
    int display[3];
    const auto apply = [&] {
        for (int k = 0; k < 3; ++k) {
            if (which[k]) display[k] = values[k];
        }
    };
    for (int i = 0; i < section.ask_nm_rows(); ++i) {
        TABNOT_row* row = section.ask_ith_row(i);
        row->ask_header_line_display(display);
        apply();
        row->set_header_line_display(display);
    }
    for (int i = 0; i < section.ask_nm_cols(); ++i) {
        const TABNOT_col* col = section.ask_ith_col(i);
        section.ask_col_header_line_display(col, display);
        apply();
        section.set_col_header_line_display(col, display);
    }
}

// One component (0 colour, 1 font, 2 width) set on the cells, the header lines and the columns.
template <typename Set>
void SetComponent(TABNOT_section& section, int component, int value, Set set) {
    // The setter takes the common displayable base, so the same lambda works for cells here and
    // for columns below. Rows are reached only through their header lines.
    ForAllCells(section, [&](TABNOT_cell* cell) { set(cell, value); });
    int values[3] = {0, 0, 0};
    bool which[3] = {false, false, false};
    // Just the chosen slot is filled and marked; the zeros in the other two are never applied.
    // Component 1 with value 4 gives values {0, 4, 0} and which {false, true, false}.
    values[component] = value;
    which[component] = true;
    SetHeaderLineDisplays(section, values, which);
    for (int i = 0; i < section.ask_nm_cols(); ++i) set(section.ask_ith_col(i), value);
}

bool IsBlanked(const TABNOT_section& section) { return RM_ask_display_data(&section).blanked; }

}  // namespace

void TABNOT_section::highlight(DSS_highlight_context* context) {
    if (context->asks_special_kind()) {
        auto* selection = static_cast<Mornet::IMornetTabnot*>(
            System::LibraryCallbackRegistrant::GetInterfaceInternal(Mornet::kMornetLibraryName,
                                                                    Mornet::kMornetTabnotTypeName));
        // A false result from HighlightSection ends the work here, with the context marked and the
        // default highlight skipped. A true result, or no interface from the library, falls
        // through to the default.
        if (selection && !selection->HighlightSection(this)) {
            context->mark_highlighted(GetTag());
            return;
        }
    }
    context->default_highlight(GetTag());
}

// After the base class has finished the drag, the section is taken off the update log and its
// display regenerated directly.
void TABNOT_section::end_rubberbanding() {
    ANNOT_annotation::end_rubberbanding();
    UPDATE_unlog_object(GetTag());
    DSS_REGEN_regen_object(GetTag());
}

// Whole display data goes to cells and columns, but header lines take just colour, font and width.
// A display attribute added later that header lines should follow needs its own slot in the
// three-element arrays.
void TABNOT_section::set_display_data(const RM_display_data_t& data) {
    ANNOT_annotation::set_display_data(data);
    ForAllCells(*this, [&](TABNOT_cell* cell) { cell->set_display_data(data); });
    for (int i = 0; i < ask_nm_cols(); ++i) ask_ith_col(i)->set_display_data(data);
    const int values[3] = {data.color, data.font, data.width};
    const bool all[3] = {true, true, true};
    SetHeaderLineDisplays(*this, values, all);
}

void TABNOT_section::set_color(int color) {
    ANNOT_annotation::set_color(color);
    SetComponent(*this, 0, color, [](RM_displayable_entity* e, int v) { e->set_color(v); });
}

void TABNOT_section::set_line_font(int font) {
    ANNOT_annotation::set_line_font(font);
    SetComponent(*this, 1, font, [](RM_displayable_entity* e, int v) { e->set_line_font(v); });
}

void TABNOT_section::set_line_width(int width) {
    ANNOT_annotation::set_line_width(width);
    SetComponent(*this, 2, width, [](RM_displayable_entity* e, int v) { e->set_line_width(v); });
}

void TABNOT_section::process_blank() {
    // A section that is already blanked stops here, before the base class and the table are
    // called. Should the table's own blanking come back to a blanked section, the exchange ends at
    // this test.
    if (IsBlanked(*this)) return;
    ANNOT_annotation::process_blank();
    if (TABNOT* table = ask_tabnote()) table->process_blank();
}

void TABNOT_section::process_unblank() {
    // The mirror of the test in process_blank: a section that is visible has nothing to pass on.
    if (!IsBlanked(*this)) return;
    ANNOT_annotation::process_unblank();
    if (TABNOT* table = ask_tabnote()) table->process_unblank();
}

void TABNOT_section::process_move_layer(int layer) {
    ANNOT_annotation::process_move_layer(layer);
    if (TABNOT* table = ask_tabnote()) table->process_move_layer(layer);
    // Rows are moved themselves here, unlike in the display setters, which touch only their header
    // lines.
    for (int i = 0; i < ask_nm_rows(); ++i) ask_ith_row(i)->process_move_layer(layer);
    ForAllCells(*this, [&](TABNOT_cell* cell) { cell->process_move_layer(layer); });
    for (int i = 0; i < ask_nm_cols(); ++i) ask_ith_col(i)->process_move_layer(layer);
}

void TABNOT_section::implement_prepare_for_xfer() {
    if (const TABNOT* table = ask_tabnote()) XFER_prepare_dependent(table->GetTag());
    // The shadow rows are the section's own: they go along with it.
    for (int i = 0; i < ask_nm_rows(); ++i)
        if (const TABNOT_row* row = ask_ith_row(i); row && row->ask_shadow_parent())
            XFER_prepare_dependent(row->GetTag());
}

// Clears the note's tag after a transfer. ComputeContinuationNote makes a new note when the stored
// tag leads to none, so nothing has to be created here.
void TABNOT_section::implement_fixup_xfered_object() { store_m_continuationNote(NULL_TAG); }

void TABNOT_section::implement_destroy() {
    for (int i = 0; i < ask_nm_rows(); ++i) {
        TABNOT_row* row = ask_ith_row(i);
        // The first cell decides for the whole row, and the count is tested first so that an empty
        // row is not asked for a cell. Rows without a shadow cell in front are left alone.
        if (row && row->ask_nm_cells() > 0 &&
            dynamic_cast<TABNOT_shadow_cell*>(row->ask_ith_cell(0)))
            TABNOT_log_shadow_row_for_deletion(row);
    }
}

}  // namespace Orvik
