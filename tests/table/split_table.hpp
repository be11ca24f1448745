#pragma once
// Tables split into sections for the drawing tests.
#include <vector>

#include "table/no/ind/tabnot.hpp"
#include "zentrak/om.hpp"

namespace SplitTable {

struct Layout {
    int units = 0;                 // PART_UNITS_*
    std::vector<double> heights;   // body rows
    std::vector<double> widths;    // columns
    int headers = 0;               // header rows of height 0.3
    double maxHeight = 0.0;        // of a section; 0 keeps one
    int pen[3] = {2, 1, 1};        // every section's colour, font and width
    ClassId tableClass = 0;        // 0: the plain table
    double spacing = 5;            // between sections
    Orvik::Math::Point3 origin{};  // of the first section
};

// In a new work part: the table, cells "r<i>c<j>" and header cells "H<j>", updated and split
// (header rows above, further sections to the right).
Orvik::TABNOT* Make(const Layout& layout);

}  // namespace SplitTable
