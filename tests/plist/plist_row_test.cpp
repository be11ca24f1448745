/*
 * Tests parts-list rows one feature at a time: members and the key member, comparison by keys,
 * what a locked or removed row shows, parent links, symbol and view lists, validity messages and
 * the line struck through a row. Rows come from AddRow, which puts them in one generic parts list
 * made afresh for each test. The checks then read the row's own queries, the update log or the
 * messages recorded by the host. Tests that loop over a table of cases share that one parts list,
 * so rows of earlier cases may still be in it.
 */
#include "calvoro/geometry.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/user_attributes.hpp"
#include "orlith/display.hpp"
#include "oskaline/rtenv.hpp"
#include "plist/plist_fixture.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "yarrowby/group.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/error.hpp"

namespace {

using Orvik::PLIST_row;
using Orvik::PLIST_rowFactory;

class PlistRowTest : public PlistTest::PlistFixture {
protected:
    // The base fixture goes first, because the parts list is made on top of what it sets up.
    void SetUp() override {
        PlistFixture::SetUp();
        plist = MakeGeneric();
    }
    // The member goes in before the row joins the parts list; with NULL_TAG the row starts without
    // one. Both kinds of row get the height 8.0, and the strike line test counts on that number.
    // The parts list holds the returned row, so callers do not delete it.
    PLIST_row* AddRow(Tag member = NULL_TAG, bool manual = false) {
        PLIST_row* row = manual ? PLIST_rowFactory::manual_object(plist->GetTag(), 8.0)
                                : PLIST_rowFactory::object(plist->GetTag(), 8.0);
        if (member != NULL_TAG) row->add_member(member);
        plist->add_row(-1, row);
        return row;
    }
    Orvik::PLIST* plist = nullptr;
};

// A manual row ignores add_member: AddRow offers it bolt, yet it reports 0 members and a null key
// member. In an ordinary row the first member added, bolt, is the key member, and it stays so
// while an update runs for nut.
TEST_F(PlistRowTest, ManualRowsTakeNoMembersAndKeyMemberFollowsTheRunningUpdate) {
    const Tag bolt = Occurrence(root, "BOLT");
    const Tag nut = Occurrence(root, "NUT");
    PLIST_row* manual = AddRow(bolt, true);
    EXPECT_EQ(manual->ask_nm_members(), 0);
    EXPECT_EQ(manual->ask_key_member(), NULL_TAG);
    PLIST_row* row = AddRow(bolt);
    row->add_member(nut);
    EXPECT_EQ(row->ask_key_member(), bolt);
    // The name cell shows the member the running update works for.
    row->update_cells_using_member(nut);
    EXPECT_EQ(PlistTest::EvalText(row->ask_ith_cell(1)), "NUT");
    EXPECT_EQ(row->ask_key_member(), bolt);
    // The current member is set only while an update runs. Once the call for nut has returned it
    // must be null again, or later code would take nut for the member being worked on.
    EXPECT_EQ(Orvik::PLIST_row_ask_current_member(), NULL_TAG);
}

TEST_F(PlistRowTest, TheCurrentMemberIsClearedWhenAnErrorPasses) {
    const Tag bolt = Occurrence(root, "BOLT");
    PLIST_row* row = AddRow(bolt);
    const int reason = PLIST_ask_callback_reason(PLIST_cell_auto_data_reason);
    // The listener throws in the middle of the cell update, so the row is left by an exception and
    // not by its normal return. The current member must be cleared on that way out too.
    const auto handle = CALLBACK_add_function(
        reason, [](int, void*, void*) -> int { GM_INTERNAL("listener fails"); }, nullptr);
    EXPECT_THROW(row->update_cells_using_member(bolt), Orvik::Error::Exception);
    // EXPECT_THROW does not end the test when it fails, so this line is still reached. A listener
    // left in place would make later cell updates throw as well.
    CALLBACK_remove_function(handle);
    EXPECT_EQ(Orvik::PLIST_row_ask_current_member(), NULL_TAG);
}

TEST_F(PlistRowTest, UnitAwareQuantityKeys) {
    struct Member {
        OCC_quantity_kind_t kind;
        const char* unit;
        const char* dbUnits;  // null: no "DB_UNITS" attribute
    };
    // Both directions are stored because the result need not change sign when the rows are
    // swapped: "metres with other units" gives -1 and 1, but "amount against plain" gives 1 both
    // ways.
    struct Case {
        const char* what;
        Member a, b;
        int ab, ba;
    };
    // Plain quantities compare equal to each other, and an amount in "each" counts as plain. Other
    // amounts are equal only when their DB_UNITS agree, where an empty text is the same as no
    // attribute. As-required rows are equal to every partner tried here.
    const Case cases[] = {
        {"plain counts", {OCC_QUANTITY_COUNT, "", nullptr}, {OCC_QUANTITY_NONE, "", nullptr}, 0, 0},
        {"amounts in each are plain",
         {OCC_QUANTITY_AMOUNT, "each", nullptr},
         {OCC_QUANTITY_COUNT, "", nullptr},
         0,
         0},
        {"metres with equal units",
         {OCC_QUANTITY_AMOUNT, "m", "m"},
         {OCC_QUANTITY_AMOUNT, "m", "m"},
         0,
         0},
        {"metres, units missing on one",
         {OCC_QUANTITY_AMOUNT, "m", ""},
         {OCC_QUANTITY_AMOUNT, "m", nullptr},
         0,
         0},
        {"metres with other units",
         {OCC_QUANTITY_AMOUNT, "m", "m"},
         {OCC_QUANTITY_AMOUNT, "m", "mm"},
         -1,
         1},
        {"amount against plain",
         {OCC_QUANTITY_AMOUNT, "m", "m"},
         {OCC_QUANTITY_COUNT, "", nullptr},
         1,
         1},
        {"as required, empty and missing",
         {OCC_QUANTITY_AS_REQUIRED, "", ""},
         {OCC_QUANTITY_AS_REQUIRED, "", nullptr},
         0,
         0},
        {"as required against plain",
         {OCC_QUANTITY_AS_REQUIRED, "", nullptr},
         {OCC_QUANTITY_COUNT, "", nullptr},
         0,
         0},
        {"as required against amount",
         {OCC_QUANTITY_AS_REQUIRED, "", "m"},
         {OCC_QUANTITY_AMOUNT, "m", "m"},
         0,
         0},
    };
    for (const Case& c : cases) {
        auto make = [&](const Member& m) {
            const Tag occ = Occurrence(root, "PIPE");
            // Name, count 2 and amount 1.5 are the same for every member, so a difference in the
            // result can only come from the kind, the unit or DB_UNITS.
            OCC_set_quantity_for_test(occ, {m.kind, 2, 1.5, m.unit});
            // A null pointer leaves the attribute out, while "" adds it with an empty text. The
            // table needs both forms to show that they compare alike.
            if (m.dbUnits) {
                ES_attribute_value_t value;
                value.text = m.dbUnits;
                ES_add_attribute(occ, "DB_UNITS", value);
            }
            return AddRow(occ);
        };
        PLIST_row* a = make(c.a);
        PLIST_row* b = make(c.b);
        EXPECT_EQ(a->compare_using_keys(b), c.ab) << c.what;
        EXPECT_EQ(b->compare_using_keys(a), c.ba) << c.what;
        EXPECT_EQ(a->compare_using_keys(a), 0);
    }
}

TEST_F(PlistRowTest, OlderTablesCompareQuantityOnlyAsAKeyColumn) {
    plist->ask_first_section()->set_algorithm_version(30);
    const Tag pipe = Occurrence(root, "PIPE");
    // Both occurrences are named PIPE so that the name key cannot tell the rows apart. Only the
    // first one is given an amount, which leaves the quantity as the one difference.
    const Tag bolt = Occurrence(root, "PIPE");
    OCC_set_quantity_for_test(pipe, {OCC_QUANTITY_AMOUNT, 0, 1.5, "m"});
    PLIST_row* a = AddRow(pipe);
    PLIST_row* b = AddRow(bolt);
    // Nothing has filled the cells of these new rows yet, so each is updated for its own key
    // member before the rows are compared.
    for (PLIST_row* row : {a, b}) row->update_cells_using_member(row->ask_key_member());
    EXPECT_EQ(a->compare_using_keys(b), 0);  // same name, quantity not a key
    // Rows and cells stay as they are; this switch alone turns the result for the same pair from 0
    // to 1.
    RTENV_set_ztmanager_active_for_test(true);
    EXPECT_EQ(a->compare_using_keys(b), 1);
}

TEST_F(PlistRowTest, LockedAndDeletedRowMethods) {
    struct Case {
        bool locked;
        int method;
        bool removed, struck, cellsBlank, blanked;
    };
    // For a locked row method 1 strikes it through, 2 blanks its cells, 3 blanks the whole row and
    // 4 leaves it as it is. An unlocked row is removed, whichever of the two methods tried here is
    // passed.
    const Case cases[] = {
        {true, 1, false, true, false, false},  {true, 2, false, false, true, false},
        {true, 3, false, false, false, true},  {true, 4, false, false, false, false},
        {false, 1, true, false, false, false}, {false, 4, true, false, false, false},
    };
    for (const Case& c : cases) {
        PLIST_row* row = AddRow();
        row->set_lock(c.locked);
        EXPECT_EQ(row->handle_ldr_method(c.method), c.removed) << c.method;
        EXPECT_EQ(row->is_struck_through(), c.struck) << c.method;
        EXPECT_EQ(row->is_row_blanked(), c.blanked) << c.method;
        auto* name = static_cast<Orvik::PLIST_cell*>(row->ask_ith_cell(1));
        auto* callout = static_cast<Orvik::PLIST_cell*>(row->ask_ith_cell(0));
        EXPECT_EQ(name->is_cell_blanked(), c.cellsBlank) << c.method;
        // Method 2 blanks the name cell but must spare the callout cell, so that cell is expected
        // to stay visible in every case.
        EXPECT_FALSE(callout->is_cell_blanked());
        // A removed row is cut off from its parts list at once but only logged for deletion, which
        // is why it can still be queried here. Resetting the display makes sense only for rows
        // that stay, so the case ends.
        if (c.removed) {
            EXPECT_EQ(row->ask_plist(), nullptr);
            EXPECT_TRUE(UPDATE_is_object_logged_for_delete(row->GetTag()));
            continue;
        }
        // One call has to undo all three marks, whichever of them the method had set.
        row->reset_display();
        EXPECT_FALSE(row->is_struck_through() || row->is_row_blanked() || name->is_cell_blanked());
    }
}

TEST_F(PlistRowTest, ParentsRefuseCyclesAndChildrenAreFoundByReference) {
    PLIST_row* a = AddRow();
    PLIST_row* b = AddRow();
    PLIST_row* c = AddRow();
    b->attach_to_parent(a);
    c->attach_to_parent(b);
    // Only direct children are listed: c hangs under b, so it does not show up under a.
    EXPECT_EQ(a->ask_attached_children(), (std::vector<PLIST_row*>{b}));
    // The chain is c under b under a. Putting a under c would close the loop a, c, b, a, so the
    // call throws, as it does for a row that is made its own parent. The refused calls must leave
    // a without a parent.
    EXPECT_THROW(a->attach_to_parent(c), Orvik::Error::Exception);
    EXPECT_THROW(a->attach_to_parent(a), Orvik::Error::Exception);
    EXPECT_EQ(a->ask_attached_parent(), nullptr);
    // The parts list itself can be a parent as well as another row, and attaching again replaces
    // the old link to b.
    c->attach_to_parent(plist);
    EXPECT_EQ(c->ask_attached_parent(), plist);
    plist->remove_row(b);
    EXPECT_EQ(b->ask_attached_parent(), nullptr);
}

TEST_F(PlistRowTest, UnannotatedViewsAreForgottenWhenTheViewLeavesThePartsList) {
    PLIST_row* row = AddRow();
    const Tag v1 = OM_create_object(Orvik::RM_displayable_entityClassId);
    const Tag v2 = OM_create_object(Orvik::RM_displayable_entityClassId);
    plist->add_view(v1);
    plist->add_view(v2);
    row->add_unannotated_view(v1);
    // Adding v1 a second time must not make a second entry, so three calls leave two views.
    row->add_unannotated_view(v1);
    row->add_unannotated_view(v2);
    EXPECT_EQ(row->ask_unannotated_views().size(), 2u);
    EXPECT_FALSE(row->should_annotate_in_view(v1));
    // Taking the view out of the parts list also clears it from the row's list. Should v1 be added
    // again later, the row is annotated there once more.
    plist->remove_view(v1);
    EXPECT_TRUE(row->should_annotate_in_view(v1));
    EXPECT_EQ(row->ask_unannotated_views(), (std::vector<Tag>{v2}));
    row->remove_unannotated_view(v1);  // not listed: nothing
    plist->reset_deleted_symbols(v2);
    EXPECT_TRUE(row->ask_unannotated_views().empty());
}

TEST_F(PlistRowTest, SymbolListsKeepOneEntryEach) {
    PLIST_row* row = AddRow();
    const Tag s = OM_create_object(Orvik::RM_displayable_entityClassId);
    const Tag t = OM_create_object(Orvik::RM_displayable_entityClassId);
    row->add_symbol(true, s);
    row->add_symbol(true, s);
    row->add_symbol(false, s);
    row->add_symbol(false, t);
    // A row keeps two lists, picked by the bool, and the same symbol may be in both. The answer
    // joins them, the true list first: s, then s and t.
    EXPECT_EQ(row->ask_symbols(true, true), (std::vector<Tag>{s, s, t}));
    // Only the entry in the true list goes away; s stays in the other list next to t.
    row->remove_symbol(s);
    EXPECT_EQ(row->ask_symbols(true, false), std::vector<Tag>{});
    EXPECT_EQ(row->ask_symbols(false, true), (std::vector<Tag>{s, t}));
    row->remove_all_symbols(false, true);
    EXPECT_TRUE(row->ask_symbols(true, true).empty());
}

TEST_F(PlistRowTest, ValidityAcceptsHandPickedCurvesAndGroupsOfAnySubtype) {
    struct Case {
        const char* name;
        ClassId cls;
        int subtype;
        bool valid;
    };
    const Case cases[] = {
        {"curve", Orvik::WireFrame::CurveClassId, 5, true},
        {"group", Orvik::GROUPClassId, 1, true},
        {"point", Orvik::POINTClassId, 2, true},
        {"scalar of subtype 0", Orvik::SCALARClassId, 0, true},
        {"scalar", Orvik::SCALARClassId, 1, false},
    };
    for (const Case& c : cases) {
        // The subtype under test is mapped to the class before the object is made, so the class
        // and subtype of each case belong together when the row is checked.
        RM_set_type_class_mapping(9, c.subtype, c.cls);
        PLIST_row* row = AddRow(OM_create_object(c.cls));
        // Messages pile up across cases, so they are cleared to keep a refusal of an earlier row
        // from counting for this one.
        Orvik::Host::Recorded().checkMessages.clear();
        row->check_validity();
        bool refused = false;
        for (const auto& message : Orvik::Host::Recorded().checkMessages)
            refused |= message.text == "Members class type is not valid.";
        EXPECT_EQ(refused, !c.valid) << c.name;
    }
}

TEST_F(PlistRowTest, MemberFitLeavesNoProbeBehind) {
    const Tag bolt = Occurrence(root, "BOLT");
    const Tag nut = Occurrence(root, "NUT");
    PLIST_row* row = AddRow(bolt);
    row->update_cells_using_member(bolt);
    const int rows = plist->ask_nm_rows();
    // The member asked about is a second BOLT occurrence, not the one in the row, so the answer
    // has to come from equal keys. Afterwards the cell must still show the row's own text, both
    // evaluated and formatted, and the row count must be unchanged.
    EXPECT_TRUE(row->does_member_fit_based_on_keys(Occurrence(root, "BOLT")));
    EXPECT_EQ(PlistTest::EvalText(row->ask_ith_cell(1)), "BOLT");
    {
        TEXT_owned_t t(row->ask_ith_cell(1)->ask_formatted_text(false));
        EXPECT_EQ(TEXT_convert_to_utf8(t.get()), "BOLT");
    }
    EXPECT_FALSE(row->does_member_fit_based_on_keys(nut));
    EXPECT_EQ(plist->ask_nm_rows(), rows);
}

TEST_F(PlistRowTest, DeletedMemberLogsThePartsListAndDeletedParentTakesTheChildAway) {
    const Tag bolt = Occurrence(root, "BOLT");
    PLIST_row* parent = AddRow();
    PLIST_row* child = AddRow(bolt);
    child->attach_to_parent(parent);
    UPDATE_unlog_object(plist->GetTag());
    // Deleting the parent takes the child with it: the child leaves the parts list and is logged
    // for deletion, and its member bolt is noted as deselected by hand.
    OM_delete_object(parent->GetTag());
    EXPECT_EQ(child->ask_plist(), nullptr);
    EXPECT_TRUE(plist->is_manually_deselected_member(bolt));
    EXPECT_TRUE(UPDATE_is_object_logged_for_delete(child->GetTag()));

    const Tag nut = Occurrence(root, "NUT");
    PLIST_row* row = AddRow(nut);
    // Adding the row and the deletion above may have logged the parts list. Clearing that first
    // means the entry checked below can only come from deleting nut.
    UPDATE_unlog_object(plist->GetTag());
    OM_delete_object(nut);
    EXPECT_EQ(row->ask_nm_members(), 0);
    EXPECT_TRUE(UPDATE_is_object_logged(plist->GetTag()));
    EXPECT_EQ(UPDATE_ask_int_app_data_item(plist->GetTag(), 0), 0x4D5F);
}

TEST_F(PlistRowTest, StrikeLineRunsThroughTheMiddleAQuarterHeightLonger) {
    struct Case {
        bool doubleBorder;
        int version;
    };
    // The cases cover a single border, a double border, and a double border at version 50, just
    // below the version from which the section's origin is subtracted.
    for (const Case c : {Case{false, 61}, Case{true, 61}, Case{true, 50}}) {
        TABNOT_section_prefs_t prefs{};
        plist->ask_first_section()->ask_prefs(&prefs);
        prefs.use_double_width_border = c.doubleBorder;
        prefs.border_width = 1.0;
        plist->ask_first_section()->set_prefs(&prefs);
        TABNOT_section_free_prefs(&prefs);
        plist->ask_first_section()->set_algorithm_version(c.version);
        PLIST_row* row = AddRow(NULL_TAG, true);
        // The row has no section to ask for until the parts list has been laid out, so the rebuild
        // must come before ask_section.
        Rebuild(plist, 0x5F);
        Orvik::TABNOT_section* section = row->ask_section();
        ASSERT_NE(section, nullptr);
        Orvik::Math::Point3 a, b;
        ASSERT_TRUE(row->ask_strike_line(section, TRIVEX_identity_matrix(), &a, &b));
        Orvik::Math::Point3 bl, br;
        row->ask_gline_endpoints(section, bl, br);
        double corners[12];
        TABNOT_section_ask_absolute_corners(section, corners);
        // A double border moves the row's edges inwards by its width, 1.0. With the corner at (0,
        // 0) and the bottom left point at (1, -9), leftX is (0 + 1 + 1) / 2 = 1 and midY is (0 - 1
        // - 9) / 2 = -5. The line then starts at x = 1 - 2 = -1, before any shift.
        const double inset = c.doubleBorder ? 1.0 : 0.0;
        const Orvik::Math::Point3 n = section->ask_normalized_origin();
        // From version 51 on the end points are relative to the section's normalized origin;
        // before that they are absolute.
        const double shiftX = c.version >= 51 ? n.x : 0.0;
        const double shiftY = c.version >= 51 ? n.y : 0.0;
        const double leftX = (corners[0] + inset + bl.x) / 2;
        const double rightX = (corners[3] - inset + br.x) / 2;
        const double midY = (corners[1] - inset + bl.y) / 2;
        // A quarter of the row height (8) beyond each end.
        EXPECT_NEAR(a.x, leftX - 2.0 - shiftX, 1e-6) << c.version << c.doubleBorder;
        EXPECT_NEAR(b.x, rightX + 2.0 - shiftX, 1e-6) << c.version << c.doubleBorder;
        EXPECT_NEAR(a.y, midY - shiftY, 1e-6) << c.version << c.doubleBorder;
        EXPECT_NEAR(b.y, midY - shiftY, 1e-6) << c.version << c.doubleBorder;
        // Each case takes its row out again, so the next one measures a row in a parts list of the
        // same size.
        plist->remove_row(row);
    }
}

}  // namespace
