// Parts-list rebuilds (0xD5F) of assemblies of 1k, 10k and 100k distinct members, unchanged and
// with a tenth of the members replaced, against one std::to_chars of the same run (BM_ToChars):
// per_member / BM_ToChars must stay flat as the assembly grows. Every size runs for at least two
// seconds of rebuilds, so the 1k case (a few tens of milliseconds a rebuild) is many iterations
// rather than two, and the largest still one whole rebuild.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_tables.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "peldrin/assembly.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace {

struct Assembly {
    Orvik::PLIST* plist = nullptr;
    Tag root = NULL_TAG;
    std::vector<Tag> members;
};

Tag Component(int i) {
    const std::string name = "C" + std::to_string(i);
    const Orvik::OM::CreationPartScope outside(NULL_TAG);
    return PART_create_part(name.c_str(), PART_UNITS_MM);
}

Assembly MakeAssembly(int members) {
    const Tag part = Bench::StartAssemblySession();
    Assembly assembly;
    assembly.root = OCC_create_root_part_occ_for_test(part);
    for (int i = 0; i < members; ++i)
        assembly.members.push_back(OCC_create_part_occ_for_test(assembly.root, Component(i)));
    const Orvik::OM::CreationPartScope scope(part);
    assembly.plist = Orvik::PLISTFactory::generic(part, {0, 0, 0}, nullptr);
    TABNOT_log(assembly.plist, 0xD5F);
    UPDATE_do_update();
    return assembly;
}

void PerMember(benchmark::State& state, int members) {
    state.counters["per_member"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * members,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlistRebuildUnchanged(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    Assembly assembly = MakeAssembly(members);
    for (auto _ : state) {
        TABNOT_log(assembly.plist, 0xD5F);
        UPDATE_do_update();
    }
    PerMember(state, members);
}
BENCHMARK(BM_PlistRebuildUnchanged)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

void BM_PlistRebuildTenthReplaced(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    Assembly assembly = MakeAssembly(members);
    int next = members;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < members; i += 10) {
            OM_delete_object(assembly.members[static_cast<std::size_t>(i)]);
            assembly.members[static_cast<std::size_t>(i)] =
                OCC_create_part_occ_for_test(assembly.root, Component(next++));
        }
        UPDATE_unlog_object(assembly.plist->GetTag());
        state.ResumeTiming();
        TABNOT_log(assembly.plist, 0xD5F);
        UPDATE_do_update();
    }
    PerMember(state, members);
}
BENCHMARK(BM_PlistRebuildTenthReplaced)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
