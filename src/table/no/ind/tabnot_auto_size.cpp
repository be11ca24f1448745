// Auto size row and column: a cell's text fits by its row growing or its column widening, to
// the largest need of the cells sharing it, never below a sixteenth of an inch or a millimetre.
#include <algorithm>
#include <cmath>
#include <vector>

#include "hostrel/part.hpp"
#include "orlith/version.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_fit.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_table_services.hpp"

namespace Orvik {

namespace {

constexpr double kSizeTolerance = 1e-6;
constexpr double kInchStep = 0.0625;
constexpr double kMillimetreStep = 1.0;
constexpr int kOverwriteBorder = 1;
// Tables from this version on skip overwriting cells in the need and from the next one shrink
// a line to the need.
constexpr int kCurrentNeedVersion = 33;
constexpr int kShrinkVersion = 32;

double Step(const TABNOT_cell* cell) {
    const Tag part = cell->GetOwningPart();
    return part != NULL_TAG && PART_ask_units(part) == PART_UNITS_INCH ? kInchStep
                                                                       : kMillimetreStep;
}

// The table's version on its base; none without a table.
struct TableVersion {
    bool hasTable = false;
    int version = 0;
};

TableVersion VersionOf(const TABNOT_cell* cell) {
    const TABNOT* table = cell->ask_tabnote();
    if (!table) return {};
    return {true, DRAFT_VERSION_ask_qj_base_version(Table::Note::TabnotGetAlgorithmVersion(table))};
}

struct TextSize {
    double height = 0.0;
    double width = 0.0;
};

TextSize TextOf(const TABNOT_cell* cell) {
    TextSize size;
    cell->ask_text_sizes(nullptr, true, &size.height, &size.width);
    return size;
}

struct Merged {
    TABNOT_row* lastRow = nullptr;
    TABNOT_col* lastCol = nullptr;
    double height = 0.0;
    double width = 0.0;
};

Merged MergedOf(const TABNOT_cell* cell) {
    Merged merged;
    TABNOT_row* firstRow = nullptr;
    TABNOT_col* firstCol = nullptr;
    cell->ask_merge_cell_limits(&firstRow, &merged.lastRow, &firstCol, &merged.lastCol);
    cell->ask_cell_sizes(true, &merged.height, &merged.width);
    return merged;
}

// What differs between rows and columns.
struct RowAxis {
    using Line = TABNOT_row;
    static constexpr int kMethod = 6;
    static Line* LineOf(const TABNOT_cell* cell) { return cell->ask_row(); }
    static Line* LastOf(const Merged& merged) { return merged.lastRow; }
    static double MergedSize(const Merged& merged) { return merged.height; }
    static double SizeOf(const Line* line) { return line->ask_height(); }
    static void SetSize(Line* line, double size) { line->set_height(size); }
    static double Text(const TABNOT_cell* cell) { return TextOf(cell).height; }
    static double Space(const TABNOT_cell* cell) { return TABNOT_cell_vert_space(cell); }
    static std::vector<TABNOT_cell*> CellsOf(const Line* row) {
        std::vector<TABNOT_cell*> cells;
        for (int i = 0; i < row->ask_nm_cells(); ++i) cells.push_back(row->ask_ith_cell(i));
        return cells;
    }
};

struct ColAxis {
    using Line = TABNOT_col;
    static constexpr int kMethod = 7;
    static Line* LineOf(const TABNOT_cell* cell) { return cell->ask_col(); }
    static Line* LastOf(const Merged& merged) { return merged.lastCol; }
    static double MergedSize(const Merged& merged) { return merged.width; }
    static double SizeOf(const Line* line) { return line->ask_width(); }
    static void SetSize(Line* line, double size) { line->set_width(size); }
    static double Text(const TABNOT_cell* cell) { return TextOf(cell).width; }
    static double Space(const TABNOT_cell* cell) { return TABNOT_cell_horiz_space(cell); }
    // The body cells, then the header rows' cells at the column.
    static std::vector<TABNOT_cell*> CellsOf(const Line* col) {
        std::vector<TABNOT_cell*> cells;
        for (int i = 0; i < col->ask_nm_cells(); ++i) cells.push_back(col->ask_ith_cell(i));
        if (const TABNOT* table = col->ask_tabnote())
            for (int i = 0; i < table->ask_nm_header_rows(); ++i)
                cells.push_back(TABNOT_ask_cell_at_row_col(table->ask_ith_header_row(i), col));
        return cells;
    }
};

// The largest need of the line's cells: a merge set needs what its text needs beyond the other
// lines of its range; a cell whose text may overwrite its neighbours instead holds no line open.
template <class Axis>
double CurrentNeed(const typename Axis::Line* line, double step, double space) {
    double need = 0.0;
    for (const TABNOT_cell* cell : Axis::CellsOf(line)) {
        if (!cell) continue;
        if (TABNOT_cell_has_fit_method(cell, kOverwriteBorder) &&
            !TABNOT_cell_has_fit_method(cell, Axis::kMethod))
            continue;
        if (const TABNOT_cell* parent = cell->ask_merge_parent()) cell = parent;
        double own = Axis::Text(cell) + 2 * space;
        if (cell->is_merge_parent()) own -= Axis::MergedSize(MergedOf(cell)) - Axis::SizeOf(line);
        need = std::max(need, std::max(own, step));
    }
    return need;
}

// Tables before the current rule: every cell counts, merge children as they are, and a merge
// parent against the last line of its range.
template <class Axis>
double OlderNeed(const typename Axis::Line* line, double step, double space) {
    double need = 0.0;
    for (const TABNOT_cell* cell : Axis::CellsOf(line)) {
        if (!cell) continue;
        const Merged merged = MergedOf(cell);
        const typename Axis::Line* target =
            cell->is_merge_parent() ? Axis::LastOf(merged) : Axis::LineOf(cell);
        const double targetSize = target ? Axis::SizeOf(target) : 0.0;
        const double own = Axis::Text(cell) + 2 * space - (Axis::MergedSize(merged) - targetSize);
        need = std::max(need, std::max(own, step));
    }
    return need;
}

template <class Axis>
void AutoSize(TABNOT_cell* cell, TABNOT_fit_state_t* state) {
    typename Axis::Line* line = Axis::LineOf(cell);
    const Merged merged = MergedOf(cell);
    if (cell->is_merge_parent()) line = Axis::LastOf(merged);
    if (!line) return;
    const double step = Step(cell);
    const double space = Axis::Space(cell);
    const double own = Axis::SizeOf(line);
    const double need =
        std::max(Axis::Text(cell) + 2 * space - (Axis::MergedSize(merged) - own), step);

    // Once a cell of this cycle has sized the line, later ones may only grow it.
    if (line->ask_has_resized()) {
        if (need > own + kSizeTolerance && !state->fitted) Axis::SetSize(line, need);
        return;
    }
    const TableVersion table = VersionOf(cell);
    const double lineNeed = !table.hasTable || table.version >= kCurrentNeedVersion
                                ? CurrentNeed<Axis>(line, step, space)
                                : OlderNeed<Axis>(line, step, space);
    if (std::abs(lineNeed - need) <= kSizeTolerance)
        Axis::SetSize(line, need);
    else if (table.hasTable && table.version >= kShrinkVersion && lineNeed < own - kSizeTolerance)
        Axis::SetSize(line, lineNeed);
    state->fitted = TABNOT_cell_fits_kept(cell, 2, state);
}

}  // namespace

void TABNOT_cell_auto_size_row(TABNOT_cell* cell, TABNOT_fit_state_t* state) {
    if (cell->is_merge_child()) {
        state->fitted = true;
        return;
    }
    AutoSize<RowAxis>(cell, state);
}

void TABNOT_cell_auto_size_col(TABNOT_cell* cell, TABNOT_fit_state_t* state) {
    if (const TABNOT_cell* parent = cell->ask_merge_parent()) {
        // The columns of the set follow the widths set meanwhile.
        for (const TABNOT_cell* member : parent->ask_merged_cell_children())
            if (TABNOT_col* col = member->ask_col()) col->do_update();
        state->fitted = true;
        return;
    }
    AutoSize<ColAxis>(cell, state);
}

}  // namespace Orvik
