// Parts-list columns: creation, class change, preferences and their prototype cell, display
// setters, information listing and the validity check.
#include "table/no/ind/plist_col.hpp"

#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/info.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/plist_general_col.hpp"
#include "table/no/ind/plist_qty_col.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_view_independence.hpp"
#include "zentrak/error.hpp"

namespace Orvik {

namespace {

constexpr int kCellVersion = 61;

using Table::PartsList::HeldColPrefs;

template <class Column, class Factory>
TABNOT_col* CopyColumn(const PLIST_col* column, Factory make) {
    // The record receives a newly created default text from ask_prefs, which is why it sits in a
    // holder and not in a plain local. The source column's tag is passed as the owner.
    HeldColPrefs prefs;
    column->ask_prefs(&prefs.record);
    return make(column->GetTag(), &prefs.record, column->ask_width());
}

}  // namespace

void PLIST_col::init_object(Tag owner, const PLIST_col_prefs_s* prefs, double width) {
    init_displayable_entity(this, owner);
    Table::MakeViewIndependent(GetTag());
    set_sort_data({0, 0});
    // While the index is negative, ask_cell_of_row answers null, so a column not yet placed has no
    // cell in a row.
    set_index(-2);
    if (dynamic_cast<PLIST_callout_col*>(this)) {
        // The caller's preferences are const, so the forced cell format goes into a copy; other
        // column kinds take the caller's record as it is.
        HeldColPrefs callout;
        PLIST_col_copy_prefs(prefs, &callout.record);
        callout.record.cell_prefs.format = 3;
        set_prefs(&callout.record);
    } else {
        set_prefs(prefs);
    }
    set_width(width);
}

PLIST* PLIST_col::ask_plist() const { return dynamic_cast<PLIST*>(ask_tabnote()); }

PLIST_cell* PLIST_col::ask_prototype_cell() const {
    return dynamic_cast<PLIST_cell*>(TAG_ask_pointer_of_tag(cell_prefs_cell));
}

TABNOT_cell* PLIST_col::ask_cell_of_row(const TABNOT_row* row) const {
    // The index is checked against the row's own cell count, so a row with fewer cells than the
    // table has columns gives null rather than a read past its end.
    const int index = ask_index();
    return row && index >= 0 && index < row->ask_nm_cells() ? row->ask_ith_cell(index) : nullptr;
}

// The record is overwritten without freeing what it held, so pass one that owns nothing. The
// default text put into it is new and belongs to the caller, to be released with free_prefs.
void PLIST_col::ask_prefs(PLIST_col_prefs_s* prefs) const {
    *prefs = PLIST_col_prefs_s{};
    // Quantity columns report no key flag whatever is stored; set_prefs applies the same test when
    // writing.
    prefs->is_key_field = is_key_field && !dynamic_cast<const PLIST_qty_col*>(this);
    prefs->protect_cells = m_protectCells;
    prefs->default_text = TEXT_create(default_string.c_str());
    if (const PLIST_cell* prototype = ask_prototype_cell())
        prototype->ask_prefs(&prefs->cell_prefs);
}

void PLIST_col::set_prefs(const PLIST_col_prefs_s* prefs) {
    const OM::RollbackScope rollback;
    store_is_key_field(prefs->is_key_field && !dynamic_cast<const PLIST_qty_col*>(this));
    store_m_protectCells(prefs->protect_cells);
    store_default_string(TEXT_convert_to_utf8(prefs->default_text));
    // Later calls write into the existing prototype, which keeps its tag; the first call falls
    // through and creates it.
    if (PLIST_cell* prototype = ask_prototype_cell()) {
        prototype->set_prefs(&prefs->cell_prefs);
        return;
    }
    // The prototype must be created in the column's part, whatever part is current, because
    // implement_check_validity rejects one from another part.
    const OM::CreationPartScope scope(GetOwningPart());
    PLIST_cell* prototype = PLIST_cellFactory::object(GetTag(), kCellVersion, &prefs->cell_prefs);
    // Put on the column's layer here; process_move_layer keeps the two together afterwards.
    prototype->process_move_layer(RM_ask_display_data(this).layer);
    store_cell_prefs_cell(prototype->GetTag());
}

bool PLIST_col::HasManualText() const {
    // An empty default leaves nothing to compare with, so such a column counts as manual even when
    // it has no cells. Otherwise one cell whose stored text differs is enough: with the default
    // "$=", a cell holding "Bolt" answers true.
    if (default_string.empty()) return true;
    for (int i = 0; i < ask_nm_cells(); ++i) {
        const TEXT_owned_t text(ask_ith_cell(i)->ask_cell_text());
        if (TEXT_convert_to_utf8(text.get()) != default_string) return true;
    }
    return false;
}

TEXT_s* PLIST_col::evaluate_auto_data(PLIST_row* row, const TEXT_s* text) {
    return PLIST_evaluate_col_auto_data(this, row, text, true);
}

TEXT_s* PLIST_col::override_cell_text(const TEXT_s* text, const PLIST_row*) const {
    return text ? TEXT_copy(text) : TEXT_create("");
}

// Reads the prototype's preferences, lets the change edit them and writes the whole record back,
// so fields the change leaves alone keep their values. Without a prototype nothing happens.
template <class Change>
void PLIST_col::change_cell_prefs(Change change) {
    PLIST_cell* prototype = ask_prototype_cell();
    if (!prototype) return;
    Table::Note::HeldCellPrefs prefs;
    prototype->ask_prefs(&prefs.record);
    change(prefs.record);
    prototype->set_prefs(&prefs.record);
}

void PLIST_col::set_display_data(const RM_display_data_t& data) {
    TABNOT_col::set_display_data(data);
    change_cell_prefs([&](TABNOT_cell_prefs_t& p) {
        // In the line arrays slot 0 is colour, 1 font and 2 width. The cell text follows the
        // colour, and its density follows the line width; the font reaches the lines only.
        p.text_color = p.bottom_line_cfw[0] = p.right_line_cfw[0] = data.color;
        p.bottom_line_cfw[1] = p.right_line_cfw[1] = data.font;
        p.text_density = p.bottom_line_cfw[2] = p.right_line_cfw[2] = data.width;
    });
}

void PLIST_col::set_color(int color) {
    TABNOT_col::set_color(color);
    change_cell_prefs([&](TABNOT_cell_prefs_t& p) {
        p.text_color = p.bottom_line_cfw[0] = p.right_line_cfw[0] = color;
    });
}

void PLIST_col::set_line_font(int font) {
    TABNOT_col::set_line_font(font);
    change_cell_prefs(
        [&](TABNOT_cell_prefs_t& p) { p.bottom_line_cfw[1] = p.right_line_cfw[1] = font; });
}

void PLIST_col::set_line_width(int width) {
    TABNOT_col::set_line_width(width);
    change_cell_prefs([&](TABNOT_cell_prefs_t& p) {
        p.text_density = p.bottom_line_cfw[2] = p.right_line_cfw[2] = width;
    });
}

void PLIST_col::process_move_layer(int layer) {
    TABNOT_col::process_move_layer(layer);
    // The prototype is a separate object reached by tag, so it has to be moved along explicitly.
    if (PLIST_cell* prototype = ask_prototype_cell()) prototype->process_move_layer(layer);
}

void PLIST_col::annotation_info(ANNOT_INFO_data_t* data) {
    TABNOT_col::annotation_info(data);
    const char* type = dynamic_cast<const PLIST_callout_col*>(this) ? "Callout"
                       : dynamic_cast<const PLIST_qty_col*>(this)   ? "Quantity"
                                                                    : "General";
    ANNOT_INFO_add_info_string(data, 3, "Column Type", type);
    ANNOT_INFO_add_blank_line(data);
    ANNOT_INFO_add_title(data, 3, "Column Preferences");
    HeldColPrefs prefs;
    ask_prefs(&prefs.record);
    ANNOT_INFO_add_info_string(data, 3, "Key Field", prefs.record.is_key_field ? "Yes" : "No");
    ANNOT_INFO_add_info_string(data, 3, "Protect Column Cells",
                               prefs.record.protect_cells ? "Yes" : "No");
    ANNOT_INFO_add_info_string(data, 3, "Default Text", default_string.c_str());
    ANNOT_INFO_add_blank_line(data);
    ANNOT_INFO_add_title(data, 3, "Preferences for News Cells in Column");
    const TABNOT_sort_data_t sort = ask_sort_data();
    // Index 0 means the column takes no part in sorting, which is how init_object leaves it.
    if (sort.sort_index != 0) {
        ANNOT_INFO_add_info_integer(data, 3, "Sort Order", sort.sort_index);
        ANNOT_INFO_add_info_string(data, 3, "Sort Direction",
                                   sort.sort_direction == 1 ? "Ascending" : "Descending");
    } else {
        ANNOT_INFO_add_info_string(data, 3, "Parts list does not sort on this column", "");
    }
}

void PLIST_col::implement_check_validity() {
    if (!PART_is_part_fully_loaded(GetOwningPart())) return;
    if (const PLIST_cell* prototype = ask_prototype_cell();
        prototype && prototype->GetOwningPart() != GetOwningPart())
        check_message("Cell prefs cell must be in the same part as column.");
    // Reads the stored flag directly, since ask_prefs would mask it for a quantity column.
    if (dynamic_cast<const PLIST_qty_col*>(this) && is_key_field)
        check_message("Quantity columns cannot be key column.");
}

TABNOT_col* PLIST_general_col::copy_object() {
    return CopyColumn<PLIST_general_col>(this, &PLIST_general_colFactory::object);
}

TABNOT_col* PLIST_qty_col::copy_object() {
    return CopyColumn<PLIST_qty_col>(this, &PLIST_qty_colFactory::object);
}

TABNOT_col* PLIST_callout_col::copy_object() {
    return CopyColumn<PLIST_callout_col>(this, &PLIST_callout_colFactory::object);
}

void PLIST_qty_col::implement_fixup_xfered_object() {
    // A parent occurrence left in another part after the transfer is dropped; without it the
    // column counts all members of a row and not just those below the occurrence.
    if (const OM::Object* occurrence = TAG_ask_pointer_of_tag(parent_occ);
        occurrence && occurrence->GetOwningPart() != GetOwningPart())
        store_parent_occ(NULL_TAG);
}

PLIST_col* PLIST_col_create(OM::ClassId cls, Tag owner, const PLIST_col_prefs_s* prefs,
                            double width) {
    if (OM::IsSubClass(cls, PLIST_general_colClassId))
        return PLIST_general_colFactory::object(owner, prefs, width);
    if (OM::IsSubClass(cls, PLIST_qty_colClassId))
        return PLIST_qty_colFactory::object(owner, prefs, width);
    if (OM::IsSubClass(cls, PLIST_callout_colClassId))
        return PLIST_callout_colFactory::object(owner, prefs, width);
    ERROR_internal("plist_col_definitions", __LINE__, "Invalid class for create a plist column");
}

PLIST_col* PLIST_col_change_class(PLIST_col* column, OM::ClassId cls) {
    if (column->GetClassId() == cls) return column;
    const OM::RollbackScope rollback;
    HeldColPrefs prefs;
    column->ask_prefs(&prefs.record);
    // The replacement is built from the old column's preferences and width while that column still
    // exists, then takes its place in the table before the old one is logged for deletion. Callers
    // must go on with the returned pointer.
    PLIST_col* replacement =
        PLIST_col_create(cls, column->GetTag(), &prefs.record, column->ask_width());
    if (TABNOT* table = column->ask_tabnote()) table->replace_col(column, replacement);
    UPDATE_log_object_to_delete(column->GetTag());
    return replacement;
}

}  // namespace Orvik
