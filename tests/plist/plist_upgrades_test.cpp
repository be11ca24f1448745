// Parts lists of earlier releases of the current class: old link lists of symbols and views
// become arrays, the old part-name token is replaced, the old lists go, and under the PDM manager
// quantity cells take their column's automatic text.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "hostrel/entity.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/part_upgrade.hpp"
#include "hostrel/update.hpp"
#include "molvane/view.hpp"
#include "orlith/id_symbol.hpp"
#include "oskaline/rtenv.hpp"
#include "plist/plist_fixture.hpp"
#include "table/no/ind/plist_upgrades.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "zentrak/error.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/om_link_list.hpp"

using namespace Orvik;

namespace {

// A null text reads as "<null>", so a failed comparison tells a missing text from an empty one,
// which reads as "".
std::string Text(const TEXT_s* text) { return text ? TEXT_convert_to_utf8(text) : "<null>"; }

std::string CellText(const TABNOT_cell* cell) {
    const TEXT_owned_t text(cell->ask_cell_text());
    return Text(text.get());
}

void SetCellText(TABNOT_cell* cell, const char* value) {
    const TEXT_owned_t text(TEXT_create(value));
    cell->set_cell_text(text.get());
}

// The text is copied into the returned string while the preferences record still exists, so the
// result does not depend on the record's lifetime.
std::string DefaultText(const PLIST_col* col) {
    Table::PartsList::HeldColPrefs prefs;
    col->ask_prefs(&prefs.record);
    return Text(prefs.record.default_text);
}

// Reads the whole record, swaps the one text and writes the record back, so the column's other
// preferences are passed on as they were read. The old text is freed first because the assignment
// overwrites the record's only pointer to it.
void SetDefaultText(PLIST_col* col, const char* value) {
    Table::PartsList::HeldColPrefs prefs;
    col->ask_prefs(&prefs.record);
    TEXT_free(prefs.record.default_text);
    prefs.record.default_text = TEXT_create(value);
    col->set_prefs(&prefs.record);
}

// Walks the list from cursor 0 until OM_next_link reports no further link. Links come back in list
// order and repeats are kept: a list holding a, b, b gives three tags. Order and repeats are both
// compared by the tests below.
std::vector<Tag> Links(const OM::Object* object, const OM::AttributeId& id) {
    std::vector<Tag> links;
    int cursor = 0;
    Tag link = NULL_TAG;
    while (OM::OM_next_link(object, id, &cursor, &link)) links.push_back(link);
    return links;
}

class PlistUpgradeTest : public PlistTest::PlistFixture {
protected:
    // The two occurrences give the list its two rows, and the tests index rows 0 and 1 on that
    // ground. The layer is set to 1 because the conversions treat layer 0 differently:
    // PLIST_convert_to_qj4 empties the symbols there, and PLIST_convert_to_qj6 under the manager
    // logs the list for deletion.
    void SetUp() override {
        PlistFixture::SetUp();
        Occurrence(root, "BOLT");
        Occurrence(root, "NUT");
        plist = MakeGeneric();
        Rebuild(plist);
        ASSERT_EQ(plist->ask_nm_rows(), 2);
        ES_set_object_layer(plist->GetTag(), 1);
    }
    void TearDown() override {
        // The manager flag is set through a free function and does not belong to the fixture, so
        // it is reset here even when a test ends early. Otherwise a later test could run its
        // conversions under the manager.
        RTENV_set_ztmanager_active_for_test(false);
        PlistFixture::TearDown();
    }
    // The scope makes the assembly the part in which the symbol is created, and it ends with the
    // call. The symbol has no link to a row yet; the caller adds that.
    Tag Symbol() {
        const OM::CreationPartScope scope(assembly);
        return OM_create_object(Annot::CircleIdSymbolClassId);
    }
    PLIST_row* Row(int i) const { return dynamic_cast<PLIST_row*>(plist->ask_ith_row(i)); }
    PLIST_col* Col(int j) const { return dynamic_cast<PLIST_col*>(plist->ask_ith_col(j)); }
    // Row 0 as an earlier release stored it: its symbols only in the old lists.
    void StoreOldSymbols(const std::vector<Tag>& main, const std::vector<Tag>& reference) {
        PLIST_row* row = Row(0);
        // Both arrays are emptied first, so a symbol found in them after a conversion must have
        // come from the old lists. Tests that also want a symbol in the arrays have to add it
        // after this call.
        row->remove_all_symbols(true, true);
        for (Tag symbol : main) OM::OM_add_link(row, PLIST_row::obsolete_main_symbolsAttId, symbol);
        for (Tag symbol : reference)
            OM::OM_add_link(row, PLIST_row::obsolete_reference_symbolsAttId, symbol);
    }

    // Set in SetUp. After the list has been deleted and brought back by undo, look it up again by
    // its tag rather than through this pointer.
    PLIST* plist = nullptr;
};

TEST_F(PlistUpgradeTest, OldSymbolListsBecomeArraysInLinkOrder) {
    const std::vector<Tag> main{Symbol(), Symbol(), Symbol()};
    const std::vector<Tag> reference{Symbol()};
    StoreOldSymbols(main, reference);
    Row(1)->remove_all_symbols(true, true);
    Row(1)->add_symbol(true, Symbol());  // a row without the old lists: its arrays emptied

    PLIST_convert_to_qj3();

    // The two flags of ask_symbols choose main and reference symbols in that order; with both true
    // it returns the two kinds together, as the emptiness check on row 1 uses it.
    EXPECT_EQ(Row(0)->ask_symbols(true, false), main);
    EXPECT_EQ(Row(0)->ask_symbols(false, true), reference);
    EXPECT_FALSE(OM::OM_is_opt_att_present(Row(0), PLIST_row::obsolete_main_symbolsAttId));
    EXPECT_FALSE(OM::OM_is_opt_att_present(Row(0), PLIST_row::obsolete_reference_symbolsAttId));
    EXPECT_TRUE(Row(1)->ask_symbols(true, true).empty());
    for (Tag symbol : main)
        EXPECT_EQ(OM::OM_ask_referrers(symbol), std::vector<Tag>{Row(0)->GetTag()})
            << "one reference, from the array";
}

// The old lists lie beside their object, not in it: undo takes them back with its other values,
// a deleted object keeps them for the undo of its deletion, and a symbol deleted leaves them.
TEST_F(PlistUpgradeTest, OldLinkListsFollowTheirObjectThroughUndo) {
    const std::vector<Tag> main{Symbol(), Symbol()};
    // The mark precedes the storing, so the undo has to take away the list attribute itself and
    // not just its links.
    const int mark = OM::OM_UNDO_set_mark();
    StoreOldSymbols(main, {});
    EXPECT_EQ(Links(Row(0), PLIST_row::obsolete_main_symbolsAttId), main);
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_FALSE(OM::OM_is_opt_att_present(Row(0), PLIST_row::obsolete_main_symbolsAttId));

    StoreOldSymbols(main, {});
    // Deleting the first of two symbols must drop just its own link: the list goes from two
    // entries to one, and the second symbol remains.
    OM_delete_object(main[0]);
    EXPECT_EQ(Links(Row(0), PLIST_row::obsolete_main_symbolsAttId), std::vector<Tag>{main[1]});

    const Tag front = VIEW_create_for_test(assembly, "FRONT");
    OM::OM_add_link(plist, PLIST::obsolete_viewsAttId, front);
    // The tag is read before the deletion because it is what identifies the object afterwards; the
    // pointer is fetched anew from it once the undo is done.
    const Tag tag = plist->GetTag();
    const int deleted = OM::OM_UNDO_set_mark();
    OM_delete_object(tag);
    OM::OM_UNDO_undo_to_mark(deleted);
    EXPECT_EQ(Links(TAG_ask_pointer_of_tag(tag), PLIST::obsolete_viewsAttId),
              std::vector<Tag>{front});
}

TEST_F(PlistUpgradeTest, OnlyViewsOfTheOldViewListAreKept) {
    const Tag front = VIEW_create_for_test(assembly, "FRONT");
    const Tag top = VIEW_create_for_test(assembly, "TOP");
    OM::OM_add_link(plist, PLIST::obsolete_viewsAttId, front);
    // The symbol sits between the two views, so the result shows both that it is filtered out and
    // that the views around it keep their order. The count of 3 below confirms that the old list
    // itself accepted it, which leaves the filtering to the conversion.
    OM::OM_add_link(plist, PLIST::obsolete_viewsAttId, Symbol());
    OM::OM_add_link(plist, PLIST::obsolete_viewsAttId, top);
    EXPECT_EQ(OM::OM_ask_link_count(plist, PLIST::obsolete_viewsAttId), 3);

    PLIST_convert_to_qj3();

    EXPECT_EQ(plist->ask_views(), (std::vector<Tag>{front, top}));
    EXPECT_FALSE(OM::OM_is_opt_att_present(plist, PLIST::obsolete_viewsAttId));
}

TEST_F(PlistUpgradeTest, OnlyTheExactOldPartNameTokenIsReplaced) {
    // The token counts only when it is the entire text. "$=" is replaced, while "x$=" with a
    // leading character and "$= " with a trailing blank stay as they are, and an empty text stays
    // empty.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {{"$=", "<W$=@$PART_NAME>"}, {"x$=", "x$="}, {"$= ", "$= "}, {"", ""}};
    for (const auto& c : cases) {
        // Cell and column default are set anew on each pass, since the first pass leaves the
        // replacement token in both.
        SetCellText(Row(0)->ask_ith_cell(1), c.before);
        SetDefaultText(Col(1), c.before);
        PLIST_convert_to_qj3();
        EXPECT_EQ(CellText(Row(0)->ask_ith_cell(1)), c.after) << c.before;
        EXPECT_EQ(DefaultText(Col(1)), c.after) << c.before;
    }
}

TEST_F(PlistUpgradeTest, TheOldListsAreDroppedUnreadAndLayerZeroLosesItsSymbols) {
    for (const int layer : {0, 1}) {
        ES_set_object_layer(plist->GetTag(), layer);
        const Tag kept = Symbol();
        StoreOldSymbols({Symbol()}, {Symbol()});
        // Added after StoreOldSymbols, which would have emptied the array again. On layer 1 row 0
        // must end with exactly this symbol, although its old lists held two others: a conversion
        // that read them would give more.
        Row(0)->add_symbol(true, kept);
        Row(1)->add_symbol(false, Symbol());
        OM::OM_add_link(plist, PLIST::obsolete_viewsAttId, VIEW_create_for_test(assembly, "V"));

        PLIST_convert_to_qj4();

        EXPECT_FALSE(OM::OM_is_opt_att_present(Row(0), PLIST_row::obsolete_main_symbolsAttId));
        EXPECT_FALSE(OM::OM_is_opt_att_present(Row(0), PLIST_row::obsolete_reference_symbolsAttId));
        EXPECT_FALSE(OM::OM_is_opt_att_present(plist, PLIST::obsolete_viewsAttId));
        EXPECT_TRUE(plist->ask_views().empty()) << "the old views are not read";
        if (layer == 0) {
            EXPECT_TRUE(Row(0)->ask_symbols(true, true).empty());
            EXPECT_TRUE(Row(1)->ask_symbols(true, true).empty());
        } else {
            EXPECT_EQ(Row(0)->ask_symbols(true, false), std::vector<Tag>{kept});
            // StoreOldSymbols does not reset row 1, but the layer 0 pass has emptied it, so the
            // symbol added in this pass is the only one.
            EXPECT_EQ(Row(1)->ask_symbols(false, true).size(), 1u);
        }
    }
}

TEST_F(PlistUpgradeTest, QuantityCellsOfAutomaticRowsTakeTheAutomaticTextUnderThePdmManager) {
    PLIST_col* quantity = Col(2);
    ASSERT_NE(dynamic_cast<PLIST_qty_col*>(quantity), nullptr);
    // Row 1 becomes the manual row and row 0 stays automatic, so one conversion shows both
    // treatments side by side.
    Row(1)->SetManual(true);
    // A default holding a token, such as "$~Q" or "<W@MATERIAL>", goes into the automatic cell as
    // it stands. The plain text "QTY" gives no automatic text, so the cell's "7" is replaced by an
    // empty text.
    const struct {
        const char* defaultText;
        const char* automatic;  // what the automatic row's cell holds after
    } cases[] = {{"$~Q", "$~Q"}, {"<W@MATERIAL>", "<W@MATERIAL>"}, {"QTY", ""}};
    for (const auto& c : cases) {
        SetDefaultText(quantity, c.defaultText);
        SetCellText(Row(0)->ask_ith_cell(2), "7");
        SetCellText(Row(1)->ask_ith_cell(2), "by hand");
        // Cleared after the edits above, so that a set flag later can be put down to the
        // conversion alone.
        plist->SetOutOfDateStatus(false);

        RTENV_set_ztmanager_active_for_test(false);
        PLIST_convert_to_qj6();
        EXPECT_EQ(CellText(Row(0)->ask_ith_cell(2)), "7") << "nothing outside the manager";
        EXPECT_FALSE(plist->GetOutOfDateStatus());

        RTENV_set_ztmanager_active_for_test(true);
        PLIST_convert_to_qj6();
        EXPECT_EQ(CellText(Row(0)->ask_ith_cell(2)), c.automatic) << c.defaultText;
        EXPECT_EQ(CellText(Row(1)->ask_ith_cell(2)), "by hand") << "a manual row keeps its text";
        EXPECT_TRUE(plist->GetOutOfDateStatus());
        EXPECT_FALSE(UPDATE_is_object_logged_for_delete(plist->GetTag()));
    }
}

TEST_F(PlistUpgradeTest, UnderThePdmManagerAPartsListOnLayerZeroIsDeleted) {
    ES_set_object_layer(plist->GetTag(), 0);
    RTENV_set_ztmanager_active_for_test(true);
    // The deletion is checked in the update log; no update runs here to carry it out.
    PLIST_convert_to_qj6();
    EXPECT_TRUE(UPDATE_is_object_logged_for_delete(plist->GetTag()));
}

TEST_F(PlistUpgradeTest, AFailingUpgradeLeavesThePartsListAsItWas) {
    const std::vector<Tag> main{Symbol(), Symbol()};
    StoreOldSymbols(main, {});
    // The second change lies in another row than the symbols, so a failure between the two would
    // show a half-converted list.
    SetCellText(Row(1)->ask_ith_cell(1), "$=");
    bool failed = false;
    // Fails the first store, then the second, and so on, until a conversion gets through. If it
    // made 12 stores, passes 1 to 12 would fail and pass 13 would succeed. Each failure must
    // restore the starting state, since the next pass begins from it. Should the bound of 200 be
    // reached without success, the final check on the array fails.
    for (std::uint64_t nth = 1; nth < 200; ++nth) {
        Host::ClearCallCounts();
        Host::InjectFault(Host::Service::AttributeSet, nth);
        try {
            PLIST_convert_to_qj3();
        } catch (const Error::Exception&) {
            failed = true;
            // The fault is switched off before the checks, so that they cannot run into it
            // themselves.
            Host::InjectFault(Host::Service::AttributeSet, 0);
            EXPECT_EQ(Links(Row(0), PLIST_row::obsolete_main_symbolsAttId), main) << nth;
            EXPECT_TRUE(Row(0)->ask_symbols(true, true).empty()) << nth;
            EXPECT_EQ(CellText(Row(1)->ask_ith_cell(1)), "$=") << nth;
            continue;
        }
        Host::InjectFault(Host::Service::AttributeSet, 0);
        break;
    }
    // Guards against a test that proves nothing: without one failure, the injected fault was not
    // reached.
    EXPECT_TRUE(failed);
    EXPECT_EQ(Row(0)->ask_symbols(true, false), main);
}

// A part of an earlier release, saved with its old lists, opens upgraded, updates and saves as
// a current one.
TEST_F(PlistUpgradeTest, AnOlderPartOpensUpgradedAndSavesAsCurrent) {
    const std::vector<Tag> main{Symbol(), Symbol()};
    StoreOldSymbols(main, {Symbol()});
    const Tag front = VIEW_create_for_test(assembly, "FRONT");
    OM::OM_add_link(plist, PLIST::obsolete_viewsAttId, front);
    SetCellText(Row(1)->ask_ith_cell(1), "$=");
    SetDefaultText(Col(1), "$=");
    std::ostringstream saved;
    PART_save_to_stream(assembly, saved);
    // Marks the saved part as one of release qj2 by extending its part line: part "ASSY" 7 would
    // become part "ASSY" 7 qj2. The assertion below makes sure that the pattern matched.
    const std::string old =
        std::regex_replace(saved.str(), std::regex("(\npart \"ASSY\" [0-9]+)\n"), "$1 qj2\n");
    ASSERT_TRUE(old != saved.str());
    PART_unload(assembly);

    // A link to no object of the file is refused, naming the list; nothing stays loaded.
    const std::string bad =
        std::regex_replace(old, std::regex("(\na [0-9]+ [0-9]+ FFFF0012 2) [0-9]+"), "$1 9999");
    // The pattern takes an attribute line with a count of 2, which fits the two main symbols, and
    // replaces its first link: values 31 32 would become 9999 32. A changed text shows that such a
    // line was found.
    ASSERT_TRUE(bad != old);
    std::istringstream badIn(bad);
    try {
        PART_load_from_stream(badIn);
        ADD_FAILURE() << "loaded";
    } catch (const Error::Exception& error) {
        EXPECT_NE(std::string(error.what()).find("obsolete_main_symbols"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(PART_find_by_name("ASSY"), NULL_TAG);
    // Cut at any line, the file is refused and nothing stays loaded.
    for (std::size_t end = old.find('\n'); end + 1 < old.size(); end = old.find('\n', end + 1)) {
        std::istringstream cut(old.substr(0, end + 1));
        EXPECT_THROW(PART_load_from_stream(cut), Error::Exception) << end;
        ASSERT_EQ(PART_find_by_name("ASSY"), NULL_TAG) << end;
    }
    // Failing at every store in turn: a failed upgrade unloads the part and says which one
    // failed; a failed load loads nothing.
    std::string upgradeFailure;
    // There is no upper bound: the loop ends with the first load that makes fewer stores than nth.
    // That part is unloaded again, so the load after the loop starts without it.
    for (std::uint64_t nth = 1;; ++nth) {
        Host::ClearCallCounts();
        Host::InjectFault(Host::Service::AttributeSet, nth);
        std::istringstream failing(old);
        try {
            const Tag done = PART_load_from_stream(failing);
            Host::InjectFault(Host::Service::AttributeSet, 0);
            PART_unload(done);
            break;
        } catch (const Error::Exception& error) {
            Host::InjectFault(Host::Service::AttributeSet, 0);
            // Failures while reading carry other codes and are passed over; the first upgrade
            // failure is kept, and its text must name the conversion.
            if (error.askCode() == PART_ERR_UPGRADE && upgradeFailure.empty())
                upgradeFailure = error.what();
        }
        ASSERT_EQ(PART_find_by_name("ASSY"), NULL_TAG) << nth;
    }
    EXPECT_NE(upgradeFailure.find("PLIST_convert_to_qj3"), std::string::npos) << upgradeFailure;

    std::istringstream in(old);
    const Tag part = PART_load_from_stream(in);
    auto* loaded = dynamic_cast<PLIST*>(
        TAG_ask_pointer_of_tag(OM::OM_ask_next_object_in_part(part, PLISTClassId, NULL_TAG)));
    ASSERT_NE(loaded, nullptr);
    auto* row = dynamic_cast<PLIST_row*>(loaded->ask_ith_row(0));
    EXPECT_EQ(row->ask_symbols(true, false).size(), 2u);
    EXPECT_EQ(row->ask_symbols(false, true).size(), 1u);
    EXPECT_FALSE(OM::OM_is_opt_att_present(row, PLIST_row::obsolete_main_symbolsAttId));
    EXPECT_EQ(loaded->ask_nm_views(), 1);
    EXPECT_EQ(CellText(loaded->ask_ith_row(1)->ask_ith_cell(1)), "<W$=@$PART_NAME>");

    UPDATE_do_update();
    std::ostringstream current;
    PART_save_to_stream(part, current);
    // The release mark must be gone; a saved part that still carried it would be upgraded again at
    // its next load.
    EXPECT_EQ(current.str().find(" qj2\n"), std::string::npos);
    PART_unload(part);
    std::istringstream again(current.str());
    const Tag reloaded = PART_load_from_stream(again);
    std::ostringstream resaved;
    PART_save_to_stream(reloaded, resaved);
    // Saving, loading and saving again must give the same text, so nothing is lost or added on the
    // way.
    EXPECT_EQ(resaved.str(), current.str());
}

TEST_F(PlistUpgradeTest, ADeletedObjectLeavesTheOldListWithoutItsLink) {
    const Tag first = Symbol();
    const Tag gone = Symbol();
    // The same symbol is linked twice, so its deletion has to remove both links and the undo has
    // to restore both in their places.
    StoreOldSymbols({first, gone, gone}, {});
    const int mark = OM::OM_UNDO_set_mark();
    OM_delete_object(gone);
    EXPECT_EQ(Links(Row(0), PLIST_row::obsolete_main_symbolsAttId), std::vector<Tag>{first});
    OM::OM_remove_all_links(Row(0), PLIST_row::obsolete_main_symbolsAttId);
    EXPECT_TRUE(OM::OM_is_opt_att_present(Row(0), PLIST_row::obsolete_main_symbolsAttId))
        << "emptied, not removed";
    EXPECT_TRUE(OM::OM_ask_referrers(first).empty());
    // One undo reverses both the emptying of the list and the deletion, since the mark was set
    // before either.
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(Links(Row(0), PLIST_row::obsolete_main_symbolsAttId),
              (std::vector<Tag>{first, gone, gone}));
    // Two links from the same row count as one referrer.
    EXPECT_EQ(OM::OM_ask_referrers(gone), std::vector<Tag>{Row(0)->GetTag()});
}

// The committed part of an earlier release: a parts list whose symbols and views are in the old
// lists and whose texts hold the old part-name token.
class OlderPartsListFileTest : public HostTest {
protected:
    // This fixture builds on HostTest and not on the parts list fixture, so it starts the two
    // modules itself before a part with their objects is loaded.
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
        PLIST_init_module();
    }
};

TEST_F(OlderPartsListFileTest, LoadsUpgradedUpdatesAndSavesAsCurrent) {
    std::ifstream file(GRIDMARK_TESTS_DIR "/legacy/parts/old_parts_list.part", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::istringstream in(text);
    const Tag part = PART_load_from_stream(in);
    // Finds a part's first parts list by starting the search from NULL_TAG; the result is null if
    // there is none. It takes the part as an argument because it also serves the reloaded part.
    const auto PartsList = [](Tag of) {
        return dynamic_cast<PLIST*>(
            TAG_ask_pointer_of_tag(OM::OM_ask_next_object_in_part(of, PLISTClassId, NULL_TAG)));
    };
    PLIST* plist = PartsList(part);
    ASSERT_NE(plist, nullptr);
    const auto* row = dynamic_cast<const PLIST_row*>(plist->ask_ith_row(0));
    EXPECT_EQ(row->ask_symbols(true, false).size(), 2u);
    EXPECT_EQ(row->ask_symbols(false, true).size(), 1u);
    EXPECT_EQ(plist->ask_nm_views(), 1);
    EXPECT_FALSE(OM::OM_is_opt_att_present(plist, PLIST::obsolete_viewsAttId));
    EXPECT_EQ(CellText(plist->ask_ith_row(1)->ask_ith_cell(1)), "<W$=@$PART_NAME>");
    EXPECT_EQ(DefaultText(dynamic_cast<PLIST_col*>(plist->ask_ith_col(1))), "<W$=@$PART_NAME>");

    UPDATE_do_update();
    EXPECT_EQ(PlistTest::Shown(plist).size(), 2u);
    std::ostringstream saved;
    PART_save_to_stream(part, saved);
    // The first part is unloaded before its saved text is loaded, and plist must not be used from
    // here on.
    PART_unload(part);
    std::istringstream again(saved.str());
    const Tag reloaded = PART_load_from_stream(again);
    for (int i = 0; i < PartsList(reloaded)->ask_nm_rows(); ++i)
        EXPECT_FALSE(OM::OM_is_opt_att_present(PartsList(reloaded)->ask_ith_row(i),
                                               PLIST_row::obsolete_main_symbolsAttId));
    std::ostringstream resaved;
    PART_save_to_stream(reloaded, resaved);
    EXPECT_EQ(resaved.str(), saved.str());
}

}  // namespace
