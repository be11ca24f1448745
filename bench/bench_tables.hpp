#pragma once
// Tables of realistic content for the benchmarks: numbers, words and formulas in a grid.
#include "table/no/ind/tabnot.hpp"

namespace Bench {

// A fresh host session with a millimetre part holding a table of about `cells` cells
// (ten columns), its texts set and its first update run.
Orvik::TABNOT* MakeTable(int cells);

}  // namespace Bench
