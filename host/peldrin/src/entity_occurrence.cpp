// Entity occurrences of part occurrences and the depth-first walk over them.
#include "peldrin/entity_occurrence.hpp"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "hostrel/entity_type.hpp"
#include "peldrin/assembly.hpp"
#include "peldrin/occurrence.hpp"
#include "peldrin/occurrence_transform.hpp"
#include "zentrak/om.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/session.hpp"

namespace {

// ofPart holds the entities made directly on a part occurrence. Those made by
// OCC_ask_child_entity_occ are entered in owner, children and parentOf instead, so the walk over
// ofPart does not return them.
struct EntityOccurrences {
    std::unordered_map<Tag, std::vector<Tag>> ofPart;  // part occurrence -> its entities
    std::unordered_map<Tag, Tag> owner;                // entity occurrence -> part occurrence
    std::unordered_set<Tag> lightweight;
    std::unordered_map<std::uint64_t, Tag> children;  // (parent, prototype child) -> occurrence
    std::unordered_map<Tag, Tag> parentOf;
};

EntityOccurrences& State() {
    static EntityOccurrences state;
    return state;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { State() = EntityOccurrences{}; }), true);

// Accepts subclasses of the shadow class too; a dead tag is no shadow.
bool IsShadow(Tag object) {
    const Orvik::OM::Object* found = TAG_ask_pointer_of_tag(object);
    return found && Orvik::OM::IsSubClass(found->GetClassId(), Orvik::OCC_shadow_part_occClassId);
}

}  // namespace

bool OCC_is_part_occurrence(Tag object) {
    return OCC_is_part_occurrence_p(object) || IsShadow(object);
}

// Walks the tree with an explicit stack and collects live entities, each occurrence's own before
// those of its children. For a root with children A and B, where A has child C, the order is root,
// A, C, B. Suppressed and unloaded occurrences are visited too. A shadow yields just its own
// entities, since it has no record and hence no children.
std::vector<Tag> OCC_cycle_ents_in_part_occ(Tag partOccurrence) {
    std::vector<Tag> entities;
    if (!OCC_is_part_occurrence(partOccurrence)) return entities;
    std::vector<Tag> pending{partOccurrence};
    while (!pending.empty()) {
        const Tag occurrence = pending.back();
        pending.pop_back();
        if (const auto own = State().ofPart.find(occurrence); own != State().ofPart.end()) {
            for (const Tag entity : own->second)
                if (TAG_ask_pointer_of_tag(entity)) entities.push_back(entity);
        }
        const std::vector<Tag> children = OCC_ask_children_of_part_occ(occurrence);
        // Pushed in reverse, so that the first child is on top of the stack and is visited next.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return entities;
}

Tag OCC_ask_part_occ_of_entity_occ(Tag entityOccurrence) {
    const auto found = State().owner.find(entityOccurrence);
    return found == State().owner.end() ? NULL_TAG : found->second;
}

// A part occurrence or shadow answers itself, an entity occurrence its owner, and anything else
// NULL_TAG.
Tag OCC_ask_part_occurrence(Tag occurrence) {
    if (OCC_is_part_occurrence(occurrence)) return occurrence;
    return OCC_ask_part_occ_of_entity_occ(occurrence);
}

bool OCC_is_lw_occurrence(Tag occurrence) { return State().lightweight.contains(occurrence); }

void OCC_set_lw_occurrence_for_test(Tag occurrence, bool lightweight) {
    if (lightweight)
        State().lightweight.insert(occurrence);
    else
        State().lightweight.erase(occurrence);
}

// Both arguments are checked before the new object is made, so a bad tag leaves nothing half
// entered.
Tag OCC_create_entity_occ_for_test(Tag partOccurrence, Tag prototype) {
    if (!OCC_is_part_occurrence(partOccurrence))
        Orvik::OM::ThrowBadObjectError(partOccurrence, "Orvik::OCC_part_occurrence");
    const Orvik::OM::Object* source = TAG_ask_pointer_of_tag(prototype);
    if (!source) Orvik::OM::ThrowDeletedTagError(prototype, "prototype");
    const Tag entity = OCC_create_entity_occurrence_for_test(partOccurrence);
    // Must come before the next call, which raises an error for a prototype not yet marked as
    // occurrenced.
    OCC_made_occurrenced(prototype);
    OCC_make_occurrence_for_test(prototype, entity);
    const RM_type_subtype_t type = RM_ask_type_and_subtype(source);
    if (type.type > 0) RM_set_object_type(entity, type.type, type.subtype);
    State().ofPart[partOccurrence].push_back(entity);
    State().owner[entity] = partOccurrence;
    return entity;
}

// Finds or makes the occurrence of a prototype's child under a given parent occurrence. Repeated
// calls return the same tag while that object lives; once it has died, a new one takes its place
// under the same key.
Tag OCC_ask_child_entity_occ(Tag parentOccurrence, Tag prototypeChild) {
    const Tag owner = OCC_ask_part_occ_of_entity_occ(parentOccurrence);
    if (owner == NULL_TAG) Orvik::OM::ThrowBadObjectError(parentOccurrence, "entity occurrence");
    // The parent fills the upper 32 bits and the prototype child the lower, so swapped tags give
    // different keys. Parent 5 and child 7 give 5 * 4294967296 + 7 = 21474836487.
    const std::uint64_t key = (std::uint64_t{parentOccurrence} << 32) | prototypeChild;
    if (const auto found = State().children.find(key);
        found != State().children.end() && TAG_ask_pointer_of_tag(found->second))
        return found->second;
    const Orvik::OM::Object* source = TAG_ask_pointer_of_tag(prototypeChild);
    if (!source) Orvik::OM::ThrowDeletedTagError(prototypeChild, "prototype");
    const Tag child = OCC_create_entity_occurrence_for_test(parentOccurrence);
    OCC_made_occurrenced(prototypeChild);
    OCC_make_occurrence_for_test(prototypeChild, child);
    // The parent's transform is copied, so a later change to the parent does not reach this child.
    // The setter accepts occurrences only, so the prototype link has to be made first.
    OCC_set_transform_of_occurrence_for_test(child,
                                             OCC_ask_transform_of_occurrence(parentOccurrence));
    const RM_type_subtype_t type = RM_ask_type_and_subtype(source);
    if (type.type > 0) RM_set_object_type(child, type.type, type.subtype);
    State().children[key] = child;
    // The child takes over its parent's owner, so deeper levels find their part occurrence in one
    // lookup.
    State().owner[child] = owner;
    State().parentOf[child] = parentOccurrence;
    return child;
}

Tag OCC_ask_parent_entity_occ(Tag childOccurrence) {
    const auto found = State().parentOf.find(childOccurrence);
    return found == State().parentOf.end() ? NULL_TAG : found->second;
}
