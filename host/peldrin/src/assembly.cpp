/*
 * Keeps an in-memory model of an assembly: a tree of part occurrences, with their shadows and
 * instances, beside the host objects whose tags name them. The creating functions make a host
 * object first, then file its tag in shared maps, some of which lead from a part, shadow or
 * instance back to occurrences. The tree queries look records up through Find, which treats a
 * destroyed object as unknown, so records of dead objects may stay behind. A parent must exist
 * before its children are made, and a session reset drops the whole model at once.
 */
#include "peldrin/assembly.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

#include "hostrel/part.hpp"
#include "hostrel/user_attributes.hpp"
#include "peldrin/entity_occurrence.hpp"
#include "zentrak/error.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/session.hpp"

namespace Orvik {

// Constant initialisation comes before any dynamic initialiser runs, so these zeros cannot
// overwrite an id stored during start-up registration.
constinit OM::ClassId OCC_part_occurrenceClassId = 0;
constinit OM::ClassId OCC_shadow_part_occClassId = 0;
constinit OM::ClassId OCC_entity_occurrenceClassId = 0;

namespace {

// The tags are plain links, not ownership: an object named here may die while the record stays. A
// root has neither parent nor instance, while a new child counts as its own instance.
struct Occurrence {
    Tag component = NULL_TAG;
    Tag parent = NULL_TAG;
    std::vector<Tag> children;
    bool loaded = true;
    bool suppressed = false;
    OCC_quantity_t quantity;
    std::string name;
    Tag shadow = NULL_TAG;
    Tag instance = NULL_TAG;
};

// Nothing is pruned when an object dies, so a tag found in one of these maps may be dead and
// readers have to check it.
struct Assembly {
    std::unordered_map<Tag, Occurrence> occurrences;
    std::unordered_map<Tag, Tag> rootOf;                   // part -> root occurrence
    std::unordered_map<Tag, Tag> realOf;                   // shadow -> the occurrence it stands for
    std::unordered_map<Tag, std::vector<Tag>> ofInstance;  // instance -> its occurrences
    // Filled by OCC_create_part_occ_for_test alone, so root occurrences are not listed.
    std::unordered_map<Tag, std::vector<Tag>> ofComponent;  // part -> occurrences showing it
};

// Built on first use, so initialisers that run before main can call it in any order. An
// unordered_map keeps references to its elements valid while it grows, which lets callers hold one
// record while they add another.
Assembly& State() {
    static Assembly state;
    return state;
}
// The comma expression makes the call part of a bool initialiser, so the hook is installed at
// start-up. Assigning a fresh Assembly empties the records and the lookup maps together, which
// keeps them in step.
[[maybe_unused]] const bool reset = (Host::AddSessionReset([] { State() = Assembly{}; }), true);

template <class T>
OM::ClassRegistrant* RegisterClass(const char* name, OM::ClassId& id, std::uint32_t number) {
    return OM::RegisterHostClass<T>(name, id, number, "Orvik::RM_displayable_entity", "Orvik::OCC");
}

// Registration happens while this object is initialised at start-up, before the class ids are
// needed by MakeIn.
const OM::HostClassRegistrations registration{OCC_part_occurrence::Register(),
                                              OCC_shadow_part_occ::Register(),
                                              OCC_entity_occurrence::Register()};

// The record of a live part occurrence; null for any other tag.
Occurrence* Find(Tag tag) {
    const auto found = State().occurrences.find(tag);
    // A record outlives its host object, so the tag itself must also still resolve.
    if (found == State().occurrences.end() || !TAG_ask_pointer_of_tag(tag)) return nullptr;
    return &found->second;
}

// The throwing form of Find, for functions that change a record and have no sensible answer
// without one. The reference lasts until a session reset.
Occurrence& Get(Tag tag) {
    Occurrence* occurrence = Find(tag);
    if (!occurrence) OM::ThrowBadObjectError(tag, "Orvik::OCC_part_occurrence");
    return *occurrence;
}

// The scope has to stay alive across the creation call; it ends when the function returns.
Tag MakeIn(Tag part, OM::ClassId cls) {
    const OM::CreationPartScope scope(part);
    return OM_create_object(cls);
}

}  // namespace

OCC_part_occurrence::OCC_part_occurrence(int value, void* pointer)
    : RM_displayable_entity(value, pointer) {}
OCC_part_occurrence::~OCC_part_occurrence() = default;
OM::ClassRegistrant* OCC_part_occurrence::Register() {
    return RegisterClass<OCC_part_occurrence>("Orvik::OCC_part_occurrence",
                                              OCC_part_occurrenceClassId, 1000);
}

OCC_shadow_part_occ::OCC_shadow_part_occ(int value, void* pointer)
    : RM_displayable_entity(value, pointer) {}
OCC_shadow_part_occ::~OCC_shadow_part_occ() = default;
OM::ClassRegistrant* OCC_shadow_part_occ::Register() {
    return RegisterClass<OCC_shadow_part_occ>("Orvik::OCC_shadow_part_occ",
                                              OCC_shadow_part_occClassId, 2000);
}

OCC_entity_occurrence::OCC_entity_occurrence(int value, void* pointer)
    : RM_displayable_entity(value, pointer) {}
OCC_entity_occurrence::~OCC_entity_occurrence() = default;
OM::ClassRegistrant* OCC_entity_occurrence::Register() {
    return RegisterClass<OCC_entity_occurrence>("Orvik::OCC_entity_occurrence",
                                                OCC_entity_occurrenceClassId, 3000);
}

}  // namespace Orvik

using Orvik::Find;
using Orvik::Get;
using Orvik::State;

// Gives NULL_TAG both for a part without a root and for one whose root object has died.
Tag OCC_ask_root_part_occ(Tag part) {
    const auto found = State().rootOf.find(part);
    return found != State().rootOf.end() && Find(found->second) ? found->second : NULL_TAG;
}

bool OCC_is_part_occurrence_p(Tag object) { return Find(object) != nullptr; }

// Returns a filtered copy in creation order, so the caller may add children while going through
// it. An unknown or dead occurrence gives an empty list.
std::vector<Tag> OCC_ask_children_of_part_occ(Tag occurrence) {
    const Orvik::Occurrence* found = Find(occurrence);
    if (!found) return {};
    std::vector<Tag> children;
    children.reserve(found->children.size());
    for (const Tag child : found->children) {
        if (Find(child)) children.push_back(child);
    }
    return children;
}

Tag OCC_ask_parent_part_occ(Tag occurrence) {
    const Orvik::Occurrence* found = Find(occurrence);
    return found && Find(found->parent) ? found->parent : NULL_TAG;
}

// True below the root: a root, a dead tag and an occurrence whose parent has died all answer
// false.
bool es6312(Tag occurrence) { return OCC_ask_parent_part_occ(occurrence) != NULL_TAG; }

Tag es6313(Tag occurrence) { return OCC_ask_parent_part_occ(occurrence); }

Tag OCC_ask_component_part(Tag occurrence) {
    const Orvik::Occurrence* found = Find(occurrence);
    return found ? found->component : NULL_TAG;
}

// The occurrence's own name wins over the name of its part. The part is asked only while its tag
// is live, otherwise the result is empty.
std::string OCC_ask_name(Tag occurrence) {
    const Orvik::Occurrence* found = Find(occurrence);
    if (!found) return {};
    if (!found->name.empty()) return found->name;
    return found->component != NULL_TAG && TAG_ask_pointer_of_tag(found->component)
               ? PART_ask_name(found->component)
               : std::string{};
}

// Both conditions are needed: the flag can still be true after the component part itself has gone.
bool OCC_is_loaded(Tag occurrence) {
    const Orvik::Occurrence* found = Find(occurrence);
    return found && found->loaded && TAG_ask_pointer_of_tag(found->component) != nullptr;
}

bool OCC_is_suppressed(Tag occurrence) {
    const Orvik::Occurrence* found = Find(occurrence);
    return found && found->suppressed;
}

bool OCC_is_descendable(Tag occurrence) {
    return OCC_is_loaded(occurrence) && !OCC_is_suppressed(occurrence);
}

// The output, when given, is written even on failure, with a default quantity, so no stale value
// is left in it. The return value tells whether a quantity was set at all.
bool OCC_ask_component_quantity(Tag occurrence, OCC_quantity_t* quantity) {
    const Orvik::Occurrence* found = Find(occurrence);
    const OCC_quantity_t none;
    if (quantity) *quantity = found ? found->quantity : none;
    return found && found->quantity.kind != OCC_QUANTITY_NONE;
}

std::string OCC_ask_component_unit_string(Tag occurrence) {
    const Orvik::Occurrence* found = Find(occurrence);
    return found && found->quantity.kind == OCC_QUANTITY_AMOUNT ? found->quantity.unit
                                                                : std::string{};
}

// The return value says whether the unit is known, and the output says whether it counts pieces.
// "PCS" becomes "pcs" and gives true with equivalent true; "Kg" gives true with equivalent false.
// An unlisted unit returns false and leaves the output untouched.
bool OCC_uom_equivalent_to_each(const char* unit, bool* equivalent) {
    static constexpr std::array<const char*, 4> kEach{"each", "ea", "pc", "pcs"};
    static constexpr std::array<const char*, 12> kMeasured{"m",  "mm", "cm", "km", "in", "ft",
                                                           "kg", "g",  "lb", "l",  "ml", "m2"};
    std::string lower = unit ? unit : "";
    // The character goes through unsigned char because tolower is undefined for negative values
    // other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto listed = [&](const auto& list) {
        return std::find(list.begin(), list.end(), lower) != list.end();
    };
    if (listed(kEach)) {
        if (equivalent) *equivalent = true;
        return true;
    }
    if (listed(kMeasured)) {
        if (equivalent) *equivalent = false;
        return true;
    }
    return false;
}

Tag OCC_ask_shadow_part_occ(Tag occurrence) {
    const Orvik::Occurrence* found = Find(occurrence);
    return found && TAG_ask_pointer_of_tag(found->shadow) ? found->shadow : NULL_TAG;
}

// Maps a shadow back to its occurrence; any other tag comes back unchanged, so callers need not
// test for a shadow first.
Tag OCC_ask_real_part_occ(Tag occurrence) {
    const auto& realOf = Orvik::State().realOf;
    const auto found = realOf.find(occurrence);
    return found == realOf.end() ? occurrence : found->second;
}

// A second call for the same part replaces the entry in rootOf, and OCC_ask_root_part_occ then
// answers with the newer root.
Tag OCC_create_root_part_occ_for_test(Tag part) {
    if (!TAG_ask_pointer_of_tag(part)) Orvik::OM::ThrowDeletedTagError(part, "Orvik::PART_part");
    const Tag root = Orvik::MakeIn(part, Orvik::OCC_part_occurrenceClassId);
    State().occurrences[root].component = part;
    State().rootOf[part] = root;
    return root;
}

// Links the child both ways, to its parent and from its parent, and enters it in the instance and
// component maps. Both tags are checked before anything is created, so a bad argument leaves the
// model as it was.
Tag OCC_create_part_occ_for_test(Tag parent, Tag componentPart) {
    Orvik::Occurrence& up = Get(parent);
    if (!TAG_ask_pointer_of_tag(componentPart)) {
        Orvik::OM::ThrowDeletedTagError(componentPart, "Orvik::PART_part");
    }
    // The child is made in the part that owns the parent, not in componentPart, which is just the
    // part it shows.
    const Tag child = Orvik::MakeIn(TAG_ask_pointer_of_tag(parent)->GetOwningPart(),
                                    Orvik::OCC_part_occurrenceClassId);
    up.children.push_back(child);
    Orvik::Occurrence& made = State().occurrences[child];
    made.component = componentPart;
    made.parent = parent;
    // Each child begins as its own instance, so the instance map always has an entry from which
    // OCC_set_instance_for_test can move it.
    made.instance = child;
    State().ofInstance[child].push_back(child);
    State().ofComponent[componentPart].push_back(child);
    ES_attribute_value_t name;
    name.text = PART_ask_name(componentPart);
    ES_add_attribute(child, "$PART_NAME", name);
    return child;
}

void OCC_set_quantity_for_test(Tag occurrence, const OCC_quantity_t& quantity) {
    Get(occurrence).quantity = quantity;
}

void OCC_set_loaded_for_test(Tag occurrence, bool loaded) { Get(occurrence).loaded = loaded; }

void OCC_set_suppressed_for_test(Tag occurrence, bool suppressed) {
    Get(occurrence).suppressed = suppressed;
}

void OCC_set_name_for_test(Tag occurrence, const std::string& name) { Get(occurrence).name = name; }

// Stores the link in both directions: shadow on the record, and realOf for the way back. The
// shadow gets no Occurrence record, so Find does not know it.
Tag OCC_create_shadow_part_occ_for_test(Tag occurrence) {
    Orvik::Occurrence& found = Get(occurrence);
    found.shadow = Orvik::MakeIn(TAG_ask_pointer_of_tag(occurrence)->GetOwningPart(),
                                 Orvik::OCC_shadow_part_occClassId);
    Orvik::State().realOf[found.shadow] = occurrence;
    return found.shadow;
}

Tag OCC_create_entity_occurrence_for_test(Tag owner) {
    Orvik::OM::Object* object = TAG_ask_pointer_of_tag(owner);
    if (!object) Orvik::OM::ThrowDeletedTagError(owner, "owner");
    // An owner without an owning part serves as the creation part itself.
    return Orvik::MakeIn(object->GetOwningPart() ? object->GetOwningPart() : owner,
                         Orvik::OCC_entity_occurrenceClassId);
}

// Moves the occurrence from one instance list to another. Two occurrences 10 and 11 start in lists
// of their own; setting both to instance 10 leaves list 10 holding both and list 11 empty.
void OCC_set_instance_for_test(Tag occurrence, Tag instance) {
    Orvik::Occurrence& found = Get(occurrence);
    auto& before = State().ofInstance[found.instance];
    // Removal comes before the new entry is added, so setting the same instance again does not
    // list the occurrence twice.
    before.erase(std::remove(before.begin(), before.end(), occurrence), before.end());
    found.instance = instance;
    State().ofInstance[instance].push_back(occurrence);
}

Tag OCC_ask_instance_of_part_occ(Tag occurrence) {
    const Orvik::Occurrence* found = Find(occurrence);
    return found ? found->instance : NULL_TAG;
}

std::vector<Tag> OCC_ask_part_occs_of_instance(Tag instance) {
    std::vector<Tag> live;
    const auto found = State().ofInstance.find(instance);
    if (found == State().ofInstance.end()) return live;
    for (const Tag occurrence : found->second)
        if (Find(occurrence)) live.push_back(occurrence);
    return live;
}

// Narrows the instance's occurrences to those owned by the current part.
std::vector<Tag> OCC_ask_part_occs_of_instance_in_dp(Tag instance) {
    std::vector<Tag> shown;
    const Tag displayed = RM_ask_current_part();
    // The owning part can be read without a null test because the called function returns live
    // tags only.
    for (const Tag occurrence : OCC_ask_part_occs_of_instance(instance))
        if (TAG_ask_pointer_of_tag(occurrence)->GetOwningPart() == displayed)
            shown.push_back(occurrence);
    return shown;
}

// Lists the child occurrences that show the part, over all parents, in creation order.
std::vector<Tag> OCC_ask_occs_of_part(Tag part) {
    std::vector<Tag> live;
    const auto found = State().ofComponent.find(part);
    if (found == State().ofComponent.end()) return live;
    for (const Tag occurrence : found->second)
        if (Find(occurrence)) live.push_back(occurrence);
    return live;
}
