// The per-part table root: finding and making it, its preference records, its checks and the
// local clipboard; the session root's questions.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/update.hpp"
#include "rowcol_grid.hpp"
#include "split_table.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_root.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/om.hpp"
#include "zentrak/text.hpp"

namespace {

using namespace Orvik;

class TableRootTest : public HostTest {
protected:
    // Creating a part does not make it the work part, so that is done separately. A second call
    // leaves the earlier part in the session, and a test can switch back to it by its tag.
    Tag MakeWorkPart(const char* name = "work") {
        const Tag part = PART_create_part(name, PART_UNITS_INCH);
        CONTEXT_set_work_part(part);
        return part;
    }
    // The texts come in the order they were recorded, so a comparison with a list checks the
    // sequence as well.
    static std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& message : Host::Recorded().checkMessages) texts.push_back(message.text);
        return texts;
    }
};

TEST_F(TableRootTest, OneRootPerWorkPartMadeThereAndLeavingThePartUnmarked) {
    EXPECT_EQ(TABNOT_ask_module_root(), nullptr) << "no work part";
    const Tag work = MakeWorkPart();
    // Work part and current part are kept different, so the owner of the new root tells which of
    // them was used.
    const Tag current = PART_create_part("current", PART_UNITS_MM);
    RM_set_current_part(current);

    TABNOT_root* root = TABNOT_ask_module_root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetOwningPart(), work) << "in the work part, not the current part";
    EXPECT_EQ(TABNOT_ask_module_root(), root);
    EXPECT_EQ(OM::OM_ask_objects_of_class_in_part(work, TABNOT_rootClassId).size(), 1u);
    EXPECT_TRUE(OM::OM_ask_objects_of_class_in_part(current, TABNOT_rootClassId).empty());
    // Making the root on demand is a change to the part, yet merely asking for it must not leave
    // the part marked as modified.
    EXPECT_FALSE(PART_ask_transient_mod(work));

    const Tag marked = MakeWorkPart("marked");
    PART_set_transient_mod(marked);
    TABNOT_ask_module_root();
    EXPECT_TRUE(PART_ask_transient_mod(marked)) << "a mark that was there stays";

    CONTEXT_set_work_part(work);
    EXPECT_EQ(TABNOT_ask_module_root(), root) << "found again after another part's";
}

TEST_F(TableRootTest, ARootUndoneIsMadeAgain) {
    MakeWorkPart();
    // The mark is set before the first request, so undoing to it removes the root as well.
    const int mark = OM::OM_UNDO_set_mark();
    // The tag is kept instead of the pointer, because after the undo the object is gone while its
    // tag can still be looked up.
    const Tag first = TABNOT_ask_module_root()->GetTag();
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(TAG_ask_pointer_of_tag(first), nullptr);
    // A root pointer remembered from the first request would dangle here, so the lookup has to
    // notice the loss and make a new object with a new tag.
    TABNOT_root* again = TABNOT_ask_module_root();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetTag(), first);
}

TEST_F(TableRootTest, RefusedRecordsChangeNothing) {
    MakeWorkPart();
    TABNOT_root* root = TABNOT_ask_module_root();
    TABNOT_section_prefs_t section{};
    root->ask_section_prefs(&section);
    const double height = section.max_height;
    struct Case {
        const char* name;
        void (*spoil)(TABNOT_section_prefs_t*);
    } const cases[] = {
        {"continuation display 3",
         [](TABNOT_section_prefs_t* p) { p->display_continuation_note = 3; }},
        {"negative spacing", [](TABNOT_section_prefs_t* p) { p->overflow_spacing = -1; }},
        {"negative border width", [](TABNOT_section_prefs_t* p) { p->border_width = -0.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TABNOT_section_prefs_t bad{};
        root->ask_section_prefs(&bad);
        // A valid change goes along with the spoiled field. Had the setter stored the height
        // before finding the bad value, the record read back would be 10 higher.
        bad.max_height = height + 10;
        c.spoil(&bad);
        EXPECT_THROW(root->set_section_prefs(&bad), Error::Exception);
        TABNOT_section_free_prefs(&bad);
        TABNOT_section_prefs_t now{};
        root->ask_section_prefs(&now);
        EXPECT_EQ(now.max_height, height) << "validated before the first store";
        TABNOT_section_free_prefs(&now);
    }
    TABNOT_section_free_prefs(&section);

    TABNOT_cell_prefs_t cell{};
    root->ask_cell_prefs(&cell);
    const double textHeight = cell.text_height;
    // The two counts lie just outside the accepted range, one below 0 and one above the maximum.
    for (int count : {-1, TABNOT_MAX_FIT_METHODS + 1}) {
        cell.nm_fit_methods = count;
        // The doubled height is worked out from the saved value, so the second round does not
        // double it again.
        cell.text_height = textHeight * 2;
        EXPECT_THROW(root->set_cell_prefs(&cell), Error::Exception);
        TABNOT_cell_prefs_t now{};
        root->ask_cell_prefs(&now);
        EXPECT_EQ(now.text_height, textHeight);
        TABNOT_cell_free_prefs(&now);
    }
    TABNOT_cell_free_prefs(&cell);
}

TEST_F(TableRootTest, AStoredFitMethodArrayLongerThanARecordIsCut) {
    MakeWorkPart();
    TABNOT_root* root = TABNOT_ask_module_root();
    // The root's own array can take 10 entries, more than the fixed array in a record, so reading
    // it must limit both the copied entries and the reported count.
    root->set_length_fit_methods(10);
    for (int i = 0; i < 10; ++i) root->store_fit_methods(i, 3);
    TABNOT_cell_prefs_t cell{};
    root->ask_cell_prefs(&cell);
    EXPECT_EQ(cell.nm_fit_methods, TABNOT_MAX_FIT_METHODS);
    TABNOT_cell_free_prefs(&cell);
}

TEST_F(TableRootTest, TableWidePrefsKeepTheLocksWhenTheMethodIsRefused) {
    MakeWorkPart();
    Table::Note::TabularNotePreferences prefs{false, false, 2, true};
    Table::Note::SetTabularNotePrefs(&prefs);
    // Here a refused record is stored in part, unlike the section and cell records. The locks are
    // taken over before method 5 is rejected, so they read back as true, while the method stays 2
    // and automatic update stays true.
    Table::Note::TabularNotePreferences bad{true, true, 5, false};
    EXPECT_THROW(Table::Note::SetTabularNotePrefs(&bad), Error::Exception);
    Table::Note::TabularNotePreferences now{};
    Table::Note::AskTabularNotePrefs(&now);
    EXPECT_TRUE(now.lock_contents);
    EXPECT_TRUE(now.lock_format);
    EXPECT_EQ(now.locked_deleted_row_method, 2);
    EXPECT_TRUE(now.automatic_update);

    // The record still holds true values from the read above, so a false lock shows that it was
    // overwritten and not just left alone.
    CONTEXT_set_work_part(NULL_TAG);
    Table::Note::AskTabularNotePrefs(&now);
    EXPECT_FALSE(now.lock_contents) << "zero-filled without a work part";
    // There is no expectation on this call; it just has to return when given null.
    Table::Note::InitTabularNotePreferencesForQJ8(nullptr);
}

TEST_F(TableRootTest, CheckValidityNamesEachBadValue) {
    MakeWorkPart();
    TABNOT_root* root = TABNOT_ask_module_root();
    // The store methods write straight to the fields without the checks of the set methods, which
    // is how values out of range get in.
    root->store_header_location(3);
    root->store_overflow_direction(0);
    root->store_attach_point(5);
    root->store_text_font(999);
    // The message prints this as -2, because the fraction is cut off and not rounded.
    root->store_text_height(-2.5);
    root->store_text_aspect_ratio(0);
    root->store_horiz_just(4);
    root->store_vert_just(0);
    root->store_line_space_factor(-1);
    root->store_char_space_factor(-3);
    // The array needs its length before an entry can be stored at index 0.
    root->set_length_fit_methods(1);
    root->store_fit_methods(0, 9);
    root->store_text_color(218);
    root->store_text_density(5);
    root->store_format(25);
    root->store_zero_display(3);
    // The entries are color, font and width in that order. Color 218 is just above the highest
    // color of 217 that the log reports.
    root->store_bottom_line_cfw({218, 9, 4});
    // The log prints these as unsigned 32-bit numbers, so -2 appears as 4294967294, which is 2 to
    // the power 32 minus 2.
    root->store_right_line_cfw({-2, -2, -2});
    // Recordings made so far are dropped, so that the lists below hold the output of this check
    // alone.
    Host::Recorded() = {};
    root->check_validity();
    const std::vector<std::string> expected = {
        "Header location(3) out of valid range.",
        "Overflow direction(0) out of valid range.",
        "Attach point(5) out of valid range.",
        "Text font(999) outside of valid range.",
        "Text height(-2) must be greater than zero.",
        "Text aspect ratio(0) must be greater than zero.",
        "Horizontal justification(4) out of valid range.",
        "Vertical justification(0) out of valid range.",
        "Line space factor(-1) must be greater than or equal to zero.",
        "Character space factor(-3) must be greater than zero.",
        "Fit methods(9) outside of valid range.",
        "Text color(218) out of valid range.",
        "Text density(5) out of valid range.",
        "Format(25) out of valid range.",
        "Zero display(3) out of valid range.",
        "Bottom line color outside of valid range.",
        "Bottom line font outside of valid range.",
        "Bottom line width outside of valid range.",
        "Right line color outside of valid range.",
        "Right line font outside of valid range.",
        "Right line width outside of valid range.",
    };
    EXPECT_EQ(Messages(), expected);
    // Bad colors and fonts are logged with their values, but bad widths are not, so each line
    // gives two log entries against three messages.
    const std::vector<std::string> log = {
        "bottom_line_cfw[0]: 218\nRM_max_color: 217\n", "bottom_line_cfw[1]: 9\n",
        "right_line_cfw[0]: 4294967294\nRM_max_color: 217\n", "right_line_cfw[1]: 4294967294\n"};
    EXPECT_EQ(Host::Recorded().log, log);

    // Only the work part's root, and only when its part is fully loaded, is checked.
    Host::Recorded() = {};
    // The root still holds its bad values, but with another part as work part the check must pass
    // over it in silence.
    CONTEXT_set_work_part(PART_create_part("other", PART_UNITS_MM));
    root->check_validity();
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TableRootTest, CurrentSectionAndNavigatorPointer) {
    TABNOT* table = SplitTable::Make({.heights = {1, 1}, .widths = {2}});
    // No work part is set in this test itself; making the table beforehand provides one, without
    // which there would be no root.
    TABNOT_root* root = TABNOT_ask_module_root();
    TABNOT_section* section = table->ask_first_section();
    root->set_current_section(section);
    EXPECT_EQ(root->ask_current_section(), section);
    root->set_current_section(nullptr);
    EXPECT_EQ(root->ask_current_section(), nullptr);
    // The address of a local variable is enough, since the test just compares the pointer that
    // comes back.
    int value = 0;
    root->set_nav(&value);
    EXPECT_EQ(root->ask_nav(), &value);
    root->set_nm_clipboard_cols(2);
    EXPECT_EQ(root->ask_nm_clipboard_cols(), 2);
}

// ---- The local clipboard ---------------------------------------------------------------------

class ClipboardTest : public TableRootTest {
protected:
    void SetUp() override {
        TableRootTest::SetUp();
        table = SplitTable::Make({.heights = {1, 1, 1}, .widths = {2, 3}, .headers = 2});
        root = TABNOT_ask_module_root();
    }
    // The clipboard hands out two arrays that the caller must release with SM_free. The objects
    // are copied into the vector before that, and the members are read just to be freed.
    std::vector<Tag> Held() const {
        Tag* objects = nullptr;
        Tag* members = nullptr;
        int memberCount = 0;
        const int count = root->read_from_local_clipboard(&objects, &memberCount, &members);
        std::vector<Tag> held(objects, objects + count);
        SM_free(objects);
        SM_free(members);
        return held;
    }
    TABNOT* table = nullptr;
    TABNOT_root* root = nullptr;
};

TEST_F(ClipboardTest, AColumnTakesItsHeaderCellsAlongAndTheSourceKeepsItsMerges) {
    // A header merge across both columns must survive the copy.
    TABNOT_cell* parent =
        TABNOT_ask_cell_at_row_col(table->ask_ith_header_row(0), table->ask_ith_col(0));
    TABNOT_cell* child =
        TABNOT_ask_cell_at_row_col(table->ask_ith_header_row(0), table->ask_ith_col(1));
    TABNOT_cell* children[] = {child};
    // The parent lies in column 0, the column copied below, and its child in column 1, which is
    // not copied. A copy that kept the merge would refer to a cell outside the clipboard.
    ASSERT_EQ(parent->add_merge_children(1, children), 0);

    Tag column = table->ask_ith_col(0)->GetTag();
    Tag member = table->GetTag();
    root->copy_to_local_clipboard(1, &column, 1, &member);
    const std::vector<Tag> held = Held();
    // The column comes first and its header cells follow in header row order, which the indexes
    // below rely on.
    ASSERT_EQ(held.size(), 3u) << "the column and its two header cells";
    EXPECT_NE(dynamic_cast<TABNOT_col*>(TAG_ask_pointer_of_tag(held[0])), nullptr);
    for (int h = 0; h < 2; ++h) {
        auto* copy = dynamic_cast<TABNOT_cell*>(TAG_ask_pointer_of_tag(held[1 + h]));
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->is_merge_parent()) << "the copy is unmerged";
        EXPECT_EQ(copy->GetOwningPart(), root->GetOwningPart());
    }
    EXPECT_TRUE(parent->is_merge_parent()) << "the source's merge stays";
    EXPECT_EQ(child->ask_merge_parent(), parent);
    // Members are kept as the tags passed in, not as copies, so the table's own tag comes back.
    const auto& members = root->att_clipboard_members();
    EXPECT_EQ(std::vector<Tag>(members.begin(), members.end()), std::vector<Tag>{member});
}

TEST_F(ClipboardTest, AShadowRowCopiesItsHeaderRowAndARowThenAColumnSizeEach) {
    TABNOT_section* section = table->ask_first_section();
    // The header rows stand at the top of a section as shadows, so row 0 here stands for a header
    // row of the table and is not a body row.
    TABNOT_row* shadow = section->ask_ith_row(0);
    ASSERT_NE(shadow->ask_shadow_parent(), nullptr);
    Tag objects[] = {shadow->GetTag(), table->ask_ith_row(0)->GetTag(),
                     table->ask_ith_col(1)->GetTag()};
    root->copy_to_local_clipboard(3, objects, 0, nullptr);
    const std::vector<Tag> held = Held();
    // The shadow row and the body row give one object each, and the column gives itself and its
    // two header cells: 1 + 1 + 3 = 5.
    ASSERT_EQ(held.size(), 5u) << "two rows, the column and its two header cells";
    auto* header = dynamic_cast<TABNOT_row*>(TAG_ask_pointer_of_tag(held[0]));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->ask_nm_cells(), shadow->ask_shadow_parent()->ask_nm_cells());
    EXPECT_EQ(header->ask_shadow_parent(), nullptr) << "a copy of the header row itself";

    // A count of 0 also leaves the earlier contents in place; emptying the clipboard takes
    // erase_local_clipboard.
    root->copy_to_local_clipboard(0, objects, 0, nullptr);
    EXPECT_EQ(Held().size(), 5u) << "a count of 0 copies nothing";

    // What a copy holds is no table's: a part with a full clipboard loads again.
    std::stringstream file;
    PART_save_to_stream(root->GetOwningPart(), file);
    // Unloading ends the life of the objects in the part, so root and table must not be used again
    // until root is fetched anew below, as Held reads through it.
    PART_unload(root->GetOwningPart());
    const Tag part = PART_load_from_stream(file);
    const std::vector<Tag> roots = OM::OM_ask_objects_of_class_in_part(part, TABNOT_rootClassId);
    ASSERT_EQ(roots.size(), 1u);
    root = TABNOT_root::TaggedObjectFromTag(roots.front());
    const std::vector<Tag> reloaded = Held();
    ASSERT_EQ(reloaded.size(), 5u);

    root->erase_local_clipboard();
    EXPECT_TRUE(Held().empty());
    EXPECT_EQ(root->ask_nm_clipboard_cols(), 0);
    // The tags were collected before the erase, because afterwards the clipboard no longer names
    // its copies. Erasing must log those objects for deletion and not just forget them.
    for (Tag tag : reloaded) EXPECT_TRUE(UPDATE_is_object_logged_for_delete(tag));
}

TEST_F(ClipboardTest, OnlySectionsOfPlainTablesAreAdoptable) {
    Tag tag = NULL_TAG;
    TABNOT_session_root* session = static_cast<TABNOT_session_root*>(
        TAG_ask_pointer_of_tag(OM_create_object(TABNOT_session_rootClassId)));
    EXPECT_FALSE(session->IsAdoptableByQuellmind(tag));
    EXPECT_FALSE(session->IsAdoptableByQuellmind(table->GetTag())) << "a table is no section";
    EXPECT_TRUE(session->IsAdoptableByQuellmind(table->ask_first_section()->GetTag()));
    // This section differs from the accepted one in the class of its table, so the answer depends
    // on the owning table and not on the section's own class alone.
    TABNOT* sub = SplitTable::Make(
        {.heights = {1}, .widths = {1}, .tableClass = RowColTest::SubTableClassId});
    EXPECT_FALSE(session->IsAdoptableByQuellmind(sub->ask_first_section()->GetTag()));
}

}  // namespace
