// The choice of the geometry a new ID symbol points at.
#include "table/no/ind/plist_symbol_placement.hpp"

namespace Orvik {

// Until members are searched for visible edges, a symbol points at the member itself.
bool PLIST_row_choose_symbol_target(Tag member, Tag, Tag, PLIST_symbol_target_t* target) {
    if (member == NULL_TAG) return false;
    target->object = member;
    target->point = {};
    return true;
}

}  // namespace Orvik
