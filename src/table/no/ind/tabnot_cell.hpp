#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orlith/annotation.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "zentrak/text.hpp"

struct TABNOT_cell_eval_data_t;
struct TABNOT_line_t;

namespace Orvik {

class TABNOT_row;
class TABNOT_col;
class TABNOT_section;
class TABNOT_shadow_cell;

// One cell of a table: a parametric text with its own style, format, fit methods and lines.
// Shared: item j of body row i is the same cell as item i of column j.
class TABNOT_cell : public PMTEXT {
#include "table/no/ind/tabnot_cell_om.inc"

public:
    void init_object(Tag owner, int algorithmVersion, const TABNOT_cell_prefs_t* prefs);
    // init_object of a record that has passed check_prefs already.
    void init_object_of_checked_prefs(Tag owner, int algorithmVersion,
                                      const TABNOT_cell_prefs_t* prefs);

    // The record's texts are new texts owned by the record; release them with free_prefs.
    virtual void ask_prefs(TABNOT_cell_prefs_t* prefs) const;
    // The angle is kept in [0, 2π) and at most TABNOT_MAX_FIT_METHODS fit methods are stored. A
    // record with a value out of an attribute's range is refused before anything is stored.
    virtual void set_prefs(const TABNOT_cell_prefs_t* prefs);
    // The range checks of TABNOT_cell::set_prefs: raises as it would, stores nothing. They read
    // only the record's values, so one record passes or fails them for every cell alike.
    void check_prefs(const TABNOT_cell_prefs_t* prefs) const;
    // TABNOT_cell::set_prefs of a record that has passed its range checks already: the checks read
    // only the record's values (a shadow cell stores its header's record three times).
    void set_checked_prefs(const TABNOT_cell_prefs_t* prefs);
    // set_prefs of the record from's ask_prefs gives, its values read straight from from's
    // members; false, and nothing stored, for a cell whose record would not hold its values as
    // they are (an angle outside [0, 2π), a text with a NUL, too many fit methods or one unknown).
    bool take_prefs_of(const TABNOT_cell& from);
    virtual void free_prefs(TABNOT_cell_prefs_t* prefs) const;
    // What an update reads of the record, as ask_prefs answers it; a plain cell's are read from
    // its members, without the record's texts.
    struct UpdatePrefs {
        bool is_hidden = false;
        bool strikethru = false;
        int nm_fit_methods = 0;
        int fit_methods[TABNOT_MAX_FIT_METHODS]{};
    };
    UpdatePrefs ask_update_prefs() const;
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
    // The bytes ask_eval_string answers, read in place for a plain cell whose string holds no
    // symbol to bring up to date; otherwise `held` keeps the new text the view is of.
    std::string_view ask_eval_string_view(TEXT_owned_t& held) const;
    virtual void set_eval_string(const TEXT_s* text);
    // Clears the cell text (the edit reason fires) and the eval string.
    virtual void erase();

    // Found through the objects that refer to the cell; null when none.
    virtual TABNOT_row* ask_row() const;
    virtual TABNOT_col* ask_col() const;
    virtual TABNOT_section* ask_section() const;
    virtual TABNOT* ask_tabnote() const;
    // The shadow cell that repeats this cell in the section; null when none.
    virtual TABNOT_shadow_cell* ask_shadow(const TABNOT_section* section) const;
    // The column offset comes first. Null when the cell has no row or column, or when the
    // neighbour does not exist; the auto-expanding form creates missing rows and columns.
    virtual TABNOT_cell* ask_relative_cell(int columnOffset, int rowOffset) const;
    virtual TABNOT_cell* ask_relative_cell_auto_expand(int columnOffset, int rowOffset);
    virtual TABNOT_cell* ask_relative_cell_in_section(int columnOffset, int rowOffset) const;
    // Puts the other cell in this cell's place in its row and column.
    virtual void replace_cell(TABNOT_cell* other);

    // Merge sets. A merge parent lists its children; a cell is never both parent and child.
    virtual bool is_merge_child() const;
    virtual bool is_merge_parent() const;
    virtual TABNOT_cell* ask_merge_parent() const;
    virtual std::vector<TABNOT_cell*> ask_merged_cell_children() const;
    // Without any check: a parent loses its children, a child leaves its parent's list.
    virtual void remove_from_merge_set_no_repair();
    // First and last row and column of the cell and its children; all null when none has both.
    virtual void ask_merge_cell_limits(TABNOT_row** firstRow, TABNOT_row** lastRow,
                                       TABNOT_col** firstCol, TABNOT_col** lastCol) const;
    // What keeps this cell from becoming a child of the parent (a TABNOT_merge_code_t bit), or 0.
    virtual int test_merge_child_validity(const TABNOT_cell* parent) const;
    // Both answer a TABNOT_merge_code_t code; a code other than 0 changes the children not at
    // all, though the repair it went through may have. The repair runs at most four passes and
    // mends codes 1, 2, 4 and 8 only. A proposed list holding a cell marked is_temp_merge_child
    // is temporary: its repair neither unmerges another set nor erases a text, so the cells that
    // overwrite border spills over are marked before they are added (and again after, since a
    // committed list clears the mark).
    virtual int add_merge_children(int count, TABNOT_cell* const* cells);
    virtual int remove_merge_children(int count, TABNOT_cell* const* cells);
    // A parent's set is dissolved; a child dissolves its parent's; other cells are left alone.
    virtual void unmerge();
    // For a merge parent: temporary children are dropped and the rest validated; a set that was
    // changed or is not valid is dissolved and, when the repair mends it, made again.
    virtual void update_merge_children();

    // The sort order of row sorting on the eval strings: negative, zero or positive.
    virtual int compare(const TABNOT_cell* other) const;
    // The same rule on the two cells' formatted texts without prefix and suffix.
    virtual int compare_formatted_text(const TABNOT_cell* other) const;

    // What the cell shows, a new text owned by the caller: its text resolved, evaluated when the
    // cell is a formula (else resolved once more when references remain), formatted, and with
    // affixes between its prefix and suffix.
    virtual TEXT_s* ask_formatted_text(bool withAffixes) const;
    // Its bytes, the steps joined without host texts between them (the cell's own steps, which
    // no class of cell replaces); the text ends where these would at a NUL.
    std::string ask_formatted_utf8(bool withAffixes) const;
    // The eval string from ask_formatted_text with affixes, attribute numbers written with "%f";
    // kept as it was while the text's references do not resolve.
    virtual void init_eval_string();
    // Takes the text over and answers the evaluated one: its value as "%f", "0.0" for a blank
    // text or a formula that cannot be made, the text itself when it has no value.
    virtual TEXT_s* evaluate_formula(TEXT_s* text) const;
    // The text resolved as if it were this cell's own, by a temporary parametric text that
    // carries the cell's name meanwhile.
    virtual UString EvaluateString(const UString& numberFormat, const UString& text) const;
    // A new text; the given one stays the caller's.
    virtual TEXT_s* format_text(const TEXT_s* text) const;
    std::string format_utf8(std::string_view text) const;
    // For the attribute-format reason: numbers of attributes are written with "%f".
    static int GetAttributeFormatCb(int reason, const void* input, UString* output);

    // Parametric-text hooks. A quoted attribute reference "\"<Wtitle@object>\"" becomes an
    // attribute-reference token; every other token is the base's.
    std::unique_ptr<TC_PARSE_token_t> CreateToken(
        const char* source, std::unique_ptr<TC_PARSE_token_t> token) const override;
    // The section's tag; 0 without one.
    Tag GetParentObject() const override;
    // After a part merge: symbol data from the raw text reach the eval string, and a text naming
    // a unified user symbol has its table updated.
    void PostProcessMerge() override;
    // Whether the text names an image, or a user symbol.
    virtual bool DoesCellReferenceImage() const;
    bool DoesCellReferenceCustomSymbol() const;
    // The eval string with each symbol and image token replaced by the next one of its kind in
    // the raw text, as the text's version writes it; the first line when anything was replaced,
    // else a copy of the eval string. A new text.
    virtual TEXT_s* UpdateSymbolTokenDataInCell() const;
    // The font map is indexed by old font number - 1; a mapped font that is not one of the
    // part's fonts, or a font outside the map, leaves the font alone.
    virtual void MapCellTextFontPostMerge(const int* fontMap, int count);
    // A blank line, the texts at level 3, then the preferences.
    void annotation_info(ANNOT_INFO_data_t* data) override;
    virtual bool can_copy() const { return true; }
    virtual bool can_cut() const { return true; }
    virtual bool can_paste_over() const { return true; }

    virtual void SetProtected(bool isProtected) { store_m_protected(isProtected); }
    virtual bool IsProtected() const { return m_protected; }
    // Called by the host when objects the cell text refers to changed: marks a plain table out
    // of date.
    virtual void UpdateOutOfDateStatus();

    // The update of one cycle: produces the eval string at most once between init_update calls.
    virtual void init_update();
    virtual bool should_update() const;
    // The union of the items logged with the cell; without any, the forced-update bit when the
    // table updates automatically.
    virtual int ask_update_flags() const;
    // The cell logged by itself: updates it and logs what its size change needs.
    OM::UpdateResult update() override;
    // Fit methods run only on a forced update. The host's update result: 1 updated, 0 not.
    virtual OM::UpdateResult do_update(bool forced);
    // init_update and then do_update(true) of a plain cell, for a table's cycle in which nothing
    // between the two can see the cell: the mark is not set back and set again, so it is stored
    // (and recorded for undo) only where it ends changed.
    OM::UpdateResult update_from_reset();

    // The display settings of the entity reach the cell's text and lines.
    void set_display_data(const RM_display_data_t& data) override;
    void set_color(int color) override;
    void set_line_font(int font) override;
    void set_line_width(int width) override;

    // Geometry in the section's plane: y = 0 at the section's top, decreasing downwards. With
    // merged set, a merge parent answers for its whole merge range.
    // The top-left corner.
    virtual void ask_origin(bool merged, Math::Point3* origin) const;
    // (height, width).
    virtual void ask_cell_sizes(bool merged, double* height, double* width) const;
    // Left x, bottom y, right x, top y.
    virtual void ask_corners(bool merged, double corners[4]) const;
    // The size of the text's box, of the eval string when text is null. Rotated answers the
    // axis-parallel box around the box turned by the text's angle (a quarter turn for vertical
    // text).
    virtual void ask_text_sizes(const TEXT_s* text, bool rotated, double* height,
                                double* width) const;
    // A header cell answers its shadow's text position in the table's first section. Storing the
    // text position is not an edit of the part.
    virtual void ask_eval_data(TABNOT_cell_eval_data_t* data);
    virtual void free_eval_data(TABNOT_cell_eval_data_t* data) const;
    virtual double ask_horiz_border_space_factor() const;
    virtual double ask_vert_border_space_factor() const;
    // Entity colour, font and width stand in for the codes -1, 8 and 3 of the cell's own lines
    // and text. The first matrix carries the section's origin, the second goes to the text's
    // symbol settings; occurrence 0 is the prototype itself.
    virtual void display(void* draftingData, const TRIVEX_matrix_t& originMatrix,
                         const TRIVEX_matrix_t& symbolMatrix, const int entityCfw[3], bool* drawn,
                         unsigned int occurrence);
    // The bottom and right lines; members of a merge set draw only the range's outer lines.
    virtual void display_borders(void* draftingData, const int entityCfw[3], bool* drawn,
                                 unsigned int occurrence);

private:
    // ask_formatted_utf8's steps after the resolution, on its resolved text.
    std::string formatted_utf8_of(std::string_view resolved, bool withAffixes) const;
    // do_update; with fromReset, as if init_update had just set the mark back.
    OM::UpdateResult run_update(bool forced, bool fromReset);
    // The record's values narrowed to the members' types, and their range checks.
    struct Look;
    void store_look(const Look& look);

protected:
    // A new cell's entity in the owner's part: named, of the algorithm version, drawn wherever
    // its table is.
    void init_cell_entity(Tag owner, int algorithmVersion);

    int implement_on_reference_deleted(OM::Object* deleted, const OM::AttributeId& attribute);
    void implement_check_validity();
    void implement_post_load();
};

}  // namespace Orvik

// What a cell hands to drawing and listing, zero-filled by ask_eval_data.
struct TABNOT_cell_eval_data_t {
    double text_position[3];
    bool is_associative;
    bool draw_bottom_line;
    bool draw_right_line;
};

// The row and column of the cell, told by a walk over a body row's cells (item j of a plain body
// row is the cell of column j): the row, column, section and table the cell's update asks for next
// are found from them, without asking the store for the cell's referrers. They hold while no link
// changes.
void TABNOT_cell_note_place(const Orvik::TABNOT_cell* cell, Orvik::TABNOT_row* row,
                            Orvik::TABNOT_col* col);
// Computes the cell's text anchor and stores it as its text position.
void TABNOT_compute_cell_text_origin(Orvik::TABNOT_cell* cell);
// A cell's bottom and right lines from its top-left corner and size.
void TABNOT_cell_ask_bottom_line(const Orvik::Math::Point3& origin, double height, double width,
                                 TABNOT_line_t* line);
void TABNOT_cell_ask_right_line(const Orvik::Math::Point3& origin, double height, double width,
                                TABNOT_line_t* line);

// The data of "TABNOT_cell_post_update_reason". A listener may set the replacement text, which
// the cell then owns.
struct TABNOT_cell_post_update_data_t {
    Orvik::TABNOT_cell* cell;
    TEXT_s* replacement;
};

// Merge validity codes, bits; 0 is valid.
enum TABNOT_merge_code_t {
    TABNOT_MERGE_NOT_RECTANGLE = 0x1,
    TABNOT_MERGE_OTHER_SECTION = 0x2,
    TABNOT_MERGE_CHILD_HAS_TEXT = 0x4,
    // The parent is a merge child, or a child belongs to another parent or is one itself.
    TABNOT_MERGE_OTHER_PARENT = 0x8,
    TABNOT_MERGE_KEY_COLUMN = 0x100,
};

// The lowest and highest row and column (by compare) of the cells that have both; all four
// null when none has.
void TABNOT_cell_ask_limits(int count, const Orvik::TABNOT_cell* const* cells,
                            Orvik::TABNOT_row** firstRow, Orvik::TABNOT_row** lastRow,
                            Orvik::TABNOT_col** firstCol, Orvik::TABNOT_col** lastCol);

// The data of "TABNOT_cell_edit_text_reason". Listeners may read the old text but not keep it.
struct TABNOT_cell_edit_text_data_t {
    Orvik::TABNOT_cell* cell;
    const TEXT_s* old_text;
};

namespace Orvik {
// The text compare_formatted_text compares for the cell: its formatted text without prefix and
// suffix, control sequences and "$x" pairs dropped, trailing blanks cut.
std::string TABNOT_cell_ask_comparison_text(const TABNOT_cell* cell);
}  // namespace Orvik
