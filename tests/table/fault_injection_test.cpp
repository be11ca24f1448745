// A failing host call never leaves a table half changed: for every service and every call the
// scenario makes, the error reaches the caller, the grid holds, and undo restores the part.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "grid_invariant.hpp"
#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/update.hpp"
#include "molvane/drawing.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_section_placement.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/fault.hpp"

using namespace Orvik;
using Host::Service;

namespace {

std::string Saved(Tag part) {
    std::ostringstream out;
    PART_save_to_stream(part, out);
    return out.str();
}

struct World {
    Tag part = NULL_TAG;
    TABNOT* table = nullptr;
};

World Prepare() {
    Host::ResetSession();
    TABNOT_init_module();
    World world;
    world.part = PART_create_part("faults", 0);
    CONTEXT_set_work_part(world.part);
    RM_set_current_part(world.part);
    constexpr double kSize[2] = {297, 420};
    constexpr double kScale[2] = {1, 1};
    const Tag sheet = DWG_create_drawing_no_display("SH1", kSize, kScale, DWG_UNITS_MM,
                                                    DWG_PROJECTION_THIRD_ANGLE);
    // Two rows fit; the row the scenario adds sends a section onto a new sheet.
    const Table::TabularNoteData data(8.0, 30.0, 2, 2, {10, 280, 0});
    TABNOT_section_prefs_t prefs{};
    prefs.attach_point = 1;
    prefs.overflow_direction = 3;
    prefs.max_height = 20;
    world.table = TABNOTFactory::FromDataAndPreferences(world.part, &data, &prefs);
    TABNOT_put_section_on_drawing(world.table->ask_first_section(), sheet);
    UPDATE_do_update();
    return world;
}

// Edits, a full update that splits onto a new sheet, and a save and load of the part.
void Scenario(World& world) {
    TABNOT* table = world.table;
    table->add_row(-1, TABNOT_rowFactory::object(table->GetTag(), 8.0));
    table->add_col(1, TABNOT_colFactory::object(table->GetTag(), 20.0));
    const std::unique_ptr<TEXT_s, void (*)(TEXT_s*)> text(TEXT_create("1234.5"), TEXT_free);
    table->ask_ith_row(2)->ask_ith_cell(1)->set_cell_text(text.get());
    TABNOT_log_for_edit_operation(table);
    UPDATE_do_update();
    std::string file = Saved(world.part);
    file.replace(file.find("part \"faults\""), 13, "part \"faults copy\"");
    std::istringstream renamed(file);
    PART_load_from_stream(renamed);
}

}  // namespace

class FaultInjectionTest : public HostTest {};

TEST_F(FaultInjectionTest, EveryFailingCallLeavesTheTableWholeAndUndoable) {
    for (int s = 0; s < Host::kServiceCount; ++s) {
        const auto service = static_cast<Service>(s);
        World dry = Prepare();
        Host::ClearCallCounts();
        Scenario(dry);
        const std::uint64_t calls = Host::CallCount(service);
        for (std::uint64_t nth = 1; nth <= calls; ++nth) {
            SCOPED_TRACE("service " + std::to_string(s) + ", call " + std::to_string(nth));
            World world = Prepare();
            const std::string before = Saved(world.part);
            const int mark = OM::OM_UNDO_set_mark();
            Host::ClearCallCounts();
            Host::InjectFault(service, nth);
            bool raised = false;
            try {
                Scenario(world);
            } catch (const Error::Exception& error) {
                raised = error.askCode() == Host::HOST_ERR_INJECTED_FAULT;
            }
            Host::InjectFault(service, 0);
            EXPECT_TRUE(raised) << "the failing call must reach the caller";
            EXPECT_TRUE(GridInvariant::Holds(world.table));
            OM::OM_UNDO_undo_to_mark(mark);
            EXPECT_EQ(Saved(world.part), before) << "undo restores the part exactly";
            if (HasFailure()) return;
        }
        if (service == Service::SheetCreation) {
            EXPECT_GT(calls, 0u) << "the scenario makes a sheet";
        }
    }
}
