// Which objects are occurrenced, and the prototype of each occurrence.
#include "peldrin/occurrence.hpp"

#include <unordered_map>
#include <vector>

#include "zentrak/error.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace {

struct Occurrences {
    // By tag: every entity a table makes is made occurrenced, so a bit per tag, set in the order
    // the objects were made, costs no node or rehash per object.
    std::vector<bool> occurrenced;
    std::unordered_map<Tag, Tag> prototypeOf;  // occurrence -> prototype
};

Occurrences& State() {
    static Occurrences state;
    return state;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { State() = Occurrences{}; }), true);

void CheckLive(Tag tag) {
    if (!TAG_ask_pointer_of_tag(tag)) Orvik::OM::ThrowDeletedTagError(tag, "object");
}

}  // namespace

void OCC_made_occurrenced(Tag object) {
    CheckLive(object);
    std::vector<bool>& occurrenced = State().occurrenced;
    if (object >= occurrenced.size()) occurrenced.resize(std::size_t{object} + 1);
    occurrenced[object] = true;
}

bool OCC_is_made_occurrenced(Tag object) {
    const std::vector<bool>& occurrenced = State().occurrenced;
    return object < occurrenced.size() && occurrenced[object];
}

void OCC_make_occurrence_for_test(Tag prototype, Tag occurrence) {
    CheckLive(prototype);
    CheckLive(occurrence);
    if (prototype == occurrence) {
        Orvik::OM::ThrowBadObjectError(occurrence, "occurrence of another object");
    }
    Occurrences& state = State();
    if (!OCC_is_made_occurrenced(prototype)) {
        GM_RAISE(Orvik::Error::OCC_ERR_NOT_OCCURRENCED, "object %u is not made occurrenced",
                 prototype);
    }
    if (!state.prototypeOf.emplace(occurrence, prototype).second) {
        GM_RAISE(Orvik::Error::OCC_ERR_ALREADY_OCCURRENCE, "object %u is already an occurrence",
                 occurrence);
    }
}

bool OCC_is_occurrence(Tag object) { return State().prototypeOf.contains(object); }

Tag OCC_ask_prototype(Tag object) {
    const Occurrences& state = State();
    const auto found = state.prototypeOf.find(object);
    return found == state.prototypeOf.end() ? object : found->second;
}
