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

}  // namespace Orvik::Table
