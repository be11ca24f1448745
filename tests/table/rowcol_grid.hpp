#pragma once
// Small tables for the row and column tests.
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

// In a new work part: a table of the class with body rows of the heights, columns of the
// widths, one shared cell per crossing, header rows with cells of their own, and one section
// showing the body rows.
Grid BuildGrid(const std::vector<double>& heights, const std::vector<double>& widths,
               int headerRows = 0, ClassId tableClass = Orvik::TABNOTClassId);

// Maps tables, sections, rows and columns to the tabular-note entity type.
void MapTabularNoteTypes();

}  // namespace RowColTest
