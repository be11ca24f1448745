// Where a cell lies in its section, how large its text is and where the text is anchored.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hostrel/part.hpp"
#include "orlith/drafting_globals.hpp"
#include "orlith/measure.hpp"
#include "orlith/pmtext_associativity.hpp"
#include "orlith/version.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_geometry.hpp"
#include "table/no/ind/tabnot_cell_string_array.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"
#include "zentrak/error.hpp"

namespace Orvik {

namespace {

constexpr double kAngleTolerance = 1e-6;
// Text boxes of older cells are measured as the algorithm of this version did.
constexpr int kOldestMeasuringVersion = 32;
constexpr int kOwnMeasuringBaseVersion = 33;
constexpr int kScaledBoxBaseVersion = 52;

// The parent of the merge set the cell belongs to (the cell itself for a parent); null for none.
const TABNOT_cell* SetParent(const TABNOT_cell* cell) {
    if (const TABNOT_cell* parent = cell->ask_merge_parent()) return parent;
    return cell->is_merge_parent() ? cell : nullptr;
}

// The cells of the parent's merge set that lie in the parent's section, the parent first.
std::vector<TABNOT_cell*> SetInSection(const TABNOT_cell* parent, const TABNOT_section* section) {
    std::vector<TABNOT_cell*> set{const_cast<TABNOT_cell*>(parent)};
    for (TABNOT_cell* child : parent->ask_merged_cell_children())
        if (child && child->ask_section() == section) set.push_back(child);
    return set;
}

std::vector<TABNOT_cell*> SetOfParent(const TABNOT_cell* parent, const TABNOT_section* section);

// The cells of the merge set a cell belongs to that lie in the parent's section, the parent
// first; empty when the cell is in none or lies in another section. A split can leave a set
// across two sections until the next update's repair keeps only the parent's part of it; rows of
// two sections have no common order, so the set is drawn as that repair will leave it.
std::vector<TABNOT_cell*> MergeSet(const TABNOT_cell* cell) {
    const TABNOT_cell* parent = SetParent(cell);
    if (!parent) return {};
    const TABNOT_section* section = parent->ask_section();
    if (cell->ask_section() != section) return {};
    return SetOfParent(parent, section);
}

struct MergeRange {
    TABNOT_row* firstRow = nullptr;
    TABNOT_row* lastRow = nullptr;
    TABNOT_col* firstCol = nullptr;
    TABNOT_col* lastCol = nullptr;
};

// Widens [first, last] to hold item, by the order the function puts two of them in.
template <class T>
void Widen(T*& first, T*& last, T* item, void (*order)(T**, T**)) {
    if (!item) return;
    if (!first) {
        first = last = item;
        return;
    }
    T* lower = item;
    order(&lower, &first);  // lower is now the earlier of the two
    first = lower;
    T* upper = item;
    order(&last, &upper);  // upper is now the later of the two
    last = upper;
}

MergeRange RangeOf(const std::vector<TABNOT_cell*>& set) {
    MergeRange range;
    for (const TABNOT_cell* member : set) {
        Widen(range.firstRow, range.lastRow, member->ask_row(), &TABNOT_row_order_rows_in_section);
        Widen(range.firstCol, range.lastCol, member->ask_col(), &TABNOT_col_order_cols);
    }
    return range;
}

double TextAngle(const TABNOT_cell* cell) {
    return cell->att_is_vertical() ? std::numbers::pi / 2 : cell->att_text_angle();
}

struct Extent {
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
};

// The axis-parallel extent, with the anchor, of the text rectangle placed at the anchor by the
// justification and turned by the angle about it.
Extent TurnedExtent(int horizJust, int vertJust, double textHeight, double textWidth,
                    double angle) {
    const double x0 = horizJust == TABNOT_JUST_CENTER  ? -textWidth / 2
                      : horizJust == TABNOT_JUST_RIGHT ? -textWidth
                                                       : 0.0;
    const double y0 = vertJust == TABNOT_JUST_MIDDLE   ? -textHeight / 2
                      : vertJust == TABNOT_JUST_BOTTOM ? 0.0
                                                       : -textHeight;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    Extent extent;
    for (const double x : {x0, x0 + textWidth}) {
        for (const double y : {y0, y0 + textHeight}) {
            const double tx = x * c - y * s;
            const double ty = x * s + y * c;
            extent.minX = std::min(extent.minX, tx);
            extent.maxX = std::max(extent.maxX, tx);
            extent.minY = std::min(extent.minY, ty);
            extent.maxY = std::max(extent.maxY, ty);
        }
    }
    return extent;
}

// -1, 0, +1 for the first, middle and last of the three justifications.
int JustSign(int just) { return just == 1 ? -1 : just == 3 ? 1 : 0; }

// What a section drawing its cells asks again and again, found once while a pass lives: the
// merge sets in their parents' sections and their ranges by the set's parent, the neighbours of
// rows and columns.
struct RowNeighbours {
    const TABNOT_row* same = nullptr;
    const TABNOT_row* above = nullptr;
};
struct ColNeighbours {
    const TABNOT_col* left = nullptr;
    const TABNOT_col* same = nullptr;
};
// A cell drawn and what its drawing found: its row, column and section, while the links are
// those of `epoch`.
struct DrawnCell {
    const TABNOT_cell* cell = nullptr;
    const TABNOT_row* row = nullptr;
    const TABNOT_col* col = nullptr;
    const TABNOT_section* section = nullptr;
    std::uint64_t epoch = 0;

    bool Holds(const TABNOT_cell* other) const {
        return cell == other && epoch == OM::OM_ask_links_epoch();
    }
};
// A column's neighbours and the cell drawn last in it: the cell above the next one drawn in it.
struct KeptColumn {
    ColNeighbours neighbours;
    DrawnCell lastDrawn;
};
struct KeptAnswers {
    bool active = false;
    std::unordered_map<Tag, std::vector<TABNOT_cell*>> setByParent;
    std::unordered_map<Tag, MergeRange> rangeByParent;
    // Cells are drawn row by row: the last row's answers and each column's, found from the
    // column after the last one found.
    Tag row = NULL_TAG;
    RowNeighbours rowNeighbours;
    std::vector<std::pair<Tag, KeptColumn>> cols;
    std::unordered_map<Tag, std::size_t> colAt;  // where each column's answers are in cols
    std::size_t nextCol = 0;
    // The cell drawn last: the left neighbour of the next one in its row.
    DrawnCell lastDrawn;
    // The last section's normalized origin.
    Tag section = NULL_TAG;
    Math::Point3 sectionOrigin;
    // The lettering the last text was measured with: its symbol data is found again only for
    // another section, version or frame size, its lettering read at every measurement.
    TC_DRAFT_settings_t measuring;
    int measuringVersion = 0;
    std::uint64_t measuringFrameSize = 0;
};
KeptAnswers& kept() {
    static KeptAnswers answers;
    return answers;
}

// The set of the parent in `section`, the parent's own.
std::vector<TABNOT_cell*> SetOfParent(const TABNOT_cell* parent, const TABNOT_section* section) {
    KeptAnswers& answers = kept();
    if (!answers.active) return SetInSection(parent, section);
    const auto found = answers.setByParent.find(parent->GetTag());
    if (found != answers.setByParent.end()) return found->second;
    return answers.setByParent.emplace(parent->GetTag(), SetInSection(parent, section))
        .first->second;
}

MergeRange RangeOfSet(const TABNOT_cell* parent, const TABNOT_section* section) {
    KeptAnswers& answers = kept();
    if (!answers.active) return RangeOf(SetInSection(parent, section));
    const auto found = answers.rangeByParent.find(parent->GetTag());
    if (found != answers.rangeByParent.end()) return found->second;
    const MergeRange range = RangeOf(SetOfParent(parent, section));
    answers.rangeByParent.emplace(parent->GetTag(), range);
    return range;
}

RowNeighbours NeighboursOf(const TABNOT_row* row) {
    const auto ask = [row] {
        return RowNeighbours{row->ask_relative_row_in_section(0),
                             row->ask_relative_row_in_section(-1)};
    };
    KeptAnswers& answers = kept();
    if (!answers.active) return ask();
    if (answers.row != row->GetTag()) {
        answers.rowNeighbours = ask();
        answers.row = row->GetTag();
    }
    return answers.rowNeighbours;
}

ColNeighbours AskNeighbours(const TABNOT_col* col) {
    return ColNeighbours{col->ask_relative_col(-1), col->ask_relative_col(0)};
}

// What a pass keeps of the column, which it finds for the first time now or from the column
// after the one found last; valid until the next column is found.
KeptColumn& KeptColumnOf(KeptAnswers& answers, const TABNOT_col* col) {
    auto& cols = answers.cols;
    const Tag tag = col->GetTag();
    std::size_t at = answers.nextCol;
    if (at >= cols.size() || cols[at].first != tag) {
        const auto [found, made] = answers.colAt.try_emplace(tag, cols.size());
        if (made) cols.emplace_back(tag, KeptColumn{AskNeighbours(col), {}});
        at = found->second;
    }
    answers.nextCol = at + 1;
    return cols[at].second;
}

// The border flags of a cell: members of a merge set draw only the range's outer lines; a child
// in another section than its parent's draws as a cell of no set.
void BorderFlags(const TABNOT_cell* cell, bool* bottom, bool* right) {
    const TABNOT_cell* parent = SetParent(cell);
    const TABNOT_section* section = parent ? parent->ask_section() : nullptr;
    if (!parent || cell->ask_section() != section) {
        *bottom = *right = true;
        return;
    }
    const MergeRange range = RangeOfSet(parent, section);
    *bottom = cell->ask_row() == range.lastRow;
    *right = cell->ask_col() == range.lastCol;
}

// What the lettering of a cell takes from outside the cell: its section, part and version.
TC_DRAFT_symbol_data_t SymbolData(const TABNOT_cell* cell, const TABNOT_section* section,
                                  int version) {
    TC_DRAFT_symbol_data_t symbol;
    symbol.frame_size = ANN_GBL_ask_frame_size();
    symbol.annotation = section ? section->GetTag() : NULL_TAG;
    symbol.part = section ? section->GetOwningPart() : cell->GetOwningPart();
    symbol.algorithm_version =
        DRAFT_VERSION_ask_qj_base_version(version) >= kOwnMeasuringBaseVersion
            ? version
            : kOldestMeasuringVersion;
    return symbol;
}

// The cell's lettering into `text`; its position is left as it is.
void ReadLettering(const TABNOT_cell* cell, TC_DRAFT_text_data_t& text) {
    text.font = cell->att_text_font();
    text.height = cell->att_text_height();
    text.aspect_ratio = cell->att_text_aspect_ratio();
    text.angle = cell->att_text_angle();
    text.slant = cell->att_text_slant();
    text.line_space_factor = cell->att_line_space_factor();
    text.char_space_factor = cell->att_char_space_factor();
    text.horiz_just = cell->att_horiz_just();
}

TC_DRAFT_text_data_t TextData(const TABNOT_cell* cell) {
    TC_DRAFT_text_data_t text;
    ReadLettering(cell, text);
    return text;
}

// A text box is measured with the box offset and scale of the drafting globals reset.
void ResetBoxOffsetAndScale(int version) {
    ANN_GBL_dimswa_t& dimswa = ANN_GBL_ask_dimswa();
    dimswa.box_offset[0] = dimswa.box_offset[1] = 0.0;
    if (DRAFT_VERSION_ask_qj_base_version(version) >= kScaledBoxBaseVersion)
        dimswa.box_scale[0] = dimswa.box_scale[1] = 1.0;
}

// The box `measure` gives with the cell's lettering as it is now, unturned.
template <class Measure>
TC_text_box_t MeasuredBoxWith(const TABNOT_cell* cell, int version,
                              const TC_DRAFT_symbol_data_t& symbol, Measure measure) {
    ResetBoxOffsetAndScale(version);
    TC_DRAFT_settings_t settings;
    TC_DRAFT_init_settings(symbol, TextData(cell), &settings);
    const TC_DRAFT_settings_owner_t freed(&settings);
    TC_text_box_t box;
    measure(settings, &box);
    return box;
}

TC_DRAFT_symbol_data_t SymbolData(const TABNOT_cell* cell, int version) {
    return SymbolData(cell, cell->ask_section(), version);
}

// The box of the cell's text lines, unturned, with the cell's lettering; `section` is the cell's.
TC_text_box_t MeasuredBox(const TABNOT_cell* cell, const TABNOT_section* section,
                          const std::vector<std::string>& lines) {
    const int version = cell->ask_algorithm_version();
    const auto measure = [&](const TC_DRAFT_settings_t& settings, TC_text_box_t* box) {
        TC_calc_text_box(lines, settings, box);
    };
    KeptAnswers& answers = kept();
    if (!answers.active || !section)
        return MeasuredBoxWith(cell, version, SymbolData(cell, section, version), measure);
    // The settings as MeasuredBoxWith makes them: the symbol data of the section and version,
    // the lettering read now, the position unset.
    TC_DRAFT_settings_t& settings = answers.measuring;
    const std::uint64_t frameSize = std::bit_cast<std::uint64_t>(ANN_GBL_ask_frame_size());
    if (!settings.initialised || settings.symbol.annotation != section->GetTag() ||
        answers.measuringVersion != version || answers.measuringFrameSize != frameSize) {
        TC_DRAFT_init_settings(SymbolData(cell, section, version), {}, &settings);
        answers.measuringVersion = version;
        answers.measuringFrameSize = frameSize;
    }
    ReadLettering(cell, settings.text);
    ResetBoxOffsetAndScale(version);
    TC_text_box_t box;
    measure(settings, &box);
    return box;
}

}  // namespace

void TABNOT_cell_ask_border_flags(const TABNOT_cell* cell, bool* bottom, bool* right) {
    BorderFlags(cell, bottom, right);
}

TABNOT_cell_drawing_pass::TABNOT_cell_drawing_pass() : m_outer(!kept().active) {
    kept().active = true;
}

TABNOT_cell_drawing_pass::~TABNOT_cell_drawing_pass() {
    if (!m_outer) return;
    KeptAnswers& answers = kept();
    answers.active = false;
    answers.setByParent.clear();
    answers.rangeByParent.clear();
    answers.row = NULL_TAG;
    answers.cols.clear();
    answers.colAt.clear();
    answers.nextCol = 0;
    answers.lastDrawn = {};
    answers.section = NULL_TAG;
    TC_DRAFT_free_settings(&answers.measuring);
}

Math::Point3 TABNOT_cell_section_origin(const TABNOT_section* section) {
    KeptAnswers& answers = kept();
    if (!answers.active) return section->ask_normalized_origin();
    if (answers.section != section->GetTag()) {
        answers.sectionOrigin = section->ask_normalized_origin();
        answers.section = section->GetTag();
    }
    return answers.sectionOrigin;
}

std::vector<std::string> TABNOT_cell_text_lines(const TEXT_s* text, double slant, bool endMark) {
    return TABNOT_cell_text_lines(TEXT_ask_utf8_view(text), slant, endMark);
}

std::vector<std::string> TABNOT_cell_text_lines(std::string_view text, double slant, bool endMark) {
    std::vector<std::string> lines;
    TABNOT_cell_text_lines(text, slant, endMark, lines);
    return lines;
}

void TABNOT_cell_text_lines(std::string_view text, double slant, bool endMark,
                            std::vector<std::string>& lines) {
    TABNOT_cell_split_lines(text, slant, endMark, true, lines);
    // The host text of a line ends at its first NUL; the line read back from one does too.
    for (std::string& line : lines)
        if (const std::size_t nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
}

TC_DRAFT_settings_t TABNOT_cell_text_settings(const TABNOT_cell* cell) {
    TC_DRAFT_settings_t settings;
    TC_DRAFT_init_settings(SymbolData(cell, cell->ask_algorithm_version()), TextData(cell),
                           &settings);
    return settings;
}

TABNOT_cell_text_measure::TABNOT_cell_text_measure(const TABNOT_cell* cell)
    : m_cell(cell), m_version(cell->ask_algorithm_version()) {
    // The lettering is read at each measurement.
    TC_DRAFT_init_settings(SymbolData(cell, m_version), {}, &m_settings);
}

TABNOT_cell_text_measure::~TABNOT_cell_text_measure() { TC_DRAFT_free_settings(&m_settings); }

void TABNOT_cell_text_measure::ask_sizes(std::string_view text, bool rotated, double* height,
                                         double* width, std::optional<float> aspectRatio) const {
    const TABNOT_cell* cell = m_cell;
    const double slant = cell->att_text_slant();
    ResetBoxOffsetAndScale(m_version);
    // The symbol's part was set once, the position stays unset; the lettering is read as it is
    // now.
    ReadLettering(cell, m_settings.text);
    if (aspectRatio) m_settings.text.aspect_ratio = *aspectRatio;
    TC_text_box_t box;
    // A text that is its own single line is measured in place (cut at a NUL, as the line's host
    // text would be).
    if (TABNOT_cell_is_single_line(text, slant, false))
        TC_calc_text_box_of_entry(text.substr(0, text.find('\0')), m_settings, &box);
    else
        TC_calc_text_box(TABNOT_cell_text_lines(text, slant, false), m_settings, &box);
    *height = box.height;
    *width = box.width;

    const double angle = TextAngle(cell);
    if (rotated && std::abs(angle) > kAngleTolerance) {
        const double c = std::abs(std::cos(angle));
        const double s = std::abs(std::sin(angle));
        *height = box.width * s + box.height * c;
        *width = box.width * c + box.height * s;
    }
}

void TABNOT_cell::ask_origin(bool merged, Math::Point3* origin) const {
    *origin = {};
    if (merged && is_merge_parent()) {
        const std::vector<TABNOT_cell*> set = MergeSet(this);
        const MergeRange range = RangeOf(set);
        const auto corner = std::find_if(set.begin(), set.end(), [&](const TABNOT_cell* member) {
            return member->ask_row() == range.firstRow && member->ask_col() == range.firstCol;
        });
        (corner != set.end() ? *corner : this)->ask_origin(false, origin);
        return;
    }
    *origin = TABNOT_cell_own_origin(ask_row(), ask_col(), ask_section());
}

namespace {

// The corner of a cell from its row, column and section: the grid lines of its neighbours left
// and above, found as ask_relative_cell_in_section finds them. While a pass lives, a neighbour
// drawn already answers its column, row and section as its drawing found them, and the cell
// being drawn (`drawn`, when not null) is kept for its own neighbours right and below.
Math::Point3 OwnOrigin(const TABNOT_row* row, const TABNOT_col* col, const TABNOT_section* section,
                       const DrawnCell* drawn) {
    Math::Point3 origin{};
    if (!row || !col) return origin;
    const RowNeighbours rows = NeighboursOf(row);
    KeptAnswers& answers = kept();
    KeptColumn* kept = answers.active ? &KeptColumnOf(answers, col) : nullptr;
    const ColNeighbours cols = kept ? kept->neighbours : AskNeighbours(col);
    const TABNOT_row* sameRow = rows.same;
    const TABNOT_col* leftCol = cols.left;
    if (const TABNOT_cell* left =
            sameRow && leftCol ? TABNOT_ask_cell_at_row_col(sameRow, leftCol) : nullptr) {
        const TABNOT_col* leftsCol =
            kept && answers.lastDrawn.Holds(left) ? answers.lastDrawn.col : left->ask_col();
        if (leftsCol) origin.x = leftsCol->ask_grid_x();
    }
    const TABNOT_row* aboveRow = rows.above;
    const TABNOT_col* sameCol = cols.same;
    if (const TABNOT_cell* above =
            aboveRow && sameCol ? TABNOT_ask_cell_at_row_col(aboveRow, sameCol) : nullptr) {
        const DrawnCell* known = kept && kept->lastDrawn.Holds(above) ? &kept->lastDrawn : nullptr;
        if ((known ? known->section : above->ask_section()) == section)
            if (const TABNOT_row* abovesRow = known ? known->row : above->ask_row())
                origin.y = abovesRow->ask_grid_y();
    }
    if (kept && drawn) {
        answers.lastDrawn = *drawn;
        kept->lastDrawn = *drawn;
    }
    return origin;
}

}  // namespace

Math::Point3 TABNOT_cell_own_origin(const TABNOT_row* row, const TABNOT_col* col,
                                    const TABNOT_section* section) {
    return OwnOrigin(row, col, section, nullptr);
}

Math::Point3 TABNOT_cell_drawn_origin(const TABNOT_cell* cell, const TABNOT_row* row,
                                      const TABNOT_col* col, const TABNOT_section* section) {
    const DrawnCell drawn{cell, row, col, section, OM::OM_ask_links_epoch()};
    return OwnOrigin(row, col, section, &drawn);
}

void TABNOT_cell::ask_cell_sizes(bool merged, double* height, double* width) const {
    *height = 0.0;
    *width = 0.0;
    if (merged && is_merge_parent()) {
        // A set spans a few rows and columns: each is counted once, in the order first met.
        std::vector<const TABNOT_row*> rows;
        std::vector<const TABNOT_col*> cols;
        const auto first = [](auto& seen, const auto* line) {
            if (!line || std::find(seen.begin(), seen.end(), line) != seen.end()) return false;
            seen.push_back(line);
            return true;
        };
        const std::vector<TABNOT_cell*> set = MergeSet(this);
        rows.reserve(set.size());
        cols.reserve(set.size());
        for (const TABNOT_cell* member : set) {
            if (const TABNOT_row* row = member->ask_row(); first(rows, row))
                *height += row->ask_height();
            if (const TABNOT_col* col = member->ask_col(); first(cols, col))
                *width += col->ask_width();
        }
        return;
    }
    if (const TABNOT_row* row = ask_row()) *height = row->ask_height();
    if (const TABNOT_col* col = ask_col()) *width = col->ask_width();
}

void TABNOT_cell::ask_corners(bool merged, double corners[4]) const {
    Math::Point3 origin;
    ask_origin(merged, &origin);
    double height = 0.0;
    double width = 0.0;
    ask_cell_sizes(merged, &height, &width);
    corners[0] = origin.x;
    corners[1] = origin.y - height;
    corners[2] = origin.x + width;
    corners[3] = origin.y;
}

void TABNOT_cell::ask_text_sizes(const TEXT_s* text, bool rotated, double* height,
                                 double* width) const {
    TEXT_owned_t own;
    const std::string_view shown = text ? TEXT_ask_utf8_view(text) : ask_eval_string_view(own);
    TABNOT_cell_text_measure(this).ask_sizes(shown, rotated, height, width);
}

void TABNOT_cell::ask_eval_data(TABNOT_cell_eval_data_t* data) {
    std::memset(data, 0, sizeof *data);
    // Storing what drawing needs is no edit of the part.
    const Part::TransientModification transient(GetOwningPart());
    try {
        const TABNOT_row* row = ask_row();
        const TABNOT* table = ask_tabnote();
        const TABNOT_cell* positioned = this;
        // One of the table's own header rows, not a section's shadow of one.
        const bool headerRow = row && !row->ask_shadow_parent() && row->ask_header_index() >= 0;
        if (table && headerRow) {
            const TABNOT_section* first =
                table->ask_nm_sections() > 0 ? table->ask_first_section() : nullptr;
            TABNOT_shadow_cell* shadow = first ? ask_shadow(first) : nullptr;
            if (shadow) TABNOT_compute_cell_text_origin(shadow);
            positioned = shadow;
        } else {
            TABNOT_compute_cell_text_origin(this);
        }
        if (positioned)
            for (int i = 0; i < 3; ++i) data->text_position[i] = positioned->att_text_position()[i];
        data->is_associative = PMTEXT_ask_associativity_data(this);
        BorderFlags(this, &data->draw_bottom_line, &data->draw_right_line);
    } catch (...) {
        Error::RethrowStamped(__FILE__, __LINE__);
    }
}

void TABNOT_cell::free_eval_data(TABNOT_cell_eval_data_t*) const {}

double TABNOT_cell::ask_horiz_border_space_factor() const {
    const TABNOT* table = ask_tabnote();
    return table ? table->ask_horiz_border_space_factor() : 0.0;
}

double TABNOT_cell::ask_vert_border_space_factor() const {
    const TABNOT* table = ask_tabnote();
    return table ? table->ask_vert_border_space_factor() : 0.0;
}

}  // namespace Orvik

void TABNOT_cell_ask_bottom_line(const Orvik::Math::Point3& origin, double height, double width,
                                 TABNOT_line_t* line) {
    *line = {{origin.x, origin.y - height, origin.z},
             {origin.x + width, origin.y - height, origin.z}};
}

void TABNOT_cell_ask_right_line(const Orvik::Math::Point3& origin, double height, double width,
                                TABNOT_line_t* line) {
    *line = {{origin.x + width, origin.y, origin.z},
             {origin.x + width, origin.y - height, origin.z}};
}

namespace Orvik {

namespace {

// The anchor of a text of that size in a cell of that corner and size, stored.
void StoreTextOrigin(TABNOT_cell* cell, const Math::Point3& origin, double height, double width,
                     double textHeight, double textWidth) {
    const double fontHeight = cell->att_text_height();
    const double vert = cell->ask_vert_border_space_factor() * fontHeight;
    const double horiz =
        cell->ask_horiz_border_space_factor() * fontHeight * cell->att_text_aspect_ratio();
    const int horizJust = cell->att_horiz_just();
    const int vertJust = cell->att_vert_just();
    const double angle = TextAngle(cell);
    const bool turned = std::abs(angle) > kAngleTolerance;
    const Extent extent =
        turned ? TurnedExtent(horizJust, vertJust, textHeight, textWidth, angle) : Extent{};
    const double sine = turned ? std::sin(angle) : 0.0;

    double x = 0.0;
    switch (horizJust) {
        case TABNOT_JUST_CENTER:
            x = origin.x + width / 2 + sine * JustSign(vertJust) * textHeight / 2;
            break;
        case TABNOT_JUST_RIGHT: x = origin.x + width - horiz - extent.maxX; break;
        default: x = origin.x + horiz - extent.minX; break;
    }
    double y = 0.0;
    switch (vertJust) {
        case TABNOT_JUST_MIDDLE:
            y = origin.y - height / 2 + sine * JustSign(horizJust) * textWidth / 2;
            break;
        case TABNOT_JUST_BOTTOM: y = origin.y - height + vert - extent.minY; break;
        default: y = origin.y - vert - extent.maxY; break;
    }
    cell->store_text_position(
        {static_cast<float>(x), static_cast<float>(y), static_cast<float>(origin.z)});
}

}  // namespace

TC_text_box_t TABNOT_compute_cell_text_origin_at(TABNOT_cell* cell,
                                                 const TABNOT_cell_place_t& place) {
    const TC_text_box_t box = MeasuredBox(cell, place.section, *place.lines);
    if (!cell->is_merge_parent()) {
        StoreTextOrigin(cell, place.origin, place.height, place.width, box.height, box.width);
        return box;
    }
    Math::Point3 origin;
    cell->ask_origin(true, &origin);
    double height = 0.0;
    double width = 0.0;
    cell->ask_cell_sizes(true, &height, &width);
    StoreTextOrigin(cell, origin, height, width, box.height, box.width);
    return box;
}

}  // namespace Orvik

void TABNOT_compute_cell_text_origin(Orvik::TABNOT_cell* cell) {
    using namespace Orvik;
    Math::Point3 origin;
    cell->ask_origin(true, &origin);
    double textHeight = 0.0;
    double textWidth = 0.0;
    cell->ask_text_sizes(nullptr, false, &textHeight, &textWidth);
    double height = 0.0;
    double width = 0.0;
    cell->ask_cell_sizes(true, &height, &width);
    StoreTextOrigin(cell, origin, height, width, textHeight, textWidth);
}
