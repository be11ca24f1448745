// Tables copied between parts, template parts saved and tables made from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/update.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "oskaline/rtenv.hpp"
#include "split_table.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_template.hpp"
#include "temp_path.hpp"
#include "tressik/work_view.hpp"
#include "yarrowby/font.hpp"
#include "zentrak/env.hpp"
#include "zentrak/filespec.hpp"

namespace {

using namespace Orvik;
namespace fs = std::filesystem;

// Gives each test an empty template folder and points KVEL_TABLE_TEMPLATES at it, so that bare
// names such as "tpl" resolve there. Tests may change the variable afterwards, since SetUp sets it
// again for the next one.
class TemplateTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
        folder = TempPathOfThisProcess("gridmark-templates");
        // Clears what an earlier test or run may have left under the same path, so a test sees
        // only the files it writes itself.
        fs::remove_all(folder);
        fs::create_directories(folder);
        ENV_set_variable_for_test("KVEL_TABLE_TEMPLATES", folder.string().c_str());
    }
    void TearDown() override {
        HostTest::TearDown();
        fs::remove_all(folder);
    }
    fs::path folder;
};

// The cases fix these rules. A plain name goes into the folder, or into "." when that is unset. A
// name with a leading backslash takes the folder's drive, or C: if it has none, while a double
// backslash or a drive keeps the name's own path. The ending is added once, and not to a path of
// four characters or fewer: "C:\\t" has four and stays, "./tab" has five and becomes "./tab.prt".
// With the managed flag on, the name comes back unchanged.
TEST_F(TemplateTest, TemplateNamesInTheFolderOnDrivesOrAsManagedNames) {
    struct Case {
        const char* name;
        const char* folder;  // null: unset
        bool pdm;
        const char* path;
    } const cases[] = {
        {"tab", nullptr, false, "./tab.prt"},
        {"t", nullptr, false, "./t"},
        {"t", "/tpl", false, "/tpl/t.prt"},
        {"t.prt", "/tpl", false, "/tpl/t.prt"},
        {"t", "D:\\tpl", false, "D:\\tpl/t.prt"},
        {"\\x\\t", "D:\\tpl", false, "D:\\x\\t.prt"},
        {"\\x\\t", "/tpl", false, "C:\\x\\t.prt"},
        {"\\\\srv\\t", "/tpl", false, "\\\\srv\\t.prt"},
        {"C:\\t", "/tpl", false, "C:\\t"},
        {"C:\\tab", "/tpl", false, "C:\\tab.prt"},
        {"", nullptr, false, "./"},
        {"t", "/tpl", true, "t"},
        {"", "/tpl", true, ""},
    };
    for (const Case& c : cases) {
        // The folder may be null, which must not be added to a std::string.
        SCOPED_TRACE(std::string(c.name) + " in " + (c.folder ? c.folder : "(unset)"));
        ENV_set_variable_for_test("KVEL_TABLE_TEMPLATES", c.folder);
        // Set for each case, off as well as on, so no case depends on the one before.
        RTENV_set_ztmanager_active_for_test(c.pdm);
        EXPECT_EQ(TABNOT_ask_template_file_name(c.name), c.path);
    }
}

TEST_F(TemplateTest, SavedTemplateMakesANewTableInAnotherPart) {
    // Four rows of height 1 exceed the limit of 2.5, so the source has several sections; the table
    // made from the template must still come out with one.
    TABNOT* table = SplitTable::Make({.units = PART_UNITS_INCH,
                                      .heights = {1, 1, 1, 1},
                                      .widths = {2, 3},
                                      .headers = 2,
                                      .maxHeight = 2.5});
    const Tag source = table->GetOwningPart();
    ASSERT_GT(table->ask_nm_sections(), 1);
    int stencil = 0;
    ZTFONT_add_font("stencil", 0, ZTFONT_ask_fte_tag_of_part(source), &stencil);
    TABNOT_cell* cell = table->ask_ith_row(0)->ask_ith_cell(0);
    TABNOT_cell_prefs_t prefs{};
    // The preferences are read first and written back whole, so only the font changes. What
    // ask_prefs filled in is released by free_prefs afterwards.
    cell->ask_prefs(&prefs);
    prefs.text_font = stencil;
    cell->set_prefs(&prefs);
    cell->free_prefs(&prefs);
    table->SetLockTableFormat(true);

    // The file is saved under a full path with its ending, but loaded below as plain "tpl", which
    // tests the lookup through the folder variable as well.
    const std::string name = (folder / "tpl").string();
    int status = 0;
    ASSERT_TRUE(TABNOT_create_template_part(table, (name + ".prt").c_str(), &status)) << status;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(PART_find_by_name((name + ".prt").c_str()), NULL_TAG)
        << "the template part is unloaded";

    const Tag target = PART_create_part("target", PART_UNITS_INCH);
    CONTEXT_set_work_part(target);
    // Tells whether this call loaded the part: true the first time, false the second time, when
    // the same tag comes back.
    bool loaded = false;
    const Tag part = TABNOT_load_table_part("tpl", &loaded);
    ASSERT_NE(part, NULL_TAG);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(TABNOT_load_table_part("tpl", &loaded), part) << "already loaded";
    EXPECT_FALSE(loaded);

    TABNOT* made = TABNOT_create_from_template(part, target, {4, 5, 0});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetOwningPart(), target);
    EXPECT_EQ(made->ask_nm_sections(), 1) << "one section from a template";
    EXPECT_EQ(made->ask_nm_rows(), 4);
    // The format lock set on the source before saving arrives in the new table as a lock that came
    // from the template.
    EXPECT_TRUE(made->IsLockedFormatFromTemplate());
    EXPECT_EQ(made->ask_first_section()->ask_origin().x, 4);
    // Making a table leaves the template part loaded, so it is unloaded here.
    PART_unload(part, false, 1);
}

TEST_F(TemplateTest, BadTemplatesGiveNothing) {
    const Tag work = PART_create_part("work", PART_UNITS_INCH);
    CONTEXT_set_work_part(work);
    EXPECT_EQ(TABNOT_load_table_part("missing"), NULL_TAG);
    {
        // The file exists under the right name but holds no part, so this load fails on the
        // content and not on the lookup.
        std::ofstream corrupt(folder / "corrupt.prt");
        corrupt << "not a part\n";
    }
    EXPECT_EQ(TABNOT_load_table_part("corrupt"), NULL_TAG);
    ENV_set_variable_for_test("KVEL_TABLE_TEMPLATES", nullptr);
    EXPECT_EQ(TABNOT_load_table_part("work"), NULL_TAG) << "the work part is no template";
    // A null template part is answered with null, not with an exception.
    EXPECT_EQ(TABNOT_copy_object_from_template_part(NULL_TAG, work, 165, 1, false), nullptr);

    // A table on layer 0 only counts when any layer will do.
    TABNOT* table = SplitTable::Make({.heights = {1}, .widths = {1}});
    const Tag part = table->GetOwningPart();
    // The same table is missed while the last argument is false and found once it is true; only
    // that argument differs between the two calls.
    table->process_move_layer(0);
    CONTEXT_set_work_part(work);
    EXPECT_EQ(TABNOT_copy_object_from_template_part(part, work, 165, 1, false), nullptr);
    EXPECT_NE(TABNOT_copy_object_from_template_part(part, work, 165, 1, true), nullptr);

    // A save into a missing folder fails by code and leaves no part behind.
    int status = 0;
    // Neither "no" nor "such" is ever created, so writing the file must fail.
    const std::string bad = (folder / "no" / "such" / "t.prt").string();
    EXPECT_FALSE(TABNOT_create_template_part(table, bad.c_str(), &status));
    EXPECT_EQ(status, PART_ERR_FILE);
    EXPECT_EQ(PART_find_by_name(bad.c_str()), NULL_TAG);
}

TEST_F(TemplateTest, ACopyIsDependentInItsSourcesViewOrInTheWorkView) {
    TABNOT* table = SplitTable::Make({.heights = {1, 1}, .widths = {2}});
    const Tag part = table->GetOwningPart();
    const Tag view = VIEW_create_for_test(part, "front");
    // The source section depends on a view of its own part. A copy within that part keeps the
    // view, while a copy into another part takes the work view there.
    ES_VDG_make_dependent(table->ask_first_section()->GetTag(), view);
    TABNOT* same = TABNOT_copy(table, part);
    EXPECT_EQ(ES_VDG_ask_first_view(same->ask_first_section()->GetTag()), view);

    const Tag other = PART_create_part("other", PART_UNITS_MM);
    const Tag workView = VIEW_create_for_test(other, "work");
    DSS_VIEW_set_work_view_for_test(workView);
    int stencil = 0;
    // The font is added to the source part only. Its number there need not be the same in the
    // target part, which is why the copy is checked by font name.
    ZTFONT_add_font("stencil", 0, ZTFONT_ask_fte_tag_of_part(part), &stencil);
    TABNOT_cell* cell = table->ask_ith_row(1)->ask_ith_cell(0);
    TABNOT_cell_prefs_t prefs{};
    cell->ask_prefs(&prefs);
    prefs.text_font = stencil;
    cell->set_prefs(&prefs);
    cell->free_prefs(&prefs);
    TABNOT* moved = TABNOT_copy(table, other);
    TABNOT_cell_prefs_t copied{};
    moved->ask_ith_row(1)->ask_ith_cell(0)->ask_prefs(&copied);
    EXPECT_EQ(ZTFONT_ask_font_name(copied.text_font, ZTFONT_ask_fte_tag_of_part(other)), "stencil")
        << "fonts mapped by name into the target part";
    // These preferences were read from the copied cell into a separate struct, so they need their
    // own release.
    TABNOT_cell_free_prefs(&copied);
    EXPECT_EQ(moved->GetOwningPart(), other);
    EXPECT_EQ(ES_VDG_ask_first_view(moved->ask_first_section()->GetTag()), workView);
    // Rows are copied too: they belong to the target part and are not shared with the source
    // table.
    EXPECT_EQ(moved->ask_ith_row(0)->GetOwningPart(), other);
    EXPECT_NE(moved->ask_ith_row(0), table->ask_ith_row(0));
}

}  // namespace
