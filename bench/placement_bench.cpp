// Choosing where a row's ID symbol points: the cost per candidate, and that objects the member
// does not own cost nothing.
#include <benchmark/benchmark.h>

#include "calvoro/curve.hpp"
#include "hostrel/part.hpp"
#include "molvane/drafting_curve.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view.hpp"
#include "table/no/ind/plist_row_placement.hpp"
#include "yarrowby/solid.hpp"
#include "zentrak/session.hpp"

namespace {

struct Scene {
    Tag body = NULL_TAG;
    Tag drawing = NULL_TAG;
    Tag view = NULL_TAG;
};

// A box on a sheet's top view, with silhouettes on its bottom face and unrelated lines beside.
Scene MakeScene(int silhouettes, int unrelated) {
    Orvik::Host::ResetSession();
    const Tag part = PART_create_part("MODEL", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    RM_set_current_part(part);
    Scene scene;
    const double corner[3] = {0, 0, 0}, size[3] = {100, 100, 10};
    scene.body = ES_solid_create_box_for_test(part, corner, size);
    const Tag bottom = ES_solid_ask_faces(scene.body)[0];
    for (int i = 0; i < silhouettes; ++i) {
        const double y = 100.0 * i / silhouettes;
        const double s[3] = {0, y, 0}, e[3] = {100, y, 0};
        SL_create_silhouette_for_test(bottom, s, e);
    }
    for (int i = 0; i < unrelated; ++i) {
        const double s[3] = {200, double(i), 0}, e[3] = {300, double(i), 0};
        CURVE_create_line_for_test(part, s, e);
    }
    const double a0[2] = {841, 1189}, scale[2] = {1, 1};
    scene.drawing =
        DWG_create_drawing_no_display("SHEET", a0, scale, DWG_UNITS_MM, DWG_PROJECTION_THIRD_ANGLE);
    scene.view = VIEW_create_for_test(part, "TOP");
    const double clip[4] = {-10, -10, 110, 110};
    VIEW_set_xy_clip(scene.view, clip);
    const double position[2] = {400, 400};
    DWG_add_view(scene.drawing, scene.view, position, 1.0);
    return scene;
}

void Place(const Scene& scene) {
    const Orvik::PLIST_placement_candidates_t candidates =
        Orvik::PLIST_row_gather_candidates(scene.body, scene.view);
    benchmark::DoNotOptimize(Orvik::PLIST_row_choose_object(candidates, scene.drawing, scene.view));
}

// Compare per_candidate across the sizes: it should stay flat.
void BM_PlacementPerCandidate(benchmark::State& state) {
    const int silhouettes = static_cast<int>(state.range(0));
    const Scene scene = MakeScene(silhouettes, 0);
    for (auto _ : state) Place(scene);
    state.counters["per_candidate"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * (silhouettes + 12),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlacementPerCandidate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Compare the times across the sizes: objects of the part that are not the member's should not
// change them.
void BM_PlacementAmongUnrelatedObjects(benchmark::State& state) {
    const Scene scene = MakeScene(0, static_cast<int>(state.range(0)));
    for (auto _ : state) Place(scene);
}
BENCHMARK(BM_PlacementAmongUnrelatedObjects)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
