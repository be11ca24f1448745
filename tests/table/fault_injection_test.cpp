// A failing host call never leaves a table half changed: for every service and every call the
// scenario makes, the error reaches the caller, the grid holds, and undo restores the part.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <string>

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
#include "table/no/ind/tabnot_prefs.hpp"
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

constexpr const char* kCopyName = "faults copy";

// What a failure may have touched: the part, the part the scenario loads, and every object of
// the session (parts, sheets and expressions made elsewhere included).
std::string SessionState(Tag part) {
    const Tag copy = PART_find_by_name(kCopyName);
    return Saved(part) + "\ncopy: " + (copy != NULL_TAG ? Saved(copy) : "none") +
           "\nlive objects: " + std::to_string(OM::OM_ask_nm_live_objects());
}

// How each service reports its failure to the library.
struct ServiceCase {
    Service service;
    const char* name;
    bool raises;  // else a failure status, which the library answers without raising
};
constexpr ServiceCase kServices[] = {
    {Service::ObjectCreation, "object creation", true},
    {Service::AttributeSet, "attribute set", true},
    {Service::UpdateLog, "update log", true},
    {Service::TextMeasurement, "text measurement", true},
    {Service::SheetCreation, "sheet creation", true},
    {Service::ObjectDeletion, "object deletion", true},
    {Service::UpdateRun, "update run", true},
    {Service::Expression, "expression", false},
    {Service::SheetNumbering, "sheet numbering", true},
    {Service::TextAllocation, "text allocation", true},
    {Service::SaveStream, "save stream", true},
    {Service::LoadStream, "load stream", true},
    {Service::PostLoad, "post load", true},
};
static_assert(std::size(kServices) == Host::kServiceCount);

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

// Edits with a formula, a full update that splits onto a new sheet, a row the host deletes and
// the update after it, and a save and load of the part.
void Scenario(World& world) {
    TABNOT* table = world.table;
    table->add_row(-1, TABNOT_rowFactory::object(table->GetTag(), 8.0));
    table->add_col(1, TABNOT_colFactory::object(table->GetTag(), 20.0));
    const std::unique_ptr<TEXT_s, void (*)(TEXT_s*)> text(TEXT_create("1234.5"), TEXT_free);
    table->ask_ith_row(2)->ask_ith_cell(1)->set_cell_text(text.get());
    TABNOT_cell* formula = table->ask_ith_row(0)->ask_ith_cell(0);
    Table::Note::HeldCellPrefs prefs;
    formula->ask_prefs(&prefs.record);
    prefs.record.is_a_formula = true;
    formula->set_prefs(&prefs.record);
    const std::unique_ptr<TEXT_s, void (*)(TEXT_s*)> sum(TEXT_create("2*3+1"), TEXT_free);
    formula->set_cell_text(sum.get());
    TABNOT_log_for_edit_operation(table);
    UPDATE_do_update();
    // A row deleted by the host: the table lets go of it when told.
    OM_delete_object(table->ask_ith_row(1)->GetTag());
    TABNOT_log_for_edit_operation(table);
    UPDATE_do_update();
    std::string file = Saved(world.part);
    file.replace(file.find("part \"faults\""), 13, std::string("part \"") + kCopyName + "\"");
    std::istringstream renamed(file);
    PART_load_from_stream(renamed);
}

}  // namespace

class FaultInjectionTest : public HostTest {};

TEST_F(FaultInjectionTest, EveryFailingCallLeavesTheTableWholeAndUndoable) {
    for (const ServiceCase& c : kServices) {
        World dry = Prepare();
        Host::ClearCallCounts();
        Scenario(dry);
        const std::uint64_t calls = Host::CallCount(c.service);
        EXPECT_GT(calls, 0u) << "the scenario reaches " << c.name;
        for (std::uint64_t nth = 1; nth <= calls; ++nth) {
            SCOPED_TRACE(std::string(c.name) + ", call " + std::to_string(nth));
            World world = Prepare();
            const std::string before = SessionState(world.part);
            const int mark = OM::OM_UNDO_set_mark();
            Host::ClearCallCounts();
            Host::InjectFault(c.service, nth);
            std::string raised;
            try {
                Scenario(world);
            } catch (const Error::Exception& error) {
                raised = error.what();
            }
            Host::InjectFault(c.service, 0);
            if (c.raises) {
                // A loaded object's failure comes back as the load's error naming the object.
                EXPECT_NE(raised.find("injected fault"), std::string::npos)
                    << "the failing call must reach the caller: " << raised;
            }
            EXPECT_TRUE(GridInvariant::Holds(world.table));
            if (const Tag copy = PART_find_by_name(kCopyName); copy != NULL_TAG) {
                EXPECT_TRUE(raised.empty()) << "a failed load leaves no part: " << raised;
                PART_unload(copy);
            }
            OM::OM_UNDO_undo_to_mark(mark);
            EXPECT_EQ(SessionState(world.part), before) << "undo restores the session exactly";
            if (HasFailure()) return;
        }
    }
}

TEST_F(FaultInjectionTest, ARowDeleteThatFailsInAnyReferrerLeavesEveryoneHoldingTheRow) {
    for (std::uint64_t nth = 1;; ++nth) {
        SCOPED_TRACE("attribute set " + std::to_string(nth));
        World world = Prepare();
        // Split over two sections, so that the row has a table and a section to let go of it.
        world.table->add_row(-1, TABNOT_rowFactory::object(world.table->GetTag(), 8.0));
        TABNOT_log_for_edit_operation(world.table);
        UPDATE_do_update();
        ASSERT_EQ(world.table->ask_nm_sections(), 2);
        const Tag row = world.table->ask_ith_row(2)->GetTag();
        const std::string before = SessionState(world.part);
        Host::ClearCallCounts();
        Host::InjectFault(Service::AttributeSet, nth);
        bool raised = false;
        try {
            OM_delete_object(row);
        } catch (const Error::Exception&) {
            raised = true;
        }
        Host::InjectFault(Service::AttributeSet, 0);
        if (!raised) {
            EXPECT_GT(nth, 1u) << "letting go of a row sets attributes";
            EXPECT_EQ(TAG_ask_pointer_of_tag(row), nullptr);
            break;
        }
        EXPECT_NE(TAG_ask_pointer_of_tag(row), nullptr);
        EXPECT_TRUE(SessionState(world.part) == before) << "nothing let go of the row";
        EXPECT_TRUE(GridInvariant::Holds(world.table));
        if (HasFailure()) return;
    }
}
