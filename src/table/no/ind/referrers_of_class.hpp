#pragma once
// The referrers of one class, read from the reverse index's entries where they stand: for
// look-ups that want the lowest tag or the lowest index among a handful, so that no list is
// made and sorted for each question.
#include <span>

#include "zentrak/om.hpp"

namespace Orvik::Table {

// Calls take(referrer) for every entry of the target's referrers whose class is cls or derives
// from it, in the entries' order; a referrer that refers more than once comes more than once.
// take must not change references (the entries are read in place).
template <class Take>
void ForEachReferrerOfClass(Tag target, OM::ClassId cls, Take take) {
    if (target == NULL_TAG) return;
    for (const Tag referrer : OM::OM_ask_referrer_entries(target)) {
        const OM::ClassId referrerClass = OM::OM_ask_class_of_tag(referrer);  // 0: a hole or gone
        if (referrerClass != 0 && OM::IsSubClass(referrerClass, cls)) take(referrer);
    }
}

// The lowest tag among the target's referrers whose class is cls or derives from it and that
// accept(referrer) takes, 0 for none. An entry at or above the lowest taken so far cannot be the
// answer, so neither its class nor accept is asked of it: most of a member's referrers (its
// symbols' leaders and group data, its callouts) are newer than its row. accept must not change
// references.
template <class Accept>
Tag LowestReferrerOfClass(Tag target, OM::ClassId cls, Accept accept) {
    Tag first = NULL_TAG;
    if (target == NULL_TAG) return first;
    for (const Tag referrer : OM::OM_ask_referrer_entries(target)) {
        if (referrer == NULL_TAG || (first != NULL_TAG && referrer >= first)) continue;
        const OM::ClassId referrerClass = OM::OM_ask_class_of_tag(referrer);  // 0: gone
        if (referrerClass != 0 && OM::IsSubClass(referrerClass, cls) && accept(referrer))
            first = referrer;
    }
    return first;
}

}  // namespace Orvik::Table
