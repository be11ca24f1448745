#pragma once
// The automation operations of tables, the table and section collections and the section
// builder that the journalling frame runs; each answers the automation status.
#include <cstdint>

#include "orlith/glue_builder.hpp"
#include "zentrak/tag.hpp"
#include "zentrak/text.hpp"

namespace Orvik::Table {
class TableSectionBuilder;
}  // namespace Orvik::Table

namespace Orvik::Table::Automation {

// Runs the table's update request (a table of any class derived from the table's); any other
// object, and tag 0, is left alone. A deleted tag or an object of no tagged class raises.
int DoUpdate(Tag object);
// Steps *tag to the part's next table (section), 0 at the end; the walk starts at 0.
int EnumerateTables(Tag part, Tag* tag, void* state);
int EnumerateSections(Tag part, Tag* tag, void* state);
// The journal's object finder: its status and found object.
int FindObject(Tag part, const TEXT_s* identifier, Tag* found);
// A new section builder in the part, set up from the section (0: the defaults). Both tags are
// tested against their classes before anything is made.
int CreateTableSectionBuilder(Tag part, Tag section, TableSectionBuilder** builder);
// The section builder's leader sub-builder, null reported at checking level 1 or more.
int GetLeader(TableSectionBuilder* builder, Annot::LeaderBuilder** leader);

}  // namespace Orvik::Table::Automation
