#pragma once
#include <string>
#include <vector>

#include "zentrak/om.hpp"

namespace Orvik::Error {
// Entity types are positive: 0 answers for an object of no mapped class.
inline constexpr int RM_ERR_BAD_ENTITY_TYPE = 640001;
}  // namespace Orvik::Error

// The record manager's entity types and subtypes, given to classes by mapping. Mappings and
// checkers last until the session resets.
struct RM_type_subtype_t {
    int type = 0;
    int subtype = 0;
};

// Several classes may share one type and subtype; mapping a class again replaces its pair.
void RM_set_type_class_mapping(int type, int subtype, ClassId cls);
// As RM_set_type_class_mapping, and every later session starts with it: how a host library types
// its own classes when it loads.
void RM_set_host_type_class_mapping(int type, int subtype, ClassId cls);
// The object answers this pair whatever its class (an entity occurrence answers its prototype's).
// The entity-type listings below go by class and do not see it.
void RM_set_object_type(Tag object, int type, int subtype);
// The object's own pair when it has one, else that of the nearest mapped class in its lineage;
// {0, 0} when none is mapped.
RM_type_subtype_t RM_ask_type_and_subtype(const Orvik::OM::Object* object);

// The live entities of the part whose nearest mapped type and subtype are these (subtype -1:
// any), in class then tag order. Costs O(objects of the mapped classes), not a walk of the part.
std::vector<Tag> RM_ask_entities_of_type(Tag part, int type, int subtype);

// A walk over a part's entities of one type (ES_cycle_entities_by_type's order). Each entity comes
// with the record manager's value for it: 3 for an entity in use, 2 for one logged for deletion.
struct RM_cycle_t {
    std::vector<Tag> entities;
    std::size_t next = 0;
};
void RM_cycle_entities_by_type(Tag part, int type, RM_cycle_t* cycle);
// The next entity and its value; 0 (and entity 0) at the end.
int RM_next_entity_of_type(RM_cycle_t* cycle, Tag* entity);
// The subtype of the entity's nearest mapped class; 0 for none.
int RM_ask_entity_subtype(Tag entity);

// The names entities are stored under, as stored (trailing blanks kept); "" for none.
void RM_set_entity_name(Tag entity, const char* name);
std::string RM_ask_entity_name(Tag entity);

// The part's live entities of the type (every class whose nearest mapped class has it), in the
// host's order: the order they were made. Costs what it finds.
std::vector<Tag> ES_cycle_entities_by_type(Tag part, int type);

// A check of one entity: 0 when it finds nothing wrong, else a severity.
using RM_entity_checker_t = int (*)(Tag entity);
// Checkers run for entities of the given type, in the order added.
void RM_add_entity_checker(int type, RM_entity_checker_t checker);
// Runs the checkers of the entity's type and answers the highest answer (0 when none objects).
int RM_run_entity_checkers(Tag entity);
