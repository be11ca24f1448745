#pragma once
#include "table/no/ind/plist_prefs.hpp"
#include "table/no/ind/tabnot_col.hpp"

namespace Orvik {

class PLIST;
class PLIST_row;
class PLIST_cell;

// The column of a parts list: the default text its new cells start from, the key-field and
// protect-cells flags, and the prototype cell holding the preferences of new cells.
class PLIST_col : public TABNOT_col {
#include "table/no/ind/plist_col_om.inc"

public:
    // The initialisation the three concrete columns share.
    void init_object(Tag owner, const PLIST_col_prefs_s* prefs, double width);

    virtual void ask_prefs(PLIST_col_prefs_s* prefs) const;
    virtual void free_prefs(PLIST_col_prefs_s* prefs) const { PLIST_col_free_prefs(prefs); }
    virtual void set_prefs(const PLIST_col_prefs_s* prefs);
    virtual bool HasManualText() const;
    // A new text with the auto-data tokens replaced for the row.
    virtual TEXT_s* evaluate_auto_data(PLIST_row* row, const TEXT_s* text);
    // The text the cell of the row evaluates: a new copy unless a column changes it.
    virtual TEXT_s* override_cell_text(const TEXT_s* text, const PLIST_row* row) const;

    PLIST* ask_plist() const;
    bool is_key_column() const { return is_key_field; }
    const std::string& ask_default_string() const { return default_string; }
    PLIST_cell* ask_prototype_cell() const;
    // The cell of the row in this column; null when none.
    TABNOT_cell* ask_cell_of_row(const TABNOT_row* row) const;

    void set_display_data(const RM_display_data_t& data) override;
    void set_color(int color) override;
    void set_line_font(int font) override;
    void set_line_width(int width) override;
    void process_move_layer(int layer) override;
    void annotation_info(ANNOT_INFO_data_t* data) override;

protected:
    void implement_check_validity();

private:
    template <class Change>
    void change_cell_prefs(Change change);
};

// A general, quantity or callout column by class number (4000, 5000 or 6000; a subclass test in
// that order); any other class is an internal error.
PLIST_col* PLIST_col_create(OM::ClassId cls, Tag owner, const PLIST_col_prefs_s* prefs,
                            double width);
// The column itself when its class is already that one.
PLIST_col* PLIST_col_change_class(PLIST_col* column, OM::ClassId cls);
// "$=" replaced by the member's name (plain text, or through the token parser from version 61).
TEXT_s* PLIST_evaluate_col_auto_data(PLIST_col* column, PLIST_row* row, const TEXT_s* text,
                                     bool withReasons);

}  // namespace Orvik
