#pragma once
// Entities of drawings that stand for model entities.
#include "zentrak/tag.hpp"

// Whether the component is one the drafting library placed itself (not part of the design).
bool ES_VDE_is_drafting_component(Tag component);
void ES_VDE_set_drafting_component_for_test(Tag component, bool on);
// The entity that stands for the object in a drawing; the object itself unless a test mapped it.
Tag ES_SHADOW_ask_vde_entity(Tag object);
void ES_SHADOW_set_vde_entity_for_test(Tag object, Tag entity);

#include <cstdint>
#include <vector>

// A view edit of a curve: a stretch of its parameter range and what the edit does there. The
// record is the host's 32 bytes: the stretch's two doubles, then four words, the second of them
// (the sixth word of the record) a flag that is 0 for an edit in force.
struct VDE_edit_t {
    double start = 0.0;
    double end = 0.0;
    std::int32_t type = 0;
    std::int32_t flag = 0;
    std::int32_t reserved[2] = {0, 0};
};
static_assert(sizeof(VDE_edit_t) == 32);

// Edit type 2: the stretches of a curve the view hides.
inline constexpr int VDE_EDIT_HIDDEN = 2;

// The curve's edits of the type in the view (mode is the reader's and does not change the
// answer). What a test set for the curve, view and type is answered as it stands; otherwise
// type 2 answers the hidden stretches of a straight curve (solid edge or wire-frame line, or an
// occurrence of one): where, in the view's plane, it lies strictly inside the outline of a box
// body of the view's part or of its assembly (not its own body) and behind that body's nearest
// side. Those come sorted and disjoint, each with flag 0. Other curves and types have none.
// Costs the bodies of the view's part and assembly.
std::vector<VDE_edit_t> ES_VDE_get_edits_by_type(Tag curve, int type, Tag view, int mode);
void ES_VDE_set_edits_for_test(Tag curve, Tag view, int type, std::vector<VDE_edit_t> edits);

// Reads the view's display data into the display (mode given by the reader); counted per view.
void VWDISP_read(Tag view, int mode);
int VWDISP_ask_reads_for_test(Tag view);
