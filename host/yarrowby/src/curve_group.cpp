// Curve groups and the parents of the curves in them.
#include "yarrowby/curve_group.hpp"

#include <cstdint>
#include <unordered_map>

#include "yarrowby/group.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace {

// Keeps two independent look-up tables for the session: the group of a curve, and the parent lists
// of an object for one kind. Making a group enters its curves in the first table only, so it gives
// them no parents. Look-ups add no entries, and a session reset empties both tables.
struct CurveGroups {
    std::unordered_map<Tag, Tag> groupOf;                                      // curve -> its group
    std::unordered_map<std::uint64_t, std::vector<std::vector<Tag>>> parents;  // (object, kind)
};

CurveGroups& State() {
    static CurveGroups state;
    return state;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { State() = CurveGroups{}; }), true);

// The object fills the upper 32 bits and the kind the lower; the unsigned cast keeps a negative
// kind from spreading into the object's half. Object 5 with kind 2 gives 0x500000002.
std::uint64_t Key(Tag object, int kind) {
    return (std::uint64_t{object} << 32) | static_cast<std::uint32_t>(kind);
}

}  // namespace

Tag CRVGRP_ask_group_of_curve(Tag curve) {
    const auto found = State().groupOf.find(curve);
    // A group that has been deleted since counts as none, so its curves can be grouped again.
    return found != State().groupOf.end() && TAG_ask_pointer_of_tag(found->second) ? found->second
                                                                                   : NULL_TAG;
}

Tag CRVGRP_create_for_test(Tag part, const std::vector<Tag>& curves) {
    // The curves are all checked before the group is made, so a bad one leaves neither a group nor
    // table entries behind.
    for (const Tag curve : curves) {
        if (!TAG_ask_pointer_of_tag(curve)) Orvik::OM::ThrowDeletedTagError(curve, "curve");
        if (CRVGRP_ask_group_of_curve(curve) != NULL_TAG)
            Orvik::OM::ThrowBadObjectError(curve, "curve in no group");
    }
    const Orvik::OM::CreationPartScope scope(part);
    const Tag group = OM_create_object(Orvik::GROUPClassId);
    for (const Tag curve : curves) State().groupOf[curve] = group;
    return group;
}

std::vector<std::vector<Tag>> SO_ask_parents(Tag object, int kind) {
    const auto found = State().parents.find(Key(object, kind));
    return found == State().parents.end() ? std::vector<std::vector<Tag>>{} : found->second;
}

void SO_set_parents_for_test(Tag object, int kind, std::vector<std::vector<Tag>> parents) {
    State().parents[Key(object, kind)] = std::move(parents);
}
