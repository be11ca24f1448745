// View kinds, bounds, pruning, display state, layers and which entities a view shows.
#include "molvane/view_model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <unordered_map>

#include "calvoro/curve.hpp"
#include "hostrel/entity.hpp"
#include "live.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "spindrel/evaluator.hpp"
#include "zentrak/error.hpp"
#include "zentrak/machine_fault.hpp"
#include "zentrak/session.hpp"

namespace {

// The initial values are what a view reports when nothing was ever set for it.
struct ViewSettings {
    int type = 1;
    bool facet = false;
    bool shadow = false;
    bool displayed = false;
    // Empty means that the view is not pruned.
    std::optional<std::array<double, 4>> pruning;
    std::array<double, 3> origin{};
    std::optional<std::array<double, 6>> bounds;  // centre x, y, then the bounds
    // The 257 bits stand for layers 0 to 256, all shown at first.
    VIEW_layer_data_t layers{std::bitset<257>().set()};
};

using PairKey = std::uint64_t;
// The entity fills the upper 32 bits and the view the lower ones, so the order matters: entity 2
// in view 5 gives 8589934597. The entity has to be widened before the shift, or its bits would be
// lost.
PairKey Key(Tag entity, Tag view) { return (std::uint64_t{entity} << 32) | view; }

// State kept beside the views rather than in them. The pair tables are filled without checking
// that either tag is alive.
struct ViewModel {
    std::unordered_map<Tag, ViewSettings> views;
    std::unordered_map<PairKey, Tag> objectForView;
    std::unordered_map<PairKey, std::set<int>> erased;
    std::set<PairKey> invisible;
    std::set<PairKey> hidden;
    DSS_FIT_failure_t fitFailure = DSS_FIT_WORKS;
};

ViewModel& State() {
    static ViewModel state;
    return state;
}
[[maybe_unused]] const bool reset =
    (Orvik::Host::AddSessionReset([] { State() = ViewModel{}; }), true);

Orvik::VIEW_base& LiveView(Tag view) {
    return Orvik::Molvane::Live<Orvik::VIEW_base>(view, "Orvik::VIEW_base");
}

// Settings of a live view, made on first write.
ViewSettings& Settings(Tag view) {
    // Raises before the lookup, so no entry is made for a dead view.
    LiveView(view);
    return State().views[view];
}

// Settings of a view for reading: the defaults when none were written.
const ViewSettings& Read(Tag view) {
    // Shared by all views without settings, so reading never adds an entry to the table.
    static const ViewSettings defaults;
    LiveView(view);
    const auto found = State().views.find(view);
    return found == State().views.end() ? defaults : found->second;
}

// The box is low x, low y, high x, high y; the point's z is ignored.
void Grow(double box[4], const double point[3]) {
    box[0] = std::min(box[0], point[0]);
    box[1] = std::min(box[1], point[1]);
    box[2] = std::max(box[2], point[0]);
    box[3] = std::max(box[3], point[1]);
}

}  // namespace

int VIEW_ask_type(Tag view) { return Read(view).type; }
void VIEW_set_type_for_test(Tag view, int type) { Settings(view).type = type; }
bool VIEW_ask_facet_view(Tag view) { return Read(view).facet; }
void VIEW_set_facet_view_for_test(Tag view, bool facet) { Settings(view).facet = facet; }

bool VIEW_is_drafting_member(Tag view) {
    const Tag drawing = DWG_ask_drawing_of_view(view);
    // A view on a drawing counts unless it is the drawing's own view.
    return drawing != NULL_TAG && DWG_ask_drawing_view(drawing) != view;
}

bool ES_SHADOW_is_shadow_for_view(Tag view) { return Read(view).shadow; }
void ES_SHADOW_set_shadow_for_view_for_test(Tag view, bool shadow) {
    Settings(view).shadow = shadow;
}

// Bounds that were set win. Otherwise the clip is used, carried onto the drawing if the view is on
// one, and then scaled about its centre.
void DMV_ask_view_center_and_bounds(Tag view, double centre[2], double bounds[4]) {
    if (const auto& set = Read(view).bounds) {
        std::copy_n(set->begin(), 2, centre);
        std::copy_n(set->begin() + 2, 4, bounds);
        return;
    }
    double clip[4];
    VIEW_ask_xy_clip(view, clip);
    // The clip has no depth, so z is 0 for the mapping, which overwrites both corners in place.
    double low[3] = {clip[0], clip[1], 0.0};
    double high[3] = {clip[2], clip[3], 0.0};
    double factor = 1.0;
    if (const Tag drawing = DWG_ask_drawing_of_view(view); drawing != NULL_TAG) {
        map526(drawing, view, low, low);
        map526(drawing, view, high, high);
        factor = DWG_ask_part_to_drawing_factor(drawing);
    }
    centre[0] = (low[0] + high[0]) / 2;
    centre[1] = (low[1] + high[1]) / 2;
    // Scaling leaves the centre where it is. For mapped corners (0, 0) and (10, 4) the centre is
    // (5, 2), and a factor of 2 gives bounds of -5, -2, 15 and 6; without a drawing the factor is
    // 1 and the bounds equal the clip.
    bounds[0] = (low[0] - centre[0]) * factor + centre[0];
    bounds[1] = (low[1] - centre[1]) * factor + centre[1];
    bounds[2] = (high[0] - centre[0]) * factor + centre[0];
    bounds[3] = (high[1] - centre[1]) * factor + centre[1];
}

void DMV_set_view_center_and_bounds_for_test(Tag view, const double centre[2],
                                             const double bounds[4]) {
    Settings(view).bounds =
        std::array<double, 6>{centre[0], centre[1], bounds[0], bounds[1], bounds[2], bounds[3]};
}

bool DMV_is_pruned(Tag view) { return Read(view).pruning.has_value(); }

void DMV_ask_pruning_box_in_view(Tag view, double box[4]) {
    const auto& pruning = Read(view).pruning;
    // Callers that cannot be sure should ask DMV_is_pruned first.
    if (!pruning) GM_RAISE(Orvik::Error::VIEW_ERR_BAD_CLIP, "view %u is not pruned", view);
    std::copy(pruning->begin(), pruning->end(), box);
}

void DMV_set_pruning_box_for_test(Tag view, const double box[4]) {
    // No setter here takes the box away again; the view stays pruned until the session is reset.
    Settings(view).pruning = std::array<double, 4>{box[0], box[1], box[2], box[3]};
}

void DSS_VIEW_ask_origin(Tag view, double origin[3]) {
    const auto& stored = Read(view).origin;
    std::copy(stored.begin(), stored.end(), origin);
}

void DSS_VIEW_set_origin_for_test(Tag view, const double origin[3]) {
    Settings(view).origin = {origin[0], origin[1], origin[2]};
}

int DSS_VIEW_ask_active_vseq_of_tag(Tag view) { return Read(view).displayed ? 1 : 0; }
void DSS_VIEW_set_displayed_for_test(Tag view, bool displayed) {
    Settings(view).displayed = displayed;
}
TRIVEX_matrix_t DSS_VIEW_ask_3x3(Tag view) { return VIEW_ask_matrix(view); }

// Evaluates the object at points along its range, maps each into the view and grows a box around
// them. When it returns false the box has not been written.
bool DSS_FIT_compute_object_display_view_box(Tag object, Tag view, double box[4]) {
    // The forced failures come before either tag is looked at, so a test gets them with any view
    // and object.
    if (State().fitFailure == DSS_FIT_RAISES)
        GM_RAISE(Orvik::Error::VIEW_ERR_BAD_CLIP, "no display box for object %u", object);
    if (State().fitFailure == DSS_FIT_FAULTS)
        Orvik::Host::RaiseMachineFault(Orvik::Host::FAULT_ACCESS_VIOLATION, box);
    if (State().fitFailure == DSS_FIT_FAILS) return false;
    LiveView(view);
    EVC_owned_t owned;
    try {
        owned.reset(EVC_initialize(object));
    } catch (const Orvik::Error::Exception&) {
        return false;
    }
    EVC_evaluator_t evaluator = owned.get();
    double range[2] = {0.0, 1.0};
    // A straight curve reaches its extremes at its ends, so one step, giving two points, is
    // enough. Bounded curves take 64 steps, or 65 points, and their box is exact only at those
    // points. Any other type is evaluated at 0 and 1.
    int samples = 1;
    if (EVC_ask_curve_type(evaluator) == EVC_CURVE_BOUNDED) {
        EVC_ask_curve_limits(evaluator, range);
        samples = 64;
    } else if (EVC_ask_curve_type(evaluator) == EVC_CURVE_LINE) {
        e7009(object, range);
    }
    // Starts inside out, so the first point sets all four limits.
    box[0] = box[1] = HUGE_VAL;
    box[2] = box[3] = -HUGE_VAL;
    for (int i = 0; i <= samples; ++i) {
        double point[3];
        EVC_evaluate(evaluator, range[0] + (range[1] - range[0]) * i / samples, point);
        map02(view, point, point);
        Grow(box, point);
    }
    return true;
}

void DSS_FIT_set_failure_for_test(DSS_FIT_failure_t failure) { State().fitFailure = failure; }

VIEW_layer_data_t es6041(Tag view) { return Read(view).layers; }

void VIEW_set_layer_shown_for_test(Tag view, int layer, bool shown) {
    // A layer outside 0 to 256 is silently ignored, without even checking the view; the bitset
    // would throw on it.
    if (layer >= 0 && layer <= 256)
        Settings(view).layers.shown.set(static_cast<std::size_t>(layer), shown);
}

int mbtts(const VIEW_layer_data_t& layers, int layer) {
    // The range is tested first because the bitset's test throws on a position it does not have. A
    // layer out of range counts as not shown.
    return layer >= 0 && layer <= 256 && layers.shown.test(static_cast<std::size_t>(layer)) ? 1 : 0;
}

Tag ES_ask_object_for_view(Tag object, Tag view) {
    const auto found = State().objectForView.find(Key(object, view));
    // Without an answer set for this pair, the object stands for itself.
    return found == State().objectForView.end() ? object : found->second;
}

void ES_set_object_for_view_for_test(Tag object, Tag view, Tag answer) {
    State().objectForView[Key(object, view)] = answer;
}

bool ES_VDG_is_visible_in_view(Tag entity, Tag view) {
    // An explicit mark wins over any dependency.
    if (State().invisible.contains(Key(entity, view))) return false;
    // An entity with no view dependency shows in every view; once it depends on one, it shows only
    // in the views that list it.
    return ES_VDG_ask_first_view(entity) == NULL_TAG || ES_VDG_is_dependent_in_view(entity, view);
}

void ES_VDG_set_invisible_in_view_for_test(Tag entity, Tag view, bool invisible) {
    if (invisible)
        State().invisible.insert(Key(entity, view));
    else
        State().invisible.erase(Key(entity, view));
}

bool ES_VDE_is_erased_by_type(Tag entity, int type, Tag view) {
    const auto found = State().erased.find(Key(entity, view));
    return found != State().erased.end() && found->second.contains(type);
}

void ES_VDE_set_erased_for_test(Tag entity, int type, Tag view, bool erased) {
    if (erased)
        State().erased[Key(entity, view)].insert(type);
    else if (const auto found = State().erased.find(Key(entity, view));
             found != State().erased.end())
        found->second.erase(type);
}

bool ES_is_hidden_in_view(Tag entity, Tag view) {
    return State().hidden.contains(Key(entity, view));
}

void ES_set_hidden_in_view_for_test(Tag entity, Tag view, bool hidden) {
    if (hidden)
        State().hidden.insert(Key(entity, view));
    else
        State().hidden.erase(Key(entity, view));
}

// True for a hidden mark, for an erasure of any type, or for an entity on a layer that is not
// shown. The layers come from the caller and not from the view, so one copy from es6041 can serve
// for many entities.
bool ES_is_hidden_or_erased_in_view(Tag entity, Tag view, const VIEW_layer_data_t& layers) {
    if (ES_is_hidden_in_view(entity, view)) return true;
    if (const auto found = State().erased.find(Key(entity, view));
        found != State().erased.end() && !found->second.empty())
        return true;
    const auto* drawn =
        dynamic_cast<const Orvik::RM_displayable_entity*>(TAG_ask_pointer_of_tag(entity));
    // A dead tag or an object that is not displayable has no layer to test and so is not hidden by
    // this step.
    return drawn && mbtts(layers, RM_ask_display_data(drawn).layer) == 0;
}
