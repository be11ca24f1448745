/*
 * Gives each test a host with an assembly as its work part, the table and parts list modules
 * started, and customer defaults set. A test hangs component occurrences under the root, makes a
 * generic parts list, and has it rebuilt by logging it and running the host's update. It then
 * reads the body rows back as one string each and compares them with the rows it expects.
 */
#pragma once
// An assembly part with a parts list, and helpers to read what the parts list shows.
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "peldrin/assembly.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_qty_col.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "trivex/acom.hpp"

namespace PlistTest {

// The customer defaults a site sets for parts lists; keys left out read as zero.
inline void SetPlistCustomerDefaults() {
    cdUI_set_default_for_test("Drafting_plistAutoUpdate", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_plistInitialCallout", "1");
    cdUI_set_default_for_test("Drafting_plistCalloutIncrement", CDUI_INTEGER, 1);
    cdUI_set_default_for_test("Drafting_plistShowLockedDeletedRowsMethod", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_plistGrowDirection", CDUI_OPTION, 2);
    cdUI_set_default_for_test("Drafting_plistAllowManualRows", CDUI_OPTION, 1);
    cdUI_set_length_default_for_test("Drafting_tabnoteInitialRowHeight", 1, 8.0);
}

class PlistFixture : public HostTest {
protected:
    // The host comes first, then the table module, then the parts list module. Tests that reset
    // the session in the middle start the two modules again in this same order.
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
        PLIST_init_module();
        SetPlistCustomerDefaults();
        acom.default_length = 20.0;
        assembly = PART_create_part("ASSY", PART_UNITS_MM);
        CONTEXT_set_work_part(assembly);
        root = OCC_create_root_part_occ_for_test(assembly);
    }

    // Looks the part up before making it, so occurrences of one name share one component part: two
    // calls of Occurrence with "BOLT" give two occurrences of a single BOLT part.
    Tag Component(const char* name) {
        const Tag found = PART_find_by_name(name);
        if (found != NULL_TAG) return found;
        const Orvik::OM::CreationPartScope outside(NULL_TAG);
        return PART_create_part(name, PART_UNITS_MM);
    }
    Tag Occurrence(Tag parent, const char* component) {
        return OCC_create_part_occ_for_test(parent, Component(component));
    }
    Orvik::PLIST* MakeGeneric() {
        const Orvik::OM::CreationPartScope scope(assembly);
        return Orvik::PLISTFactory::generic(assembly, {0, 0, 0}, nullptr);
    }
    // A full rebuild as the host runs it.
    static void Rebuild(Orvik::PLIST* plist, int flags = 0xD5F) {
        // Logging hands the table and its flags to the next update; the rows change when
        // UPDATE_do_update runs, so they are read after it.
        TABNOT_log(plist, flags);
        UPDATE_do_update();
    }

    Tag assembly = NULL_TAG;
    Tag root = NULL_TAG;
};

inline std::string EvalText(const Orvik::TABNOT_cell* cell) {
    TEXT_owned_t text(cell->ask_eval_string());
    return TEXT_convert_to_utf8(text.get());
}

// Each body row's shown texts, cells separated by "|".
inline std::vector<std::string> Shown(const Orvik::PLIST* plist) {
    std::vector<std::string> rows;
    for (int i = 0; i < plist->ask_nm_rows(); ++i) {
        const Orvik::TABNOT_row* row = plist->ask_ith_row(i);
        std::string line;
        for (int j = 0; j < row->ask_nm_cells(); ++j) {
            // The bar goes before each cell but the first, so an empty last cell still shows: "CUT
            // TO LENGTH" between two empty cells reads "|CUT TO LENGTH|".
            if (j) line += "|";
            line += EvalText(row->ask_ith_cell(j));
        }
        rows.push_back(line);
    }
    return rows;
}

}  // namespace PlistTest
