#pragma once
#include "table/no/ind/tabnot_array.hpp"
#include "trivex/math.hpp"

namespace Orvik {

class TABNOT_section;

// A row of a table: a body row, a header row or a shadow row of one section.
class TABNOT_row : public TABNOT_array {
#include "table/no/ind/tabnot_row_om.inc"

public:
    void init_object(Tag owner, double height);

    virtual TABNOT* ask_tabnote() const;
    virtual TABNOT_section* ask_section() const;
    // Null below 0 or beyond the list, and for a row in no list.
    virtual TABNOT_row* ask_relative_row(int offset) const;
    // Missing rows are made as copies of this one, at the end for offset >= 0, else in front;
    // the answer is the last one made. A row in no list gets nothing.
    virtual TABNOT_row* ask_relative_row_auto_expand(int offset);
    virtual TABNOT_row* ask_next() const { return ask_relative_row(1); }
    virtual TABNOT_row* ask_prev() const { return ask_relative_row(-1); }
    // Null without a section or outside it.
    virtual TABNOT_row* ask_relative_row_in_section(int offset) const;
    // -1, 0 or 1 by local index.
    virtual int compare_in_section(const TABNOT_row* other) const;
    // Header rows (both index -2) compare by header index.
    int compare(const TABNOT_array* other) const override;
    // Height and left border of a shadow row are its shadow parent's.
    virtual double ask_height() const;
    virtual void set_height(double height);
    virtual int ask_nm_cells() const { return ask_nm_items(); }
    virtual TABNOT_cell* ask_ith_cell(int index) const { return ask_ith_item(index); }
    virtual void insert_cell(int position, TABNOT_cell* cell) { insert_item(position, cell); }
    virtual TABNOT_cell* remove_cell(int position) { return remove_item(position); }
    virtual void replace_cell(const TABNOT_cell* old, TABNOT_cell* replacement) {
        replace_item(old, replacement);
    }
    virtual double ask_grid_y() const { return grid_y; }
    virtual void set_grid_y(double y) { store_grid_y(static_cast<float>(y)); }
    virtual void ask_header_line_display(int display[3]) const;
    virtual void set_header_line_display(const int display[3]);
    // The row's left border in section coordinates.
    virtual void ask_header_line(TABNOT_line_t* line) const;
    void ask_gline_endpoints(const TABNOT_section* section, Math::Point3& start,
                             Math::Point3& end) override;
    virtual bool is_header_row() const;
    // For a shadow row (its first cell a shadow cell), the row of the first cell's parent that
    // still exists; null for any other row.
    virtual TABNOT_row* ask_shadow_parent() const;
    // This row's shadow row in the section, found through its first cell; null when none.
    virtual TABNOT_row* ask_shadow(const TABNOT_section* section) const;
    virtual bool ask_has_resized() const { return has_resized; }
    // A new row of this row's class and height; cells are not copied.
    TABNOT_row* copy_object() override;
    virtual void init_update() { store_has_resized(false); }
    virtual int do_update();
    int update() override { return do_update(); }
    virtual int ask_local_index() const { return vla_local_index; }
    virtual void set_local_index(int index) { store_vla_local_index(index); }
    // Position among the table's header rows (of the shadow parent, if any); -2 when none.
    virtual int ask_header_index() const;
    void annotation_info(ANNOT_INFO_data_t* data) override;
    // The strike line of a struck-through row, then the left border line; codes -1, 8 and 3 of
    // the header-line display take the default's values. A blanked row of a plain table draws
    // nothing.
    virtual void display(TABNOT_section* section, void* draftData, const TRIVEX_matrix_t& matrix,
                         const TRIVEX_matrix_t& symbolMatrix, const int defaults[3], bool* drawn,
                         Tag occurrence);

    // The locked/deleted-row handling of plain tables; on other tables these do nothing and
    // answer false.
    // True when the row was removed for good.
    virtual bool HandleLockedDeletedRowMethod(Table::Note::LockedDeletedRowMethod method);
    virtual bool ResetDisplay();
    virtual bool BlankCells();
    virtual bool UnblankCells();

protected:
    void implement_check_validity();

private:
    // The list the row stands in (header rows or body rows) and its position there.
    struct Place {
        const OM::RefVla* list;
        int index;
        bool header;
    };
    bool find_place(const TABNOT* table, Place* place) const;
    TABNOT* ask_plain_table() const;
    bool set_cells_blanked(bool blanked);
};

// Swaps the two rows when the first comes later in their section.
void TABNOT_row_order_rows_in_section(TABNOT_row** first, TABNOT_row** second);

}  // namespace Orvik
