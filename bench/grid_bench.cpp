// Growth of grid edits and of the split with the size of the table: each benchmark runs at two
// sizes in one run and reports its complexity fit, so the figure is a ratio of the same run.
#include <benchmark/benchmark.h>

#include "hostrel/part.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_creation_data.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/session.hpp"

namespace {

Orvik::TABNOT* NewTable(int rows, int cols) {
    Orvik::Host::ResetSession();
    const Tag part = PART_create_part("bench", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    TABNOT_init_module();
    TABNOT_section_prefs_t prefs{};
    TABNOT_section_ask_default_prefs(&prefs);
    const Orvik::Table::TabularNoteData data(1.0, 1.0, rows, cols, {0, 0, 0});
    Orvik::TABNOT* table = Orvik::TABNOTFactory::FromDataAndPreferences(part, &data, &prefs);
    TABNOT_section_free_prefs(&prefs);
    return table;
}

// Appending rows one by one to a table of ten columns: each append costs the same.
void BM_AppendRows(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Orvik::TABNOT* table = NewTable(0, 10);
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
            table->add_row(-1, Orvik::TABNOT_rowFactory::object(table->GetTag(), 1.0));
        benchmark::DoNotOptimize(table->ask_nm_rows());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_AppendRows)
    ->Arg(1000)
    ->Arg(2000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Splitting rows into four sections: linear in the rows.
void BM_Split(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Orvik::TABNOT* table = NewTable(rows, 1);
    Orvik::TABNOT_section* first = table->ask_first_section();
    TABNOT_section_prefs_t prefs{};
    first->ask_prefs(&prefs);
    prefs.max_height = static_cast<float>(rows / 4 + 1);
    prefs.overflow_direction = TABNOT_OVERFLOW_RIGHT;
    first->set_prefs(&prefs);
    first->free_prefs(&prefs);
    for (int i = 0; i < rows; ++i) first->add_row(-1, table->ask_ith_row(i));
    for (auto _ : state) table->PartitionRows(false);
    state.SetComplexityN(rows);
}
BENCHMARK(BM_Split)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
