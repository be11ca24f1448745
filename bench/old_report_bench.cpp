// Conversion of an old report-based parts list of 1k and 10k members (PLIST_convert_to_qj2),
// against one std::to_chars of the same run (BM_ToChars in plist_bench.cpp): per_member /
// BM_ToChars may grow with log(members) at most, as the row sort does.
#include <benchmark/benchmark.h>

#include <string>

#include "hostrel/part.hpp"
#include "hostrel/record.hpp"
#include "hostrel/report_record.hpp"
#include "hostrel/user_attributes.hpp"
#include "peldrin/assembly.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_old_convert.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "zentrak/om.hpp"
#include "zentrak/om_attribute.hpp"
#include "zentrak/session.hpp"

namespace {

// The attribute is set from a temporary TEXT that is freed on return.
void SetText(Tag record, const Orvik::OM::AttributeId& id, const char* text) {
    TEXT_owned_t owned(TEXT_create(text));
    OM_set_text(record, id, owned.get());
}

// A work part holding one report whose members are distinct components.
void MakeReport(int members) {
    // Starting from a fresh session lets each call reuse the part name "ASSY" and the component
    // names from C0 upward.
    Orvik::Host::ResetSession();
    TABNOT_init_module();
    PLIST_init_module();
    cdUI_set_length_default_for_test("Drafting_tabnoteInitialRowHeight", 1, 8.0);
    const Tag part = PART_create_part("ASSY", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    const Tag root = OCC_create_root_part_occ_for_test(part);
    // Holds until the function returns, so the report and its records are created under the
    // assembly part; only the components below step out of it.
    const Orvik::OM::CreationPartScope scope(part);
    const Tag report = OM_create_object(Orvik::PLIST_pre_qj2ClassId);
    const Tag modes = RM_add_record(report, RM_record_type_of_index(RM_RECORD_INDEX_REPORT_MODES),
                                    RM_RECORD_CLASS_RPMODS);
    RM_set_record_real(modes, Orvik::RPMODS::spcfacAttId, 1.0);
    // Two report fields that differ in title and type but share format and width. The title "PART
    // NAME" is also the title of the attribute given to each occurrence below, so the two strings
    // must stay equal.
    for (const auto& [title, type] : {std::pair{"PART NAME", 1}, std::pair{"QTY", 2}}) {
        const Tag field = RM_add_record(
            report, RM_record_type_of_index(RM_RECORD_INDEX_REPORT_FIELD), RM_RECORD_CLASS_RPFLDS);
        SetText(field, Orvik::RPFLDS::atitleAttId, title);
        SetText(field, Orvik::RPFLDS::frmtAttId, "L00S.0s");
        OM_set_int(field, Orvik::RPFLDS::ftypeAttId, type);
        OM_set_int(field, Orvik::RPFLDS::cwidthAttId, 10);
    }
    // The record types are the same for all members, so they are looked up once, before the loop.
    const int memberType = RM_record_type_of_index(RM_RECORD_INDEX_REPORT_MEMBER);
    const int backType = RM_record_type_of_index(RM_RECORD_INDEX_MEMBER_BACK_REFERENCE);
    for (int i = 0; i < members; ++i) {
        const std::string name = "C" + std::to_string(i);
        Tag component = NULL_TAG;
        {
            const Orvik::OM::CreationPartScope outside(NULL_TAG);
            component = PART_create_part(name.c_str(), PART_UNITS_MM);
        }
        const Tag occ = OCC_create_part_occ_for_test(root, component);
        // Each occurrence gets its own value. In plain text order C10 comes before C2, so beyond
        // ten members the values are not created in sorted order.
        ES_add_attribute(occ, "PART NAME", {ES_ATTR_TYPE_STRING, 0.0, name});
        const Tag record = RM_add_record(report, memberType, RM_RECORD_CLASS_RPMEMB);
        RM_set_record_link(record, occ);
        OM_set_int(record, Orvik::RPMEMB::iqtyAttId, 2);
        // The member's position is passed counting from one: the record made for i = 0 is number
        // 1. It therefore has to follow the order in which the member records are added.
        rm251(report, memberType, backType, i + 1, 1, occ);
    }
}

// Every iteration converts a newly built report, since a second run on the same part would not
// meet the same old data. Building it is kept out of the timing.
void BM_OldReportConversion(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        MakeReport(members);
        state.ResumeTiming();
        PLIST_convert_to_qj2();
    }
    // Seconds per member: two iterations over 10000 members divide the measured time by 20000.
    state.counters["per_member"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * members,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The count is fixed because the library otherwise chooses it from the timed part alone, and each
// extra iteration would also repeat the long untimed build of the report.
BENCHMARK(BM_OldReportConversion)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
