#pragma once
// Tables for the benchmarks: a plain grid of numbers and words, and a realistic one with
// formats, fit methods, a formula per row, two header rows, sections on several sheets.
#include <vector>

#include "table/no/ind/tabnot.hpp"

namespace Bench {

// A fresh host session with a millimetre part holding a table of about `cells` cells
// (ten columns), its texts set and its first update run.
Orvik::TABNOT* MakeTable(int cells);

// The same size with fixed, monetary and comma formats, wrap, auto size text and truncate, a
// formula per row reading two cells of its row, a merged title row and a row of column names
// repeated above every section, and a maximum height that splits the rows into sections beside
// each other and onto further sheets. Its first update is run.
Orvik::TABNOT* MakeRealisticTable(int cells);

// A fresh host session with both modules started, parts-list defaults that update and number
// every row, and a millimetre assembly part made the work part; answers the part.
Tag StartAssemblySession();

// The sheets a realistic table's sections lie on, in order.
std::vector<Tag> SheetsOf(const Orvik::TABNOT* table);

// Live heap bytes and the peak resident set of the process, for memory per cell.
std::size_t HeapInUse();
std::size_t PeakResidentBytes();
std::size_t ResidentBytes();

}  // namespace Bench
