#pragma once
// Parts lists following component edits: a new occurrence offered to the parts lists of its
// assembly, and a component replace that keeps the rows and manual selections of the
// occurrences it replaces. While a replace runs, parts-list updates wait.
#include <map>
#include <utility>

#include "hostrel/part_hooks.hpp"
#include "zentrak/tag.hpp"

namespace Orvik {
class PLIST;
}

// Logs every parts list of the root occurrence's part that should list the new occurrence, with
// the occurrence, for a rebuild of its rows only. Outside a replace an occurrence that already
// has a row is not offered again.
void PLIST_add_part_occ_to_assy(Tag rootOccurrence, Tag newOccurrence, bool from_replace);
// From the part library's listener before a replace to the end of the one after it.
bool PLIST_is_in_replace();
void PLIST_clear_in_replace();

namespace Orvik::Table::PartsList {
// A replaced child by its parent occurrence and its instance: two children of one parent
// replaced together keep apart.
using ReplaceKey = std::pair<Tag, Tag>;
// (parent, instance) -> a row that had the replaced child as a member; the first entry stays.
using RowMap = std::map<ReplaceKey, Tag>;
// Fills the map for the instance's occurrences.
void PopulateRowMapForInstance(Tag instance, RowMap& map);
// The part library's listeners around a replace.
void PlistPreOpenAsPartCb(PART_open_as_part_data_t* data);
void PlistOpenAsPartCb(PART_open_as_part_data_t* data);
// On the open-as-part reason: each new occurrence in the displayed part is offered to the parts
// lists of its assembly. Any other reason, or no instances, does nothing.
int PlistPartReplaceCb(int reason, void* data, void* clientData);
}  // namespace Orvik::Table::PartsList
