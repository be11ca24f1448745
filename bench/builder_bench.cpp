// The section builder's commit and the whole-table edits at 1k and 10k cells, against
// BM_ToChars of the same run: ten times the cells should cost at most eleven times the time.
// No minimum time is fixed here, so that --benchmark_min_time can lengthen a run whose 1k and
// 10k figures move with the machine's load.
#include <benchmark/benchmark.h>

#include "hostrel/builder.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/table_section_builder.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_creation_data.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace {

using namespace Orvik;

constexpr int kColumns = 10;

void PerCell(benchmark::State& state, int cells) {
    state.counters["per_cell"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * cells,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A fresh inch part with the shipped table defaults (a zero-filled default has no automation
// value and the builder's style data would refuse it).
Tag StartPart() {
    Host::ResetSession();
    TABNOT_init_module();
    const Tag part = PART_create_part("bench", PART_UNITS_INCH);
    CONTEXT_set_work_part(part);
    RM_set_current_part(part);
    cdUI_set_default_for_test("Drafting_tabnoteCellFormat", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_tabnoteCellHorizJust", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_tabnoteCellVertJust", CDUI_OPTION, 2);
    cdUI_set_default_for_test("Drafting_tabnoteSectionHeaderLocation", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_tabnoteSectionOverflowDirection", CDUI_OPTION, 2);
    cdUI_set_default_for_test("Drafting_tabnoteSectionAttachPoint", CDUI_OPTION, 1);
    cdUI_set_length_default_for_test("Drafting_tabnoteSectionOverflowSpacing", 2, 0.5);
    return part;
}

// A new table of `cells` cells (ten columns) committed through the section builder: validation,
// the table made, its style, its first update. Making the part and the builder is not timed.
void BM_SectionBuilderCommit(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const Tag part = StartPart();
        Table::TableSectionBuilder* builder =
            Table::TableSectionBuilderFactory::Create(part, NULL_TAG);
        builder->SetNumberOfRows(cells / kColumns);
        builder->SetNumberOfColumns(kColumns);
        builder->SetColumnWidth(1);
        builder->SetRowHeight(0.25);
        Tag committed = NULL_TAG;
        state.ResumeTiming();
        const int message = JAX_BUILDER_commit(builder->GetTag(), &committed);
        benchmark::DoNotOptimize(message);
        if (message != 0 || committed == NULL_TAG) state.SkipWithError("the commit failed");
    }
    PerCell(state, cells);
}
BENCHMARK(BM_SectionBuilderCommit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One whole-table edit and the update it logs, under an undo mark taken back untimed.
enum class Edit { RowHeights, CellPreferences, AddAndRemoveColumn };

void WholeTableEdit(benchmark::State& state, Edit edit) {
    const int cells = static_cast<int>(state.range(0));
    const Tag part = StartPart();
    const Table::TabularNoteData data(0.25, 1, cells / kColumns, kColumns, {0, 0, 0});
    Table::Note::HeldSectionPrefs sectionPrefs;
    TABNOT_section_ask_default_prefs(&sectionPrefs.record);
    sectionPrefs.record.max_height = 1e9f;
    TABNOT* table = TABNOTFactory::FromDataAndPreferences(part, &data, &sectionPrefs.record);
    UPDATE_do_update();
    Table::Note::HeldCellPrefs cellPrefs;
    table->ask_ith_row(0)->ask_ith_cell(0)->ask_prefs(&cellPrefs.record);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int mark = OM::OM_UNDO_set_mark();
        ++round;
        state.ResumeTiming();
        switch (edit) {
            case Edit::RowHeights: table->SetRowHeight(0.25 + 0.01 * round); break;
            case Edit::CellPreferences:
                cellPrefs.record.precision = 1 + round % 5;
                table->SetCellPreferences(&cellPrefs.record);
                break;
            case Edit::AddAndRemoveColumn:
                table->SetNumberOfCols(kColumns + 1, 1);
                table->SetNumberOfCols(kColumns, 1);
                break;
        }
        TABNOT_log_for_edit_operation(table);
        UPDATE_do_update();
        state.PauseTiming();
        OM::OM_UNDO_undo_to_mark(mark);
        state.ResumeTiming();
    }
    PerCell(state, cells);
}
BENCHMARK_CAPTURE(WholeTableEdit, RowHeights, Edit::RowHeights)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeTableEdit, CellPreferences, Edit::CellPreferences)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeTableEdit, AddAndRemoveColumn, Edit::AddAndRemoveColumn)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
