#pragma once
// The demo's parts list: an assembly part with a sheet and a generic parts list of its
// components, then the assembly changes and the parts list follows.
#include <string>
#include <vector>

#include "zentrak/tag.hpp"

namespace Orvik {
class PLIST;
}

namespace Demo {

struct BuiltPartsList {
    Tag part = NULL_TAG;
    Tag sheet = NULL_TAG;
    Orvik::PLIST* plist = nullptr;
    // Components the changes act on.
    Tag frame = NULL_TAG;
    Tag wheel = NULL_TAG;
    Tag cable = NULL_TAG;
    Tag bolts = NULL_TAG;
    Tag axle = NULL_TAG;
    // The front view of the assembly on the sheet, where the rows get their ID symbols.
    Tag view = NULL_TAG;
};

// The parts list's customer defaults as a site sets them (numbering from 1, automatic update,
// locked rows struck through); keys not set read as zero.
void SetPartsListCustomerDefaults();

// A millimetre part holding an assembly: a frame, a wheel sub-assembly with two wheels and an
// axle, three bolts in one occurrence, 2.5 m of cable, a jig marked to be ignored and a fixture
// sub-assembly marked to be ignored with all it holds; each component is a box shown in a front
// view on the sheet. The parts list is updated once built, which gives every row a circled
// callout on an edge of its component; a note row by hand hangs under the cable's row.
BuiltPartsList BuildPartsListPart(const std::string& partName);

// The callouts are set out above their components, then those of the cable, the bolts and the
// axle are stacked beside the cable's into one callout group, through the builder.
void GroupCallouts(const BuiltPartsList& built);

// How many callouts of the parts list's first callout group stand stacked beside its parent
// (the parent counted), each one parent size further along than the one before.
int StackedCallouts(const BuiltPartsList& built);

// The ID symbols of the member's row, main ones first.
std::vector<Tag> SymbolsOf(const BuiltPartsList& built, Tag member);

// The frame's row is locked, then a nut is added, the frame and one wheel are deleted and the
// cable grows to 4 m; the parts list is updated.
void ChangeAssembly(const BuiltPartsList& built);

}  // namespace Demo
