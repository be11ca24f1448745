#pragma once
#include <array>
#include <string>
#include <vector>

#include "hostrel/entity.hpp"
#include "hostrel/transform.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/tabnot_context.hpp"
#include "table/no/ind/tabnot_creation_data.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "zentrak/tag_set.hpp"
#include "zentrak/text.hpp"

struct TABNOT_line_t;
struct TABNOT_eval_data_t;

namespace Orvik {

class TABNOT_row;
class TABNOT_col;
class TABNOT_cell;
class TABNOT_section;

// The tabular note: body rows, columns, header rows, the cells at their crossings and the
// sections in which the rows are drawn.
class TABNOT : public RM_displayable_entity {
#include "table/no/ind/tabnot_om.inc"

public:
    void init_object(Tag owner, const Math::Point3& origin, const TABNOT_section_prefs_t* prefs);
    void init_generic(Tag owner, const Math::Point3& origin, const TABNOT_section_prefs_t* prefs);
    void InitFromDataAndPreferences(Tag owner, const Table::TabularNoteData* data,
                                    const TABNOT_section_prefs_t* prefs);
    void InitFromTableCreationData(const Table::TableCreationData& data);

    // The record is zero-filled first; its continuation note is a new text owned by the record.
    virtual void ask_section_prefs(TABNOT_section_prefs_t* prefs) const;
    // The whole record is checked before anything is stored.
    virtual void set_section_prefs(const TABNOT_section_prefs_t* prefs);

    virtual int ask_start_row() const { return start_row; }
    virtual int ask_start_col() const { return start_col; }
    virtual void set_start_row(int row) { store_start_row(row); }
    virtual void set_start_col(int col) { store_start_col(col); }
    // The cell at an address of the oldest table format; null outside the grid.
    virtual TABNOT_cell* ask_cell_of_old_address(int oldRow, int oldCol) const;

    virtual int ask_nm_rows() const;
    virtual int ask_nm_cols() const;
    virtual int ask_nm_header_rows() const;
    virtual int ask_nm_sections() const;
    // Null outside 0..count-1.
    virtual TABNOT_row* ask_ith_row(int index) const;
    virtual TABNOT_col* ask_ith_col(int index) const;
    virtual TABNOT_row* ask_ith_header_row(int index) const;
    virtual TABNOT_section* ask_ith_section(int index) const;
    // Null for an empty list.
    virtual TABNOT_row* ask_first_row() const { return ask_ith_row(0); }
    virtual TABNOT_row* ask_last_row() const { return ask_ith_row(ask_nm_rows() - 1); }
    virtual TABNOT_col* ask_first_col() const { return ask_ith_col(0); }
    virtual TABNOT_col* ask_last_col() const { return ask_ith_col(ask_nm_cols() - 1); }
    virtual TABNOT_section* ask_first_section() const { return ask_ith_section(0); }

    // Position -1 appends. A bad position or an array of the wrong size is refused before
    // anything changes.
    virtual void add_row(int position, TABNOT_row* row);
    virtual void add_col(int position, TABNOT_col* col);
    virtual void remove_row(TABNOT_row* row);
    virtual void remove_rows(int count, TABNOT_row* const* rows);
    virtual void remove_col(TABNOT_col* col);
    virtual void replace_row(TABNOT_row* old, TABNOT_row* replacement);
    virtual void replace_col(TABNOT_col* old, TABNOT_col* replacement);
    // Row k goes to newIndexes[k]. Everything is checked before any row moves.
    virtual void reorder_rows(int count, const int* newIndexes, TABNOT_row* const* rows);
    virtual TABNOT_row* create_header_row(int position);
    virtual void add_header_row(int position, TABNOT_row* row);
    virtual void remove_header_row(TABNOT_row* row);
    virtual void add_section(TABNOT_section* section, int position);
    virtual void remove_section(TABNOT_section* section);
    virtual TABNOT_cell* create_cell(TABNOT_row* row, TABNOT_col* col);

    // Those of the first section; without one the origin is (0, 0, 0) and setting it does nothing.
    virtual Math::Point3 ask_origin() const;
    virtual void set_origin(const Math::Point3& origin);
    virtual double ask_horiz_border_space_factor() const { return horiz_border_space_factor; }
    virtual double ask_vert_border_space_factor() const { return vert_border_space_factor; }
    virtual void set_horiz_border_space_factor(double factor) {
        store_horiz_border_space_factor(static_cast<float>(factor));
    }
    virtual void set_vert_border_space_factor(double factor) {
        store_vert_border_space_factor(static_cast<float>(factor));
    }

    virtual void HideRow(TABNOT_row* row);
    virtual void UnhideRow(TABNOT_row* row);
    virtual void AskPreferences(Table::Note::TabularNotePreferences* prefs) const;
    // The whole record is checked before anything is stored.
    virtual void SetPreferences(const Table::Note::TabularNotePreferences* prefs);
    virtual void SetOutOfDate(bool outOfDate) { store_m_outOfDateFlag(outOfDate); }

    // Whole-table edits, each one rollback scope: every body row's height, every column's width.
    virtual void SetRowHeight(double height);
    virtual void SetColumnWidth(double width);
    // Every section gets the record (each checks the whole record before storing).
    virtual void SetSectionPreferences(const TABNOT_section_prefs_t* prefs);
    // Every cell of every row a section shows, and of every body row no section shows, gets a
    // copy of the record that keeps its own bottom and right lines; each is logged as an edit.
    virtual void SetCellPreferences(const TABNOT_cell_prefs_t* prefs);
    // The record's border colour, font and width (mask 1, 2, 4 choose which) on the lines of the
    // first section that its border location names.
    virtual void SetBorderPreferences(const TABNOT_cell_prefs_t* prefs, int mask);
    // Rows (columns) appended with the size, or removed from the end and logged for deletion,
    // until there are that many. A negative count or a size below 0 is refused before anything
    // changes.
    virtual void SetNumberOfRows(int count, double height);
    virtual void SetNumberOfCols(int count, double width);
    // The grid brought to the counts (new rows and columns of the customer-default initial
    // sizes), then the texts set row by row.
    virtual void UpdateCellContent(int rows, int cols, const std::vector<UString>& texts);
    // The body rows dealt out again over sections made, kept or removed to match the records.
    virtual void UpdateSections(int count, const Table::TableSectionData* data);
    // Every section's border lines and the cell lines it draws, in one array the record owns.
    virtual void ask_eval_data(TABNOT_eval_data_t* data) const;
    // Releases the record's lines and empties it.
    virtual void free_eval_data(TABNOT_eval_data_t* data) const;

    // The host's operations on the table as one entity: the table first, then every section.
    void set_display_data(const RM_display_data_t& data) override;
    void set_color(int color) override;
    void set_line_font(int font) override;
    void set_line_width(int width) override;
    void make_dependent_in_view(Tag view) override;
    bool remove_dependent_in_view(Tag view) override;
    void move_view_dependency(Tag fromView, Tag toView) override;
    // Every section; a call made while one runs returns at once.
    void process_blank() override;
    void process_unblank() override;
    void process_move_layer(int layer) override;
    virtual bool can_cut() const { return true; }
    virtual bool can_copy() const { return true; }
    // False as soon as a section has a leader.
    virtual bool can_save_as_template() const;
    bool is_displayable_in_part_nav(Tag node) override { return node == NULL_TAG; }
    char* ask_journal_class_name() override;
    JAM_naming_context_t* ask_sid_context() override;
    // 25 for a parts list, 37 for any other table.
    virtual int GetAutotestValidator() const;
    // Every row, column and cell, and every object a cell text names by "<%name>".
    virtual void AskPmiRefsToLoad(OM::TagSet* refs) const;
    void annotation_info(ANNOT_INFO_data_t* data) override;

    // The attached rules context's answers; without one the table is not rule based.
    virtual bool IsRuleBased() const;
    virtual void PreUpdate();
    virtual void PostUpdate();

    // The update cycle. The flags are the union of the items logged with the table.
    virtual int ask_update_flags() const;
    int update() override;
    // The host's update result: 1 updated, 0 not.
    virtual int do_update(int flags);
    // One full cycle at once.
    virtual void PerformUpdate();

    // Moves every section by the transform; columns and header rows, which the sections share,
    // are scaled once.
    virtual void transform(const ES_transform_t& transform);
    // Not moving: a copy in the table's part is transformed instead and handed out, its sections
    // after the first tied to the one before; moving, *copy becomes null.
    virtual void transform(const ES_transform_t& transform, bool move, TABNOT** copy);
    // Whether the table's sections draw more than their pen.
    virtual bool should_display() const { return true; }

    // Deals the body rows out to the sections, repeating the header rows in each; an attached
    // context may take it over. Without new sections the rows that do not fit stay in none.
    virtual void DoSplit(bool noNewSections);
    virtual void PartitionRows(bool noNewSections);
    // Around the rows placed in one section: the shadow rows of the header rows are added first.
    // The first row placed there is for subclasses; the plain table ignores it.
    virtual void on_pre_update_section(TABNOT_section* section, TABNOT_row* firstRow);
    virtual void on_post_update_section(TABNOT_section* section);
    // A section placed after the last one (at the origin for the first), appended, with the
    // look, matrix and column lines of the one before it and its origin tied to it.
    virtual TABNOT_section* create_continuation_section(const TABNOT_section_prefs_t* prefs);

protected:
    int implement_on_reference_deleted(OM::Object* deleted, const OM::AttributeId& attribute);
    void implement_fixup_xfered_object();
    void implement_prepare_for_xfer();
    void implement_check_validity();

private:
    void init_common(Tag partHolder, const TABNOT_section_prefs_t* prefs);
    // The customer defaults' sizes of new rows and columns, in the work part's units.
    static double ask_initial_row_height();
    static double ask_initial_col_width();
    void add_initial_grid(int nmRows, double rowHeight, int nmCols, double colWidth);
    Table::Context* ask_context() const;
    void check_insert(int position, int count, const OM::Object* array, int nmItems,
                      int expected) const;
    // A cell of version 61 made with the preferences, on the table's layer.
    TABNOT_cell* new_cell_on_layer(const TABNOT_cell_prefs_t* prefs);
    int ask_layer() const;
    void inherit_header_line_display(TABNOT_row* row, int position);
    // Refuses, with an internal error and before anything changes, an array that this or another
    // table lists among its rows, header rows or columns. A removed array is accepted again.
    void check_not_listed(const TABNOT_array* array) const;
    void renumber_rows(int from);
    void renumber_cols(int from);
};

}  // namespace Orvik
