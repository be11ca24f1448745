#pragma once
#include "table/no/ind/tabnot_array.hpp"

// A column's part in row sorting: its priority as a key (0: no key, lower first) and its
// direction (1 descending).
struct TABNOT_sort_data_t {
    int sort_index;
    int sort_direction;
};

namespace Orvik {

// A column of a table: one cell per body row, its width and its sort key.
class TABNOT_col : public TABNOT_array {
#include "table/no/ind/tabnot_col_om.inc"

public:
    void init_object(Tag owner, double width);

    virtual TABNOT* ask_tabnote() const;
    // Null without a table, outside it, and for a column the table does not list.
    virtual TABNOT_col* ask_relative_col(int offset) const;
    // Missing columns are made as copies of this one, at the end for offset >= 0, else in
    // front; the answer is the last one made.
    virtual TABNOT_col* ask_relative_col_auto_expand(int offset);
    virtual TABNOT_col* ask_next() const { return ask_relative_col(1); }
    virtual TABNOT_col* ask_prev() const { return ask_relative_col(-1); }
    virtual double ask_width() const;
    virtual void set_width(double width);
    virtual int ask_nm_cells() const { return ask_nm_items(); }
    virtual TABNOT_cell* ask_ith_cell(int index) const { return ask_ith_item(index); }
    virtual void insert_cell(int position, TABNOT_cell* cell) { insert_item(position, cell); }
    virtual TABNOT_cell* remove_cell(int position) { return remove_item(position); }
    virtual void replace_cell(const TABNOT_cell* old, TABNOT_cell* replacement) {
        replace_item(old, replacement);
    }
    virtual TABNOT_sort_data_t ask_sort_data() const { return {sort_index, sort_direction}; }
    virtual void set_sort_data(const TABNOT_sort_data_t& data);
    virtual double ask_grid_x() const { return grid_x; }
    virtual void set_grid_x(double x) { store_grid_x(static_cast<float>(x)); }
    // The column's top border in section coordinates.
    virtual void ask_header_line(TABNOT_line_t* line) const;
    // The top border line with the section's header-line display for the column; codes -1, 8
    // and 3 take the default's values.
    virtual void display(TABNOT_section* section, void* draftData, const int defaults[3],
                         bool* drawn, Tag occurrence);
    void ask_gline_endpoints(const TABNOT_section* section, Math::Point3& start,
                             Math::Point3& end) override;
    virtual bool ask_has_resized() const { return has_resized; }
    // A new column of this column's width; cells are not copied.
    TABNOT_col* copy_object() override;
    virtual void init_update() { store_has_resized(false); }
    virtual int do_update();
    int update() override { return do_update(); }
    void annotation_info(ANNOT_INFO_data_t* data) override;

protected:
    void implement_check_validity();
};

// Swaps the two columns when the first comes later.
void TABNOT_col_order_cols(TABNOT_col** first, TABNOT_col** second);

}  // namespace Orvik
