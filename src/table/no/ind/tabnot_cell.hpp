#pragma once
#include <array>
#include <string>
#include <vector>

#include "orlith/annotation.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "zentrak/text.hpp"

namespace Orvik {

class TABNOT_row;
class TABNOT_col;
class TABNOT_section;

// One cell of a table: a parametric text with its own style, format, fit methods and lines.
// Shared: item j of body row i is the same cell as item i of column j.
class TABNOT_cell : public PMTEXT {
#include "table/no/ind/tabnot_cell_om.inc"

public:
    void init_object(Tag owner, int algorithmVersion, const TABNOT_cell_prefs_t* prefs);

    // The record's texts are new texts owned by the record; release them with free_prefs.
    virtual void ask_prefs(TABNOT_cell_prefs_t* prefs) const;
    // The angle is kept in [0, 2π) and at most TABNOT_MAX_FIT_METHODS fit methods are stored. A
    // record with a value out of an attribute's range is refused before anything is stored.
    virtual void set_prefs(const TABNOT_cell_prefs_t* prefs);
    virtual void free_prefs(TABNOT_cell_prefs_t* prefs) const;
    // Copies at most TABNOT_MAX_FIT_METHODS methods out and answers how many.
    virtual int ask_fit_methods(int methods[TABNOT_MAX_FIT_METHODS]) const;
    virtual void set_fit_methods(int count, const int* methods);

    // Texts handed out are new texts owned by the caller; setters copy what they are given, and
    // a null text is the empty text.
    virtual TEXT_s* ask_cell_text() const;
    // Fires "TABNOT_cell_edit_text_reason" once with the old text.
    virtual void set_cell_text(const TEXT_s* text);
    virtual void set_cell_text_dont_notify(const TEXT_s* text);
    virtual TEXT_s* ask_prefix() const;
    virtual void set_prefix(const TEXT_s* text);
    virtual TEXT_s* ask_suffix() const;
    virtual void set_suffix(const TEXT_s* text);
    virtual TEXT_s* ask_eval_string() const;
    virtual void set_eval_string(const TEXT_s* text);
    // Clears the cell text (the edit reason fires) and the eval string.
    virtual void erase();

    // Found through the objects that refer to the cell; null when none.
    virtual TABNOT_row* ask_row() const;
    virtual TABNOT_col* ask_col() const;
    virtual TABNOT_section* ask_section() const;
    virtual TABNOT* ask_tabnote() const;
    // The column offset comes first. Null when the cell has no row or column, or when the
    // neighbour does not exist; the auto-expanding form creates missing rows and columns.
    virtual TABNOT_cell* ask_relative_cell(int columnOffset, int rowOffset) const;
    virtual TABNOT_cell* ask_relative_cell_auto_expand(int columnOffset, int rowOffset);
    virtual TABNOT_cell* ask_relative_cell_in_section(int columnOffset, int rowOffset) const;
    // Puts the other cell in this cell's place in its row and column.
    virtual void replace_cell(TABNOT_cell* other);

    // Merge sets, as far as the grid's edits need them.
    virtual bool is_merge_child() const;
    virtual bool is_merge_parent() const;
    virtual TABNOT_cell* ask_merge_parent() const;
    virtual std::vector<TABNOT_cell*> ask_merged_cell_children() const;
    virtual void remove_from_merge_set_no_repair();

    // The sort order of row sorting on the eval strings: negative, zero or positive.
    virtual int compare(const TABNOT_cell* other) const;

    virtual void SetProtected(bool isProtected) { store_m_protected(isProtected); }
    virtual bool IsProtected() const { return m_protected; }
    // Called by the host when objects the cell text refers to changed: marks a plain table out
    // of date.
    virtual void UpdateOutOfDateStatus();

    // The display settings of the entity reach the cell's text and lines.
    void set_display_data(const RM_display_data_t& data) override;
    void set_color(int color) override;
    void set_line_font(int font) override;
    void set_line_width(int width) override;

protected:
    int implement_on_reference_deleted(OM::Object* deleted, const OM::AttributeId& attribute);
    void implement_check_validity();
    void implement_post_load();
};

}  // namespace Orvik

// The data of "TABNOT_cell_edit_text_reason". Listeners may read the old text but not keep it.
struct TABNOT_cell_edit_text_data_t {
    Orvik::TABNOT_cell* cell;
    const TEXT_s* old_text;
};
