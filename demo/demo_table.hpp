#pragma once
// The demo's part: a millimetre part with an A3 sheet and a tabular note of the data on it, split
// into sections that continue beside the first and then on further sheets.
#include <string>
#include <vector>

#include "demo_data.hpp"
#include "zentrak/tag.hpp"

namespace Orvik {
class TABNOT;
}

namespace Demo {

struct Built {
    Tag part = NULL_TAG;
    Orvik::TABNOT* table = nullptr;
};

// In a new part of the name; source names the data in messages (a formula the part's expressions
// refuse raises DataError naming its line). The table is updated once it is built.
Built BuildPart(const Data& data, const std::string& partName, const std::string& source);

// The part's sheets in the order the table continues onto them: the first, then each next one
// while it exists.
std::vector<Tag> SheetsOf(Tag part);

}  // namespace Demo
