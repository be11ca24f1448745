#pragma once
// How views show the model: their kinds (model or member view, facet, pruned, shadow), the
// bounds a view covers on its drawing, whether it is displayed, the layers it shows, and which
// entities it shows, erases or hides. Settings last until the session resets; a view tag that is
// not a live view raises the deleted-tag or bad-object error where a view is read.
#include <bitset>

#include "trivex/math.hpp"
#include "zentrak/tag.hpp"

// A view kind of its own; views are of kind 1 unless a test says otherwise.
int VIEW_ask_type(Tag view);
void VIEW_set_type_for_test(Tag view, int type);
// A view that shows components by their facets.
bool VIEW_ask_facet_view(Tag view);
void VIEW_set_facet_view_for_test(Tag view, bool facet);
// A view placed on a drawing that is not the drawing's own view.
bool VIEW_is_drafting_member(Tag view);
// A view that shows shadow part occurrences in place of the real ones.
bool ES_SHADOW_is_shadow_for_view(Tag view);
void ES_SHADOW_set_shadow_for_view_for_test(Tag view, bool shadow);

// The view's centre and bounds (x min, y min, x max, y max). The centre is the middle of the
// view's clip on its drawing; the bounds are the clip placed on the drawing and then spread
// about the centre by the drawing's part-to-drawing factor (1 for a view on no drawing, whose
// clip is read in its own plane). A test may set both.
void DMV_ask_view_center_and_bounds(Tag view, double centre[2], double bounds[4]);
void DMV_set_view_center_and_bounds_for_test(Tag view, const double centre[2],
                                             const double bounds[4]);

// A pruned view shows only what overlaps its pruning box (x min, y min, x max, y max, in the
// view's plane measured from the view's origin).
bool DMV_is_pruned(Tag view);
void DMV_ask_pruning_box_in_view(Tag view, double box[4]);
void DMV_set_pruning_box_for_test(Tag view, const double box[4]);
// The origin of the view's plane the display measures from; (0, 0, 0) unless a test set one.
void DSS_VIEW_ask_origin(Tag view, double origin[3]);
void DSS_VIEW_set_origin_for_test(Tag view, const double origin[3]);

// The view sequence that displays the view; 0 while it is not displayed (the default).
int DSS_VIEW_ask_active_vseq_of_tag(Tag view);
void DSS_VIEW_set_displayed_for_test(Tag view, bool displayed);
// The matrix the display draws the view with: the view's own.
TRIVEX_matrix_t DSS_VIEW_ask_3x3(Tag view);

// The box (x min, y min, x max, y max) the object covers in the view's plane: a line's ends, an
// arc or conic sampled along its range, a point. False when the object is none of these. A test
// may make it answer false or raise for every object.
bool DSS_FIT_compute_object_display_view_box(Tag object, Tag view, double box[4]);
// DSS_FIT_FAULTS meets a machine fault (an access violation) instead of answering.
enum DSS_FIT_failure_t {
    DSS_FIT_WORKS = 0,
    DSS_FIT_FAILS = 1,
    DSS_FIT_RAISES = 2,
    DSS_FIT_FAULTS = 3
};
void DSS_FIT_set_failure_for_test(DSS_FIT_failure_t failure);

// The view's layer settings: which of the layers 0..256 it shows (all, unless a test says not).
struct VIEW_layer_data_t {
    std::bitset<257> shown;
};
VIEW_layer_data_t es6041(Tag view);
void VIEW_set_layer_shown_for_test(Tag view, int layer, bool shown);
// The view's layer test: 1 when the layer is one it shows, else 0 (also for layers out of range).
int mbtts(const VIEW_layer_data_t& layers, int layer);

// The view's own object for a model object: the object itself, unless a test mapped another
// (0: the view has none).
Tag ES_ask_object_for_view(Tag object, Tag view);
void ES_set_object_for_view_for_test(Tag object, Tag view, Tag answer);
// An entity dependent in some views is visible only in those; others are visible everywhere,
// unless a test made one invisible in the view.
bool ES_VDG_is_visible_in_view(Tag entity, Tag view);
void ES_VDG_set_invisible_in_view_for_test(Tag entity, Tag view, bool invisible);
// Erasures of entities in views, by erase type.
bool ES_VDE_is_erased_by_type(Tag entity, int type, Tag view);
void ES_VDE_set_erased_for_test(Tag entity, int type, Tag view, bool erased);
// Entities a test hid in a view.
bool ES_is_hidden_in_view(Tag entity, Tag view);
void ES_set_hidden_in_view_for_test(Tag entity, Tag view, bool hidden);
// Hidden in the view, erased in it by any type, or on a layer (its display layer) the layer
// data does not show.
bool ES_is_hidden_or_erased_in_view(Tag entity, Tag view, const VIEW_layer_data_t& layers);
