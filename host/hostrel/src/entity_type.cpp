// Entity types of classes and the entity checkers of each type.
#include "hostrel/entity_type.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "hostrel/update.hpp"
#include "zentrak/session.hpp"

namespace {

using ClassTypes = std::unordered_map<ClassId, RM_type_subtype_t>;

// The types host libraries give their own classes when they load; every session starts with them.
ClassTypes& HostTypes() {
    static ClassTypes types;
    return types;
}

struct ClassOfType {
    ClassId cls;
    int subtype;
};

struct TypeSession {
    ClassTypes byClass = HostTypes();
    // Type -> its classes in registry order, made at first use after a mapping or a class
    // registration changed, so that asking for a part's entities of a type tests only the
    // classes of that type.
    std::unordered_map<int, std::vector<ClassOfType>> classesOfType;
    // (type, subtype) -> its classes in the same order, made with classesOfType: a part's parts
    // lists are asked for on every group parent's update, among the many classes of tables.
    std::unordered_map<std::uint64_t, std::vector<ClassId>> classesOfPair;
    // Class id -> the pair TypeOfClass answers, made with classesOfType: a pass over many
    // entities asks each one's type, and the walk up the lineage would repeat for every one.
    std::vector<RM_type_subtype_t> typeOfClass;
    std::size_t indexedEvents = std::numeric_limits<std::size_t>::max();  // none made yet
    std::unordered_map<Tag, RM_type_subtype_t> byObject;
    std::unordered_map<int, std::vector<RM_entity_checker_t>> checkers;
    std::unordered_map<Tag, std::string> names;
};

TypeSession& Session() {
    static TypeSession session;
    return session;
}

[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Session() = TypeSession{}; }), true);

// The types under which the oldest releases stored classes that no library maps any more: their
// objects keep them when they load.
struct StoredType {
    const char* className;
    RM_type_subtype_t type;
};
constexpr StoredType kStoredTypes[] = {
    {"Orvik::TABNOT_entity", {165, 0}},
    {"Orvik::TABNOT_pre_qj2_cell", {218, 0}},
};

// The pair of the nearest mapped class in the lineage, else the stored type of the class.
RM_type_subtype_t TypeOfClass(ClassId cls) {
    const auto& byClass = Session().byClass;
    const Orvik::OM::ClassInfo* own = Orvik::OM::Registry::Find(cls);
    for (const auto* info = own; info; info = Orvik::OM::Registry::Base(info->id)) {
        if (const auto found = byClass.find(info->id); found != byClass.end()) return found->second;
    }
    for (const StoredType& stored : kStoredTypes)
        if (own && own->name == stored.className) return stored.type;
    return {};
}

std::uint64_t PairKey(int type, int subtype) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(type)) << 32 |
           static_cast<std::uint32_t>(subtype);
}

// The session with its tables by type and by class made for the registry and mappings as they
// are now.
TypeSession& IndexedSession() {
    TypeSession& session = Session();
    const std::size_t events = Orvik::OM::Registry::Events().size();
    if (session.indexedEvents != events) {
        session.classesOfType.clear();
        session.classesOfPair.clear();
        session.typeOfClass.clear();
        for (const ClassId cls : Orvik::OM::Registry::AllClasses()) {
            const RM_type_subtype_t pair = TypeOfClass(cls);
            session.classesOfType[pair.type].push_back({cls, pair.subtype});
            session.classesOfPair[PairKey(pair.type, pair.subtype)].push_back(cls);
            if (cls < 0) continue;
            const auto at = static_cast<std::size_t>(cls);
            if (at >= session.typeOfClass.size()) session.typeOfClass.resize(at + 1, {-1, 0});
            session.typeOfClass[at] = pair;
        }
        session.indexedEvents = events;
    }
    return session;
}

const std::vector<ClassOfType>& ClassesOfType(int type) {
    const TypeSession& session = IndexedSession();
    static const std::vector<ClassOfType> none;
    const auto found = session.classesOfType.find(type);
    return found != session.classesOfType.end() ? found->second : none;
}

const std::vector<ClassId>& ClassesOfPair(int type, int subtype) {
    const TypeSession& session = IndexedSession();
    static const std::vector<ClassId> none;
    const auto found = session.classesOfPair.find(PairKey(type, subtype));
    return found != session.classesOfPair.end() ? found->second : none;
}

void CheckType(int type) {
    if (type <= 0)
        GM_RAISE(Orvik::Error::RM_ERR_BAD_ENTITY_TYPE, "entity type %d is not positive", type);
}

}  // namespace

void RM_set_type_class_mapping(int type, int subtype, ClassId cls) {
    CheckType(type);
    Orvik::OM::Registry::Get(cls);
    Session().byClass[cls] = {type, subtype};
    Session().indexedEvents = std::numeric_limits<std::size_t>::max();
}

void RM_set_host_type_class_mapping(int type, int subtype, ClassId cls) {
    RM_set_type_class_mapping(type, subtype, cls);
    HostTypes()[cls] = {type, subtype};
}

void RM_set_object_type(Tag object, int type, int subtype) {
    CheckType(type);
    if (!TAG_ask_pointer_of_tag(object)) Orvik::OM::ThrowDeletedTagError(object, "entity");
    Session().byObject[object] = {type, subtype};
}

namespace {

// The type of the object of tag, whose class is cls: by tag and class alone, so that a pass
// asking it of many entities reads none of them.
RM_type_subtype_t TypeOf(Tag tag, ClassId cls) {
    if (const auto own = Session().byObject.find(tag); own != Session().byObject.end())
        return own->second;
    const std::vector<RM_type_subtype_t>& known = IndexedSession().typeOfClass;
    // Type -1 marks an id the registry did not list when the table was made.
    if (cls >= 0 && static_cast<std::size_t>(cls) < known.size() &&
        known[static_cast<std::size_t>(cls)].type != -1)
        return known[static_cast<std::size_t>(cls)];
    return TypeOfClass(cls);
}

}  // namespace

RM_type_subtype_t RM_ask_type_and_subtype(const Orvik::OM::Object* object) {
    if (!object) return {};
    return TypeOf(object->GetTag(), object->GetClassId());
}

std::vector<Tag> RM_ask_entities_of_type(Tag part, int type, int subtype) {
    std::vector<Tag> found;
    const auto take = [&](ClassId cls) {
        for (const Orvik::OM::Object* object : Orvik::OM::OM_ask_objects_of_class(cls, part))
            found.push_back(object->GetTag());
    };
    if (subtype == -1) {
        for (const ClassOfType& of : ClassesOfType(type)) take(of.cls);
    } else {
        for (const ClassId cls : ClassesOfPair(type, subtype)) take(cls);
    }
    return found;
}

void RM_set_entity_name(Tag entity, const char* name) {
    if (!TAG_ask_pointer_of_tag(entity)) Orvik::OM::ThrowDeletedTagError(entity, "entity");
    Session().names[entity] = name ? name : "";
}

std::string RM_ask_entity_name(Tag entity) {
    const auto found = Session().names.find(entity);
    return found == Session().names.end() ? std::string() : found->second;
}

std::vector<Tag> ES_cycle_entities_by_type(Tag part, int type) {
    std::vector<Tag> found;
    if (part == NULL_TAG) return found;
    for (const ClassOfType& of : ClassesOfType(type)) {
        std::vector<Tag> tags = Orvik::OM::OM_ask_objects_of_class_in_part(part, of.cls);
        if (found.empty()) {
            found = std::move(tags);
            continue;
        }
        // Each class's list is in tag order already, and a tag has one class: merging a list
        // only where it interleaves with those before gives the order a sort would, without
        // sorting the whole walk at every call.
        const auto mid = found.insert(found.end(), tags.begin(), tags.end());
        if (mid != found.end() && *mid < *(mid - 1))
            std::inplace_merge(found.begin(), mid, found.end());
    }
    return found;
}

void RM_cycle_entities_by_type(Tag part, int type, RM_cycle_t* cycle) {
    cycle->entities = ES_cycle_entities_by_type(part, type);
    cycle->next = 0;
}

int RM_next_entity_of_type(RM_cycle_t* cycle, Tag* entity) {
    *entity = NULL_TAG;
    while (cycle->next < cycle->entities.size()) {
        // A walk over many entities asks for those to come while the caller works on this one.
        Orvik::OM::OM_prefetch_ahead(cycle->entities, cycle->next);
        const Tag next = cycle->entities[cycle->next++];
        if (!TAG_ask_pointer_of_tag(next)) continue;  // deleted while the walk went on
        *entity = next;
        return UPDATE_is_object_logged_for_delete(next) ? 2 : 3;
    }
    return 0;
}

int RM_ask_entity_subtype(Tag entity) {
    // The class from the store's table: the entity itself is not read.
    const ClassId cls = Orvik::OM::OM_ask_class_of_tag(entity);
    return cls == 0 ? 0 : TypeOf(entity, cls).subtype;
}

void RM_add_entity_checker(int type, RM_entity_checker_t checker) {
    CheckType(type);
    if (!checker) GM_INTERNAL("no checker given for entity type %d", type);
    Session().checkers[type].push_back(checker);
}

int RM_run_entity_checkers(Tag entity) {
    const Orvik::OM::Object* object = TAG_ask_pointer_of_tag(entity);
    if (!object) Orvik::OM::ThrowDeletedTagError(entity, "entity");
    const auto& checkers = Session().checkers;
    const auto found = checkers.find(RM_ask_type_and_subtype(object).type);
    if (found == checkers.end()) return 0;
    // A copy: a checker may add checkers.
    const std::vector<RM_entity_checker_t> list = found->second;
    int worst = 0;
    for (RM_entity_checker_t checker : list) worst = std::max(worst, checker(entity));
    return worst;
}
