// A cell's update: the eval string, its trailing-blank trim, the fit methods and the "#" row.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hostrel/update.hpp"
#include "molvane/drawings.hpp"
#include "orlith/version.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_blanks.hpp"
#include "table/no/ind/tabnot_cell_fit.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_note_upgrade.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_update.hpp"

namespace Orvik {

namespace {

constexpr int kCurrentAlgorithmVersion = 61;
constexpr int kUnicodeBlanksVersion = 51;
constexpr double kSizeTolerance = 1e-6;

using OwnedText = TEXT_owned_t;

// --- Fit methods -----------------------------------------------------------------------------

using FitMethod = void (*)(TABNOT_cell* cell, TABNOT_fit_state_t* state);

// By method number 1 to 8.
constexpr FitMethod kFitMethods[TABNOT_MAX_FIT_METHODS] = {
    &TABNOT_cell_overwrite_border, &TABNOT_cell_auto_size_text, &TABNOT_cell_wrap,
    &TABNOT_cell_abbreviate,       &TABNOT_cell_remove_spaces,  &TABNOT_cell_auto_size_row,
    &TABNOT_cell_auto_size_col,    &TABNOT_cell_truncate,
};

void RunFitMethods(TABNOT_cell* cell, const TABNOT_cell::UpdatePrefs& prefs,
                   TABNOT_fit_state_t& state) {
    const int count = std::min(prefs.nm_fit_methods, TABNOT_MAX_FIT_METHODS);
    for (int i = 0; i < count; ++i) {
        const int method = prefs.fit_methods[i];
        if (method < 1 || method > TABNOT_MAX_FIT_METHODS) continue;
        // Only what the method itself measured last stands for the text it leaves.
        state.measured.reset();
        kFitMethods[method - 1](cell, &state);
    }
}

// When the text does not fit with the border space counted once, one "#" per character of it,
// cut to the width. The fit methods may have changed the style and the size: both are read
// afresh, but for the text's sizes when the last method measured what it left.
void Fallback(TABNOT_cell* cell, const TABNOT_fit_state_t& state) {
    if (state.measured ? TABNOT_cell_text_fits(cell, *state.measured, 1)
                       : TABNOT_cell_fits(cell, 1))
        return;
    const OwnedText eval(cell->ask_eval_string());
    TEXT_s* hashes = TEXT_create(std::string(TEXT_ask_nm_chars(eval.get()), '#').c_str());
    double height = 0.0;
    double width = 0.0;
    cell->ask_cell_sizes(true, &height, &width);
    TABNOT_add_wrap_data(cell, &hashes, height, width, true, 1);
    const OwnedText shown(hashes);
    cell->set_eval_string(shown.get());
}

// --- Trailing-blank trim ---------------------------------------------------------------------

// The start of the code point that ends before `end`.
std::size_t PreviousCodePoint(std::string_view text, std::size_t end) {
    std::size_t at = end - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t end) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = end - at;
    if (length == 1) return lead;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (text[at + i] & 0x3F);
    return value;
}

// The length the text keeps: trailing blanks, TABs and LFs go, and so does a trailing control
// sequence that begins "<B" (with everything after it). The first character always stays.
std::size_t TrimmedLength(std::string_view text, bool unicodeBlanks) {
    std::size_t length = text.size();
    bool inSequence = false;
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t at = PreviousCodePoint(text, end);
        if (at == 0) break;
        const char32_t c = CodePointAt(text, at, end);
        const char32_t next = end < text.size() ? static_cast<unsigned char>(text[end]) : 0;
        if (!inSequence) {
            if (c == U'\t' || c == U'\n' || TABNOT_cell_is_blank(c, unicodeBlanks))
                length = at;
            else if (c == U'>')
                inSequence = true;
            else
                break;
        } else if (c == U'<') {
            if (next == U'B') length = at;
            break;
        } else if (c == U'$' && next == U'>') {
            break;
        }
        end = at;
    }
    return length;
}

// Whether a forced update of the cell changes nothing but the cell and reads nothing that such
// an update of another cell changes: a plain cell without formula, reference or merged cells,
// whose fit methods neither size its row or column, take over its neighbours nor narrow its
// lettering from what the last update left, and whose update upgrades no cells.
bool UpdatesOnlyItself(const TABNOT_cell* cell) {
    return !cell->is_merge_parent() && TABNOT_cell_updates_only_its_set(cell);
}

bool UpdatesFromReset(const TABNOT_cell* cell) {
    return OM::IsExactClass(cell, TABNOT_cellClassId) && !cell->att_is_a_formula() &&
           !TABNOT_is_cell_update_heard();
}

void TrimTrailingBlanks(TABNOT_cell* cell) {
    OwnedText held;
    // Read as a C string, as it always was.
    const std::string_view eval = cell->ask_eval_string_view(held);
    const std::string_view text = eval.substr(0, eval.find('\0'));
    const bool unicodeBlanks =
        DRAFT_VERSION_ask_qj_base_version(cell->ask_algorithm_version()) >= kUnicodeBlanksVersion;
    const std::size_t length = TrimmedLength(text, unicodeBlanks);
    if (length == text.size()) return;
    const OwnedText trimmed(TEXT_create(std::string(text.substr(0, length)).c_str()));
    cell->set_eval_string(trimmed.get());
}

}  // namespace

bool TABNOT_cell_updates_only_its_set(const TABNOT_cell* cell) {
    // Wrap, abbreviate, remove spaces and truncate.
    constexpr std::uint8_t kOwnMethods[] = {3, 4, 5, 8};
    if (!OM::IsExactClass(cell, TABNOT_cellClassId) || cell->att_is_a_formula() ||
        cell->raw_string_holds_less_than())
        return false;
    for (const std::uint8_t method : cell->att_fit_methods())
        if (std::find(std::begin(kOwnMethods), std::end(kOwnMethods), method) ==
            std::end(kOwnMethods))
            return false;
    return DRAWINGS_ask_version_objects() ||
           DRAFT_VERSION_ask_qj_base_version(cell->ask_algorithm_version()) ==
               kCurrentAlgorithmVersion;
}

void TABNOT_cell::init_update() { store_has_updated(false); }

bool TABNOT_cell::should_update() const { return !has_updated; }

int TABNOT_cell::ask_update_flags() const {
    const Tag tag = GetTag();
    const int count = UPDATE_ask_int_app_data_count(tag);
    if (count == 0) {
        const TABNOT* table = ask_tabnote();
        if (!table) return 0;
        Table::Note::TabularNotePreferences prefs;
        table->AskPreferences(&prefs);
        return prefs.automatic_update ? TABNOT_UPDATE_FORCE_CELL : 0;
    }
    int flags = 0;
    for (int i = 0; i < count; ++i) flags |= UPDATE_ask_int_app_data_item(tag, i);
    return flags;
}

OM::UpdateResult TABNOT_cell::update() {
    PMTEXT::update();
    TABNOT_row* row = ask_row();
    TABNOT_col* col = ask_col();
    TABNOT* table = ask_tabnote();
    if (!row || !col || !table) return 0;
    // The table's own cycle, already run, took care of the cell.
    if (UPDATE_is_object_logged(table->GetTag()) && UPDATE_is_entity_updated(table->GetTag()))
        return 0;

    const int flags = ask_update_flags();
    // A merge parent's text grows the last row and column of its range: watch those.
    if (is_merge_parent()) {
        TABNOT_row* firstRow = nullptr;
        TABNOT_row* lastRow = nullptr;
        TABNOT_col* firstCol = nullptr;
        TABNOT_col* lastCol = nullptr;
        ask_merge_cell_limits(&firstRow, &lastRow, &firstCol, &lastCol);
        if (lastRow && lastCol) {
            row = lastRow;
            col = lastCol;
        }
    }
    const double height = row->ask_height();
    const double width = col->ask_width();
    const bool forced = (flags & TABNOT_UPDATE_FORCE_CELL) != 0;
    const bool alone = forced && UpdatesOnlyItself(this);
    row->init_update();
    col->init_update();
    // Nothing sees a plain cell between its reset and its update when no one listens to its
    // update and no formula is evaluated: a mark that is set is then stored only if it changes.
    if (has_updated && UpdatesFromReset(this)) {
        run_update(forced, true);
    } else {
        init_update();
        do_update(forced);
    }

    // A size change moves the other cells: it needs the whole table cycle.
    const bool resized = std::abs(row->ask_height() - height) > kSizeTolerance ||
                         std::abs(col->ask_width() - width) > kSizeTolerance;
    if (resized)
        TABNOT_log(table, flags | TABNOT_FLAGS_NOTHING_LOGGED);
    else if (TABNOT_section* section = ask_section())
        UPDATE_log_object_to_update(section->GetTag());
    TABNOT_fire_callback_reason(TABNOT_cell_post_log_reason, this);
    TABNOT_note_cell_update(table, this, alone && !resized && has_updated && !m_blanked);
    return 1;
}

OM::UpdateResult TABNOT_cell::do_update(bool forced) { return run_update(forced, false); }

OM::UpdateResult TABNOT_cell::update_from_reset() { return run_update(true, true); }

OM::UpdateResult TABNOT_cell::run_update(bool forced, bool fromReset) {
    TABNOT* table = ask_tabnote();
    // -61 is the other drafting product's current version, on the same base as 61.
    if (!DRAWINGS_ask_version_objects() &&
        DRAFT_VERSION_ask_qj_base_version(ask_algorithm_version()) != kCurrentAlgorithmVersion) {
        // The upgrade goes over every cell of the table: it finds this one set back.
        if (fromReset) init_update();
        fromReset = false;
        Table::Note::UpgradeAllCellsToLatestVersion(table);
    }
    // Where the update stops early the mark stays set back.
    const auto stopped = [this, fromReset](OM::UpdateResult result) {
        if (fromReset) init_update();
        return result;
    };
    if ((has_updated && !fromReset) || m_blanked) return stopped(0);
    if (!forced && OM::IsExactClass(table, TABNOTClassId)) {
        // The formatting runs for what it asks of the host; the text is not kept.
        const OwnedText discarded(ask_formatted_text(true));
        return stopped(0);
    }

    TABNOT_fire_callback_reason(TABNOT_cell_pre_update_reason, this);
    update_merge_children();
    const UpdatePrefs prefs = ask_update_prefs();
    if (prefs.is_hidden) return stopped(1);

    init_eval_string();
    TABNOT_cell_post_update_data_t data{this, nullptr};
    TABNOT_fire_callback_reason(TABNOT_cell_post_update_reason, &data);
    if (data.replacement) {
        const OwnedText replacement(data.replacement);
        const OwnedText formatted(format_text(replacement.get()));
        set_eval_string(formatted.get());
    }
    if (!prefs.strikethru) TrimTrailingBlanks(this);
    if (forced) {
        TABNOT_fit_state_t state;
        RunFitMethods(this, prefs, state);
        if (!state.fitted && state.fallbackAllowed) Fallback(this, state);
    }
    store_has_updated(true);
    if (forced && table) table->SetOutOfDate(false);
    return 1;
}

}  // namespace Orvik
