// Overwrite border: a text too large for its cell spills over the empty cells next to it, which
// become temporary merge children until the cell's next update.
#include <memory>
#include <unordered_set>
#include <vector>

#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_fit.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"

namespace Orvik {

namespace {

constexpr double kSizeTolerance = 1e-6;
constexpr double kNoWidth = 1e-10;

using OwnedText = TEXT_owned_t;

// The directions the text spills in along one axis (+1: right or below), and whether the first
// row or column holds only half of it (the text is centred in it).
struct Reach {
    std::vector<int> directions;
    bool halved = false;
};

// Left or top, centre or middle, right or bottom; any other justification spills nowhere.
Reach ReachOf(int just) {
    switch (just) {
        case 1: return {{+1}, false};
        case 2: return {{-1, +1}, true};
        case 3: return {{-1}, false};
        default: return {};
    }
}

template <class Line>
struct Cover {
    bool spills = false;
    // The lines ran out before the text did.
    bool blocked = false;
    Line* last = nullptr;
};

// How far the extent reaches from the first line on, line by line in one direction.
template <class Line, class Next, class SizeOf>
Cover<Line> CoverLines(Line* first, double extent, bool halved, Next next, SizeOf size) {
    double own = size(first);
    if (halved) {
        extent /= 2;
        own /= 2;
    }
    extent -= own;
    if (extent < kSizeTolerance) return {false, false, first};
    Line* at = first;
    while (Line* following = next(at)) {
        at = following;
        extent -= size(at);
        if (extent < kSizeTolerance) return {true, false, at};
    }
    return {at != first, true, at};
}

bool HasText(const TABNOT_cell* cell) {
    const OwnedText text(cell->ask_cell_text());
    return !TEXT_is_empty(text.get());
}

class Spill {
public:
    explicit Spill(TABNOT_cell* cell)
        : m_cell(cell), m_row(cell->ask_row()), m_col(cell->ask_col()) {
        cell->ask_text_sizes(nullptr, true, &m_height, &m_width);
        if (m_width <= kNoWidth) m_height = 0.0;
        m_height += TABNOT_cell_vert_space(cell);
        m_width += TABNOT_cell_horiz_space(cell);
    }

    // Collects the cells of every direction pair of the justification; answers blocked.
    bool Collect() {
        const Reach across = ReachOf(m_cell->att_horiz_just());
        const Reach down = ReachOf(m_cell->att_vert_just());
        if (across.directions.empty() || down.directions.empty()) return false;
        bool blocked = false;
        for (const int columnStep : across.directions)
            for (const int rowStep : down.directions)
                blocked |= CollectPair(columnStep, rowStep, across.halved, down.halved);
        return blocked;
    }

    // The collected cells that belong to no merge set yet.
    std::vector<TABNOT_cell*> Free() const {
        std::vector<TABNOT_cell*> free;
        for (TABNOT_cell* cell : m_collected)
            if (cell != m_cell && !cell->is_merge_parent() && !cell->is_merge_child())
                free.push_back(cell);
        return free;
    }

private:
    bool CollectPair(int columnStep, int rowStep, bool halveColumn, bool halveRow) {
        const Cover<TABNOT_row> rows = CoverLines(
            m_row, m_height, halveRow,
            [rowStep](const TABNOT_row* row) { return row->ask_relative_row_in_section(rowStep); },
            [](const TABNOT_row* row) { return row->ask_height(); });
        const Cover<TABNOT_col> cols = CoverLines(
            m_col, m_width, halveColumn,
            [columnStep](const TABNOT_col* col) { return col->ask_relative_col(columnStep); },
            [](const TABNOT_col* col) { return col->ask_width(); });
        bool blocked = rows.blocked || cols.blocked;
        if (!rows.spills && !cols.spills) return blocked;

        TABNOT_row* firstRow = rowStep > 0 ? m_row : rows.last;
        const TABNOT_row* lastRow = rowStep > 0 ? rows.last : m_row;
        TABNOT_col* firstCol = columnStep > 0 ? m_col : cols.last;
        const TABNOT_col* lastCol = columnStep > 0 ? cols.last : m_col;
        for (const TABNOT_row* row = firstRow; row; row = row->ask_relative_row_in_section(1)) {
            for (const TABNOT_col* col = firstCol; col; col = col->ask_next()) {
                if (!Take(TABNOT_ask_cell_at_row_col(row, col))) return true;
                if (col == lastCol) break;
            }
            if (row == lastRow) break;
        }
        return blocked;
    }

    // False when the cell stops the spill: a text of its own, or a merge set of another cell.
    // A user's merge set is never overwritten, not even when its cells are empty.
    bool Take(TABNOT_cell* cell) {
        if (!cell) return true;
        if (cell != m_cell) {
            if (cell->ask_merge_parent() == m_cell) return true;
            if (cell->is_merge_parent() || cell->is_merge_child() || HasText(cell)) return false;
        }
        if (m_seen.insert(cell).second) m_collected.push_back(cell);
        return true;
    }

    TABNOT_cell* m_cell;
    TABNOT_row* m_row;
    TABNOT_col* m_col;
    double m_height = 0.0;
    double m_width = 0.0;
    std::vector<TABNOT_cell*> m_collected;
    std::unordered_set<const TABNOT_cell*> m_seen;
};

// The cells become temporary children of the cell. They are marked before they are proposed,
// so that the repair of the proposal knows it is temporary and never dissolves another set or
// erases a text, and again after, since a committed list clears the mark.
void MergeTemporarily(TABNOT_cell* cell, const std::vector<TABNOT_cell*>& cells) {
    if (cells.empty()) return;
    const std::vector<TABNOT_cell*> before = cell->ask_merged_cell_children();
    const std::unordered_set<const TABNOT_cell*> earlier(before.begin(), before.end());
    for (TABNOT_cell* child : cells) child->store_is_temp_merge_child(true);
    const int code = cell->add_merge_children(static_cast<int>(cells.size()), cells.data());
    for (TABNOT_cell* child : cells)
        if (child->att_is_temp_merge_child()) child->store_is_temp_merge_child(false);
    if (code != 0) return;
    for (TABNOT_cell* child : cell->ask_merged_cell_children())
        if (!earlier.contains(child)) child->store_is_temp_merge_child(true);
}

// Whether the cell's own merge set, with the cells added, is still a rectangle of the section;
// a spill may grow the user's set, never cut it or bend it out of shape.
bool KeepsTheUsersSet(TABNOT_cell* cell, const std::vector<TABNOT_cell*>& added) {
    std::vector<TABNOT_cell*> members{cell};
    for (TABNOT_cell* child : cell->ask_merged_cell_children())
        if (!child->att_is_temp_merge_child()) members.push_back(child);
    if (members.size() == 1 || added.empty()) return true;
    members.insert(members.end(), added.begin(), added.end());
    const std::unordered_set<const TABNOT_cell*> inSet(members.begin(), members.end());
    TABNOT_row* firstRow = nullptr;
    TABNOT_row* lastRow = nullptr;
    TABNOT_col* firstCol = nullptr;
    TABNOT_col* lastCol = nullptr;
    TABNOT_cell_ask_limits(static_cast<int>(members.size()), members.data(), &firstRow, &lastRow,
                           &firstCol, &lastCol);
    if (!firstRow || !firstCol) return false;
    std::size_t covered = 0;
    for (const TABNOT_row* row = firstRow; row; row = row->ask_relative_row_in_section(1)) {
        for (const TABNOT_col* col = firstCol; col; col = col->ask_next()) {
            if (!inSet.contains(TABNOT_ask_cell_at_row_col(row, col))) return false;
            ++covered;
            if (col == lastCol) break;
        }
        if (row == lastRow) break;
    }
    return covered == inSet.size();
}

}  // namespace

void TABNOT_cell_overwrite_border(TABNOT_cell* cell, TABNOT_fit_state_t* state) {
    if (state->fitted) {
        state->fallbackAllowed = false;
        return;
    }
    if (!TABNOT_cell_has_size(cell)) return;
    Spill spill(cell);
    const bool blocked = spill.Collect();
    const std::vector<TABNOT_cell*> free = spill.Free();
    // A spill that would not keep the user's own set whole is refused, and counts as blocked.
    if (!KeepsTheUsersSet(cell, free)) {
        state->fitted = false;
        state->fallbackAllowed = false;
        return;
    }
    MergeTemporarily(cell, free);
    state->fitted = !blocked;
    state->fallbackAllowed = false;
}

}  // namespace Orvik
