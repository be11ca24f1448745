// How the library starts: what load registers and in which order, the initialisation entry,
// and a second copy of the library refused beside the first.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/module_roots.hpp"
#include "hostrel/part_hooks.hpp"
#include "oskaline/rtenv.hpp"
#include "table/no/ind/Formboard_AnnotationInterface_SchemaRegistrant.hpp"
#include "table/no/ind/TABNOT_SchemaRegistrant.hpp"
#include "table/no/ind/plist_module_root.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_root.hpp"
#include "temp_path.hpp"
#include "zentrak/error.hpp"

using namespace Orvik;

namespace {

// The library's classes in the order load registers them: the stubs (item 3), then items 5 to
// 10 schema by schema.
const std::vector<std::string> kRegistrationOrder = {
    "Orvik::Formboard::CutSheetTabnotStub",
    "Orvik::Formboard::CutSheetColStub",
    "Orvik::Formboard::CutSheetRowStub",
    "Orvik::Formboard::CutSheetHeaderRowStub",
    "Orvik::Formboard::CutSheetCellStub",
    "Orvik::Formboard::ObjectAttributeTabnotStub",
    "Orvik::Formboard::ObjectAttributeColStub",
    "Orvik::Formboard::ObjectAttributeRowStub",
    "Orvik::Formboard::ObjectAttributeCellStub",
    "Orvik::Formboard::PinListTabnotStub",
    "Orvik::Formboard::PinListColStub",
    "Orvik::Formboard::PinListRowStub",
    "Orvik::Formboard::PinListHeaderRowStub",
    "Orvik::Formboard::PinListCellStub",
    "Orvik::PLIST_pre_qj2",
    "Orvik::PLIST_entry",
    "Orvik::PLIST_module_root",
    "Orvik::PLIST",
    "Orvik::PLIST_row",
    "Orvik::PLIST_col",
    "Orvik::PLIST_general_col",
    "Orvik::PLIST_qty_col",
    "Orvik::PLIST_callout_col",
    "Orvik::PLIST_cell",
    "Orvik::PLIST_root",
    "Orvik::Table::CalloutGroupBuilder",
    "Orvik::Table::Context",
    "Orvik::Table::GroupSymbolData",
    "Orvik::Table::PartsList::CalloutGroupInfo",
    "Orvik::Table::PartsList::CalloutObj",
    "Orvik::Table::PartsList::ObjectValueToken",
    "Orvik::Table::TableCellStyleBuilder",
    "Orvik::Table::TableSectionBuilder",
    "Orvik::Table::TableSectionStyleBuilder",
    "Orvik::Table::TableStyleBuilder",
    "Orvik::Table::TabularNoteStyleBuilder",
    "Orvik::TABNOT_xess_client_object",
    "Orvik::TABNOT_entity",
    "Orvik::TABNOT_pre_qj2_cell",
    "Orvik::TABNOT_client_object",
    "Orvik::TABNOT_pre_qj2_row",
    "Orvik::TABNOT_pre_qj2_col",
    "Orvik::TABNOT",
    "Orvik::TABNOT_section",
    "Orvik::TABNOT_array",
    "Orvik::TABNOT_row",
    "Orvik::TABNOT_col",
    "Orvik::TABNOT_cell",
    "Orvik::TABNOT_ss_cell",
    "Orvik::TABNOT_shadow_cell",
    "Orvik::TABNOT_session_root",
    "Orvik::TABNOT_root",
    "Orvik::TABNOT_general_node",
};

// The registry's events are filtered through the fixed list, so a class the library newly
// registers goes unnoticed by these tests until its name is added there.
bool IsLibraryClass(const std::string& name) {
    return std::find(kRegistrationOrder.begin(), kRegistrationOrder.end(), name) !=
           kRegistrationOrder.end();
}

// Gives the code of the Error::Exception raised, or 0 when the call returns normally; expected
// codes must therefore differ from 0. Exceptions of other types pass through to the test.
int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error::Exception& error) {
        return error.askCode();
    }
    return 0;
}

}  // namespace

class LoadOrderTest : public HostTest {};

// Collects the names in event order and compares the whole sequence, so a missing class, a class
// registered twice and two classes swapped each make it fail.
TEST_F(LoadOrderTest, LoadRegistersEveryClassOnceInTheFixedOrder) {
    std::vector<std::string> registered;
    for (const OM::RegistryEvent& event : OM::Registry::Events()) {
        if (!IsLibraryClass(event.name)) continue;
        // An event with registered false stands for a class taken out again. The name is collected
        // all the same, so such an event also upsets the comparison below.
        EXPECT_TRUE(event.registered) << event.name << " destroyed while the library is loaded";
        registered.push_back(event.name);
    }
    EXPECT_EQ(registered, kRegistrationOrder);
    for (auto* holder : Table::Schema::RegistrantHolders()) EXPECT_NE(holder, nullptr);
    for (auto* holder : Formboard::Schema::RegistrantHolders()) EXPECT_NE(holder, nullptr);
}

TEST_F(LoadOrderTest, EntryStartsTheModulesAndMakesEachRootOnce) {
    // The fixture called the entry once; a second call changes nothing.
    OM::Object* tableRoot = PART_ask_tabnot_module_root();
    // The cast gives null for a missing root as well as for one of another type, so the assertion
    // below covers both.
    auto* plistRoot = dynamic_cast<PLIST_module_root*>(Part::AskPlistModuleRoot());
    ASSERT_NE(tableRoot, nullptr);
    ASSERT_NE(plistRoot, nullptr);
    // Kept to compare after the second entry call: a module started anew could answer with another
    // reason.
    const int reason = TABNOT_ask_callback_reason(1);
    EXPECT_NE(reason, 0) << "the table module started";
    GRIDMARK_init_ztufun();
    EXPECT_EQ(PART_ask_tabnot_module_root(), tableRoot);
    EXPECT_EQ(Part::AskPlistModuleRoot(), plistRoot);
    EXPECT_EQ(PART_nm_tabnot_module_root_registrations_for_test(), 1);
    EXPECT_EQ(TABNOT_ask_callback_reason(1), reason);
    // Unlike the root registrations, which stay at 1, this count grows with the entry calls: one
    // from the fixture and one from this test make 2.
    EXPECT_EQ(RTENV_nm_ztmanager_asks_for_test(), 2) << "asked once per call";

    // The cast gives both list elements one pointer type, which the braced list needs for its type
    // to be deduced.
    for (OM::Object* root : {tableRoot, static_cast<OM::Object*>(plistRoot)}) {
        EXPECT_TRUE(OM_is_root_object(root));
        EXPECT_EQ(root->GetOwningPart(), NULL_TAG) << "the roots belong to no part";
    }
    EXPECT_TRUE(OM::IsExactClass(tableRoot, TABNOT_session_rootClassId));
    EXPECT_TRUE(OM::IsExactClass(plistRoot, PLIST_module_rootClassId));

    // A new host session has no roots; the entry makes fresh ones.
    Host::ResetSession();
    // The reset alone must leave no root behind; otherwise the checks after the next entry call
    // could pass on the old one.
    EXPECT_EQ(PART_ask_tabnot_module_root(), nullptr);
    GRIDMARK_init_ztufun();
    ASSERT_NE(PART_ask_tabnot_module_root(), nullptr);
    EXPECT_TRUE(OM::IsExactClass(PART_ask_tabnot_module_root(), TABNOT_session_rootClassId));
    // Still 1 although a second root has now been made: the count starts over with the session.
    EXPECT_EQ(PART_nm_tabnot_module_root_registrations_for_test(), 1);
    EXPECT_NE(Part::AskPlistModuleRoot(), nullptr);
}

// Loads a copy of the library beside the running one, checks that it is refused, unloads it and
// then looks for damage to the first. The order matters: unloading runs the copy's own teardown,
// which is where entries of the first could be lost.
TEST_F(LoadOrderTest, SecondCopyIsRefusedAndTheFirstIsUnharmed) {
    const auto dir = TempPathOfThisProcess("gridmark-copy");
    std::filesystem::create_directories(dir);
    const auto copy = dir / "libgridmark-copy.so";
    // The copy has to be a file of its own, since dlopen on the file already loaded would only
    // return the existing library and run no second load.
    std::filesystem::copy_file(GRIDMARK_LIBRARY_FILE, copy,
                               std::filesystem::copy_options::overwrite_existing);
    // Events from this index on stem from the copy's loading and unloading; the loop after the
    // unload looks at those alone.
    const std::size_t eventsBefore = OM::Registry::Events().size();
    const OM::ClassId tableId = TABNOTClassId;

    // RTLD_LOCAL keeps the copy's symbols from serving libraries loaded later. The load itself
    // must succeed even though the copy is refused: the refusal shows as a note and as an error
    // from the entry, not as a null handle.
    void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const auto& notes = Host::Recorded().notes;
    ASSERT_FALSE(notes.empty());
    // Taken by value from the latest note, so that it can be compared with what the entry raises
    // further down.
    const int refused = notes.back().code;
    EXPECT_NE(refused, 0) << "the refusal is recorded";
    // Looked up through the handle to reach the copy's entry; calling the function by name, as the
    // other tests do, runs the first library's.
    auto* entry = reinterpret_cast<void (*)()>(dlsym(handle, "GRIDMARK_init_ztufun"));
    ASSERT_NE(entry, nullptr);
    // Has to come before dlclose, after which the entry's address may no longer be mapped.
    EXPECT_EQ(CodeOf(entry), refused) << "the copy's entry raises it";
    EXPECT_EQ(dlclose(handle), 0);
    std::filesystem::remove_all(dir);

    // Nothing of the first copy was destroyed, and the host holds no hook into the copy.
    for (std::size_t i = eventsBefore; i < OM::Registry::Events().size(); ++i)
        EXPECT_TRUE(OM::Registry::Events()[i].registered) << OM::Registry::Events()[i].name;
    EXPECT_EQ(TABNOTClassId, tableId);
    // Looks the class up by name as well, since the registry could have lost or replaced its entry
    // while the id variable stayed the same.
    EXPECT_EQ(OM::Registry::FindByName("Orvik::TABNOT")->id, tableId);
    for (auto* holder : Table::Schema::RegistrantHolders()) EXPECT_NE(holder, nullptr);
    // Checked before the reset below: a reset hook left pointing into the unloaded copy would make
    // that reset call into memory that is gone.
    EXPECT_EQ(Host::SessionResetsOutsideLoadedImages(), 0);
    Host::ResetSession();
    // A full reset and restart shows that the first library still works, beyond its registrations
    // being intact.
    GRIDMARK_init_ztufun();
    EXPECT_NE(PART_ask_tabnot_module_root(), nullptr);
}
