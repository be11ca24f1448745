// The class registry: classes by run-time id, by name or alias, and by (schema, number).
#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>

#include "om_access.hpp"
#include "om_store.hpp"
#include "zentrak/om.hpp"

namespace Orvik::OM {
namespace {

// Ids are indexes into classes, handed out in order and not used again: a removed class keeps its
// slot with registered set to false, so an id still held somewhere cannot come to mean another
// class.
struct RegistryState {
    std::vector<ClassInfo> classes{ClassInfo{}};  // id 0 is no class
    std::unordered_map<std::string, ClassId> byName;
    std::map<std::pair<std::string, std::uint32_t>, ClassId> byNumber;
    std::vector<ClassMove> moves;
    std::vector<RegistryEvent> events;
    // Resolved at first use after a registration change: the base of every class, and its
    // lineage both most-derived first and root first (the root-first list answers a subclass
    // test by one index).
    bool resolved = false;
    std::vector<ClassId> base;
    std::vector<std::vector<const ClassInfo*>> lineage;
    // Root-first lineages laid end to end: class c's starts at start[c] and has depth[c]
    // entries (0 for unregistered and cyclic classes).
    std::vector<std::uint32_t> depth;
    std::vector<std::uint32_t> start;
    std::vector<ClassId> ancestors;
    // Set for a class whose base chain runs into a loop, even when the class itself is not part of
    // the loop.
    std::vector<bool> cyclic;
};

// A function-local static, so a registrant built during static initialisation finds the registry
// ready whichever source file is initialised first. It is complete before that registrant's holder
// is, and is therefore destroyed after it.
RegistryState& State() {
    static RegistryState state;
    return state;
}

// Null for 0, for negative and unknown ids and for removed classes, so a walk up a base chain can
// simply go on until it gets null.
const ClassInfo* Live(const RegistryState& state, ClassId id) {
    if (id <= 0 || static_cast<std::size_t>(id) >= state.classes.size()) return nullptr;
    const ClassInfo& info = state.classes[static_cast<std::size_t>(id)];
    return info.registered ? &info : nullptr;
}

// 0 ends a lineage: the class names no base, or its base is not registered yet or has been
// removed. A missing base is no error here; the lineage grows when the base arrives, because each
// Add has everything resolved anew. The base may be named by an alias, since byName holds those
// too.
ClassId ResolveBase(const RegistryState& state, const ClassInfo& info) {
    if (info.baseName.empty()) return 0;
    auto found = state.byName.find(info.baseName);
    return found == state.byName.end() || !Live(state, found->second) ? 0 : found->second;
}

// Rebuilds every derived table from nothing. With a root class of id 1 and a class of id 2 derived
// from it, ancestors becomes 1, 1, 2: start 0 and depth 1 for the first, start 1 and depth 2 for
// the second. An ancestor b of class c thus stands in c's root-first list at position depth[b] -
// 1, which is the one place a subclass test has to look.
void Resolve(RegistryState& state) {
    const std::size_t count = state.classes.size();
    state.base.assign(count, 0);
    state.lineage.assign(count, {});
    state.depth.assign(count, 0);
    state.start.assign(count, 0);
    state.ancestors.clear();
    state.cyclic.assign(count, false);
    // All bases are settled before any chain is walked, since a class registered before its base
    // has to step to a higher id.
    for (std::size_t id = 1; id < count; ++id)
        if (const ClassInfo* info = Live(state, static_cast<ClassId>(id)))
            state.base[id] = ResolveBase(state, *info);
    for (std::size_t id = 1; id < count; ++id) {
        auto& lineage = state.lineage[id];
        for (const ClassInfo* info = Live(state, static_cast<ClassId>(id)); info;
             info = Live(state, state.base[static_cast<std::size_t>(info->id)])) {
            // Without this test a class that derives from itself, directly or through others,
            // would keep the walk going for ever.
            if (std::find(lineage.begin(), lineage.end(), info) != lineage.end()) {
                state.cyclic[id] = true;
                break;
            }
            lineage.push_back(info);
        }
        if (state.cyclic[id]) continue;
        state.start[id] = static_cast<std::uint32_t>(state.ancestors.size());
        state.depth[id] = static_cast<std::uint32_t>(lineage.size());
        for (auto it = lineage.rbegin(); it != lineage.rend(); ++it)
            state.ancestors.push_back((*it)->id);
    }
    // These are raw pointers into the vectors above and stay good only until the next Resolve
    // refills them; Unresolve empties the table before that.
    Detail::resolvedLineages = {count, state.depth.data(), state.start.data(),
                                state.ancestors.data()};
    state.resolved = true;
}

void Unresolve(RegistryState& state) {
    state.resolved = false;
    ObjectStore::LinksChanged();  // subclass answers may change
    ObjectStore::RegistrationChanged();
    Detail::resolvedLineages = {};
}

// The range of an attribute with a minimum or a maximum and their values, as the element type
// reads them; one without values admits anything and keeps none.
struct KeptRange {
    bool kept = false;
    // A side without a limit stays infinite, so a value can be compared with both ends whichever
    // of them was given.
    double minimum = -std::numeric_limits<double>::infinity();
    double maximum = std::numeric_limits<double>::infinity();
};
// The values are read as an array of the attribute's own element type, with the minimum at index 1
// and the maximum at index 2. An integer attribute with only a maximum and the values 0, 0, 10
// gets the range from minus infinity to 10.
KeptRange RangeOf(const ClassAttributeStruct& entry) {
    KeptRange range;
    if (!(entry.flags & (ATT_HAS_MINIMUM | ATT_HAS_MAXIMUM)) || !entry.values) return range;
    Access::WithPlainType(TypeCodeOf(entry.type), [&](auto type) {
        using T = typename decltype(type)::type;
        const T* values = static_cast<const T*>(entry.values);
        if (entry.flags & ATT_HAS_MINIMUM) range.minimum = Access::AsDouble(values[1]);
        if (entry.flags & ATT_HAS_MAXIMUM) range.maximum = Access::AsDouble(values[2]);
    });
    range.kept = true;
    return range;
}

// Subclass tests run for every navigation step: the resolved case stays a load and a branch.
inline RegistryState& Resolved() {
    RegistryState& state = State();
    if (!state.resolved) Resolve(state);
    return state;
}

}  // namespace

// Both refusals come before anything is written, so a rejected class leaves the registry and the
// caller's id variables as they were. Since byName also holds aliases, a name already in use as
// another class's alias is refused too.
ClassId Registry::Add(ClassInfo info) {
    auto& state = State();
    if (state.byName.count(info.name))
        GM_RAISE(Error::OM_ERR_BAD_REGISTRATION, "class %s is registered twice", info.name.c_str());
    const auto key = std::make_pair(info.schema, info.number);
    if (state.byNumber.count(key))
        GM_RAISE(Error::OM_ERR_BAD_REGISTRATION, "class number %u repeats in schema %s",
                 info.number, info.schema.c_str());
    const ClassId id = static_cast<ClassId>(state.classes.size());
    info.id = id;
    for (std::size_t i = 0; i < info.attributes.size(); ++i) {
        AttributeId* attId = info.attributes[i].attributeId;
        if (!attId) continue;
        attId->m_number = info.attributes[i].number;
        attId->m_class = id;
        attId->m_index = static_cast<std::int32_t>(i);
        // This mark follows the flags alone, while m_keepsRange also needs values. An attribute
        // flagged with a limit but without values gets neither mark, and a check of its value has
        // to look at the registered entry.
        attId->m_unbounded = !(info.attributes[i].flags & (ATT_HAS_MINIMUM | ATT_HAS_MAXIMUM));
        const KeptRange range = RangeOf(info.attributes[i]);
        attId->m_keepsRange = range.kept;
        attId->m_minimum = range.minimum;
        attId->m_maximum = range.maximum;
    }
    if (info.idVariable) *info.idVariable = id;
    state.byName[info.name] = id;
    // Unlike assignment, emplace keeps an entry that is already there: an alias taken by an
    // earlier class stays with that class, and no error is raised.
    for (const auto& alias : info.aliases) state.byName.emplace(alias, id);
    state.byNumber[key] = id;
    // The resolved lineages hold pointers to elements of classes, which the push_back below may
    // move, so they are dropped first.
    Unresolve(state);
    // The name is copied into the event before the move below takes it out of info.
    state.events.push_back({true, info.name, id});
    state.classes.push_back(std::move(info));
    return id;
}

// The slot itself stays, with its name, so later ids keep their places and the event can still
// name the class. An id outside the table makes at() throw before anything is changed.
void Registry::Remove(ClassId id) {
    auto& state = State();
    ClassInfo& info = state.classes.at(static_cast<std::size_t>(id));
    // Takes out the name and its aliases by id and not by their text, so an alias that Add left
    // with another class is not lost to that class.
    std::erase_if(state.byName, [id](const auto& entry) { return entry.second == id; });
    state.byNumber.erase({info.schema, info.number});
    Unresolve(state);
    if (info.idVariable) *info.idVariable = 0;
    // A store of a gone class's attribute reaches the registry again, which refuses it.
    for (const auto& entry : info.attributes)
        if (entry.attributeId)
            entry.attributeId->m_unbounded = entry.attributeId->m_keepsRange = false;
    info.registered = false;
    std::size_t live = 0;
    // A registrant held by a static may be destroyed after the store is gone; the event then
    // reports 0 live objects.
    if (ObjectStore::Alive()) {
        const ObjectStore& store = ObjectStore::Get();
        // The list may still hold tags of deleted objects, so only those that find an object are
        // counted.
        if (const auto made = store.byClass.find(id); made != store.byClass.end())
            for (Tag tag : made->second.tags) live += store.Find(tag) != nullptr;
    }
    state.events.push_back({false, info.name, id, live});
}

const std::vector<RegistryEvent>& Registry::Events() { return State().events; }

// Needs no resolved lineages. The pointer leads into classes and must not be kept across the
// registration of another class, which may move the entries.
const ClassInfo* Registry::Find(ClassId id) {
    auto& classes = State().classes;
    if (id <= 0 || static_cast<std::size_t>(id) >= classes.size()) return nullptr;
    const ClassInfo& info = classes[static_cast<std::size_t>(id)];
    return info.registered ? &info : nullptr;
}

const ClassInfo& Registry::Get(ClassId id) {
    const ClassInfo* info = Find(id);
    if (!info) GM_RAISE(Error::OM_ERR_NO_SUCH_CLASS, "no class with identifier %d", id);
    return *info;
}

const ClassInfo* Registry::FindByName(std::string_view nameOrAlias) {
    auto& state = State();
    auto found = state.byName.find(std::string(nameOrAlias));
    return found == state.byName.end() ? nullptr : Find(found->second);
}

const ClassInfo* Registry::FindByNumber(std::string_view schema, std::uint32_t number) {
    auto& state = State();
    auto found = state.byNumber.find({std::string(schema), number});
    return found == state.byNumber.end() ? nullptr : Find(found->second);
}

// Null for an unknown class as well as for one without a registered base. It also answers for a
// class caught in a loop, where Lineage raises.
const ClassInfo* Registry::Base(ClassId id) {
    if (!Find(id)) return nullptr;
    const RegistryState& state = Resolved();
    return Live(state, state.base[static_cast<std::size_t>(id)]);
}

// Begins with the class itself and ends at its root; an unknown id gives an empty list. The
// reference is into the resolved state, so it must not be held over a registration change.
const std::vector<const ClassInfo*>& Registry::Lineage(ClassId id) {
    static const std::vector<const ClassInfo*> none;
    const ClassInfo* info = Find(id);
    if (!info) return none;
    const RegistryState& state = Resolved();
    if (state.cyclic[static_cast<std::size_t>(id)])
        GM_RAISE(Error::OM_ERR_BAD_REGISTRATION, "class %s derives from itself",
                 info->name.c_str());
    return state.lineage[static_cast<std::size_t>(id)];
}

// Get comes first and raises for a class that has been removed, so an AttributeId that outlived
// its class does not get as far as the index.
const ClassAttributeStruct& Registry::Attribute(const AttributeId& id) {
    const ClassInfo& info = Get(id.GetClassId());
    if (!id.IsValid() || static_cast<std::size_t>(id.Index()) >= info.attributes.size())
        GM_RAISE(Error::OM_ERR_NO_SUCH_CLASS, "attribute %u is not registered", id.Number());
    return info.attributes[static_cast<std::size_t>(id.Index())];
}

void Registry::LimitLength(const AttributeId& id, std::int32_t maximum) {
    Attribute(id);  // raises for an attribute of no registered class
    State()
        .classes[static_cast<std::size_t>(id.GetClassId())]
        .maxLengths[static_cast<std::size_t>(id.Index())] = maximum;
}

// The index is worked out from the address of entry, so it must be the registry's own element, as
// Attribute returns it, and not a copy. The third element gives index 2 and so maxLengths[2]. -1
// stands for no limit.
std::int32_t Registry::MaxLength(const ClassAttributeStruct& entry) {
    const ClassInfo* info = entry.classIdVariable ? Find(*entry.classIdVariable) : nullptr;
    if (!info || info->attributes.empty()) return -1;
    // Entries are asked for as the registry holds them.
    const auto index = &entry - info->attributes.data();
    if (index < 0 || static_cast<std::size_t>(index) >= info->attributes.size()) return -1;
    return info->maxLengths[static_cast<std::size_t>(index)];
}

// Goes from the class up to its root, so a number used again in a derived class hides the one in
// its base; within one class the first entry with the number wins.
const ClassAttributeStruct* Registry::FindAttribute(ClassId cls, std::uint32_t number) {
    for (const ClassInfo* info : Lineage(cls))
        for (const auto& entry : info->attributes)
            if (entry.number == number) return &entry;
    return nullptr;
}

std::vector<ClassId> Registry::AllClasses() {
    std::vector<ClassId> ids;
    for (const auto& info : State().classes)
        if (info.id > 0 && info.registered) ids.push_back(info.id);
    return ids;
}

const std::vector<ClassMove>& Registry::Moves() { return State().moves; }

void Registry::DeclareMove(ClassMove move) { State().moves.push_back(std::move(move)); }

namespace Detail {
Lineages resolvedLineages;

// After a registration change the published table is empty. This fills it and then asks the
// ordinary test, which is not reached while the table has no entries.
bool IsSubClassResolving(ClassId cls, ClassId base) {
    Resolved();
    return resolvedLineages.count > 0 && IsSubClass(cls, base);
}
}  // namespace Detail

// Names and attribute entries are copied, but the pointers inside the entries and the address of
// classIdVariable are kept. What they point at must outlive the registrant, whose destruction
// writes through them.
ClassRegistrant::ClassRegistrant(const char* className, std::uint32_t aliasCount,
                                 const char* const* aliases, ClassId& classIdVariable,
                                 std::uint32_t classNumber, std::uint32_t classProperty,
                                 std::uint32_t attributeCount,
                                 const ClassAttributeStruct* attributes, const char* baseClassName,
                                 const char* schemaName, std::uint32_t schemaAliasCount,
                                 const char* const* schemaAliases, std::uint32_t schemaVersion,
                                 CreateCallback create, SizeFunction size, AllocationFunction,
                                 PostCreationFunction) {
    ClassInfo info;
    info.name = className;
    for (std::uint32_t i = 0; i < aliasCount; ++i) info.aliases.emplace_back(aliases[i]);
    info.idVariable = &classIdVariable;
    info.number = classNumber;
    info.property = classProperty;
    if (attributeCount) info.attributes.assign(attributes, attributes + attributeCount);
    // One place per attribute, with -1 for no limit, so that an attribute's index is valid here as
    // well.
    info.maxLengths.assign(info.attributes.size(), -1);
    // A null base name becomes an empty one, which resolves to 0 and makes the class a root.
    info.baseName = baseClassName ? baseClassName : "";
    info.schema = schemaName ? schemaName : "";
    for (std::uint32_t i = 0; i < schemaAliasCount; ++i)
        info.schemaAliases.emplace_back(schemaAliases[i]);
    info.schemaVersion = schemaVersion;
    info.create = create;
    info.size = size;
    m_classId = Registry::Add(std::move(info));
}

ClassRegistrant::~ClassRegistrant() { Registry::Remove(m_classId); }

void ClassRegistrant::Destroy(ClassRegistrant* registrant) { delete registrant; }

}  // namespace Orvik::OM

void OM_declare_class_moved(const char* oldSchema, std::uint32_t oldVersion, const char* oldClass,
                            const char* newSchema, std::uint32_t newVersion, const char* newClass,
                            int, void*) {
    Orvik::OM::Registry::DeclareMove(
        {oldSchema, oldVersion, oldClass, newSchema, newVersion, newClass});
}
