/*
 * Passes new part occurrences on to the parts-list code and marks parts lists as out of date when
 * their rows refer to a given object.
 */
#include "table/no/ind/plist_module_root.hpp"

#include <unordered_set>

#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_replace.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/om_query.hpp"

namespace Orvik {

void PLIST_module_root::AddPartOccToAssy(Tag rootOccurrence, Tag newOccurrence) {
    PLIST_add_part_occ_to_assy(rootOccurrence, newOccurrence, false);
}

void PLIST_module_root::LogPartsList(Tag object) {
    std::unordered_set<PLIST*> logged;
    for (const Tag tag : OM_ask_referencing_top_objects(object, PLIST_rowClassId)) {
        const auto* row = static_cast<const PLIST_row*>(TAG_ask_pointer_of_tag(tag));
        auto* plist = dynamic_cast<PLIST*>(row->ask_tabnote());
        // Several rows of one parts list can refer to the object; the set makes sure each list is
        // logged once.
        if (!plist || !logged.insert(plist).second) continue;
        TABNOT_log_for_edit_operation(plist);
        plist->SetOutOfDateStatus(true);
    }
}

}  // namespace Orvik
