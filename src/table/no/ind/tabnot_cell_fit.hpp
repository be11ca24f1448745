#pragma once
// The fit methods a forced cell update runs on the eval string, and the tests they share.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "zentrak/text.hpp"

namespace Orvik {

class TABNOT_cell;

// A text's height and width as the cell's lettering measures it.
struct TABNOT_text_size_t {
    double height = 0.0;
    double width = 0.0;
};

// What one forced update hands from fit method to fit method.
struct TABNOT_fit_state_t {
    bool fitted = false;
    // The "#" row may still replace a text that does not fit.
    bool fallbackAllowed = true;
    // The sizes of the eval string as the method just run left it, with the lettering it left,
    // when it measured them last: a later test of that text need not measure it again.
    std::optional<TABNOT_text_size_t> measured;
};

// The cell's row height and column width are both larger than 1e-6 in absolute value.
bool TABNOT_cell_has_size(const TABNOT_cell* cell);
// The border space between text and lines: vertical, and horizontal (by the aspect ratio).
double TABNOT_cell_vert_space(const TABNOT_cell* cell);
double TABNOT_cell_horiz_space(const TABNOT_cell* cell);
// The eval string against the cell's size (a merge parent's whole range), the border space
// counted `factor` times.
bool TABNOT_cell_fits_height(const TABNOT_cell* cell, double factor);
bool TABNOT_cell_fits_width(const TABNOT_cell* cell, double factor);
bool TABNOT_cell_fits(const TABNOT_cell* cell, double factor);
// The eval string's sizes, as those tests measure them.
TABNOT_text_size_t TABNOT_cell_eval_size(const TABNOT_cell* cell);
// The same for a text of the given sizes.
bool TABNOT_cell_text_fits(const TABNOT_cell* cell, TABNOT_text_size_t text, double factor);
bool TABNOT_cell_text_fits_height(const TABNOT_cell* cell, TABNOT_text_size_t text, double factor);
// TABNOT_cell_fits, the eval string's sizes kept in the state.
bool TABNOT_cell_fits_kept(const TABNOT_cell* cell, double factor, TABNOT_fit_state_t* state);
bool TABNOT_cell_has_fit_method(const TABNOT_cell* cell, int method);

// Byte offsets at which the code points of a UTF-8 text start; a byte that starts no
// well-formed sequence is a code point of its own, as the host counts characters.
std::vector<std::size_t> TABNOT_code_point_starts(std::string_view text);
// The same into `starts` (emptied first), for a caller that goes line after line.
void TABNOT_code_point_starts(std::string_view text, std::vector<std::size_t>& starts);
char32_t TABNOT_code_point_at(std::string_view text, std::size_t start, std::size_t end);

// The methods by number: 1 overwrite border, 2 auto size text, 3 wrap, 4 abbreviate, 5 remove
// spaces, 6 auto size row, 7 auto size column, 8 truncate.
void TABNOT_cell_overwrite_border(TABNOT_cell* cell, TABNOT_fit_state_t* state);
void TABNOT_cell_auto_size_text(TABNOT_cell* cell, TABNOT_fit_state_t* state);
void TABNOT_cell_wrap(TABNOT_cell* cell, TABNOT_fit_state_t* state);
void TABNOT_cell_abbreviate(TABNOT_cell* cell, TABNOT_fit_state_t* state);
void TABNOT_cell_remove_spaces(TABNOT_cell* cell, TABNOT_fit_state_t* state);
void TABNOT_cell_auto_size_row(TABNOT_cell* cell, TABNOT_fit_state_t* state);
void TABNOT_cell_auto_size_col(TABNOT_cell* cell, TABNOT_fit_state_t* state);
void TABNOT_cell_truncate(TABNOT_cell* cell, TABNOT_fit_state_t* state);

}  // namespace Orvik

// Breaks each line of the text that is wider than `width` (the border space counted `factor`
// times, measured with the cell's lettering) at its last blank before the longest fitting start,
// or after that start when it has none; with cutOff the text ends after that start instead. At
// least one character of a line is kept. Nothing happens unless height and width both exceed
// 1e-6 in absolute value. The text is replaced by a new one; the old one is freed. A caller that
// has measured the whole text with the cell's lettering gives its width: a text of one line is
// not measured whole again.
void TABNOT_add_wrap_data(const Orvik::TABNOT_cell* cell, TEXT_s** text, double height,
                          double width, bool cutOff, double factor,
                          std::optional<double> wholeWidth = std::nullopt);
// Every BEL and VT of the text becomes a blank; the text is replaced as above.
void TABNOT_remove_wrap_data(TEXT_s** text);
