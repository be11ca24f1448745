#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "trivex/math.hpp"
#include "zentrak/tag.hpp"

// Text measurement of the annotation library.
//
// The face is one proportional sans-serif for every font number. A character's advance is its
// width from a fixed table (in thousandths of the nominal character width, height x aspect
// ratio) for printable ASCII and 600 for any other code point; control characters (below U+0020
// and U+007F) and control sequences "<...>" within a line have no width. Adjacent measured
// characters are further apart by 0.1 x char space factor x height x aspect ratio. A line's width
// is thus linear in height and in aspect ratio.
//
// Lines: every entry of the list is a line, and a line feed inside an entry starts a new line (a
// line feed ending an entry, or followed only by control characters, does not add one). With n
// lines the box height is n x height + (n - 1) x line space factor x height / 2, so lines stand (1
// + line space factor / 2) x height apart; the box width is the widest line's.

// Lettering of the text.
struct TC_DRAFT_text_data_t {
    int font = 0;
    double height = 0.0;        // character height
    double aspect_ratio = 0.0;  // character width over height
    double angle = 0.0;         // radians
    double slant = 0.0;
    double line_space_factor = 0.0;
    double char_space_factor = 0.0;
    int horiz_just = 1;  // 1 left, 2 centre, 3 right
    Orvik::Math::Point3 position;
};

// The annotation the text belongs to and how it is shown.
struct TC_DRAFT_symbol_data_t {
    TRIVEX_matrix_t matrix = TRIVEX_identity_matrix();
    double frame_size = 0.0;
    Tag annotation = NULL_TAG;
    Tag part = NULL_TAG;
    int algorithm_version = 0;
    bool grey = false;
    bool fill_arrowheads = false;
    double arrow_fill_distance = 0.0;
};

struct TC_DRAFT_settings_t {
    TC_DRAFT_text_data_t text;
    TC_DRAFT_symbol_data_t symbol;
    bool initialised = false;  // between TC_DRAFT_init_settings and TC_DRAFT_free_settings
};

struct TC_text_box_t {
    double width = 0.0;
    double height = 0.0;
};

void TC_DRAFT_init_settings(const TC_DRAFT_symbol_data_t& symbolData,
                            const TC_DRAFT_text_data_t& textData, TC_DRAFT_settings_t* settings);
// The unrotated box of the lines. Settings not initialised raise an internal error.
void TC_calc_text_box(const std::vector<std::string>& lines, const TC_DRAFT_settings_t& settings,
                      TC_text_box_t* box);
// The box of a list holding the one entry, without making the list.
void TC_calc_text_box_of_entry(std::string_view entry, const TC_DRAFT_settings_t& settings,
                               TC_text_box_t* box);
// Whether every box TC_calc_text_box gives with these settings, whatever the lines, is measured
// (no box is pinned) and finite: the settings are initialised and the lettering's height, aspect
// ratio and character spacing are finite and small enough that no line's width overflows.
bool TC_text_box_is_finite(const TC_DRAFT_settings_t& settings);
void TC_DRAFT_free_settings(TC_DRAFT_settings_t* settings);
// Frees the settings it points at when it goes, on every path.
struct TC_DRAFT_settings_free_t {
    void operator()(TC_DRAFT_settings_t* settings) const { TC_DRAFT_free_settings(settings); }
};
using TC_DRAFT_settings_owner_t = std::unique_ptr<TC_DRAFT_settings_t, TC_DRAFT_settings_free_t>;

// The lines of the list as the box counts them, split at line feeds, into `split` (emptied
// first), for a caller that splits text after text.
void TC_split_text_lines(const std::vector<std::string>& lines,
                         std::vector<std::string_view>& split);

// One measured character of a line: its bytes and where it starts along the line, from the
// line's start, in the box's units.
struct TC_glyph_t {
    std::size_t offset = 0;  // first byte in the line
    std::size_t length = 0;  // bytes
    double x = 0.0;
    double advance = 0.0;
};
// The measured characters of one line in order; characters and sequences without width are left
// out. The last one ends at the line's width in the box (pins aside).
std::vector<TC_glyph_t> TC_ask_line_glyphs(std::string_view line,
                                           const TC_DRAFT_settings_t& settings);
// The same into `glyphs` (emptied first), for a caller that measures line after line.
void TC_ask_line_glyphs(std::string_view line, const TC_DRAFT_settings_t& settings,
                        std::vector<TC_glyph_t>& glyphs);

// Whenever the lines measured, joined by line feeds as split above, equal `text`, the box is
// exactly this one whatever the settings. Pins last until the session resets.
void TC_pin_text_box_for_test(const char* text, double width, double height);
