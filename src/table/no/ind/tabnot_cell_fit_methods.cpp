// The fit methods that reshape the text or its lettering: auto size text, wrap, abbreviate,
// remove spaces and truncate.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "hostrel/part.hpp"
#include "orlith/version.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_blanks.hpp"
#include "table/no/ind/tabnot_cell_fit.hpp"
#include "table/no/ind/tabnot_cell_geometry.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_root.hpp"

namespace Orvik {

namespace {

constexpr double kSizeTolerance = 1e-6;
constexpr double kMinAspectRatio = 0.2;
// Each pass narrows the text by the share it is too wide; stored as a 4-byte real the ratio may
// stop short of settling the width within the tolerance, so the passes are counted.
constexpr int kMaxAutoSizePasses = 64;
constexpr int kUnicodeBlanksVersion = 51;

using OwnedText = TEXT_owned_t;

OwnedText EvalString(const TABNOT_cell* cell) { return OwnedText(cell->ask_eval_string()); }

// The sizes of the text with the cell's lettering as it is now, but for the aspect ratio.
TABNOT_text_size_t TextSize(std::string_view text, const TABNOT_cell_text_measure& measure,
                            float aspectRatio) {
    TABNOT_text_size_t size;
    measure.ask_sizes(text, true, &size.height, &size.width, aspectRatio);
    return size;
}

double CellWidth(const TABNOT_cell* cell) {
    double height = 0.0;
    double width = 0.0;
    cell->ask_cell_sizes(true, &height, &width);
    return width;
}

// The defaults of the part the cell lies in, whichever part is the work part meanwhile.
class WorkPartScope {
public:
    explicit WorkPartScope(Tag part)
        : m_work(CONTEXT_ask_work_part()), m_creation(OM::OM_ask_creation_part()) {
        CONTEXT_set_work_part(part);
    }
    ~WorkPartScope() {
        CONTEXT_set_work_part(m_work);
        OM::OM_set_creation_part(m_creation);
    }
    WorkPartScope(const WorkPartScope&) = delete;
    WorkPartScope& operator=(const WorkPartScope&) = delete;

private:
    Tag m_work;
    Tag m_creation;
};

// The default aspect ratio of the cell's part, as its default preferences hold it; the cell's
// own when that part has none that could be drawn. Read from the part's root alone: the record
// of all the defaults makes four texts and asks the border's display data, at every cell.
double DefaultAspectRatio(const TABNOT_cell* cell) {
    const Tag part = cell->GetOwningPart();
    double ratio = 0.0;
    if (part != NULL_TAG) {
        const WorkPartScope scope(part);
        if (const TABNOT_root* root = TABNOT_ask_module_root())
            ratio = root->att_text_aspect_ratio();
    }
    return ratio > 0.0 ? ratio : cell->att_text_aspect_ratio();
}

void StoreEval(TABNOT_cell* cell, const std::string& text) {
    const OwnedText owned(TEXT_create(text.c_str()));
    cell->set_eval_string(owned.get());
}

// Abbreviate and remove spaces: when the text is too wide the characters after the first that
// `drop` names go, else the text already fits.
template <class Drop>
void DropCharacters(TABNOT_cell* cell, TABNOT_fit_state_t* state, Drop drop) {
    if (state->fitted || !TABNOT_cell_has_size(cell)) return;
    const OwnedText eval = EvalString(cell);
    const std::string_view text = TEXT_ask_utf8(eval.get());
    if (text.empty() || TABNOT_cell_fits_width(cell, 2)) {
        state->fitted = true;
        return;
    }
    std::vector<std::size_t> starts = TABNOT_code_point_starts(text);
    starts.push_back(text.size());
    std::string kept(text.substr(0, starts[1]));
    char32_t before = TABNOT_code_point_at(text, starts[0], starts[1]);
    for (std::size_t i = 1; i + 1 < starts.size(); ++i) {
        const char32_t c = TABNOT_code_point_at(text, starts[i], starts[i + 1]);
        if (!drop(c, before)) kept.append(text.substr(starts[i], starts[i + 1] - starts[i]));
        before = c;
    }
    StoreEval(cell, kept);
    state->fitted = TABNOT_cell_fits_kept(cell, 2, state);
}

bool IsVowel(char32_t c) {
    return std::u32string_view(U"AaEeIiOoUu").find(c) != std::u32string_view::npos;
}

// The last place of the method in the cell's list, -1 when absent.
int LastPosition(const TABNOT_cell* cell, int method) {
    int methods[TABNOT_MAX_FIT_METHODS];
    const int count = cell->ask_fit_methods(methods);
    for (int i = count - 1; i >= 0; --i)
        if (methods[i] == method) return i;
    return -1;
}

constexpr int kWrap = 3;
constexpr int kAutoSizeRow = 6;

}  // namespace

void TABNOT_cell_auto_size_text(TABNOT_cell* cell, TABNOT_fit_state_t* state) {
    if (!TABNOT_cell_has_size(cell)) {
        state->fitted = false;
        return;
    }
    // The border space stays the one of the ratio the cell came with.
    const double space = 2 * TABNOT_cell_horiz_space(cell);
    double ratio = DefaultAspectRatio(cell);
    cell->store_text_aspect_ratio(static_cast<float>(ratio));
    const double room = CellWidth(cell);
    const TABNOT_cell_text_measure measure(cell);
    // The passes change the ratio only: the eval string is read once, and each pass measures
    // with its ratio as the cell would hold it. The cell stores the ratio it is left with alone.
    TEXT_owned_t held;
    const std::string_view eval = cell->ask_eval_string_view(held);
    const auto keep = [&] { cell->store_text_aspect_ratio(static_cast<float>(ratio)); };
    TABNOT_text_size_t text = TextSize(eval, measure, static_cast<float>(ratio));
    double width = text.width + space;
    double previous = 0.0;
    for (int pass = 0; width > room - kSizeTolerance; ++pass) {
        const double narrower = ratio * room / width;
        if (pass == kMaxAutoSizePasses || narrower < kMinAspectRatio ||
            std::abs(width - previous) <= kSizeTolerance) {
            keep();
            state->fitted = false;
            state->measured = text;
            return;
        }
        ratio = narrower;
        previous = width;
        text = TextSize(eval, measure, static_cast<float>(ratio));
        width = text.width + space;
    }
    keep();
    // The last pass measured the text with the lettering it keeps.
    state->measured = text;
    state->fitted = TABNOT_cell_text_fits(cell, text, 2);
}

void TABNOT_cell_wrap(TABNOT_cell* cell, TABNOT_fit_state_t* state) {
    if (state->fitted || !TABNOT_cell_has_size(cell)) return;
    const OwnedText original = EvalString(cell);
    double height = 0.0;
    double width = 0.0;
    cell->ask_cell_sizes(true, &height, &width);
    TEXT_s* wrapped = TEXT_copy(original.get());
    TABNOT_add_wrap_data(cell, &wrapped, height, width, false, 1);
    const OwnedText owned(wrapped);
    cell->set_eval_string(owned.get());
    state->fitted = TABNOT_cell_fits_kept(cell, 2, state);
    if (state->fitted) return;
    // Too high lines stay only when a later auto size row lets the row take them.
    if (!TABNOT_cell_text_fits_height(cell, *state->measured, 1) &&
        LastPosition(cell, kAutoSizeRow) <= LastPosition(cell, kWrap)) {
        cell->set_eval_string(original.get());
        state->measured.reset();
    }
}

void TABNOT_cell_abbreviate(TABNOT_cell* cell, TABNOT_fit_state_t* state) {
    DropCharacters(cell, state,
                   [](char32_t c, char32_t before) { return IsVowel(c) && before != U' '; });
}

void TABNOT_cell_remove_spaces(TABNOT_cell* cell, TABNOT_fit_state_t* state) {
    const bool unicodeBlanks =
        DRAFT_VERSION_ask_qj_base_version(cell->ask_algorithm_version()) >= kUnicodeBlanksVersion;
    DropCharacters(cell, state, [unicodeBlanks](char32_t c, char32_t) {
        return TABNOT_cell_is_blank(c, unicodeBlanks);
    });
}

void TABNOT_cell_truncate(TABNOT_cell* cell, TABNOT_fit_state_t* state) {
    if (!TABNOT_cell_has_size(cell)) {
        state->fitted = false;
        return;
    }
    // A centred text has room on both sides: its border space is not counted.
    const double factor = cell->att_horiz_just() == TABNOT_JUST_CENTER ? 0 : 1;
    if (const TABNOT_text_size_t text = TABNOT_cell_eval_size(cell);
        !TABNOT_cell_text_fits(cell, text, factor)) {
        double height = 0.0;
        double width = 0.0;
        cell->ask_cell_sizes(true, &height, &width);
        TEXT_s* cut = cell->ask_eval_string();
        TABNOT_add_wrap_data(cell, &cut, height, width, true, factor, text.width);
        const OwnedText owned(cut);
        cell->set_eval_string(owned.get());
    }
    state->fitted = true;
    state->fallbackAllowed = false;
}

}  // namespace Orvik
