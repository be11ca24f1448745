/*
 * Checks how an update matches members to rows: which members share a row, which rows survive a
 * change, and in what order they end up. Each test starts from a generic parts list, adds
 * occurrences or manual rows, and updates either by logging the table or by calling do_update with
 * flags of its own. The rows are then compared by their shown texts, their number or the row
 * objects themselves.
 */
#include "hostrel/user_attributes.hpp"
#include "molvane/drawings.hpp"
#include "plist/plist_fixture.hpp"
#include "table/no/ind/plist_general_col.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/callback.hpp"

namespace {

using Orvik::PLIST_row;
using PlistTest::Shown;

class PlistMatchingTest : public PlistTest::PlistFixture {
protected:
    void SetUp() override {
        PlistFixture::SetUp();
        plist = MakeGeneric();
    }
    // A non-key column showing the member's material.
    void AddMaterialColumn() {
        Orvik::Table::PartsList::HeldColPrefs prefs;
        // Starts from the settings of an existing column, so only the key mark and the text have
        // to change. The old text is freed before a new one takes its place in the record.
        static_cast<Orvik::PLIST_col*>(plist->ask_ith_col(1))->ask_prefs(&prefs.record);
        prefs.record.is_key_field = false;
        TEXT_free(prefs.record.default_text);
        prefs.record.default_text = TEXT_create("<W$=@MATERIAL>");
        plist->add_col(
            -1, Orvik::PLIST_general_colFactory::object(plist->GetTag(), &prefs.record, 20.0));
    }
    // The attribute goes on the occurrence, not on the component part. That way two occurrences of
    // the one BOLT part can differ in material.
    Tag WithMaterial(const char* component, const char* material) {
        const Tag occ = Occurrence(root, component);
        ES_attribute_value_t value;
        value.text = material;
        ES_add_attribute(occ, "MATERIAL", value);
        return occ;
    }
    Orvik::PLIST* plist = nullptr;
};

TEST_F(PlistMatchingTest, EqualKeysMergeAndMarkDifferingColumns) {
    AddMaterialColumn();
    WithMaterial("BOLT", "STEEL");
    const Tag brass = WithMaterial("BOLT", "BRASS");
    WithMaterial("NUT", "STEEL");
    Rebuild(plist);
    // The two bolts agree in the key column and share a row with quantity 2. Their materials
    // differ, so that cell shows "[...]" in place of either value.
    EXPECT_EQ(Shown(plist), (std::vector<std::string>{"1|NUT|1|STEEL", "2|BOLT|2|[...]"}));
    OM_delete_object(brass);
    // Nothing is logged by hand here: deleting the member must be enough for the update to recount
    // the row and show STEEL again.
    UPDATE_do_update();
    EXPECT_EQ(Shown(plist), (std::vector<std::string>{"1|NUT|1|STEEL", "2|BOLT|1|STEEL"}));
}

TEST_F(PlistMatchingTest, OlderTablesMergeWithoutMarks) {
    // With versioned drawings the update keeps the table's version.
    DRAWINGS_set_version_objects(true);
    // Version 30 stands for an older table. It still merges the two bolts into quantity 2 but must
    // not show the mark for differing values.
    plist->ask_first_section()->set_algorithm_version(30);
    AddMaterialColumn();
    WithMaterial("BOLT", "STEEL");
    WithMaterial("BOLT", "BRASS");
    Rebuild(plist);
    ASSERT_EQ(plist->ask_nm_rows(), 1);
    EXPECT_NE(Shown(plist).front().find("|2|"), std::string::npos);
    EXPECT_EQ(Shown(plist).front().find("[...]"), std::string::npos);
}

TEST_F(PlistMatchingTest, HiddenRowsStayHiddenUntilUnhidden) {
    Occurrence(root, "BOLT");
    Occurrence(root, "BOLT");
    Occurrence(root, "NUT");
    Rebuild(plist);
    // The last member of the set is one of the bolts, and hiding their shared row deselects both,
    // hence the 2 below.
    PLIST_row* bolts = plist->ask_row_of_member(plist->ask_complete_member_set(NULL_TAG).back());
    ASSERT_NE(bolts, nullptr);
    plist->hide_row(bolts);
    EXPECT_TRUE(bolts->is_manually_removed());
    EXPECT_EQ(plist->ask_deselected_members().size(), 2u);
    Rebuild(plist);
    // Method 1 on an unlocked row: it goes.
    EXPECT_EQ(Shown(plist), (std::vector<std::string>{"1|NUT|1"}));

    PLIST_row* nuts = plist->ask_plist_rows().front();
    const int reason = PLIST_ask_callback_reason(PLIST_pre_remove_row_reason);
    const auto keep = CALLBACK_add_function(
        reason,
        [](int, void* data, void*) {
            // Clearing this flag before the row is removed keeps hide_row from marking the row.
            // Its member is deselected all the same, which makes 3 with the two bolts.
            static_cast<PLIST_member_reason_data_t*>(data)->flags &= ~0x100u;
            return 0;
        },
        nullptr);
    plist->hide_row(nuts);
    CALLBACK_remove_function(keep);
    EXPECT_FALSE(nuts->is_manually_removed());
    EXPECT_EQ(plist->ask_deselected_members().size(), 3u);
    // Set by hand because the listener kept hide_row from doing it; unhide_row then has a mark to
    // clear.
    nuts->set_manually_removed(true);
    plist->unhide_row(nuts);
    EXPECT_FALSE(nuts->is_manually_removed());
    EXPECT_EQ(plist->ask_deselected_members().size(), 2u);  // only the nut came back
}

TEST_F(PlistMatchingTest, OldVersionsAreUpgradedUnlessDrawingsKeepVersions) {
    plist->ask_first_section()->set_algorithm_version(30);
    // Versioned drawings are not switched on here, unlike in the test for older tables, so the
    // update lifts version 30 to 61.
    plist->do_update(0x5F);
    EXPECT_EQ(plist->ask_first_section()->ask_algorithm_version(), 61);
}

TEST_F(PlistMatchingTest, FlagTwentyStopsAtTheMaximumHeight) {
    TABNOT_section_prefs_t prefs{};
    plist->ask_section_prefs(&prefs);
    prefs.max_height = 2.0;
    plist->set_section_prefs(&prefs);
    TABNOT_section_free_prefs(&prefs);
    // The row height is lowered before the update builds the rows. At 0.5 each, four rows make up
    // the maximum of 2.0; the update is expected to stop at 5 of the 8 possible rows.
    cdUI_set_length_default_for_test("Drafting_tabnoteInitialRowHeight", 1, 0.5);
    for (int i = 0; i < 8; ++i) Occurrence(root, ("P" + std::to_string(i)).c_str());
    plist->do_update(0xD5F | 0x20);
    EXPECT_EQ(plist->ask_nm_rows(), 5);
}

TEST_F(PlistMatchingTest, LoggedObjectsOnlyOrNoRows) {
    const Tag bolt = Occurrence(root, "BOLT");
    Occurrence(root, "NUT");
    // With 0x2000 only the object logged along with the table is taken up, so NUT gets no row
    // although it is in the assembly.
    TABNOT_log_with_object(plist, 0xD5F | 0x2000, TAG_ask_pointer_of_tag(bolt));
    UPDATE_do_update();
    EXPECT_EQ(Shown(plist), (std::vector<std::string>{"1|BOLT|1"}));
    PLIST_row* manual = Orvik::PLIST_rowFactory::manual_object(plist->GetTag(), 8.0);
    plist->add_row(-1, manual);
    plist->do_update(0xD5F | 0x4000);
    // No member rows were built; the member row lost nothing, the manual row stays.
    EXPECT_EQ(plist->ask_nm_rows(), 2);
}

TEST_F(PlistMatchingTest, AKeyedCalloutKeepsTheMembersRowAndNumber) {
    auto* callout = static_cast<Orvik::PLIST_col*>(plist->ask_ith_col(0));
    Orvik::Table::PartsList::HeldColPrefs prefs;
    callout->ask_prefs(&prefs.record);
    // The callout becomes a key before the first rebuild, so the number a row gets then takes part
    // in the matching later.
    prefs.record.is_key_field = true;
    callout->set_prefs(&prefs.record);
    const Tag bolt = Occurrence(root, "BOLT");
    Occurrence(root, "NUT");
    Rebuild(plist);
    PLIST_row* row = plist->ask_row_of_member(bolt);
    ASSERT_NE(row, nullptr);
    const int number = row->ask_callout_index();
    OCC_set_name_for_test(bolt, "SCREW");
    ES_attribute_value_t renamed;
    renamed.text = "SCREW";
    // Both the occurrence name and the part name attribute change, so the texts alone would no
    // longer match the old row. The same row object with the same number must still be found.
    ES_add_attribute(bolt, "$PART_NAME", renamed);
    Rebuild(plist);
    EXPECT_EQ(plist->ask_row_of_member(bolt), row);
    EXPECT_EQ(row->ask_callout_index(), number);
}

TEST_F(PlistMatchingTest, ChildRowsFollowTheirParentsAndBottomRowsComeLast) {
    std::vector<PLIST_row*> rows;
    for (int i = 0; i < 5; ++i) {
        rows.push_back(Orvik::PLIST_rowFactory::manual_object(plist->GetTag(), 8.0));
        plist->add_row(-1, rows.back());
    }
    rows[0]->attach_to_parent(plist);  // bottom of the table
    // Row 4 is attached before row 2, yet row 2 is expected first: children keep their order in
    // the table, not the order of attaching.
    rows[4]->attach_to_parent(rows[1]);
    rows[2]->attach_to_parent(rows[1]);
    plist->do_update(0x800 | 0x5F);
    std::vector<PLIST_row*> order = plist->ask_plist_rows();
    EXPECT_EQ(order, (std::vector<PLIST_row*>{rows[1], rows[2], rows[4], rows[3], rows[0]}));
}

TEST_F(PlistMatchingTest, LockedRowsSurviveTheLossOfTheirMembers) {
    const Tag bolt = Occurrence(root, "BOLT");
    Occurrence(root, "NUT");
    Rebuild(plist);
    PLIST_row* row = plist->ask_row_of_member(bolt);
    // The lock has to be on before the member goes. An unlocked row would disappear with it, while
    // this one stays, struck through, and makes 2 with the NUT row.
    row->set_lock(true);
    OM_delete_object(bolt);
    UPDATE_do_update();
    EXPECT_TRUE(TAG_ask_pointer_of_tag(row->GetTag()));
    EXPECT_TRUE(row->is_struck_through());
    EXPECT_EQ(plist->ask_nm_rows(), 2);
}

}  // namespace
