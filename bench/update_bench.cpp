// The full update cycle (evaluate, format, fit, split, section update) per cell, against one
// std::to_chars of a double measured in the same run, so the ratio can be read directly.
#include <benchmark/benchmark.h>

#include <charconv>

#include "bench_tables.hpp"
#include "hostrel/update.hpp"
#include "table/no/ind/tabnot_update.hpp"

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

void BM_FullUpdate(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    Orvik::TABNOT* table = Bench::MakeTable(cells);
    for (auto _ : state) {
        TABNOT_log(table, 0x5F);
        UPDATE_do_update();
    }
    state.SetItemsProcessed(state.iterations() * cells);
    state.counters["per_cell"] = benchmark::Counter(static_cast<double>(state.iterations()) * cells,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullUpdate)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
