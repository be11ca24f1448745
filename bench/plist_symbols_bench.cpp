// Attaching ID symbols to parts-list rows and listing them, at 1k and 10k symbols: ten times the
// symbols should cost at most eleven times the time (each symbol a few reverse-index look-ups).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_tables.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "orlith/callout.hpp"
#include "peldrin/assembly.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_symbols.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/memory.hpp"

namespace {

using namespace Orvik;

// An assembly of n components, its parts list rebuilt by its automatic update (so that every
// component has a row), and one hand-placed circle symbol on each component, attached to its row.
// Null when a symbol found no row: the passes would then time the search for a row, not attaching.
PLIST* MakeScene(int n) {
    const Tag assembly = Bench::StartAssemblySession();
    cdUI_set_default_for_test("Drafting_plistCalloutType", CDUI_OPTION, 1);
    const Tag root = OCC_create_root_part_occ_for_test(assembly);
    std::vector<Tag> components;
    for (int i = 0; i < n; ++i) {
        const OM::CreationPartScope outside(NULL_TAG);
        const std::string name = "P" + std::to_string(i);
        components.push_back(PART_create_part(name.c_str(), PART_UNITS_MM));
    }
    std::vector<Tag> occurrences;
    for (const Tag component : components)
        occurrences.push_back(OCC_create_part_occ_for_test(root, component));
    PLIST* plist = nullptr;
    {
        const OM::CreationPartScope scope(assembly);
        plist = PLISTFactory::generic(assembly, {0, 0, 0}, nullptr);
    }
    TABNOT_log(plist, 0xD5F);
    UPDATE_do_update();
    const TEXT_owned_t text(TEXT_create("1"));
    const double origin[3] = {0, 0, 0};
    std::vector<Tag> symbols;
    for (const Tag occurrence : occurrences) {
        ANN_LEADER_terminator_t terminator;
        terminator.object = occurrence;
        symbols.push_back(
            ANN_CREATE_id_symbol(1, 0, text.get(), text.get(), origin, 2, 1, terminator, origin));
    }
    PLIST_attach_to_id_symbols(plist);  // every symbol on its row from here on
    for (const Tag symbol : symbols)
        if (!PLIST_ask_row_of_symbol(symbol)) return nullptr;
    return plist;
}

void BM_AttachSymbolsToRows(benchmark::State& state) {
    PLIST* plist = MakeScene(static_cast<int>(state.range(0)));
    if (!plist) {
        state.SkipWithError("a symbol found no row");
        return;
    }
    for (auto _ : state) PLIST_attach_to_id_symbols(plist);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AttachSymbolsToRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListIdSymbols(benchmark::State& state) {
    PLIST* plist = MakeScene(static_cast<int>(state.range(0)));
    if (!plist) {
        state.SkipWithError("a symbol found no row");
        return;
    }
    for (auto _ : state) {
        Tag* symbols = nullptr;
        benchmark::DoNotOptimize(PlistAskIDSymbols(plist, 0, &symbols));
        SM_free(symbols);
    }
}
BENCHMARK(BM_ListIdSymbols)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
