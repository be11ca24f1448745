#pragma once
// Small tables for the row and column tests.
#include <ostream>
#include <vector>

#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"

namespace RowColTest {

// A table class derived from the plain one: the locked/deleted-row handling leaves it alone.
extern ClassId SubTableClassId;

struct Grid {
    Tag part = NULL_TAG;
    Orvik::TABNOT* table = nullptr;
    Orvik::TABNOT_section* section = nullptr;
    std::vector<Orvik::TABNOT_row*> rows;
    std::vector<Orvik::TABNOT_row*> headers;
    std::vector<Orvik::TABNOT_col*> cols;

    Orvik::TABNOT_cell* cell(int row, int col) const { return rows[row]->ask_ith_cell(col); }
};

// A body cell's place in a grid, as tests name cells.
struct Pos {
    int row, col;
    bool operator==(const Pos&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Pos& pos) {
    return out << "(" << pos.row << "," << pos.col << ")";
}
inline Orvik::TABNOT_cell* At(const Grid& grid, Pos pos) { return grid.cell(pos.row, pos.col); }
// (-1, -1) for a cell that is no body cell of the grid.
inline Pos PosOf(const Grid& grid, const Orvik::TABNOT_cell* cell) {
    for (int i = 0; i < static_cast<int>(grid.rows.size()); ++i)
        for (int j = 0; j < static_cast<int>(grid.cols.size()); ++j)
            if (grid.cell(i, j) == cell) return {i, j};
    return {-1, -1};
}
inline std::vector<Pos> ChildrenOf(const Grid& grid, Pos parent) {
    std::vector<Pos> children;
    for (const Orvik::TABNOT_cell* child : At(grid, parent)->ask_merged_cell_children())
        children.push_back(PosOf(grid, child));
    return children;
}

// In a new work part: a table of the class with body rows of the heights, columns of the
// widths, one shared cell per crossing, header rows with cells of their own, and one section
// showing the body rows.
Grid BuildGrid(const std::vector<double>& heights, const std::vector<double>& widths,
               int headerRows = 0, ClassId tableClass = Orvik::TABNOTClassId);

// Maps tables, sections, rows and columns to the tabular-note entity type.
void MapTabularNoteTypes();

}  // namespace RowColTest
