// Saving and loading a part against writing and reading the same file's bytes line by line with
// the same stream types: the ratio is what the part-file form costs over the bytes themselves.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench_tables.hpp"
#include "hostrel/part_file.hpp"
#include "zentrak/om.hpp"

namespace {

std::string SavedFile(int cells) {
    Orvik::TABNOT* table = Bench::MakeTable(cells);
    std::ostringstream out;
    PART_save_to_stream(table->GetOwningPart(), out);
    PART_unload(table->GetOwningPart());
    return out.str();
}

std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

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

// The saved file's lines, written one by one to the same kind of stream.
void BM_RawWriteLines(benchmark::State& state) {
    const std::string file = SavedFile(static_cast<int>(state.range(0)));
    const std::vector<std::string> lines = Lines(file);
    for (auto _ : state) {
        std::ostringstream out;
        for (const std::string& line : lines) out << line << '\n';
        benchmark::DoNotOptimize(out.str().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_RawWriteLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PartLoad(benchmark::State& state) {
    const std::string file = SavedFile(static_cast<int>(state.range(0)));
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

// Unloading the loaded part: ten times the cells should cost about ten times the time.
void BM_PartUnload(benchmark::State& state) {
    const std::string file = SavedFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::istringstream in(file);
        const Tag part = PART_load_from_stream(in);
        state.ResumeTiming();
        PART_unload(part);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_PartUnload)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The saved file read back line by line from the same kind of stream.
void BM_RawReadLines(benchmark::State& state) {
    const std::string file = SavedFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::istringstream in(file);
        std::size_t count = 0;
        for (std::string line; std::getline(in, line);) count += line.size();
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_RawReadLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
