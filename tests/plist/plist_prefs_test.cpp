/*
 * Checks where a parts list's preferences come from and how they are stored and read back.
 * Customer defaults and session settings are read when asked for or when a list is made, so tests
 * set them before calling MakeGeneric. From there a record goes through the parts list or the
 * module root, and each test reads it back into a second record to see what was really kept.
 * Column defaults, callback reasons and the symbol-following value are checked on their own.
 */
#include "hostrel/record.hpp"
#include "lusmere/pman.hpp"
#include "molvane/view_dependency.hpp"
#include "oskaline/rtenv.hpp"
#include "peldrin/occurrence.hpp"
#include "plist/plist_fixture.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/plist_general_col.hpp"
#include "table/no/ind/plist_root.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/error.hpp"

namespace {

using Orvik::Table::PartsList::HeldPrefs;

// Takes no ownership: callers that create a text keep it in a holder that frees it.
std::string Utf8(const TEXT_s* text) { return TEXT_convert_to_utf8(text); }

class PlistPrefsTest : public PlistTest::PlistFixture {};

// Sets seven keys and reads the whole record, so the remaining values, such as the increment of 1
// and the suffix " (REF)", show what applies when a key is not set here.
TEST_F(PlistPrefsTest, CustomerDefaultsReadTheKeyTable) {
    cdUI_set_default_for_test("Drafting_plistCalloutType", CDUI_OPTION, 3);
    cdUI_set_default_for_test("Drafting_plistCalloutLeaderPlacement", CDUI_OPTION, 2);
    cdUI_set_default_for_test("Drafting_plistMainSymbolText", "plist_callout_and_quantity");
    cdUI_set_default_for_test("Drafting_plistReferenceSymbolText", "Ref");
    cdUI_set_default_for_test("Drafting_plistLettersToSkip", "I,O");
    cdUI_set_default_for_test("Drafting_plistCreateNewRowsAsLocked", CDUI_OPTION,
                              2);  // only 1 is true
    cdUI_set_default_for_test("Drafting_plistSortOnUpdate", CDUI_OPTION, 1);
    HeldPrefs prefs;
    PLIST_ask_customer_defaults(&prefs.record);
    const PLIST_prefs_s& p = prefs.record;
    EXPECT_EQ(p.symbol_type, 3);
    EXPECT_EQ(p.symbol_leader_type, 2);
    EXPECT_EQ(Utf8(p.initial_callout), "1");
    EXPECT_EQ(p.callout_increment, 1);
    // The keyword given above is turned into symbol text, whereas "Ref" is no keyword and comes
    // through unchanged.
    EXPECT_EQ(Utf8(p.main_symbol_text), "$~C\n$~Q");
    EXPECT_EQ(Utf8(p.ref_symbol_text), "Ref");
    EXPECT_EQ(Utf8(p.letters_to_skip), "I,O");
    EXPECT_EQ(p.grow_direction, 2);
    EXPECT_EQ(p.ldr_method, 1);
    EXPECT_FALSE(p.create_new_rows_as_locked);
    EXPECT_TRUE(p.allow_manual_rows);
    EXPECT_TRUE(p.auto_update);
    EXPECT_TRUE(p.sort_on_update);
    EXPECT_FALSE(p.highlight_manual_text);  // missing key: zero
    EXPECT_EQ(Utf8(p.callout_suffix), " (REF)");
    EXPECT_FALSE(p.is_protected);
    EXPECT_EQ(p.routing.is_routing_bom, 0);
}

TEST_F(PlistPrefsTest, SymbolTextKeywords) {
    struct Case {
        const char* value;
        const char* text;
    };
    // Keywords match in upper, lower or mixed case. Anything else is taken as the symbol text
    // itself.
    const Case cases[] = {{"PLIST_NO_SYMBOL_TEXT", ""},
                          {"plist_callout", "$~C"},
                          {"PLIST_CALLOUT_AND_QUANTITY", "$~C\n$~Q"},
                          {"Plist_Part_Name", "<W$=@$PART_NAME>"},
                          {"My Text", "My Text"}};
    for (const Case& c : cases) {
        // The function hands over a new text, which the holder frees on each turn.
        TEXT_owned_t text(PLIST_keyword_to_symbol_text(c.value));
        EXPECT_EQ(Utf8(text.get()), c.text) << c.value;
    }
}

TEST_F(PlistPrefsTest, RoutingDefaults) {
    PLIST_routing_bom_prefs_s routing{};
    // Set beforehand to a value other than zero, so that a call which cleared or rewrote the flag
    // would be noticed.
    routing.is_routing_bom = 1;
    PLIST_routing_bom_ask_customer_defaults(&routing);
    EXPECT_EQ(routing.is_routing_bom, 1);  // left as it was
    EXPECT_EQ(routing.report_count_of_stock_pieces, 1);
    EXPECT_EQ(routing.stock_length, 0);

    PMAN_set_int_for_test("RTE_BomDetailLevel", 0);
    PMAN_set_int_for_test("RTE_BomStockLength", 1);
    PMAN_set_logical_for_test("RTE_BomIncludeGaskets", true);
    PLIST_routing_bom_ask_customer_defaults(&routing);
    EXPECT_EQ(routing.stock_length, 0);  // detail level 0 forces it
    EXPECT_TRUE(routing.include_gaskets);
    // A detail level of 7 is read as 1. The stock length of 1 set earlier then shows through, so
    // level 0 overrode the answer without changing the stored preference.
    PMAN_set_int_for_test("RTE_BomDetailLevel", 7);
    PLIST_routing_bom_ask_customer_defaults(&routing);
    EXPECT_EQ(routing.detail_level, 1);
    EXPECT_EQ(routing.stock_length, 1);
    PLIST_routing_bom_ask_customer_defaults(nullptr);  // nothing happens
}

TEST_F(PlistPrefsTest, NewGenericPartsList) {
    int created = 0;
    CALLBACK_add_function(
        PLIST_ask_callback_reason(PLIST_post_create_reason),
        [](int, void*, void* count) { return ++*static_cast<int*>(count), 0; }, &created);
    Orvik::PLIST* plist = MakeGeneric();
    EXPECT_EQ(created, 1);
    // The column count must hold before the loop indexes three columns, hence the assertion that
    // stops the test.
    ASSERT_EQ(plist->ask_nm_cols(), 3);
    ASSERT_EQ(plist->ask_nm_header_rows(), 1);
    EXPECT_EQ(plist->ask_nm_sections(), 1);
    EXPECT_EQ(plist->ask_nm_rows(), 0);
    EXPECT_DOUBLE_EQ(plist->ask_horiz_border_space_factor(), 0.5);
    EXPECT_DOUBLE_EQ(plist->ask_vert_border_space_factor(), 0.5);
    const char* titles[] = {"PC NO", "PART NAME", "QTY"};
    const char* defaults[] = {"$~C", "<W$=@$PART_NAME>", "$~Q"};
    const double widths[] = {20, 40, 20};
    // Just the part name is a key: rows are told apart by name, not by number or quantity.
    const bool keys[] = {false, true, false};
    for (int j = 0; j < 3; ++j) {
        auto* col = dynamic_cast<Orvik::PLIST_col*>(plist->ask_ith_col(j));
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->ask_default_string(), defaults[j]);
        EXPECT_DOUBLE_EQ(col->ask_width(), widths[j]);
        EXPECT_EQ(col->is_key_column(), keys[j]);
        EXPECT_EQ(col->ask_sort_data().sort_direction, 1);
        TEXT_owned_t title(plist->ask_ith_header_row(0)->ask_ith_cell(j)->ask_cell_text());
        EXPECT_EQ(Utf8(title.get()), titles[j]);
    }
    EXPECT_NE(dynamic_cast<Orvik::PLIST_callout_col*>(plist->ask_ith_col(0)), nullptr);
    EXPECT_NE(dynamic_cast<Orvik::PLIST_qty_col*>(plist->ask_ith_col(2)), nullptr);
    Orvik::Table::PartsList::HeldColPrefs callout;
    static_cast<Orvik::PLIST_col*>(plist->ask_ith_col(0))->ask_prefs(&callout.record);
    EXPECT_EQ(callout.record.cell_prefs.format, 3);
    // The header cell takes its format from the column, so both read 3.
    EXPECT_EQ(plist->ask_ith_header_row(0)->ask_ith_cell(0)->att_format(), 3);
    // The parts list, its columns and its cells are drawn wherever the parts list is.
    Occurrence(root, "BOLT");
    Rebuild(plist);
    // The list started without rows; the one occurrence gives exactly one, and its name cell is
    // examined next.
    ASSERT_EQ(plist->ask_nm_rows(), 1);
    const auto* cell =
        dynamic_cast<const Orvik::PLIST_cell*>(plist->ask_ith_row(0)->ask_ith_cell(1));
    ASSERT_NE(cell, nullptr);
    // The cell can be found by its own name, starting from itself.
    EXPECT_EQ(cell->GetNamedObject(cell->GetName()), cell->GetTag());
    // One parts list, one body cell and the three columns stand for all kinds of pieces that have
    // to be displayed alike.
    std::vector<Tag> pieces{plist->GetTag(), cell->GetTag()};
    for (int j = 0; j < 3; ++j) pieces.push_back(plist->ask_ith_col(j)->GetTag());
    for (const Tag piece : pieces) {
        EXPECT_EQ(RM_ask_display_record(piece).mode, 5) << piece;
        EXPECT_FALSE(ES_VDG_ask_display_bit(piece)) << piece;
        EXPECT_TRUE(OCC_is_made_occurrenced(piece)) << piece;
    }
}

TEST_F(PlistPrefsTest, PdmManagedCalloutColumnReadsTheCalloutAttribute) {
    // Must come before MakeGeneric, because the callout column gets its default text on creation.
    // Unmanaged, the same column reads "$~C".
    RTENV_set_ztmanager_active_for_test(true);
    Orvik::PLIST* plist = MakeGeneric();
    EXPECT_EQ(static_cast<Orvik::PLIST_col*>(plist->ask_ith_col(0))->ask_default_string(),
              "<W$=@CALLOUT>");
}

TEST_F(PlistPrefsTest, MasterModelFromTheAssembly) {
    struct Case {
        int choice;
        bool oneSubassembly;
        bool masterModel;
    };
    // Choice 0 gives false even over a single subassembly and 1 gives true even without one, so
    // neither looks at the structure. Choice 2 decides by it.
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, true, true}, {2, false, false}};
    for (const Case& c : cases) {
        Orvik::Host::ResetSession();
        SetUp();
        PMAN_set_int_for_test("Drafting_plistMasterModel", c.choice);
        const Tag top = Occurrence(root, "TOP");
        // Either TOP is the root's only child and holds LEAF, or TOP and LEAF are both leaves
        // under the root.
        Occurrence(c.oneSubassembly ? top : root, "LEAF");
        bool master = false;
        // Null is passed for the settings that are not wanted.
        MakeGeneric()->ask_traversal_settings(nullptr, &master, nullptr, nullptr);
        EXPECT_EQ(master, c.masterModel) << c.choice << " " << c.oneSubassembly;
    }
}

// A null record means going back to defaults: the increment falls from 5 to 1, but the routing
// flag set before stays on.
TEST_F(PlistPrefsTest, SetPrefsNullStoresTheRootsDefaultsAndLeavesTheRoutingFlag) {
    Orvik::PLIST* plist = MakeGeneric();
    plist->SetRoutingBom(true);
    HeldPrefs changed;
    plist->ask_prefs(&changed.record);
    changed.record.callout_increment = 5;
    plist->set_prefs(&changed.record);
    plist->set_prefs(nullptr);
    HeldPrefs now;
    plist->ask_prefs(&now.record);
    EXPECT_EQ(now.record.callout_increment, 1);
    EXPECT_TRUE(plist->IsRoutingBom());
}

TEST_F(PlistPrefsTest, RoutingFlagsAnswerAsBits) {
    Orvik::PLIST* plist = MakeGeneric();
    plist->SetRoutingBom(true);
    plist->SetRoutingBomStockLengthPreference(1);
    // Unlike the customer defaults, where 7 becomes 1, a level of 2 set here reads back as 0.
    plist->SetRoutingBomDetailLevelPreference(2);  // only 1 sets the bit
    HeldPrefs prefs;
    plist->ask_prefs(&prefs.record);
    const PLIST_routing_bom_prefs_s& r = prefs.record.routing;
    EXPECT_EQ(r.is_routing_bom, 1);
    EXPECT_EQ(r.stock_length, 1);
    // One sum checks that the three remaining numbers are all zero.
    EXPECT_EQ(r.detail_level + r.report_count_of_stock_pieces + r.fabrication_numbering, 0);
    EXPECT_FALSE(r.include_components || r.include_gaskets || r.include_stock ||
                 r.include_overstock || r.include_wire_stock);
}

TEST_F(PlistPrefsTest, OnlyTheRootTurnsABadLeaderTypeIntoZero) {
    Orvik::PLIST* plist = MakeGeneric();
    HeldPrefs prefs;
    plist->ask_prefs(&prefs.record);
    prefs.record.symbol_leader_type = 5;
    plist->set_prefs(&prefs.record);
    HeldPrefs stored;
    plist->ask_prefs(&stored.record);
    // The parts list keeps the 5 as given; the same record passed to the root below comes back
    // with 0.
    EXPECT_EQ(stored.record.symbol_leader_type, 5);

    Orvik::PLIST_root* root = PLIST_ask_module_root();
    ASSERT_NE(root, nullptr);
    // Asking twice gives the same root rather than a second one.
    EXPECT_EQ(root, PLIST_ask_module_root());
    root->set_plist_prefs(&prefs.record);
    HeldPrefs fromRoot;
    root->ask_plist_prefs(&fromRoot.record);
    EXPECT_EQ(fromRoot.record.symbol_leader_type, 0);
    // Getting the root and storing preferences in it must not leave the assembly marked as
    // modified.
    EXPECT_FALSE(PART_ask_transient_mod(assembly));
}

TEST_F(PlistPrefsTest, RefusedSectionPrefsChangeNothing) {
    Orvik::PLIST* plist = MakeGeneric();
    HeldPrefs prefs;
    plist->ask_prefs(&prefs.record);
    // A valid change in the same record as the bad height. If values were stored before the
    // section is checked, this 9 would be left behind.
    prefs.record.callout_increment = 9;
    prefs.record.section.max_height = -5.0;  // below the range of the section's maximum height
    const std::size_t texts = TEXT_ask_nm_live_texts();
    EXPECT_THROW(plist->set_prefs(&prefs.record), Orvik::Error::Exception);
    HeldPrefs stored;
    plist->ask_prefs(&stored.record);
    EXPECT_EQ(stored.record.callout_increment, 1);
    // By now the second record holds texts of its own, so the count may rise by up to 12; a larger
    // rise would point to texts left over from the refused call.
    EXPECT_GE(texts + 12, TEXT_ask_nm_live_texts());
}

TEST_F(PlistPrefsTest, ColumnDefaultsAreCopies) {
    PLIST_col_prefs_s given{};
    given.is_key_field = true;
    given.default_text = TEXT_create("abc");
    PLIST_col_set_default_prefs(&given);
    // Freed before the defaults are read, so "abc" can come back only if the defaults hold their
    // own copy.
    TEXT_free(given.default_text);
    given.default_text = nullptr;
    Orvik::Table::PartsList::HeldColPrefs asked;
    PLIST_col_ask_default_prefs(&asked.record);
    EXPECT_TRUE(asked.record.is_key_field);
    EXPECT_EQ(Utf8(asked.record.default_text), "abc");
    // Puts blank defaults back, so that the "abc" column text does not reach anything made
    // afterwards.
    PLIST_col_prefs_s none{};
    PLIST_col_set_default_prefs(&none);
}

TEST_F(PlistPrefsTest, CallbackReasonsAnswerZeroOutOfRange) {
    EXPECT_NE(PLIST_ask_callback_reason(PLIST_post_hide_reason), 0);
    EXPECT_EQ(PLIST_ask_callback_reason(0), 0);
    // The two bad reasons are asked at both checking levels and answer 0 each time; the level
    // affects just whether an assertion is recorded.
    for (const int level : {0, 1}) {
        MACH__checking_level = level;
        EXPECT_EQ(PLIST_ask_callback_reason(14), 0);
        EXPECT_EQ(PLIST_ask_callback_reason(-1), 0);
    }
    // The level is a global, so it is put back to 0 before leaving.
    MACH__checking_level = 0;
    // Four bad calls in the loop, but two assertions: the checking level matters.
    EXPECT_EQ(Orvik::Host::Recorded().assertions.size(), 2u);
    EXPECT_NE(PLIST_create_reason, 0);
}

TEST_F(PlistPrefsTest, SymbolsFollowThePartsListUnlessTheValueSaysOff) {
    using Orvik::Table::PartsList::SymbolsFollowPlist;
    EXPECT_TRUE(SymbolsFollowPlist(nullptr));
    // Spelling counts here: "FALSE" is not among the values that switch following off, although
    // "OFF" is.
    for (const char* off : {"0", "off", "Off", "OFF", "false", "False"})
        EXPECT_FALSE(SymbolsFollowPlist(off)) << off;
    for (const char* on : {"FALSE", "no", "1", ""}) EXPECT_TRUE(SymbolsFollowPlist(on)) << on;
}

}  // namespace
