#pragma once
#include <cstddef>

#include "zentrak/text.hpp"

namespace Orvik::OM {
class Object;
}

// Preference records of tables, sections and cells. Lengths are in the units of the part holding
// the object, angles in radians. Texts are owned by the record and released with its free
// function. Every field starts at zero, and a record holding only zeros is a valid record.

enum TABNOT_header_location_t : int {
    TABNOT_HEADER_LOCATION_NONE = 0,
    TABNOT_HEADER_LOCATION_ABOVE = 1,
    TABNOT_HEADER_LOCATION_BELOW = 2,
};

enum TABNOT_overflow_direction_t : int {
    TABNOT_OVERFLOW_LEFT = 1,
    TABNOT_OVERFLOW_RIGHT = 2,
    TABNOT_OVERFLOW_NEXT_SHEET = 3,
    TABNOT_OVERFLOW_UP = 4,
    TABNOT_OVERFLOW_DOWN = 5,
};

// The section corner that sits at the section's origin.
enum TABNOT_attach_point_t : int {
    TABNOT_ATTACH_TOP_LEFT = 1,
    TABNOT_ATTACH_TOP_RIGHT = 2,
    TABNOT_ATTACH_BOTTOM_LEFT = 3,
    TABNOT_ATTACH_BOTTOM_RIGHT = 4,
};

enum TABNOT_zero_display_t : int {
    TABNOT_ZERO_DISPLAY_ZERO = 0,
    TABNOT_ZERO_DISPLAY_DASH = 1,
    TABNOT_ZERO_DISPLAY_EMPTY = 2,
};

// Horizontal and vertical justification share the numbers 1 to 3.
enum TABNOT_just_t : int {
    TABNOT_JUST_LEFT = 1,
    TABNOT_JUST_CENTER = 2,
    TABNOT_JUST_RIGHT = 3,
    TABNOT_JUST_TOP = 1,
    TABNOT_JUST_MIDDLE = 2,
    TABNOT_JUST_BOTTOM = 3,
};

// Line codes of text, cell lines and borders; the "of the entity" values take what the table's
// own display data has.
inline constexpr int TABNOT_COLOR_OF_ENTITY = -1;
// Line widths; also the density of text.
enum TABNOT_line_width_t : int {
    TABNOT_WIDTH_NORMAL = 0,
    TABNOT_WIDTH_HEAVY = 1,
    TABNOT_WIDTH_THIN = 2,
    TABNOT_WIDTH_OF_ENTITY = 3,
};
enum TABNOT_line_font_t : int {
    TABNOT_FONT_INVISIBLE = 0,
    TABNOT_FONT_SOLID = 1,
    TABNOT_FONT_DASHED = 2,
    TABNOT_FONT_PHANTOM = 3,
    TABNOT_FONT_CENTERLINE = 4,
    TABNOT_FONT_DOTTED = 5,
    TABNOT_FONT_LONG_DASHED = 6,
    TABNOT_FONT_DOTTED_DASHED = 7,
    TABNOT_FONT_OF_ENTITY = 8,
};

inline constexpr int TABNOT_MAX_FIT_METHODS = 8;

namespace Orvik::Table::Note {

enum LockedDeletedRowMethod : int {
    LockedDeletedRowMethodStrikeThrough = 1,
    LockedDeletedRowMethodBlank = 2,
    LockedDeletedRowMethodRemove = 3,
    LockedDeletedRowMethodOrdinary = 4,
};

// The border lines that a cell style's border colour, font and width apply to.
enum TableCellBorderLocation : int {
    TableCellBorderLocationAll = 0,
    TableCellBorderLocationLeft = 1,
    TableCellBorderLocationTop = 2,
    TableCellBorderLocationRight = 3,
    TableCellBorderLocationBottom = 4,
    TableCellBorderLocationMiddle = 5,
    TableCellBorderLocationCenter = 6,
};

enum DisplayContinuationNote : int {
    DisplayContinuationNoteNone = 0,
    DisplayContinuationNoteAbove = 1,
    DisplayContinuationNoteBelow = 2,
};

}  // namespace Orvik::Table::Note

struct TABNOT_section_prefs_t {
    int header_location{};     // TABNOT_header_location_t
    double max_height{};       // rows beyond it overflow into a further section
    int overflow_direction{};  // TABNOT_overflow_direction_t
    double overflow_spacing{};
    int attach_point{};  // TABNOT_attach_point_t
    bool use_double_width_border{};
    double border_width{};            // distance of the outer border from the section's outline
    int display_continuation_note{};  // Orvik::Table::Note::DisplayContinuationNote
    TEXT_s* continuation_note{};
};

// A line's colour, font and width.
enum { TABNOT_CFW_COLOR = 0, TABNOT_CFW_FONT = 1, TABNOT_CFW_WIDTH = 2 };

struct TABNOT_cell_prefs_t {
    int format{};  // TABNOT_format_t
    int precision{};
    bool is_a_formula{};
    int zero_display{};  // TABNOT_zero_display_t
    int text_font{};     // number in the part's font table
    double text_height{};
    double text_aspect_ratio{};
    int horiz_just{};  // TABNOT_just_t
    int vert_just{};   // TABNOT_just_t
    double text_angle{};
    double text_slant{};
    bool is_vertical{};
    // Set by a spreadsheet cell whose spreadsheet text has font style 3 or 4; cells do not store
    // it, copies carry it.
    bool ss_font_style_flag{};
    bool strikethru{};
    double line_space_factor{};
    double char_space_factor{};
    bool is_hidden{};
    int text_color{};    // -1 of the entity
    int text_density{};  // TABNOT_line_width_t
    int bottom_line_cfw[3]{};
    int right_line_cfw[3]{};
    int nm_fit_methods{};
    int fit_methods[TABNOT_MAX_FIT_METHODS]{};  // in the order they are tried; unused entries 0
    // Spreadsheet cells only.
    Orvik::OM::Object* referenced_spreadsheet{};
    int ss_sheet{};
    int ss_row{};
    int ss_col{};
    TEXT_s* prefix{};
    TEXT_s* suffix{};
    TEXT_s* formula_suffix{};  // expression appended to the formula
    TEXT_s* url{};
    bool is_protected{};
    int border_location{};  // Orvik::Table::Note::TableCellBorderLocation
    int border_color{};
    int border_font{};
    int border_width{};
};

namespace Orvik::Table::Note {

struct TabularNotePreferences {
    bool lock_contents{};
    bool lock_format{};
    int locked_deleted_row_method{};  // LockedDeletedRowMethod
    bool automatic_update{};
};

// The three records as builders hand them on; texts owned as in the embedded records.
struct AllPreferences {
    TABNOT_section_prefs_t section_prefs;
    TABNOT_cell_prefs_t cell_prefs;
    TabularNotePreferences tabular_note_prefs;
};

// Copies take the source first. The destination's texts are freed and it gets copies of its own;
// a record may be copied onto itself.
void CopyTabularNoteSectionPrefs(const TABNOT_section_prefs_t* source,
                                 TABNOT_section_prefs_t* destination);
void CopyTabularNoteCellPrefs(const TABNOT_cell_prefs_t* source, TABNOT_cell_prefs_t* destination);
void CopyTabularNotePrefs(const TabularNotePreferences* source,
                          TabularNotePreferences* destination);

}  // namespace Orvik::Table::Note

// Free the record's texts and leave them null; the rest of the record stays.
void TABNOT_section_free_prefs(TABNOT_section_prefs_t* prefs);
void TABNOT_cell_free_prefs(TABNOT_cell_prefs_t* prefs);

namespace Orvik::Table::Note {

// A cell and the part's root hold a cell's look under the same attribute names: one copy of
// those fields into a record. The fit methods, texts and borders are each holder's own.
template <class Holder>
void AskCellLookFields(const Holder& holder, TABNOT_cell_prefs_t* prefs) {
    prefs->format = holder.att_format();
    prefs->precision = holder.att_precision();
    prefs->is_a_formula = holder.att_is_a_formula();
    prefs->zero_display = holder.att_zero_display();
    prefs->text_font = holder.att_text_font();
    prefs->text_height = holder.att_text_height();
    prefs->text_aspect_ratio = holder.att_text_aspect_ratio();
    prefs->horiz_just = holder.att_horiz_just();
    prefs->vert_just = holder.att_vert_just();
    prefs->text_angle = holder.att_text_angle();
    prefs->text_slant = holder.att_text_slant();
    prefs->is_vertical = holder.att_is_vertical();
    prefs->strikethru = holder.att_strikethru();
    prefs->line_space_factor = holder.att_line_space_factor();
    prefs->char_space_factor = holder.att_char_space_factor();
    prefs->is_hidden = holder.att_is_hidden();
    prefs->text_color = holder.att_text_color();
    prefs->text_density = holder.att_text_density();
    for (int i = 0; i < 3; ++i) {
        prefs->bottom_line_cfw[i] = holder.att_bottom_line_cfw()[static_cast<std::size_t>(i)];
        prefs->right_line_cfw[i] = holder.att_right_line_cfw()[static_cast<std::size_t>(i)];
    }
    prefs->is_protected = holder.att_m_protected();
}

// A record that frees its texts on every path out of the scope holding it.
struct HeldSectionPrefs {
    TABNOT_section_prefs_t record{};
    HeldSectionPrefs() = default;
    HeldSectionPrefs(const HeldSectionPrefs&) = delete;
    HeldSectionPrefs& operator=(const HeldSectionPrefs&) = delete;
    ~HeldSectionPrefs() { TABNOT_section_free_prefs(&record); }
};
struct HeldCellPrefs {
    TABNOT_cell_prefs_t record{};
    HeldCellPrefs() = default;
    HeldCellPrefs(const HeldCellPrefs&) = delete;
    HeldCellPrefs& operator=(const HeldCellPrefs&) = delete;
    ~HeldCellPrefs() { TABNOT_cell_free_prefs(&record); }
};

}  // namespace Orvik::Table::Note
