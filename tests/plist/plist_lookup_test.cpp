// Module start-up, finding the parts lists of a part, and default parts lists from template parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "dromick/ztmgr.hpp"
#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/part_hooks.hpp"
#include "orlith/gridmark_functions.hpp"
#include "oskaline/rtenv.hpp"
#include "plist_fixture.hpp"
#include "table/no/ind/plist_lookup.hpp"
#include "table/no/ind/plist_merge.hpp"
#include "table/no/ind/plist_services.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_template.hpp"
#include "temp_path.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/env.hpp"
#include "zentrak/memory.hpp"

namespace {

using namespace Orvik;
using PlistTest::PlistFixture;
namespace fs = std::filesystem;

// Texts of the notes the host has recorded, oldest first, so back() is the latest one.
std::vector<std::string> NoteTexts() {
    std::vector<std::string> texts;
    for (const auto& note : Host::Recorded().notes) texts.push_back(note.text);
    return texts;
}

int Layer(const PLIST* plist) { return RM_ask_display_data(plist).layer; }

// Adds an empty template folder to the fixture and points the template variable at it, so a
// default name can only be found there if the test has saved a file for it.
class PlistLookupTest : public PlistFixture {
protected:
    void SetUp() override {
        PlistFixture::SetUp();
        // The folder belongs to this process, so test runs side by side do not share templates. It
        // is emptied first in case an earlier run left files.
        folder = TempPathOfThisProcess("gridmark-plist-tpl");
        fs::remove_all(folder);
        fs::create_directories(folder);
        ENV_set_variable_for_test("KVEL_TABLE_TEMPLATES", folder.string().c_str());
    }
    void TearDown() override {
        PlistFixture::TearDown();
        fs::remove_all(folder);
    }
    // A template part holding a parts list with two rows of its own, saved under the file name.
    std::string SaveTemplate(const std::string& file, int units = PART_UNITS_MM) {
        const Tag work = CONTEXT_ask_work_part();
        // The source part gets a name of its own, such as "SRC-plt.prt". It stays loaded, and a
        // search by the template's path must not come upon it.
        const Tag source = PART_create_part(("SRC-" + file).c_str(), units);
        CONTEXT_set_work_part(source);
        PLIST* plist = nullptr;
        {
            const OM::CreationPartScope scope(source);
            plist = PLISTFactory::generic(source, {0, 0, 0}, nullptr);
            // These two rows let a test see that a parts list made from the template does not take
            // them over.
            for (int i = 0; i < 2; ++i)
                plist->add_row(-1, PLIST_rowFactory::manual_object(plist->GetTag(), 8.0));
        }
        const std::string path = (folder / file).string();
        int status = 0;
        EXPECT_TRUE(TABNOT_create_template_part(plist, path.c_str(), &status));
        // The caller's work part is put back, since the lookups that follow depend on it.
        CONTEXT_set_work_part(work);
        return path;
    }
    static void SetDefaultName(const char* name) {
        // There is one default name for managed sessions and one for others, so the manager must
        // be switched on or off before this is called.
        cdUI_set_default_for_test(RTENV_ask_ztmanager_active()
                                      ? "Drafting_plistVOLQDefaultPartsListName"
                                      : "Drafting_plistQJDefaultPartsListName",
                                  name);
    }
    fs::path folder;
};

TEST_F(PlistLookupTest, StartingTheModuleTwiceInASessionRegistersEverythingOnce) {
    PLIST_init_module();  // the fixture started it already
    EXPECT_EQ(PART_ask_pre_open_as_part_cbs().size(), 1u);
    EXPECT_EQ(PART_ask_open_as_part_cbs().size(), 1u);
    const ANN_REG_gridmark_functions_t* functions = ANN_REG_ask_gridmark_functions();
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(functions->is_part_list_section, &Table::PartsList::IsPartListSection);
    // The reason's listener runs once per call: a second one would offer occurrences twice.
    int calls = 0;
    // The counter joins the same callback list the module uses. Its comma expression counts the
    // call and then returns 0.
    CALLBACK_add_function(
        PART_open_as_part_reason(),
        [](int, void*, void* counter) { return ++*static_cast<int*>(counter), 0; }, &calls);
    PART_open_as_part_data_t none{NULL_TAG, NULL_TAG, nullptr};
    CALLBACK_call_list(PART_open_as_part_reason(), &none);
    EXPECT_EQ(calls, 1);
}

TEST_F(PlistLookupTest, LookupsWithoutAWorkPartMakeNothing) {
    CONTEXT_set_work_part(NULL_TAG);
    EXPECT_EQ(PLIST_get_single_plist(assembly, true), nullptr);
    EXPECT_EQ(PLIST_get_plist(), nullptr);
    // Starts at 7 so that the 0 expected below shows the call has written it, not left it alone.
    int count = 7;
    EXPECT_EQ(Table::PartsList::PlistGetPlistTags(&count), nullptr);
    EXPECT_EQ(count, 0);
    // The refused lookups must not leave a parts list behind in the assembly, even though creation
    // was asked for.
    EXPECT_TRUE(RM_ask_entities_of_type(assembly, 165, 11).empty());
}

TEST_F(PlistLookupTest, APartWithoutPartsListsGetsExactlyOneOnLayerZero) {
    // With creation off the lookup just reports that there is none; PLIST_get_plist below is what
    // makes one.
    EXPECT_EQ(PLIST_get_single_plist(assembly, false), nullptr);
    PLIST* made = PLIST_get_plist();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Layer(made), 0);
    Table::PartsList::HeldPrefs prefs;
    made->ask_prefs(&prefs.record);
    EXPECT_FALSE(prefs.record.auto_update);
    EXPECT_TRUE(prefs.record.sort_on_update);
    EXPECT_EQ(prefs.record.ldr_method, 4);
    // A second call finds the list made by the first. Without this a part would gain another
    // hidden list at each lookup.
    EXPECT_EQ(PLIST_get_plist(), made);
    int count = 0;
    // With no visible parts list in the part, the layer 0 one is what gets listed. The array
    // belongs to the caller, who frees it with SM_free.
    Tag* tags = Table::PartsList::PlistGetPlistTags(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(tags[0], made->GetTag());
    SM_free(tags);
    EXPECT_EQ(RM_ask_entities_of_type(assembly, 165, 11).size(), 1u);
    // A visible parts list is preferred, and only visible ones are listed.
    PLIST* visible = MakeGeneric();
    EXPECT_EQ(PLIST_get_plist(), visible);
    EXPECT_EQ(PLIST_get_single_plist(assembly, false), visible);
    tags = Table::PartsList::PlistGetPlistTags(&count);
    // The part now holds two parts lists but the count stays 1, as the layer 0 one drops out once
    // a visible one exists.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(tags[0], visible->GetTag());
    SM_free(tags);
}

TEST_F(PlistLookupTest, CreatingTheSingleParsListMakesAnEmptyOneOrConvertsTheLayerZeroOne) {
    PLIST* made = PLIST_get_single_plist(assembly, true);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(Layer(made), 0);
    EXPECT_EQ(made->ask_nm_cols(), 0);
    // Removes the visible list so that PLIST_get_plist below makes a layer 0 one instead of
    // returning this.
    OM_delete_object(made->GetTag());

    PLIST* legacy = PLIST_get_plist();  // a layer-0 one
    // Gives the old list a member, so that there is something to compare in the converted copy.
    legacy->add_member(Occurrence(root, "BOLT"));
    PLIST* converted = PLIST_get_single_plist(assembly, true);
    ASSERT_NE(converted, nullptr);
    // Converting makes a new parts list; the layer 0 one stays where it was, with its members.
    EXPECT_NE(converted, legacy);
    EXPECT_NE(Layer(converted), 0);
    EXPECT_EQ(converted->ask_nm_sections(), 1);
    EXPECT_GT(converted->ask_nm_cols(), 0) << "a copy without columns gets the default ones";
    EXPECT_EQ(converted->ask_selected_members(), legacy->ask_selected_members());
    EXPECT_EQ(Layer(legacy), 0);
}

// The suffix follows the work part's units and goes before the ending: "plt.prt" becomes
// "plt_metric.prt" in millimetres and "plt_english.prt" in inches. A missing ".prt" is added. Just
// the lower case form counts as that ending, so "plt.PRT" leads to "plt_metric.PRT.prt".
TEST_F(PlistLookupTest, DefaultNamesAreTriedAsTheyStandThenWithTheUnitsSuffix) {
    struct Case {
        const char* name;
        int units;
        const char* file;  // the template file there is
        bool found;
    } const cases[] = {
        {"plt.prt", PART_UNITS_MM, "plt_metric.prt", true},
        {"plt.PRT", PART_UNITS_MM, "plt_metric.PRT.prt", true},
        {"plt.prt", PART_UNITS_INCH, "plt_english.prt", true},
        {"plt", PART_UNITS_MM, "plt_metric.prt", true},
        {"plt", PART_UNITS_INCH, "plt_english.prt", true},
        {"plt", PART_UNITS_MM, "plt.prt", true},
        {"plt", PART_UNITS_INCH, "plt_metric.prt", false},
        {"Generic", PART_UNITS_MM, "Generic.prt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " -> " + c.file);
        // The default name is read once per session, so each case needs a new session, and the
        // modules, defaults and template variable are set up again for it.
        Host::ResetSession();
        TABNOT_init_module();
        PLIST_init_module();
        PlistTest::SetPlistCustomerDefaults();
        ENV_set_variable_for_test("KVEL_TABLE_TEMPLATES", folder.string().c_str());
        fs::remove_all(folder);
        fs::create_directories(folder);
        const Tag work = PART_create_part("WORK", c.units);
        CONTEXT_set_work_part(work);
        // The template is saved in the work part's own units. So the one case that fails, inches
        // with "plt_metric.prt", fails on the file name and not on a units check.
        SaveTemplate(c.file, c.units);
        SetDefaultName(c.name);
        PLIST* plist = Table::PartsList::PlistGetDefaultPlist(work, {1, 2, 0});
        EXPECT_EQ(plist != nullptr, c.found);
        if (plist) {
            EXPECT_EQ(plist->GetOwningPart(), work);
            EXPECT_EQ(plist->ask_nm_rows(), 0) << "the template's rows stay in the template";
            EXPECT_EQ(PART_find_by_name((folder / c.file).string().c_str()), NULL_TAG)
                << "the template part this call loaded is unloaded";
        } else {
            // The note gives the name as the site set it, without suffix or added ending,
            // whichever tries were made.
            EXPECT_EQ(NoteTexts().back(),
                      std::string("Part named ") + c.name +
                          " defined by Default Parts List Name customer default cannot be opened");
        }
    }
}

TEST_F(PlistLookupTest, GenericOrNoNameGivesNoTemplateAndAGenericDefault) {
    // An empty name, "generic" and "GENERIC" all mean that no template is wanted. "Generic" is
    // left out here: the test above uses it as an ordinary name with a file "Generic.prt".
    for (const char* name : {"", "generic", "GENERIC"}) {
        SCOPED_TRACE(name);
        Host::ResetSession();
        TABNOT_init_module();
        PLIST_init_module();
        const Tag work = PART_create_part("WORK", PART_UNITS_MM);
        CONTEXT_set_work_part(work);
        SetDefaultName(name);
        // Null here is not a failure, so no note is given. PLIST_create_default takes it as the
        // sign to build the generic parts list with its 3 columns.
        EXPECT_EQ(Table::PartsList::PlistGetDefaultPlist(work, {0, 0, 0}), nullptr);
        EXPECT_TRUE(Host::Recorded().notes.empty());
        PLIST* plist = PLIST_create_default(work, {0, 0, 0});
        ASSERT_NE(plist, nullptr);
        EXPECT_EQ(plist->ask_nm_cols(), 3) << "the generic parts list";
    }
}

TEST_F(PlistLookupTest, TheNameIsReadOncePerSession) {
    SetDefaultName("first");
    EXPECT_EQ(PLIST_ask_default_plist_name(), "first");
    SetDefaultName("second");
    EXPECT_EQ(PLIST_ask_default_plist_name(), "first");
    // Resetting the session drops the name held since the first call, so the next default set is
    // read again.
    Host::ResetSession();
    SetDefaultName("third");
    EXPECT_EQ(PLIST_ask_default_plist_name(), "third");
}

TEST_F(PlistLookupTest, BadTemplatesGiveNullWithTheirNoteAndChangeNothing) {
    // Saved in inches under the very name that is looked up, so the first try finds the file and
    // the units check turns it down against a millimetre work part.
    const std::string inch = SaveTemplate("inch.prt", PART_UNITS_INCH);
    // A file that is no part file.
    {
        std::FILE* f = std::fopen((folder / "corrupt.prt").string().c_str(), "w");
        std::fputs("x", f);
        std::fclose(f);
    }
    // A template part without parts list.
    const Tag empty = PART_create_part((folder / "empty.prt").string().c_str(), PART_UNITS_MM);
    PART_save(empty, 50);
    PART_unload(empty, false, 1);
    struct Case {
        const char* name;
        const char* note;  // null: none
    } const cases[] = {
        {"missing.prt", " defined by Default Parts List Name customer default cannot be opened"},
        {"corrupt.prt", " defined by Default Parts List Name customer default cannot be opened"},
        {"inch.prt",
         " defined by Default Parts List Name customer default has different units than the work "
         "part"},
        {"empty.prt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host::ResetSession();
        TABNOT_init_module();
        PLIST_init_module();
        ENV_set_variable_for_test("KVEL_TABLE_TEMPLATES", folder.string().c_str());
        const Tag work = PART_create_part("WORK", PART_UNITS_MM);
        CONTEXT_set_work_part(work);
        SetDefaultName(c.name);
        EXPECT_EQ(Table::PartsList::PlistGetDefaultPlist(work, {0, 0, 0}), nullptr);
        if (c.note) {
            ASSERT_FALSE(Host::Recorded().notes.empty());
            EXPECT_EQ(NoteTexts().back(), std::string("Part named ") + c.name + c.note);
        } else {
            // A template part that opens well but holds no parts list also gives null, though
            // without a note.
            EXPECT_TRUE(Host::Recorded().notes.empty());
        }
        // A failed lookup must leave no trace: no table entity in the work part, and no template
        // part still loaded.
        EXPECT_TRUE(RM_ask_entities_of_type(work, 165, -1).empty());
        EXPECT_EQ(PART_find_by_name((folder / c.name).string().c_str()), NULL_TAG);
    }
    (void)inch;
}

TEST_F(PlistLookupTest, ATemplatePartTheUserHasOpenStaysOpen) {
    const std::string path = SaveTemplate("open_metric.prt");
    int status = 0;
    // The part is open before the lookup runs. The lookup unloads just what it loaded itself, so
    // the same tag must be found afterwards. "open" gets to this file by the suffixed name
    // "open_metric.prt".
    const Tag open = PART_load(path.c_str(), &status);
    ASSERT_NE(open, NULL_TAG);
    SetDefaultName("open");
    ASSERT_NE(Table::PartsList::PlistGetDefaultPlist(assembly, {0, 0, 0}), nullptr);
    EXPECT_EQ(PART_find_by_name(path.c_str()), open);
}

TEST_F(PlistLookupTest, ManagedNamesAreDecodedAndTriedWithTheItemSuffixed) {
    // Switched on here for saving the template, and again after each session reset below, where it
    // has to come before SetDefaultName so that the managed default is the one set.
    RTENV_set_ztmanager_active_for_test(true);
    const std::string path = SaveTemplate("item_metric.prt");
    struct Case {
        const char* name;
        const char* decoded;  // of "@db/item_metric/A"; null: not decodable
        bool managed;
        const char* note;  // a note given; null: found
    } const cases[] = {
        {"@db/item/A", "path", true, nullptr},
        {"@DB/item/A", "path", true, nullptr},
        {"@db/item/A", nullptr, true,
         "Part named @db/item_metric/A defined by Default Parts List Name customer default is an "
         "invalid Corvale Integration name"},
        {"@db/item/A", "@db/item_metric/A", true,
         "QJ/Manager named @db/item_metric/A defined by Default Parts List Name customer default "
         "not found"},
        {"@db/item/A", "path", false,
         "Part named @db/item_metric/A defined by Default Parts List Name customer default is an "
         "invalid Corvale Integration name"},
        {"@db/item", "path", true,
         "Part named @db/item defined by Default Parts List Name customer default cannot be "
         "opened"},
        {"item", "path", true,
         "Part named item defined by Default Parts List Name customer default cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.decoded ? c.decoded : "(none)"));
        Host::ResetSession();
        TABNOT_init_module();
        PLIST_init_module();
        RTENV_set_ztmanager_active_for_test(true);
        const Tag work = PART_create_part("WORK", PART_UNITS_MM);
        CONTEXT_set_work_part(work);
        SetDefaultName(c.name);
        const std::string name = c.name;
        // Puts the suffix after the item. "@db/item" is 8 characters long, so "@db/item/A" becomes
        // "@db/item_metric/A"; "item" is shorter and stays as it is.
        const std::string second =
            name.size() >= 8 ? name.substr(0, 8) + "_metric" + name.substr(8) : name;
        // "path" stands for the saved template's real path, which is not known when the table is
        // written. Other texts are used as they are, and null becomes an empty string.
        const std::string decoded = c.decoded && std::string(c.decoded) == "path" ? path
                                    : c.decoded                                   ? c.decoded
                                                                                  : "";
        ZTMGR_set_decoded_name_for_test(c.name, nullptr);  // the first try fails
        // When both names are the same, a second entry would replace the failure just set for the
        // first try, so it is skipped.
        if (second != name)
            ZTMGR_set_decoded_name_for_test(second.c_str(), c.decoded ? decoded.c_str() : nullptr);
        // A name counts as valid only if it decodes and the result is registered as a part spec.
        // The third case lacks the first and the fifth the second, and both expect the same
        // "invalid" note.
        if (c.managed && c.decoded) ZTMGR_set_part_spec_for_test(decoded.c_str());
        PLIST* plist = Table::PartsList::PlistGetDefaultPlist(work, {0, 0, 0});
        EXPECT_EQ(plist != nullptr, c.note == nullptr);
        if (c.note) {
            const std::vector<std::string> notes = NoteTexts();
            // The note with the particular reason may stand anywhere among the notes, while the
            // general "cannot be opened" note, with the name as set, has to be the last.
            EXPECT_NE(std::find(notes.begin(), notes.end(), c.note), notes.end());
            EXPECT_EQ(notes.back(), std::string("Part named ") + c.name +
                                        " defined by Default Parts List Name customer default "
                                        "cannot be opened");
        }
    }
}

// Without the manager the variable decides: "1" and "Yes" switch it on, "on" and "2" do not. With
// the manager the answer is yes whatever the variable says, and a note is given only if its value
// would have counted as yes, so "no" gives none.
TEST_F(PlistLookupTest, IgnoringTheLayerZeroPartsListByEnvironmentAndPdm) {
    struct Case {
        const char* value;  // null: unset
        bool pdm;
        bool answer;
        bool note;
    } const cases[] = {
        {nullptr, false, false, false}, {"1", false, true, false},  {"Yes", false, true, false},
        {"on", false, false, false},    {"2", false, false, false}, {nullptr, true, true, false},
        {"1", true, true, true},        {"True", true, true, true}, {"no", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value ? c.value : "(unset)") + (c.pdm ? " pdm" : ""));
        Host::ResetSession();
        ENV_set_variable_for_test("KVEL_IGNORE_INTERNAL_PLIST", c.value);
        RTENV_set_ztmanager_active_for_test(c.pdm);
        EXPECT_EQ(PLIST_should_ignore_layer0_plist(), c.answer);
        ASSERT_EQ(Host::Recorded().notes.size(), c.note ? 1u : 0u);
        if (c.note) {
            EXPECT_EQ(NoteTexts()[0],
                      "KVEL_IGNORE_INTERNAL_PLIST variable disabled when QJ is connected to "
                      "Corvale");
        }
        // Where the answer was no, reading the variable again would now turn it into yes; the same
        // answer shows that the first one is kept for the session.
        ENV_set_variable_for_test("KVEL_IGNORE_INTERNAL_PLIST", "1");
        EXPECT_EQ(PLIST_should_ignore_layer0_plist(), c.answer) << "decided once";
    }
}

}  // namespace
