#pragma once
// Annotation-library settings that choose how annotations draw.
#include "orlith/display.hpp"
#include "zentrak/tag.hpp"

// The pen that retained annotations of the part draw with; colour 1, font 2 (dashed), width 3
// (thin) unless a test set another.
ANN_cfw_t ANN_RETAIN_ask_gbl_cfw(Tag part);
void ANN_RETAIN_set_gbl_cfw_for_test(const ANN_cfw_t& cfw);
// Whether the object is a retained annotation (ANNOT_annotation::is_retained).
bool ANN_RETAIN_is_object_retained(Tag object);

// The annotation library's module root: settings read by the annotations. Setting
// ANNOT_ROOT_FULL_DRAW_WHILE_DRAGGING answers 1 when dragged annotations draw in full; 0 in a
// fresh session.
inline constexpr int ANNOT_ROOT_FULL_DRAW_WHILE_DRAGGING = 1;
struct ANNOT_module_root_t {
    int full_draw_while_dragging = 0;
    int ask_setting(int setting) const {
        return setting == ANNOT_ROOT_FULL_DRAW_WHILE_DRAGGING ? full_draw_while_dragging : 0;
    }
};
const ANNOT_module_root_t* ANNOT_ask_module_root();
void ANNOT_set_module_root_for_test(const ANNOT_module_root_t& root);
