// Exported parts-list queries and services, and what the host asks of a parts list as an object.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dromick/ztmgr.hpp"
#include "grelwin/part_navigator.hpp"
#include "hostrel/transform.hpp"
#include "hostrel/user_attributes.hpp"
#include "hostrel/xfer.hpp"
#include "molvane/vde.hpp"
#include "molvane/view.hpp"
#include "molvane/view_member.hpp"
#include "orlith/info.hpp"
#include "oskaline/rtenv.hpp"
#include "plist_fixture.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/plist_services.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/env.hpp"
#include "zentrak/memory.hpp"

namespace {

using namespace Orvik;
using PlistTest::PlistFixture;
using PlistTest::Shown;

// The cell hands over a text that the caller owns; the holder frees it after the conversion. This
// reads the stored text, so a reference such as <W$=@MAT> comes back as written and not as its
// value.
std::string Text(const TABNOT_cell* cell) {
    const TEXT_owned_t text(cell->ask_cell_text());
    return TEXT_convert_to_utf8(text.get());
}

class PlistServicesTest : public PlistFixture {
protected:
    void SetUp() override {
        PlistFixture::SetUp();
        plist = MakeGeneric();
        bolt = Occurrence(root, "BOLT");
        // The parts list takes up bolt only when it is rebuilt, so the occurrence has to exist
        // before this call. Tests that add further occurrences rebuild again for the same reason.
        Rebuild(plist);
    }
    // The value lines after the parts list's title, label and value joined by a blank.
    std::vector<std::string> PlistListing() {
        // The data is filled by the parts list, written to the listing window and then freed; the
        // lines are read back from the window, so they outlive the data.
        ANNOT_INFO_data_t* data = ANNOT_INFO_allocate_data();
        plist->annotation_info(data);
        ANNOT_INFO_process_to_listing_window(data);
        ANNOT_INFO_free_data(data);
        std::vector<std::string> lines;
        bool in = false;
        for (const ANNOT_INFO_line_t& line : ANNOT_INFO_listing_for_test()) {
            // Each title switches the collecting on or off, so lines under other titles are
            // skipped. Since the list is emptied at every matching title, what is returned belongs
            // to the latest listing.
            if (line.kind == ANNOT_INFO_line_kind::Title) {
                in = line.label == "Parts List Preferences";
                if (in) lines.clear();  // the window keeps earlier listings
            } else if (in) {
                lines.push_back(
                    line.kind == ANNOT_INFO_line_kind::Blank ? "" : line.label + " " + line.value);
            }
        }
        return lines;
    }
    PLIST* plist = nullptr;
    Tag bolt = NULL_TAG;
};

TEST_F(PlistServicesTest, TagQueriesAnswerNoForNullDeadAndOtherTags) {
    // The creation scope lives only inside the lambda, so the plain table is made in the assembly
    // and objects made later are not affected.
    TABNOT* plain = [&] {
        const OM::CreationPartScope scope(assembly);
        return TABNOTFactory::object(assembly, {0, 0, 0}, nullptr);
    }();
    // The tag is kept past the deletion on purpose, to have one that once named an object and no
    // longer does.
    const Tag dead = Occurrence(root, "GONE");
    OM_delete_object(dead);
    const Tag section = plist->ask_first_section()->GetTag();
    // No such tag may raise an error: the yes-or-no queries answer false, the method query answers
    // -1 and the callout text is null. The ordinary table and its section show that being a table
    // is not enough.
    for (const Tag tag :
         {NULL_TAG, dead, plain->GetTag(), plain->ask_first_section()->GetTag(), bolt}) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(Table::PartsList::IsValid(tag));
        EXPECT_FALSE(Table::PartsList::IsPartListSection(tag));
        EXPECT_FALSE(Table::PartsList::IsPartsListCallout(tag));
        EXPECT_EQ(Table::PartsList::AskLdrMethod(tag), -1);
        // It starts as true so that the check below proves the call writes false and does not
        // merely leave the flag alone.
        bool found = true;
        EXPECT_EQ(Table::PartsList::PlistGetCalloutCellData(tag, &found), nullptr);
        EXPECT_FALSE(found);
    }
    EXPECT_TRUE(Table::PartsList::IsValid(plist->GetTag()));
    EXPECT_TRUE(Table::PartsList::IsPartListSection(section));
    EXPECT_FALSE(Table::PartsList::IsPartsListCallout(section)) << "no ID symbol";
    EXPECT_FALSE(Table::PartsList::HasAssociatedIdSymbols(nullptr));
    EXPECT_FALSE(Table::PartsList::HasAssociatedIdSymbols(plist));
    // On layer zero the parts list still exists but no longer counts as valid.
    PLIST_move_to_layer_zero(plist);
    EXPECT_FALSE(Table::PartsList::IsValid(plist->GetTag()));
}

TEST_F(PlistServicesTest, LockedAndDeletedRowMethodOnlyForLockedRowsThatLostTheirPlace) {
    const Tag nut = Occurrence(root, "NUT");
    Rebuild(plist);
    PLIST_row* bolts = plist->ask_row_of_member(bolt);
    PLIST_row* nuts = plist->ask_row_of_member(nut);
    // The answer is -1 until two things hold: the row is locked, and it has lost its place, either
    // by being removed by hand or by losing its members. Locking alone changes nothing.
    EXPECT_EQ(Table::PartsList::AskLdrMethod(bolts->GetTag()), -1) << "not locked";
    bolts->set_lock(true);
    EXPECT_EQ(Table::PartsList::AskLdrMethod(bolts->GetTag()), -1) << "locked, members kept";
    bolts->set_manually_removed(true);
    EXPECT_EQ(Table::PartsList::AskLdrMethod(bolts->GetTag()), 1) << "removed by hand";
    // The lock has to be set before nut is deleted. It lets the row outlive its last member, so
    // nuts can still be asked after the update.
    nuts->set_lock(true);
    OM_delete_object(nut);
    UPDATE_do_update();
    EXPECT_EQ(Table::PartsList::AskLdrMethod(nuts->GetTag()), 1) << "its members are gone";
}

TEST_F(PlistServicesTest, TheCalloutCellsTextAndTheHeaderColour) {
    bool found = false;
    char* text =
        Table::PartsList::PlistGetCalloutCellData(plist->ask_row_of_member(bolt)->GetTag(), &found);
    EXPECT_TRUE(found);
    // This check stops the test on null, so the comparison and SM_free below work on a real text.
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "1");
    // The text belongs to the caller and is released with SM_free.
    SM_free(text);
    EXPECT_FALSE(PLIST_apply_text_color_to_plist_header_row_cells(nullptr, 5));
    EXPECT_TRUE(PLIST_apply_text_color_to_plist_header_row_cells(plist, 5));
    const TABNOT_row* header = plist->ask_ith_header_row(0);
    for (int c = 0; c < header->ask_nm_cells(); ++c) {
        // Each cell is read into a fresh record, so the colour of the cell before it cannot pass
        // for its own.
        Table::Note::HeldCellPrefs prefs;
        header->ask_ith_cell(c)->ask_prefs(&prefs.record);
        EXPECT_EQ(prefs.record.text_color, 5);
    }
}

TEST_F(PlistServicesTest, ANewAttributeLogsOnlyTheCellsThatNameIt) {
    const Tag nut = Occurrence(root, "NUT");
    Rebuild(plist);
    const auto set = [](PLIST_row* row, const char* text) {
        const TEXT_owned_t owned(TEXT_create(text));
        row->ask_ith_cell(1)->set_cell_text(owned.get());
    };
    set(plist->ask_row_of_member(bolt), "<W$=@MAT>");
    set(plist->ask_row_of_member(nut), "<W$=@MATERIAL>");
    // Setting the texts logs the cells. Running the update first clears those entries, so what is
    // logged afterwards comes from the new attribute alone.
    UPDATE_do_update();
    PLIST_log_new_attr_refs(OCC_ask_component_part(bolt), "MAT");
    // MATERIAL begins with MAT, so this cell would be logged if names were matched by their
    // beginning. Only the full name may count.
    PLIST_log_new_attr_refs(OCC_ask_component_part(nut), "MAT");
    EXPECT_TRUE(UPDATE_is_object_logged(plist->ask_row_of_member(bolt)->ask_ith_cell(1)->GetTag()));
    EXPECT_FALSE(UPDATE_is_object_logged(plist->ask_row_of_member(nut)->ask_ith_cell(1)->GetTag()));
    // The callout cell sits in the same row as the logged name cell but does not name MAT, so the
    // logging goes by cell and not by row.
    EXPECT_FALSE(
        UPDATE_is_object_logged(plist->ask_row_of_member(bolt)->ask_ith_cell(0)->GetTag()));
}

TEST_F(PlistServicesTest, CalloutTextsBecomeMemberAttributesUnderThePdmManagerOnly) {
    PLIST_row* row = plist->ask_row_of_member(bolt);
    // While the manager is inactive the call must change nothing, so the callout cell keeps its
    // own text $~C.
    Table::PartsList::ReplacePartsListCalloutColDefaultText(assembly);
    EXPECT_EQ(Text(row->ask_ith_cell(0)), "$~C");
    RTENV_set_ztmanager_active_for_test(true);
    Table::PartsList::ReplacePartsListCalloutColDefaultText(assembly);
    // Three things change together: the cell now refers to the member's CALLOUT attribute, that
    // attribute receives the number shown before, "1", and the column's default text becomes the
    // same reference.
    EXPECT_EQ(Text(row->ask_ith_cell(0)), "<W$=@CALLOUT>");
    ES_attribute_value_t value;
    ASSERT_TRUE(ES_read_att_by_title(bolt, "CALLOUT", ES_ATTR_TYPE_STRING, &value));
    EXPECT_EQ(value.text, "1");
    Table::PartsList::HeldColPrefs prefs;
    dynamic_cast<PLIST_col*>(plist->ask_ith_col(0))->ask_prefs(&prefs.record);
    EXPECT_EQ(TEXT_convert_to_utf8(prefs.record.default_text), "<W$=@CALLOUT>");
}

TEST_F(PlistServicesTest, AViewCanBeAutoBalloonedWhenItShowsAMember) {
    const Tag view = VIEW_create_for_test(assembly, "FRONT");
    std::unordered_set<Tag> plists{plist->GetTag()};
    // Without a set of parts lists the answer is false, whatever the view shows.
    EXPECT_FALSE(Table::PartsList::CanViewBeAutoBallooned(nullptr, view));
    EXPECT_FALSE(Table::PartsList::CanViewBeAutoBallooned(&plists, view)) << "shows nothing";
    Drawing::ViewMember::SetViewMemberObjectForTest(view, plist->GetTag());
    EXPECT_TRUE(Table::PartsList::CanViewBeAutoBallooned(&plists, view)) << "its part's tree";
    // Bolt is the only member in the parts list, so once it is marked as a drafting component this
    // view has nothing left to balloon.
    ES_VDE_set_drafting_component_for_test(bolt, true);
    EXPECT_FALSE(Table::PartsList::CanViewBeAutoBallooned(&plists, view));
    // SUB has no components of its own, so a view of it offers no member.
    const Tag sub = Occurrence(root, "SUB");
    Drawing::ViewMember::SetViewMemberObjectForTest(view, sub);
    EXPECT_FALSE(Table::PartsList::CanViewBeAutoBallooned(&plists, view)) << "nothing below";
    Drawing::ViewMember::SetViewMemberObjectForTest(view, root);
    EXPECT_TRUE(Table::PartsList::CanViewBeAutoBallooned(&plists, view))
        << "a component view counts drafting components";
}

TEST_F(PlistServicesTest, UpdatingAllAndTheManagersSwitches) {
    EXPECT_TRUE(Table::PartsList::PlistUpdateAllPlists());
    // Updating all parts lists works on the work part; with none set the call reports false.
    CONTEXT_set_work_part(NULL_TAG);
    EXPECT_FALSE(Table::PartsList::PlistUpdateAllPlists());
    EXPECT_EQ(PLIST_disable_ztmgr_plist_callbacks(), 0);
    EXPECT_FALSE(ZTMGR_ask_plist_callbacks_enabled());
    // The callbacks are switched on again last, so the test ends with them enabled.
    EXPECT_EQ(PLIST_enable_ztmgr_plist_callbacks(), 0);
    EXPECT_TRUE(ZTMGR_ask_plist_callbacks_enabled());
    Table::PartsList::SetDraftingComponentFlag(true);
    Table::PartsList::ClearDraftingComponentFlag();
    EXPECT_FALSE(Table::PartsList::GetDraftingComponentFlag());
}

TEST_F(PlistServicesTest, OutOfDateIsShownOnlyForVisiblePartsListsThatChange) {
    // The recorder may already hold calls from the set-up, so the test looks at how many are added
    // and not at the total.
    const std::size_t before = PN_ask_calls_for_test().size();
    plist->SetOutOfDateStatus(false);
    EXPECT_EQ(PN_ask_calls_for_test().size(), before) << "no change";
    plist->SetOutOfDateStatus(true);
    // The count is asserted first because back() on an empty list would be invalid.
    ASSERT_EQ(PN_ask_calls_for_test().size(), before + 1);
    EXPECT_EQ(PN_ask_calls_for_test().back().object, plist->GetTag());
    // The status is set back while the parts list is still visible, so the next call really asks
    // for a change. On layer zero that request is dropped and the status stays false.
    plist->SetOutOfDateStatus(false);
    PLIST_move_to_layer_zero(plist);
    plist->SetOutOfDateStatus(true);
    EXPECT_FALSE(plist->GetOutOfDateStatus());
}

TEST_F(PlistServicesTest, TheListingNamesTypesAndColumns) {
    struct Case {
        int symbol;
        int leader;
        const char* symbolText;
        const char* leaderText;
    } const cases[] = {
        {1, 0, "Identification Symbol/Circle", "Identification Symbol Leader/Plain"},
        {7, 1, "Identification Symbol/Hexagon", "Identification Symbol Leader/All Around"},
        {8, 2, "Identification Symbol/Divided Hexagon",
         "Identification Symbol Leader/Without Stub"},
        {11, 3, "Identification Symbol/Underline", "Identification Symbol Leader/Extension Line"},
        {0, 3, "Identification Symbol/Underline", "Identification Symbol Leader/Extension Line"},
    };
    // Symbol 0 is listed with the same name as 11, Underline; the last two cases differ only in
    // that number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        Table::PartsList::HeldPrefs prefs;
        plist->ask_prefs(&prefs.record);
        prefs.record.symbol_type = c.symbol;
        prefs.record.symbol_leader_type = c.leader;
        plist->set_prefs(&prefs.record);
        const std::vector<std::string> lines = PlistListing();
        // The two lines below are read by index, so a shorter listing has to end the test here.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0],
                  std::string("Type of Object used for Callout Symbol Leader: ") + c.leaderText);
        EXPECT_EQ(lines[1],
                  std::string("Type of Object used for Callout Symbols: ") + c.symbolText);
    }
    const TABNOT_row* header = plist->ask_ith_header_row(0);
    // The listing takes the column names from the header cells, which must be updated first to
    // have their text.
    for (int c = 0; c < header->ask_nm_cells(); ++c) header->ask_ith_cell(c)->do_update(true);
    const std::vector<std::string> lines = PlistListing();
    // The blank before each name is the one PlistListing puts between label and value: an empty
    // label and "PC NO" give " PC NO".
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"This parts list has the following columns: ", " PC NO",
                                        " PART NAME", " QTY"}));
    // Without a header row there are no names to show, so the listing falls back to column numbers
    // that count from 1.
    plist->remove_header_row(plist->ask_ith_header_row(0));
    const std::vector<std::string> unnamed = PlistListing();
    EXPECT_EQ(std::vector<std::string>(unnamed.end() - 3, unnamed.end()),
              (std::vector<std::string>{" (Column 1)", " (Column 2)", " (Column 3)"}));
}

TEST_F(PlistServicesTest, ValidityMessages) {
    Table::PartsList::HeldPrefs prefs;
    plist->ask_prefs(&prefs.record);
    // Both values lie just outside their range, 12 against a maximum of 11 and 0 against a minimum
    // of 1. set_prefs takes them as they are, and the validity check is what reports them.
    prefs.record.symbol_type = 12;
    prefs.record.callout_increment = 0;
    plist->set_prefs(&prefs.record);
    plist->add_view(VIEW_create_for_test(PART_create_part("OTHER", PART_UNITS_MM), "V"));
    // Messages recorded before the check would be mixed in with its own, so they are dropped
    // first.
    Host::Recorded().checkMessages.clear();
    plist->check_validity();
    std::vector<std::string> texts;
    for (const auto& message : Host::Recorded().checkMessages)
        if (message.object == plist->GetTag()) texts.push_back(message.text);
    // Each expected text is searched for by itself, so order does not matter and further messages
    // are allowed.
    for (const char* expected : {"Symbol type(12) must be between 0 and 11.",
                                 "Callout increment must be greater than zero.",
                                 "Views must be in the same part as Parts List."})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
}

TEST_F(PlistServicesTest, ObjectHooksOfTheParsList) {
    // Display setters reach the columns.
    plist->set_color(6);
    for (int j = 0; j < plist->ask_nm_cols(); ++j)
        EXPECT_EQ(RM_ask_display_data(plist->ask_ith_col(j)).color, 6);
    // A transfer keeps only the views it took along.
    const Tag view = VIEW_create_for_test(assembly, "V");
    plist->add_view(view);
    const Tag other = PART_create_part("OTHER", PART_UNITS_MM);
    OM::Bimap map;
    const Tag source = plist->GetTag();
    // Only the parts list is transferred, not its view, so its counterpart, found through the map,
    // ends up with 0 views while the source keeps its one.
    XFER_transfer_objects_directly(1, &source, other, &map);
    EXPECT_EQ(PLIST::TaggedObjectFromTag(OM_lookup_in_bimap(&map, source))->ask_nm_views(), 0);
    EXPECT_EQ(plist->ask_nm_views(), 1);
    // Destruction fires its reason with the parts list.
    static PLIST* deleted = nullptr;
    // The lambda captures nothing, since it is passed as a plain function, so it hands the pointer
    // out through the static variable.
    CALLBACK_add_function(
        PLIST_ask_callback_reason(PLIST_delete_reason),
        [](int, void* data, void*) {
            deleted = static_cast<PLIST*>(data);
            return 0;
        },
        nullptr);
    // The address is saved before the deletion and afterwards only compared, never followed.
    PLIST* doomed = plist;
    OM_delete_object(plist->GetTag());
    EXPECT_EQ(deleted, doomed);
}

TEST_F(PlistServicesTest, MovesAreHeldBySymbolsAndCopiesKeepTheHostsTransform) {
    TABNOT_section* first = plist->ask_first_section();
    const Math::Point3 before = first->ask_origin();
    ES_transform_t shift;
    shift.translation[0] = 10.0;
    // A pointer that is not null shows that the refused move sets the copy to null; had it started
    // as null, the check would prove nothing.
    TABNOT* copy = reinterpret_cast<TABNOT*>(1);
    plist->transform(shift, true, &copy);  // symbols follow the parts list by default
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(first->ask_origin().x, before.x);
    // Copying runs through a transfer that uses this global record, so a value other than the
    // usual one is set to see whether it is put back.
    trnsf.scale = 2.0;
    plist->transform(shift, false, &copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, plist);
    EXPECT_EQ(trnsf.scale, 2.0) << "the transfer of the copy must not lose the host's record";
    // The shift of 10 in x reaches only the copy: from an origin at x = 5 the copy would lie at 15
    // and the original still at 5.
    EXPECT_EQ(copy->ask_first_section()->ask_origin().x, before.x + 10.0);
    EXPECT_EQ(first->ask_origin().x, before.x);
}

}  // namespace
