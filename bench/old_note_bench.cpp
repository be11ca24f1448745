// Conversion of an old tabular note of 1k and 9k cells (TABNOT_convert_to_qj2), against one
// std::to_chars of the same run (BM_ToChars in plist_bench.cpp): per_cell / BM_ToChars must stay
// flat as the note grows, since the conversion visits each cell once.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hostrel/part.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/tabnot_entity.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_old_convert.hpp"
#include "table/no/ind/tabnot_pre_qj2_cell.hpp"
#include "table/no/ind/tabnot_xess_client_object.hpp"
#include "zentrak/om.hpp"
#include "zentrak/om_attribute.hpp"
#include "zentrak/session.hpp"

namespace {

constexpr int kCols = 4;

Tag MakeOldCell(int k) {
    const Tag tag = OM_create_object(Orvik::TABNOT_pre_qj2_cellClassId);
    auto* cell = Orvik::TABNOT_pre_qj2_cell::TaggedObjectFromTag(tag);
    TEXT_owned_t text(TEXT_create(std::to_string(k).c_str()));
    OM_set_text(tag, Orvik::PMTEXT::pm_stringAttId, text.get());
    // Every other cell has a spreadsheet client, as old notes with formats had.
    if (k % 2 == 0) {
        auto* client = Orvik::TABNOT_xess_client_object::TaggedObjectFromTag(
            OM_create_object(Orvik::TABNOT_xess_client_objectClassId));
        client->set_format(2);
        client->set_eval_dec_places(2);
        cell->store_client_object(client->GetTag());
    }
    cell->store_zt_font(1);
    cell->store_zt_text_height(3.5);
    return tag;
}

// A work part holding one old note of rows x kCols cells, as a load of the oldest files leaves it.
void MakeOldNote(int cells) {
    Orvik::Host::ResetSession();
    TABNOT_init_module();
    PLIST_init_module();
    const Tag part = PART_create_part("old", 0);
    CONTEXT_set_work_part(part);
    Orvik::OM::OM_set_creation_part(part);
    const int rows = cells / kCols;
    std::vector<Tag> entries;
    entries.reserve(static_cast<std::size_t>(rows * kCols));
    for (int k = 0; k < rows * kCols; ++k) entries.push_back(MakeOldCell(k));
    auto* note =
        Orvik::TABNOT_entity::TaggedObjectFromTag(OM_create_object(Orvik::TABNOT_entityClassId));
    note->store_start_row(1);
    note->store_start_col(1);
    note->store_nm_rows(rows);
    note->store_nm_cols(kCols);
    note->store_nm_alloc_rows(rows);
    note->store_nm_alloc_cols(kCols);
    note->store_tabnote_range({-1, -1, -2, -2});
    note->store_title_cell({-3, -3});
    note->store_aspect_ratio(1.0);
    note->store_table_border_type(2);
    note->assign_cells(entries);
    for (int i = 0; i < rows; ++i) note->store_row_heights(i, 8.0);
    for (int j = 0; j < kCols; ++j) note->store_col_widths(j, 30.0);
}

void BM_OldNoteConversion(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        MakeOldNote(cells);
        state.ResumeTiming();
        TABNOT_convert_to_qj2();
    }
    state.counters["per_cell"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * cells,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OldNoteConversion)->Arg(1000)->Arg(9000)->Unit(benchmark::kMillisecond);

}  // namespace
