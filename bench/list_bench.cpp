// Listing a table costs time in proportion to its characters: ten times the rows take about ten
// times as long, in every format.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_tables.hpp"
#include "table/no/ind/tabnot_list.hpp"

namespace {

void BM_ListTable(benchmark::State& state) {
    const Orvik::TABNOT* table = Bench::MakeTable(static_cast<int>(state.range(0)));
    const int location = static_cast<int>(state.range(1));
    std::FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : state) TABNOT_list(table, location, sink, TABNOT_OUTPUT_COMMA_SEPARATED);
    std::fclose(sink);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ListTable)
    ->ArgsProduct({{1000, 10000, 100000}, {TABNOT_OUTPUT_TEXT_FILE, TABNOT_OUTPUT_HTML_FILE}})
    ->MinTime(0.3)
    ->Unit(benchmark::kMillisecond);
