#pragma once
// The assembly structure: part occurrences under the root occurrence of a part, each standing for
// a component part, with its children in order, its load state and its quantity. Tests build the
// tree with the ..._for_test functions; the answers are hash look-ups and child lists.
#include <string>
#include <vector>

#include "hostrel/entity.hpp"
#include "zentrak/tag.hpp"

namespace Orvik {

extern OM::ClassId OCC_part_occurrenceClassId;
extern OM::ClassId OCC_shadow_part_occClassId;
extern OM::ClassId OCC_entity_occurrenceClassId;

// A component in an assembly.
class OCC_part_occurrence : public RM_displayable_entity {
public:
    OCC_part_occurrence(int value, void* pointer);
    ~OCC_part_occurrence() override;
    static OM::ClassRegistrant* Register();
};

// The stand-in of a part occurrence in a drawing view that shows the assembly.
class OCC_shadow_part_occ : public RM_displayable_entity {
public:
    OCC_shadow_part_occ(int value, void* pointer);
    ~OCC_shadow_part_occ() override;
    static OM::ClassRegistrant* Register();
};

// An entity of a component as it shows in the assembly.
class OCC_entity_occurrence : public RM_displayable_entity {
public:
    OCC_entity_occurrence(int value, void* pointer);
    ~OCC_entity_occurrence() override;
    static OM::ClassRegistrant* Register();
};

}  // namespace Orvik

// The kinds of a component's quantity record.
enum OCC_quantity_kind_t {
    OCC_QUANTITY_NONE = 0,         // no quantity record
    OCC_QUANTITY_COUNT = 1,        // an integer count
    OCC_QUANTITY_AS_REQUIRED = 2,  // "as required"
    OCC_QUANTITY_AMOUNT = 3,       // a measured amount in a unit
    OCC_QUANTITY_OTHER = 4,
};

struct OCC_quantity_t {
    OCC_quantity_kind_t kind = OCC_QUANTITY_NONE;
    long long count = 0;  // of a count
    double amount = 0.0;  // of an amount
    std::string unit;     // of an amount; empty: no unit
};

// The root occurrence of a part; 0 when the part has no assembly structure.
Tag OCC_ask_root_part_occ(Tag part);
bool OCC_is_part_occurrence_p(Tag object);
// The children of a part occurrence in order; none for any other tag. Deleted children are left
// out.
std::vector<Tag> OCC_ask_children_of_part_occ(Tag occurrence);
// 0 for a root occurrence and for any other tag.
Tag OCC_ask_parent_part_occ(Tag occurrence);
// Whether the part occurrence has a parent occurrence, and that parent (0 for none).
bool es6312(Tag occurrence);
Tag es6313(Tag occurrence);
// The part the occurrence stands for.
Tag OCC_ask_component_part(Tag occurrence);
// The occurrence's name: its component part's name unless a test gave it another.
std::string OCC_ask_name(Tag occurrence);
// The occurrence's own test before its children are walked: its component is loaded, not a stub
// and the occurrence is not suppressed.
bool OCC_is_descendable(Tag occurrence);
bool OCC_is_loaded(Tag occurrence);
bool OCC_is_suppressed(Tag occurrence);
// False (kind none) when the component has no quantity record.
bool OCC_ask_component_quantity(Tag occurrence, OCC_quantity_t* quantity);
// The unit of the component's amount; empty when it has none.
std::string OCC_ask_component_unit_string(Tag occurrence);
// Succeeds (true) for a unit the service knows, answering whether it counts like "each"; an
// empty or unknown unit fails.
bool OCC_uom_equivalent_to_each(const char* unit, bool* equivalent);
// The shadow occurrence of an occurrence in a view; 0 when none was made.
Tag OCC_ask_shadow_part_occ(Tag occurrence);

// Building the tree. The root occurrence of the part stands for the part itself; a child is made
// in its parent's part, appended to its children, and answers "$PART_NAME" with its component
// part's name.
Tag OCC_create_root_part_occ_for_test(Tag part);
Tag OCC_create_part_occ_for_test(Tag parent, Tag componentPart);
void OCC_set_quantity_for_test(Tag occurrence, const OCC_quantity_t& quantity);
void OCC_set_loaded_for_test(Tag occurrence, bool loaded);
void OCC_set_suppressed_for_test(Tag occurrence, bool suppressed);
void OCC_set_name_for_test(Tag occurrence, const std::string& name);
Tag OCC_create_shadow_part_occ_for_test(Tag occurrence);

// Instances: one placement of a component that shows as a part occurrence in every assembly
// using the part that holds it. A new occurrence is its own instance until a test shares one.
void OCC_set_instance_for_test(Tag occurrence, Tag instance);
Tag OCC_ask_instance_of_part_occ(Tag occurrence);
// The instance's live occurrences in the order made (also those waiting for a deferred delete).
std::vector<Tag> OCC_ask_part_occs_of_instance(Tag instance);
// The live occurrences (not roots) that show the part, in the order made.
std::vector<Tag> OCC_ask_occs_of_part(Tag part);
// The instance's occurrences in the displayed part (RM_ask_current_part).
std::vector<Tag> OCC_ask_part_occs_of_instance_in_dp(Tag instance);
Tag OCC_create_entity_occurrence_for_test(Tag owner);
