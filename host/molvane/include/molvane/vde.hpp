#pragma once
// Entities of drawings that stand for model entities.
#include "zentrak/tag.hpp"

// Whether the component is one the drafting library placed itself (not part of the design).
bool ES_VDE_is_drafting_component(Tag component);
void ES_VDE_set_drafting_component_for_test(Tag component, bool on);
// The entity that stands for the object in a drawing; the object itself unless a test mapped it.
Tag ES_SHADOW_ask_vde_entity(Tag object);
void ES_SHADOW_set_vde_entity_for_test(Tag object, Tag entity);
