// Updates and edits against one std::to_chars of a double measured in the same run, so the
// ratios can be read directly: per_cell / BM_ToChars.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "bench_tables.hpp"
#include "hostrel/update.hpp"
#include "orlith/svg_render.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace {

void BM_ToChars(benchmark::State& state) {
    char buffer[64];
    double value = 1234.5678;
    for (auto _ : state) {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        benchmark::DoNotOptimize(result);
        value += 0.001;
    }
}
BENCHMARK(BM_ToChars);

void PerCell(benchmark::State& state, int cells) {
    state.SetItemsProcessed(state.iterations() * cells);
    state.counters["per_cell"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * cells,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What the first timed update leaves, for the growth over the later ones.
struct AfterFirst {
    std::size_t rss = 0;
    std::size_t heap = 0;
    void Take() {
        if (rss) return;
        rss = Bench::ResidentBytes();
        heap = Bench::HeapInUse();
    }
};

// Memory per cell: the heap the table holds, the peak resident set, how much the resident set
// grew over the timed updates and the live heap per update after the first (an unchanged table
// must grow neither: the resident set can hide a slow growth of the heap inside the pages the C
// library keeps).
void Memory(benchmark::State& state, int cells, std::size_t heapBefore, const AfterFirst& first) {
    const std::size_t heap = Bench::HeapInUse();
    state.counters["heap_per_cell"] = static_cast<double>(heap - heapBefore) / cells;
    state.counters["peak_rss_per_cell"] = static_cast<double>(Bench::PeakResidentBytes()) / cells;
    state.counters["rss_growth"] =
        static_cast<double>(Bench::ResidentBytes()) - static_cast<double>(first.rss);
    const auto later =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations() - 1, 1));
    state.counters["heap_growth_per_update"] =
        (static_cast<double>(heap) - static_cast<double>(first.heap)) / later;
}

// A plain table: numbers and words, no formats, fits, formulas, header rows or split.
void BM_FullUpdate(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    Orvik::Host::ResetSession();
    const std::size_t heap = Bench::HeapInUse();
    Orvik::TABNOT* table = Bench::MakeTable(cells);
    AfterFirst first;
    for (auto _ : state) {
        TABNOT_log(table, 0x5F);
        UPDATE_do_update();
        first.Take();
    }
    PerCell(state, cells);
    Memory(state, cells, heap, first);
}
BENCHMARK(BM_FullUpdate)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullUpdate)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The realistic table: the table's full edit update (evaluate, format, fit, split into sections
// on sheets, section update) and the picture of every sheet it lies on.
void BM_RealisticUpdate(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    Orvik::Host::ResetSession();
    const std::size_t heap = Bench::HeapInUse();
    Orvik::TABNOT* table = Bench::MakeRealisticTable(cells);
    AfterFirst first;
    std::size_t drawn = 0;
    for (auto _ : state) {
        TABNOT_log_for_edit_operation(table);
        UPDATE_do_update();
        for (Tag sheet : Bench::SheetsOf(table)) drawn += ORLITH_render_sheet_svg(sheet).size();
        first.Take();
    }
    benchmark::DoNotOptimize(drawn);
    PerCell(state, cells);
    Memory(state, cells, heap, first);
    state.counters["sections"] = table->ask_nm_sections();
}
BENCHMARK(BM_RealisticUpdate)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealisticUpdate)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);

// One cell's text changed and the update it logs, under an undo mark, on a plain table: the
// cost must not grow with the table. The undo of it is timed apart.
void EditOneCell(Orvik::TABNOT* table, int edit) {
    Orvik::TABNOT_cell* cell = table->ask_ith_row(table->ask_nm_rows() / 2)->ask_ith_cell(1);
    TEXT_s* text = TEXT_create(("edit " + std::to_string(edit)).c_str());
    cell->set_cell_text(text);
    TEXT_free(text);
    TABNOT_log_for_edit_operation(cell);
    UPDATE_do_update();
}

void BM_CellEdit(benchmark::State& state) {
    Orvik::TABNOT* table = Bench::MakeTable(static_cast<int>(state.range(0)));
    int edit = 0;
    std::size_t records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int mark = Orvik::OM::OM_UNDO_set_mark();
        const std::size_t before = Orvik::OM::OM_UNDO_ask_nm_records();
        state.ResumeTiming();
        EditOneCell(table, ++edit);
        state.PauseTiming();
        records = Orvik::OM::OM_UNDO_ask_nm_records() - before;
        Orvik::OM::OM_UNDO_undo_to_mark(mark);
        state.ResumeTiming();
    }
    state.counters["undo_records"] = static_cast<double>(records);
}
BENCHMARK(BM_CellEdit)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->MinTime(0.3)
    ->Unit(benchmark::kMicrosecond);

void BM_CellEditUndo(benchmark::State& state) {
    Orvik::TABNOT* table = Bench::MakeTable(static_cast<int>(state.range(0)));
    int edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int mark = Orvik::OM::OM_UNDO_set_mark();
        EditOneCell(table, ++edit);
        state.ResumeTiming();
        Orvik::OM::OM_UNDO_undo_to_mark(mark);
    }
}
BENCHMARK(BM_CellEditUndo)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->MinTime(0.3)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
