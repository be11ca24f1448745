// The callout-group refresh that ends a parts-list update, for 1k and 10k grouped ID symbols (in
// groups of three), against one std::to_chars of the same run (BM_ToChars): per_symbol /
// BM_ToChars must stay flat, so ten times the symbols cost at most about ten times the time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_tables.hpp"
#include "hostrel/builder.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/view.hpp"
#include "orlith/callout.hpp"
#include "orlith/id_symbol.hpp"
#include "peldrin/assembly.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/callout_group_builder.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/session.hpp"

namespace {

// Builds the components, then the parts list, then one symbol per member, joined in threes.
// Answers null as soon as a member has no row, and the benchmark then skips. Symbols left over
// from a count not divisible by three stay ungrouped.
Orvik::PLIST* MakeGroups(int symbols) {
    // Its automatic update gives the parts list its rows, so that every symbol finds one.
    const Tag part = Bench::StartAssemblySession();
    const Tag root = OCC_create_root_part_occ_for_test(part);
    std::vector<Tag> members;
    for (int i = 0; i < symbols; ++i) {
        const std::string name = "C" + std::to_string(i);
        Tag component;
        {
            // The component is a part of its own, so it is made with no creation part set. The
            // braces end that scope before the occurrence is added to the assembly.
            const Orvik::OM::CreationPartScope outside(NULL_TAG);
            component = PART_create_part(name.c_str(), PART_UNITS_MM);
        }
        members.push_back(OCC_create_part_occ_for_test(root, component));
    }
    const Orvik::OM::CreationPartScope scope(part);
    Orvik::PLIST* plist = Orvik::PLISTFactory::generic(part, {0, 0, 0}, nullptr);
    TABNOT_log(plist, 0xD5F);
    UPDATE_do_update();
    const Tag view = VIEW_create_for_test(part, "FRONT");
    const TEXT_owned_t upper(TEXT_create("1")), lower(TEXT_create(" "));
    std::vector<Tag> tags;
    for (int i = 0; i < symbols; ++i) {
        // Symbols stand 100 apart, each with its second point 50 to the left and 50 below: symbol
        // 2 is at (200, 0) and ends at (150, -50).
        const double at[3] = {100.0 * i, 0, 0}, end[3] = {100.0 * i - 50, -50, 0};
        ANN_LEADER_terminator_t terminator;
        terminator.object = members[static_cast<std::size_t>(i)];
        terminator.view = view;
        const Tag symbol =
            ANN_CREATE_id_symbol(1, 0, upper.get(), lower.get(), at, 2, 1, terminator, end);
        // The leader is held in a local variable, so the new stub side reaches the symbol only
        // through EditNthLeader.
        Orvik::Annot::LeaderDefinition leader =
            Orvik::Annot::ANN_IDSYM_ask_live(symbol).GetNthLeader(0);
        leader.SetStubSide(0);
        Orvik::Annot::ANN_IDSYM_ask_live(symbol).EditNthLeader(0, leader);
        Orvik::PLIST_row* row = plist->ask_row_of_member(members[static_cast<std::size_t>(i)]);
        if (!row) return nullptr;
        row->add_symbol(true, symbol);
        tags.push_back(symbol);
        // Each full group gets its own builder, destroyed after the commit; clearing the tags
        // starts the next group.
        if (tags.size() == 3) {
            auto* builder = Orvik::Table::CalloutGroupBuilderFactory::Create(part);
            builder->set_group_symbols(3, tags.data());
            builder->commit();
            Orvik::JAX_BUILDER_destroy(builder->GetTag());
            tags.clear();
        }
    }
    return plist;
}

// The groups are built once before the loop, so only the refresh is timed, and it runs repeatedly
// on the same parts list.
void BM_CalloutGroupRefresh(benchmark::State& state) {
    const int symbols = static_cast<int>(state.range(0));
    Orvik::PLIST* plist = MakeGroups(symbols);
    if (!plist) {
        state.SkipWithError("a member has no row");
        return;
    }
    for (auto _ : state) plist->UpdateCalloutGroup();
    // The inverted rate is seconds per symbol: 10 refreshes of 999 symbols in one second give
    // 1/9990, about 100 microseconds.
    state.counters["per_symbol"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * symbols,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Drops the large assembly before the next benchmark; plist must not be used after this.
    Orvik::Host::ResetSession();
}
// Multiples of three, so no symbol is left ungrouped: 333 and 3333 groups.
BENCHMARK(BM_CalloutGroupRefresh)->Arg(999)->Arg(9999)->Unit(benchmark::kMillisecond);

}  // namespace
