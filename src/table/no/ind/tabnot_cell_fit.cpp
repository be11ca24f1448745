// What the fit methods share: the fit tests against the cell's size and the wrap data that
// breaks or cuts a text to a width.
#include "table/no/ind/tabnot_cell_fit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_geometry.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"

namespace Orvik {

namespace {

constexpr double kSizeTolerance = 1e-6;
// A halving search over n characters measures about 2 log2(n) times; the cap only ends a search
// that measurements not growing with the length would keep going.
constexpr int kMaxSearchPasses = 128;

struct Size {
    double height = 0.0;
    double width = 0.0;
};

Size CellSize(const TABNOT_cell* cell) {
    Size size;
    cell->ask_cell_sizes(true, &size.height, &size.width);
    return size;
}

// The border spaces each way, as TABNOT_cell_vert_space and TABNOT_cell_horiz_space give them
// (the cell's factors are its table's), the table found once for both.
struct Spaces {
    double vert = 0.0;
    double horiz = 0.0;
};
Spaces BorderSpaces(const TABNOT_cell* cell) {
    const TABNOT* table = cell->ask_tabnote();
    const double vert = table ? table->ask_vert_border_space_factor() : 0.0;
    const double horiz = table ? table->ask_horiz_border_space_factor() : 0.0;
    return {vert * cell->att_text_height(),
            horiz * cell->att_text_height() * cell->att_text_aspect_ratio()};
}

Size TextSize(const TABNOT_cell* cell, const TEXT_s* text) {
    Size size;
    cell->ask_text_sizes(text, true, &size.height, &size.width);
    return size;
}

// The length of the UTF-8 sequence at `at`; a byte that starts none is one character.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 1;
    if (length == 1 || at + length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
    return length;
}

// The longest start of a line of `length` characters that fits, by halving the step; at least
// one character, at most the line.
template <class Fits>
std::size_t LongestFittingStart(std::size_t length, Fits fits) {
    const auto limit = static_cast<long long>(length);
    long long n = limit;
    long long previous = 0;
    long long lastStep = -(n / 2);
    for (int pass = 0; pass < kMaxSearchPasses; ++pass) {
        const long long direction = fits(static_cast<std::size_t>(n)) ? 1 : -1;
        long long step = std::llabs(n - previous) * direction / 2;
        if (step == 0) step = direction;
        if (lastStep == -1 && step == 1) break;
        if (n + step < 1) {
            n = 1;
            break;
        }
        previous = n;
        lastStep = step;
        n = std::min(n + step, limit);
    }
    return static_cast<std::size_t>(n);
}

}  // namespace

bool TABNOT_cell_has_size(const TABNOT_cell* cell) {
    const TABNOT_row* row = cell->ask_row();
    const TABNOT_col* col = cell->ask_col();
    return row && col && std::abs(row->ask_height()) > kSizeTolerance &&
           std::abs(col->ask_width()) > kSizeTolerance;
}

double TABNOT_cell_vert_space(const TABNOT_cell* cell) {
    return cell->ask_vert_border_space_factor() * cell->att_text_height();
}

double TABNOT_cell_horiz_space(const TABNOT_cell* cell) {
    return cell->ask_horiz_border_space_factor() * cell->att_text_height() *
           cell->att_text_aspect_ratio();
}

bool TABNOT_cell_fits_height(const TABNOT_cell* cell, double factor) {
    const Size text = TextSize(cell, nullptr);
    return TABNOT_cell_text_fits_height(cell, {text.height, text.width}, factor);
}

bool TABNOT_cell_text_fits_height(const TABNOT_cell* cell, TABNOT_text_size_t text, double factor) {
    return text.height + TABNOT_cell_vert_space(cell) * factor <
           CellSize(cell).height + kSizeTolerance;
}

bool TABNOT_cell_fits_width(const TABNOT_cell* cell, double factor) {
    return TextSize(cell, nullptr).width + TABNOT_cell_horiz_space(cell) * factor <
           CellSize(cell).width + kSizeTolerance;
}

bool TABNOT_cell_fits(const TABNOT_cell* cell, double factor) {
    return TABNOT_cell_text_fits(cell, TABNOT_cell_eval_size(cell), factor);
}

TABNOT_text_size_t TABNOT_cell_eval_size(const TABNOT_cell* cell) {
    const Size text = TextSize(cell, nullptr);
    return {text.height, text.width};
}

bool TABNOT_cell_text_fits(const TABNOT_cell* cell, TABNOT_text_size_t text, double factor) {
    const Size room = CellSize(cell);
    const Spaces space = BorderSpaces(cell);
    return text.height + space.vert * factor < room.height + kSizeTolerance &&
           text.width + space.horiz * factor < room.width + kSizeTolerance;
}

bool TABNOT_cell_fits_kept(const TABNOT_cell* cell, double factor, TABNOT_fit_state_t* state) {
    const Size text = TextSize(cell, nullptr);
    state->measured = TABNOT_text_size_t{text.height, text.width};
    return TABNOT_cell_text_fits(cell, *state->measured, factor);
}

bool TABNOT_cell_has_fit_method(const TABNOT_cell* cell, int method) {
    int methods[TABNOT_MAX_FIT_METHODS];
    const int count = cell->ask_fit_methods(methods);
    return std::find(methods, methods + count, method) != methods + count;
}

std::vector<std::size_t> TABNOT_code_point_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    TABNOT_code_point_starts(text, starts);
    return starts;
}

void TABNOT_code_point_starts(std::string_view text, std::vector<std::size_t>& starts) {
    starts.clear();
    starts.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); at += SequenceLength(text, at)) starts.push_back(at);
}

char32_t TABNOT_code_point_at(std::string_view text, std::size_t start, std::size_t end) {
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t length = end - start;
    if (length == 1) return lead;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (text[start + i] & 0x3F);
    return value;
}

}  // namespace Orvik

void TABNOT_add_wrap_data(const Orvik::TABNOT_cell* cell, TEXT_s** text, double height,
                          double width, bool cutOff, double factor,
                          std::optional<double> wholeWidth) {
    using namespace Orvik;
    if (std::abs(height) <= kSizeTolerance || std::abs(width) <= kSizeTolerance) return;
    std::string wrapped = TEXT_convert_to_utf8(*text);
    const double space = TABNOT_cell_horiz_space(cell) * factor;
    const TABNOT_cell_text_measure measure(cell);
    std::vector<std::size_t> starts;
    // The widths of the current line's starts measured so far, by number of characters: the
    // search asks again for starts it has measured (the whole line first of all).
    std::vector<double> widths;

    std::size_t at = 0;
    while (at < wrapped.size()) {
        // Not find_first_of: it asks for the set once a byte.
        const auto feed =
            std::find_if(wrapped.begin() + static_cast<std::ptrdiff_t>(at), wrapped.end(),
                         [](char c) { return c == '\n' || c == '\r'; });
        const std::size_t end = feed == wrapped.end()
                                    ? wrapped.size()
                                    : static_cast<std::size_t>(feed - wrapped.begin()) + 1;
        TABNOT_code_point_starts(std::string_view(wrapped).substr(at, end - at), starts);
        // Bytes of the line's first n characters.
        const auto bytes = [&](std::size_t n) { return n < starts.size() ? starts[n] : end - at; };
        const std::size_t length = starts.size();
        widths.assign(length + 1, std::numeric_limits<double>::quiet_NaN());
        if (wholeWidth && at == 0 && end == wrapped.size()) widths[length] = *wholeWidth + space;
        // Measured as a text made of them would be: it ends at a NUL.
        const auto widthOf = [&](std::size_t n) {
            double& known = widths[std::min(n, length)];
            if (!std::isnan(known)) return known;
            const std::string_view start = std::string_view(wrapped).substr(at, bytes(n));
            double height = 0.0;
            double width = 0.0;
            measure.ask_sizes(start.substr(0, start.find('\0')), true, &height, &width);
            known = width + space;
            return known;
        };
        if (widthOf(length) < width + kSizeTolerance) {
            at = end;
            continue;
        }
        const std::size_t n = LongestFittingStart(
            length, [&](std::size_t k) { return widthOf(k) <= width + kSizeTolerance; });
        const std::size_t cut = at + bytes(n);
        if (cutOff) {
            wrapped.resize(cut);
            break;
        }
        // A line that keeps all its characters ends there anyway.
        if (n == length) {
            at = end;
            continue;
        }
        std::size_t blank = 0;
        for (std::size_t k = n - 1; k >= 1 && blank == 0; --k)
            if (wrapped[at + starts[k]] == ' ') blank = k;
        if (blank > 0) {
            wrapped[at + starts[blank]] = '\n';
            at += starts[blank] + 1;
        } else {
            wrapped.insert(cut, 1, '\n');
            at = cut + 1;
        }
    }
    TEXT_s* result = TEXT_create(wrapped.c_str());
    TEXT_free(*text);
    *text = result;
}

void TABNOT_remove_wrap_data(TEXT_s** text) {
    std::string plain = TEXT_convert_to_utf8(*text);
    std::replace_if(
        plain.begin(), plain.end(), [](char c) { return c == '\a' || c == '\v'; }, ' ');
    TEXT_s* result = TEXT_create(plain.c_str());
    TEXT_free(*text);
    *text = result;
}
