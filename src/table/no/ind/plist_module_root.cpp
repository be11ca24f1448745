#include "table/no/ind/plist_module_root.hpp"

#include <unordered_set>

#include "hostrel/update.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_row.hpp"

namespace Orvik {

void PLIST_module_root::LogPartsList(Tag object) {
    // Rows are found through the reverse index, so the cost follows the object's referrers.
    std::unordered_set<Tag> logged;
    for (Tag referrer : OM::OM_ask_referrers(object)) {
        auto* row = dynamic_cast<PLIST_row*>(TAG_ask_pointer_of_tag(referrer));
        if (!row || !row->contains_member(object)) continue;
        PLIST* plist = row->ask_plist();
        if (!plist || !logged.insert(plist->GetTag()).second) continue;
        UPDATE_log_object_to_update(plist->GetTag());
        plist->SetOutOfDateStatus(true);
    }
}

}  // namespace Orvik
