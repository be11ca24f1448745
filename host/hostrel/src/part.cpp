// Parts, the work part and the current part.
#include "hostrel/part.hpp"

#include <cstddef>
#include <unordered_map>

#include "zentrak/host_class.hpp"
#include "zentrak/om_file.hpp"
#include "zentrak/session.hpp"

#pragma GCC diagnostic push
// Attribute positions are member offsets in this single-inheritance class.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

constinit ClassId PART_partClassId = 0;

namespace Orvik {

constinit OM::AttributeId PART::nameAttId{};
constinit OM::AttributeId PART::unitsAttId{};
constinit OM::AttributeId PART::fully_loadedAttId{};
constinit OM::AttributeId PART::creation_colorAttId{};
constinit OM::AttributeId PART::creation_fontAttId{};
constinit OM::AttributeId PART::creation_widthAttId{};
constinit OM::AttributeId PART::creation_layerAttId{};

namespace {

// WithDefault keeps only the address of these arrays, so they need static storage to outlive the
// attribute table.
constexpr bool kFullyLoadedValues[3] = {true, false, false};
constexpr std::int32_t kCreationLayerValues[3] = {1, 0, 0};

// An attribute whose new objects start from the given value.
OM::ClassAttributeStruct WithDefault(OM::ClassAttributeStruct entry, const void* values) {
    entry.values = values;
    entry.flags |= OM::ATT_HAS_DEFAULT;
    return entry;
}

// State that belongs to the session and not to a part file. It holds tags, so a part deleted
// without notice is found out on lookup instead of leaving a dangling pointer.
struct PartSession {
    Tag workPart = NULL_TAG;
    Tag currentPart = NULL_TAG;
    // Latest part made under each name; checked for life when read, since undo can drop a part
    // without telling it.
    std::unordered_map<std::string, Tag> byName;
};

PartSession& Session() {
    static PartSession session;
    return session;
}

[[maybe_unused]] const bool registered =
    (Host::AddSessionReset([] { Session() = PartSession{}; }), true);

// Turns a tag into a part or throws: a tag with no object and an object of another class raise
// different errors. The unassigned id 0 is refused first, so nothing passes as a part before the
// class is registered. The reference is good only while the part lives.
PART& LivePart(Tag tag) {
    OM::Object* object = TAG_ask_pointer_of_tag(tag);
    if (!object) OM::ThrowDeletedTagError(tag, "Orvik::PART");
    // Asked for every cell's defaults: the registered class, not a dynamic_cast (PART has no
    // subclasses).
    if (PART_partClassId == 0 || !OM::IsSubClass(object->GetClassId(), PART_partClassId))
        OM::ThrowBadObjectError(tag, "Orvik::PART");
    return *static_cast<PART*>(object);
}

// 0, or a live part.
Tag CheckedPartOrNull(Tag tag) {
    // NULL_TAG passes unchecked because it is the way to clear the work part or the current part.
    if (tag != NULL_TAG) LivePart(tag);
    return tag;
}

}  // namespace

PART::PART(int value, void* pointer) : OM::StorableObject(value, pointer) {}
PART::~PART() = default;

const OM::ClassAttributeStruct* PART::AttributeTable() {
    using OM::HostAttribute;
    using OM::TypeWord;
    OM::ClassId* const cls = &PART_partClassId;
    const std::uint32_t int32 = TypeWord(OM::TYPE_INT32);
    static const OM::ClassAttributeStruct table[] = {
        HostAttribute(cls, &nameAttId, "name", 4001, offsetof(PART, m_name),
                      TypeWord(OM::TYPE_STRING), OM::STORAGE_STRING),
        HostAttribute(cls, &unitsAttId, "units", 4002, offsetof(PART, m_units), int32),
        WithDefault(HostAttribute(cls, &fully_loadedAttId, "fully_loaded", 4003,
                                  offsetof(PART, m_fullyLoaded), TypeWord(OM::TYPE_LOGICAL)),
                    kFullyLoadedValues),
        HostAttribute(cls, &creation_colorAttId, "creation_color", 4004,
                      offsetof(PART, m_creationColor), int32),
        HostAttribute(cls, &creation_fontAttId, "creation_font", 4005,
                      offsetof(PART, m_creationFont), int32),
        HostAttribute(cls, &creation_widthAttId, "creation_width", 4006,
                      offsetof(PART, m_creationWidth), int32),
        WithDefault(HostAttribute(cls, &creation_layerAttId, "creation_layer", 4007,
                                  offsetof(PART, m_creationLayer), int32),
                    kCreationLayerValues),
    };
    return table;
}

OM::ClassRegistrant* PART::Register() {
    return OM::RegisterHostClass<PART>("Orvik::PART", PART_partClassId, 4000,
                                       "Orvik::OM::StorableObject", "Orvik::RM", 7,
                                       AttributeTable());
}

// Clears the session's references when the part goes. The work part is cleared through its setter,
// because that also resets the creation part in the object manager; the current part has no such
// second holder. The byName entry may stay, as PART_find_by_name tests it for life.
void PART::destroy() {
    PartSession& session = Session();
    if (session.workPart == GetTag()) CONTEXT_set_work_part(NULL_TAG);
    if (session.currentPart == GetTag()) session.currentPart = NULL_TAG;
}

// The fifth field has no attribute on the part and is given as false each time;
// store_creation_display_data likewise writes only the other four.
RM_display_data_t PART::ask_creation_display_data() const {
    return {m_creationColor, m_creationFont, m_creationWidth, m_creationLayer, false};
}
void PART::store_name(const std::string& name) { OM::Store::Value(this, nameAttId, m_name, name); }
void PART::store_units(int units) {
    OM::Store::Value(this, unitsAttId, m_units, std::int32_t{units});
}
void PART::store_fully_loaded(bool fullyLoaded) {
    OM::Store::Value(this, fully_loadedAttId, m_fullyLoaded, fullyLoaded);
}
void PART::store_creation_display_data(const RM_display_data_t& data) {
    OM::Store::Value(this, creation_colorAttId, m_creationColor, std::int32_t{data.color});
    OM::Store::Value(this, creation_fontAttId, m_creationFont, std::int32_t{data.font});
    OM::Store::Value(this, creation_widthAttId, m_creationWidth, std::int32_t{data.width});
    OM::Store::Value(this, creation_layerAttId, m_creationLayer, std::int32_t{data.layer});
}

}  // namespace Orvik

#pragma GCC diagnostic pop

using Orvik::LivePart;
using Orvik::Session;

Tag PART_create_part(const char* name, int units) {
    namespace E = Orvik::Error;
    // All refusals come before the creation, so a rejected name or unit leaves no half-made part
    // behind.
    if (!name || !*name) GM_RAISE(E::PART_ERR_BAD_NAME, "a part needs a name");
    // Its part file must be able to give it back.
    if (!Orvik::OM::IsWellFormedUtf8(name))
        GM_RAISE(E::PART_ERR_BAD_NAME, "the part name %s is not valid UTF-8",
                 Orvik::OM::ShownText(name).c_str());
    if (units != PART_UNITS_INCH && units != PART_UNITS_MM)
        GM_RAISE(E::PART_ERR_BAD_UNITS, "part units %d are neither inch (1) nor millimetre (0)",
                 units);
    // Names are unique among loaded parts; the name of a part that is gone can be used again.
    if (PART_find_by_name(name) != NULL_TAG)
        GM_RAISE(E::PART_ERR_NAME_IN_USE, "a part named %s is already loaded", name);
    // A part belongs to no part, whatever part is being filled at the time: made inside one, it
    // would be stored in that part's file, which could then not be loaded again.
    const Orvik::OM::CreationPartScope outside(NULL_TAG);
    const Tag tag = OM_create_object(PART_partClassId);
    Orvik::PART& part = LivePart(tag);
    part.store_name(name);
    part.store_units(units);
    // Overwrites the entry of an earlier part of this name, which the check above has shown to be
    // gone or renamed.
    Session().byName[name] = tag;
    return tag;
}

std::string PART_ask_name(Tag part) { return LivePart(part).ask_name(); }
int PART_ask_units(Tag part) { return LivePart(part).ask_units(); }
bool PART_is_part_fully_loaded(Tag part) { return LivePart(part).is_fully_loaded(); }
void PART_ask_incomplete_p(Tag part, bool* notFullyLoaded, bool* componentsMissing,
                           bool* partlyLoaded) {
    // The answers derive from one flag: the first and third outputs are equal and the second is
    // false. A null pointer skips that output, but the part itself is checked in any case.
    const bool incomplete = !LivePart(part).is_fully_loaded();
    if (notFullyLoaded) *notFullyLoaded = incomplete;
    if (componentsMissing) *componentsMissing = false;
    if (partlyLoaded) *partlyLoaded = incomplete;
}
void PART_set_fully_loaded(Tag part, bool fullyLoaded) {
    LivePart(part).store_fully_loaded(fullyLoaded);
}

Tag PART_ask_part_of_object_p(const Orvik::OM::Object* object) {
    return object ? object->GetOwningPart() : NULL_TAG;
}

// Chooses where something made for an owner belongs: without an owner, in the work part, which may
// be NULL_TAG; for a part, in that part itself, since a part is owned by none; otherwise in the
// part that owns the owner.
Tag PART_ask_creation_part_of_owner(Tag owner) {
    if (owner == NULL_TAG) return CONTEXT_ask_work_part();
    const Orvik::OM::Object* object = TAG_ask_pointer_of_tag(owner);
    if (!object) Orvik::OM::ThrowDeletedTagError(owner, "owner");
    return object->GetClassId() == PART_partClassId ? owner : object->GetOwningPart();
}

Tag PART_find_by_name(const char* name) {
    if (!name) return NULL_TAG;
    const auto& byName = Session().byName;
    const auto found = byName.find(name);
    if (found == byName.end()) return NULL_TAG;
    // The entry may be stale: the object can be gone or, through store_name, carry another name by
    // now. Both give NULL_TAG, so PART_create_part can take the name.
    const auto* part = dynamic_cast<const Orvik::PART*>(TAG_ask_pointer_of_tag(found->second));
    return part && part->ask_name() == name ? found->second : NULL_TAG;
}

void PART_set_transient_mod(Tag part) { LivePart(part).set_transient_mod(true); }
void PART_clear_transient_mod(Tag part) { LivePart(part).set_transient_mod(false); }
bool PART_ask_transient_mod(Tag part) { return LivePart(part).ask_transient_mod(); }

RM_display_data_t PART_ask_creation_display_data(Tag part) {
    return LivePart(part).ask_creation_display_data();
}
void PART_set_creation_display_data(Tag part, const RM_display_data_t& data) {
    LivePart(part).store_creation_display_data(data);
}

Tag CONTEXT_ask_work_part() { return Session().workPart; }
// The check comes first and throws on a dead or foreign tag, in which case neither the session nor
// the object manager has changed. Both are set together, so that new objects go to the work part
// unless a CreationPartScope says otherwise.
void CONTEXT_set_work_part(Tag part) {
    Session().workPart = Orvik::CheckedPartOrNull(part);
    Orvik::OM::OM_set_creation_part(part);
}
Tag RM_ask_current_part() { return Session().currentPart; }
// Unlike setting the work part, this leaves the object manager's creation part as it is.
void RM_set_current_part(Tag part) { Session().currentPart = Orvik::CheckedPartOrNull(part); }
void CONTEXT_set_root_part_quiet(Tag part) { RM_set_current_part(part); }
