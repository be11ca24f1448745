// Merge sets of cells: validating a proposed child list, repairing it, and the operations that
// add, remove, dissolve and refresh a cell's children.
#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_update.hpp"

namespace Orvik {

namespace {

using CellList = std::vector<TABNOT_cell*>;

// Changes which cells a parent cell covers, holding the set to a full rectangle of textless cells
// in one section. A change starts as a list of proposed children: Validate answers 0 or the first
// code it meets, Repair tries to mend the codes in this mask, and a changed list reaches Commit
// only with 0. Repair edits a copy of the list, but it unmerges and erases the cells themselves as
// it goes. The lists leave the parent out, so Validate adds it before measuring.
constexpr int kRepairable = TABNOT_MERGE_NOT_RECTANGLE | TABNOT_MERGE_OTHER_SECTION |
                            TABNOT_MERGE_CHILD_HAS_TEXT | TABNOT_MERGE_OTHER_PARENT;
// Validate reports one code at a time, so a pass mends one kind and the next may meet another: a
// foreign parent, then a text, then a gap take three passes. The bound ends a repair that keeps
// failing, and Run returns the last code.
constexpr int kMaxRepairPasses = 4;

// One bit outside the mask is enough to refuse repair; 0 is refused too, as there is nothing to
// mend.
bool IsRepairable(int code) { return code != 0 && (code & ~kRepairable) == 0; }

// The cells a caller hands over; none for a count below 1 or no array.
std::span<TABNOT_cell* const> Given(int count, TABNOT_cell* const* cells) {
    if (count <= 0 || !cells) return {};
    return {cells, static_cast<std::size_t>(count)};
}

using OwnedText = TEXT_owned_t;

bool HasText(const TABNOT_cell* cell) {
    const OwnedText text(cell->ask_cell_text());
    return !TEXT_is_empty(text.get());
}

// The outer rows and columns of a group of cells. TABNOT_cell_ask_limits sets all four from the
// first cell that has both a row and a column, so they are either all found or all null.
struct Limits {
    TABNOT_row* firstRow = nullptr;
    TABNOT_row* lastRow = nullptr;
    TABNOT_col* firstCol = nullptr;
    TABNOT_col* lastCol = nullptr;

    bool Complete() const { return firstRow && lastRow && firstCol && lastCol; }
};

template <class Cells>
Limits LimitsOf(const Cells& cells) {
    const std::vector<const TABNOT_cell*> list(cells.begin(), cells.end());
    Limits limits;
    TABNOT_cell_ask_limits(static_cast<int>(list.size()), list.data(), &limits.firstRow,
                           &limits.lastRow, &limits.firstCol, &limits.lastCol);
    return limits;
}

// Every cell of the rectangle, row by row and column by column, until visit answers false.
template <class Visit>
void ForEachCellIn(const Limits& limits, Visit visit) {
    if (!limits.Complete()) return;
    for (const TABNOT_row* row = limits.firstRow; row; row = row->ask_next()) {
        for (const TABNOT_col* col = limits.firstCol; col; col = col->ask_next()) {
            if (TABNOT_cell* cell = TABNOT_ask_cell_at_row_col(row, col); cell && !visit(cell))
                return;
            // Tested after the visit, so that the last column still belongs to the rectangle; the
            // row loop ends the same way. With one row and one column the single cell is visited
            // once.
            if (col == limits.lastCol) break;
        }
        if (row == limits.lastRow) break;
    }
}

// An empty list is valid, which lets a set shrink to nothing. The cells must be distinct and must
// not include the parent, because the rectangle is proved by counting alone.
int Validate(const TABNOT_cell* parent, const CellList& list) {
    if (list.empty()) return 0;
    if (parent->is_merge_child()) return TABNOT_MERGE_OTHER_PARENT;
    for (const TABNOT_cell* cell : list) {
        if (const int code = cell->test_merge_child_validity(parent)) return code;
    }
    std::vector<const TABNOT_cell*> all(list.begin(), list.end());
    all.push_back(parent);
    const Limits limits = LimitsOf(all);
    if (!limits.Complete()) return 0;
    int firstRow = limits.firstRow->ask_index();
    int lastRow = limits.lastRow->ask_index();
    // Rows that both answer -2 would always differ by 0 and count as one row whatever they span,
    // so their header indexes measure the height instead.
    if (firstRow == -2 && lastRow == -2) {
        firstRow = limits.firstRow->ask_header_index();
        lastRow = limits.lastRow->ask_header_index();
    }
    const long long columns = limits.lastCol->ask_index() - limits.firstCol->ask_index() + 1;
    const long long rows = lastRow - firstRow + 1;
    // Distinct cells within the limits fill them exactly when the counts agree. Columns 2 to 4 and
    // rows 1 to 2 make 3 * 2 = 6, so five children and the parent are needed; four children leave
    // a hole.
    return columns * rows == static_cast<long long>(list.size()) + 1 ? 0
                                                                     : TABNOT_MERGE_NOT_RECTANGLE;
}

// Mends a list for one parent. Whether the merge is temporary is settled once, from the list as
// proposed: a single temporary child makes all of it temporary and bars erasing texts and
// dissolving other sets.
class Repair {
public:
    Repair(TABNOT_cell* parent, const CellList& list)
        : m_parent(parent),
          m_section(parent->ask_section()),
          m_temporary(std::any_of(list.begin(), list.end(), [](const TABNOT_cell* cell) {
              return cell->att_is_temp_merge_child();
          })) {}

    // Works on a copy; the proposed list is replaced only by a repaired one that is valid.
    int Run(int code, CellList& proposed) const {
        CellList list(proposed);
        for (int pass = 0; pass < kMaxRepairPasses && IsRepairable(code); ++pass) {
            if (code & (TABNOT_MERGE_OTHER_PARENT | TABNOT_MERGE_CHILD_HAS_TEXT)) {
                // A temporary merge may not destroy what the user made.
                if (m_temporary) break;
                if (code & TABNOT_MERGE_OTHER_PARENT) {
                    for (TABNOT_cell* cell : list) cell->unmerge();
                } else {
                    // Only cells with text: erasing an empty one would report an edit.
                    for (TABNOT_cell* cell : list)
                        if (HasText(cell)) cell->erase();
                }
            } else {
                FillRectangle(list);
                // Validate also measures the parent, so a filled list can still fail; only then is
                // the list cut down to what the parent reaches.
                if (Validate(m_parent, list) != 0) list = ConnectedRectangle(list);
            }
            code = Validate(m_parent, list);
        }
        if (code == 0) proposed = std::move(list);
        return code;
    }

private:
    // The list becomes the empty cells of the rectangle that it spans, other merge sets there
    // dissolved first; a cell with text abandons the fill and the list stays.
    void FillRectangle(CellList& list) const {
        // Gathered apart from the list, so that an abandoned walk can leave the list as it was.
        CellList taken;
        bool abandoned = false;
        ForEachCellIn(LimitsOf(list), [&](TABNOT_cell* cell) {
            TABNOT_cell* owner = cell->ask_merge_parent();
            if (owner == m_parent) return true;
            // A temporary merge stops at another set instead of dissolving it.
            const bool otherSet = owner || (cell != m_parent && cell->is_merge_parent());
            if (m_temporary && otherSet) {
                abandoned = true;
                return false;
            }
            // Dissolving the whole set here frees its other cells too, so those met later in the
            // walk no longer have an owner.
            if (owner) owner->unmerge();
            if (cell == m_parent) return true;
            if (HasText(cell)) {
                abandoned = true;
                return false;
            }
            if (cell->ask_section() == m_section) taken.push_back(cell);
            return true;
        });
        if (!abandoned) list = std::move(taken);
    }

    // The rectangle that the listed cells of the parent's section reach from the parent,
    // collected straight right, down, left and up.
    CellList ConnectedRectangle(const CellList& list) const {
        std::unordered_set<const TABNOT_cell*> pool;
        for (const TABNOT_cell* cell : list)
            if (cell->ask_section() == m_section) pool.insert(cell);
        constexpr std::array<std::pair<int, int>, 4> kDirections{
            {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
        CellList collected{m_parent};
        for (const auto& [columnStep, rowStep] : kDirections) {
            const TABNOT_cell* at = m_parent;
            while (TABNOT_cell* next = at->ask_relative_cell(columnStep, rowStep)) {
                // An arm ends at the first neighbour not in the pool. With the first, second and
                // fourth cells to the right listed, it takes two and never reaches the fourth.
                if (pool.erase(next) == 0) break;
                collected.push_back(next);
                at = next;
            }
        }
        CellList rectangle;
        // Only the parent was collected, so there is no rectangle; the empty list returned passes
        // Validate.
        if (collected.size() == 1) return rectangle;
        // The arms only set the limits. Two cells right and one down span 3 * 2 cells, giving five
        // children, two of them off the arms and perhaps never listed; Run validates them all
        // afterwards.
        ForEachCellIn(LimitsOf(collected), [&](TABNOT_cell* cell) {
            if (cell != m_parent) rectangle.push_back(cell);
            return true;
        });
        return rectangle;
    }

    TABNOT_cell* m_parent;
    const TABNOT_section* m_section;
    bool m_temporary;
};

// Returns 0 when the list may be committed, as proposed or as repaired. With any other code the
// list is still the proposed one.
int ValidateAndRepair(TABNOT_cell* parent, CellList& list) {
    const int code = Validate(parent, list);
    return IsRepairable(code) ? Repair(parent, list).Run(code, list) : code;
}

// Cells that leave the list or join it are no longer temporary children.
void Commit(TABNOT_cell* parent, const CellList& list) {
    // The old children must be cleared before the assignment, since those that leave can't be
    // reached through the parent afterwards.
    for (TABNOT_cell* cell : parent->ask_merged_cell_children())
        if (cell->att_is_temp_merge_child()) cell->store_is_temp_merge_child(false);
    std::vector<Tag> tags;
    tags.reserve(list.size());
    for (const TABNOT_cell* cell : list) tags.push_back(cell->GetTag());
    parent->assign_merged_cell_children(std::move(tags));
    for (TABNOT_cell* cell : list)
        if (cell->att_is_temp_merge_child()) cell->store_is_temp_merge_child(false);
}

}  // namespace

// The cell itself counts, so without children its own row and column are both first and last.
void TABNOT_cell::ask_merge_cell_limits(TABNOT_row** firstRow, TABNOT_row** lastRow,
                                        TABNOT_col** firstCol, TABNOT_col** lastCol) const {
    std::vector<const TABNOT_cell*> cells{this};
    for (const TABNOT_cell* child : ask_merged_cell_children()) cells.push_back(child);
    TABNOT_cell_ask_limits(static_cast<int>(cells.size()), cells.data(), firstRow, lastRow,
                           firstCol, lastCol);
}

// Gives one code even if several apply: text comes before another parent, and that before another
// section. A child the given parent already owns passes the second test, so a present set can be
// validated again.
int TABNOT_cell::test_merge_child_validity(const TABNOT_cell* parent) const {
    if (HasText(this)) return TABNOT_MERGE_CHILD_HAS_TEXT;
    // A parent taken in as a child would be both.
    const TABNOT_cell* owner = ask_merge_parent();
    if ((owner && owner != parent) || is_merge_parent()) return TABNOT_MERGE_OTHER_PARENT;
    if (ask_section() != (parent ? parent->ask_section() : nullptr))
        return TABNOT_MERGE_OTHER_SECTION;
    return 0;
}

int TABNOT_cell::add_merge_children(int count, TABNOT_cell* const* cells) {
    // Each cell once, in the order first met; a listed parent brings its children along.
    CellList list;
    // Starting with this cell keeps it from becoming its own child when a caller lists it.
    std::unordered_set<const TABNOT_cell*> seen{this};
    const auto take = [&](TABNOT_cell* cell) {
        if (cell && seen.insert(cell).second) list.push_back(cell);
    };
    // The present children go in first, because Commit replaces the whole list rather than adding
    // to it. If this cell has B and is given D, the parent of E, the list becomes B, D, E; D is
    // refused as a parent until the repair dissolves its set.
    CellList proposed = ask_merged_cell_children();
    const auto given = Given(count, cells);
    proposed.insert(proposed.end(), given.begin(), given.end());
    for (TABNOT_cell* cell : proposed) {
        take(cell);
        if (cell && cell != this && cell->is_merge_parent())
            for (TABNOT_cell* child : cell->ask_merged_cell_children()) take(child);
    }
    const int code = ValidateAndRepair(this, list);
    if (code == 0) Commit(this, list);
    return code;
}

// What remains must again form a rectangle with this cell. Taking one corner from a set of 2 by 2
// leaves two children where three are needed, so the list goes to repair before anything is
// committed.
int TABNOT_cell::remove_merge_children(int count, TABNOT_cell* const* cells) {
    const auto given = Given(count, cells);
    const std::unordered_set<const TABNOT_cell*> removed(given.begin(), given.end());
    CellList list;
    for (TABNOT_cell* child : ask_merged_cell_children())
        if (!removed.contains(child)) list.push_back(child);
    const int code = ValidateAndRepair(this, list);
    if (code == 0) {
        unmerge();
        Commit(this, list);
    }
    return code;
}

// Works from either end of a set: a parent commits an empty list, a child passes the call to its
// parent. A cell in no set is left alone.
void TABNOT_cell::unmerge() {
    if (is_merge_parent()) {
        Commit(this, {});
    } else if (TABNOT_cell* parent = ask_merge_parent()) {
        parent->unmerge();
    }
}

void TABNOT_cell::update_merge_children() {
    if (!is_merge_parent()) return;
    CellList rest = ask_merged_cell_children();
    const auto temporary = std::remove_if(rest.begin(), rest.end(), [](const TABNOT_cell* cell) {
        return cell->att_is_temp_merge_child();
    });
    // Asked before the erase, which invalidates the iterator.
    const bool dropped = temporary != rest.end();
    rest.erase(temporary, rest.end());

    int code = Validate(this, rest);
    if (code == 0 && !dropped) return;
    // Comes before the repair, so that the former children have no owner and FillRectangle
    // collects them like free cells. With the temporary ones gone from the list, the repair may
    // also erase texts and dissolve other sets.
    unmerge();
    // A set with a code that cannot be mended stays dissolved.
    if (IsRepairable(code)) code = Repair(this, rest).Run(code, rest);
    if (code == 0) Commit(this, rest);
}

// Answers true where update_merge_children would change nothing: no set, or a valid one without
// temporary children. It only reads, so it can be asked without starting an update.
bool TABNOT_cell_merge_set_is_settled(const TABNOT_cell* cell) {
    if (!cell->is_merge_parent()) return true;
    const CellList rest = cell->ask_merged_cell_children();
    return std::none_of(
               rest.begin(), rest.end(),
               [](const TABNOT_cell* child) { return child->att_is_temp_merge_child(); }) &&
           Validate(cell, rest) == 0;
}

}  // namespace Orvik

// Null cells and cells lacking a row or a column are passed over; if none is left, all four
// results are null. Rows and columns are compared separately, so cells at row 2, column 5 and row
// 4, column 3 give rows 2 to 4 and columns 3 to 5, with corners that neither cell occupies.
void TABNOT_cell_ask_limits(int count, const Orvik::TABNOT_cell* const* cells,
                            Orvik::TABNOT_row** firstRow, Orvik::TABNOT_row** lastRow,
                            Orvik::TABNOT_col** firstCol, Orvik::TABNOT_col** lastCol) {
    *firstRow = *lastRow = nullptr;
    *firstCol = *lastCol = nullptr;
    for (int i = 0; i < count; ++i) {
        if (!cells[i]) continue;
        Orvik::TABNOT_row* row = cells[i]->ask_row();
        Orvik::TABNOT_col* col = cells[i]->ask_col();
        if (!row || !col) continue;
        if (!*firstRow || row->compare(*firstRow) < 0) *firstRow = row;
        if (!*lastRow || row->compare(*lastRow) > 0) *lastRow = row;
        if (!*firstCol || col->compare(*firstCol) < 0) *firstCol = col;
        if (!*lastCol || col->compare(*lastCol) > 0) *lastCol = col;
    }
}
