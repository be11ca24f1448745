// Saving and loading a part against writing and reading the same number of bytes raw.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "bench_tables.hpp"
#include "hostrel/part_file.hpp"
#include "zentrak/om.hpp"

namespace {

void BM_PartSave(benchmark::State& state) {
    Orvik::TABNOT* table = Bench::MakeTable(static_cast<int>(state.range(0)));
    const Tag part = table->GetOwningPart();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        PART_save_to_stream(part, out);
        bytes = out.str().size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PartSave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PartLoad(benchmark::State& state) {
    Orvik::TABNOT* table = Bench::MakeTable(static_cast<int>(state.range(0)));
    std::ostringstream out;
    PART_save_to_stream(table->GetOwningPart(), out);
    const std::string file = out.str();
    PART_unload(table->GetOwningPart());
    for (auto _ : state) {
        std::istringstream in(file);
        const Tag part = PART_load_from_stream(in);
        state.PauseTiming();
        PART_unload(part);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_PartLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same number of bytes written to and read back from a string stream.
void BM_RawBytes(benchmark::State& state) {
    const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        std::ostringstream out;
        out << bytes;
        std::istringstream in(out.str());
        std::string line;
        std::getline(in, line);
        benchmark::DoNotOptimize(line);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RawBytes)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
