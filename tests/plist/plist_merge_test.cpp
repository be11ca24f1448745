// One parts list's content carried into another.
#include <gtest/gtest.h>

#include <string>

#include "plist_fixture.hpp"
#include "table/no/ind/plist_merge.hpp"
#include "zentrak/fault.hpp"

namespace {

using namespace Orvik;
using PlistTest::PlistFixture;
using PlistTest::Shown;

// Every test starts from the same two lists, already updated: a source with two rows and a target
// with one manual row. Failure and undo tests compare the target with that starting state.
class PlistMergeTest : public PlistFixture {
protected:
    // A source over BOLT and NUT, NUT's row locked and its occurrence gone, BOLT's name typed by
    // hand; a target with one manual row of its own.
    void SetUp() override {
        PlistFixture::SetUp();
        source = MakeGeneric();
        bolt = Occurrence(root, "BOLT");
        const Tag nut = Occurrence(root, "NUT");
        Rebuild(source);
        // The lock must be set while the occurrence still exists; the later update then keeps the
        // row although its member is gone.
        source->ask_row_of_member(nut)->set_lock(true);
        SetText(source->ask_row_of_member(bolt)->ask_ith_cell(1), "BOLT M8");
        OM_delete_object(nut);
        UPDATE_do_update();
        target = MakeGeneric();
        Rebuild(target);
        for (PLIST_row* row : target->ask_plist_rows()) {
            // The row leaves the parts list before its object is deleted, so the list never holds
            // a deleted row.
            target->remove_row(row);
            OM_delete_object(row->GetTag());
        }
        const OM::CreationPartScope scope(assembly);
        PLIST_row* manual = PLIST_rowFactory::manual_object(target->GetTag(), 8.0);
        target->add_row(-1, manual);
        SetText(manual->ask_ith_cell(1), "PAINT");
        UPDATE_do_update();
    }
    static void SetText(TABNOT_cell* cell, const char* text) {
        // Holds the created text until the call returns and then releases it.
        const TEXT_owned_t owned(TEXT_create(text));
        cell->set_cell_text(owned.get());
    }
    PLIST* source = nullptr;
    PLIST* target = nullptr;
    Tag bolt = NULL_TAG;
};

TEST_F(PlistMergeTest, TheTargetsManualRowsComeFirstThenTheSourceRowsWithTheirTexts) {
    const std::vector<std::string> before = Shown(source);
    // Each string reads callout, part name and quantity.
    ASSERT_EQ(before, (std::vector<std::string>{"1|NUT|1", "2|BOLT M8|1"}));
    PLIST_merge(source, target);
    const std::vector<std::string> merged = Shown(target);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0], "||") << "the template's manual row first";
    EXPECT_EQ(merged[1], "1|NUT|1") << "a locked row whose member is gone keeps its values";
    // Cutting at the first bar leaves the callout out of the comparison, so just the name and
    // quantity are checked.
    EXPECT_EQ(merged[2].substr(merged[2].find('|')), "|BOLT M8|1") << "a typed text is kept";
    const std::vector<PLIST_row*> rows = target->ask_plist_rows();
    EXPECT_TRUE(rows[0]->is_manual());
    EXPECT_TRUE(rows[1]->is_locked());
    EXPECT_EQ(rows[2]->ask_members(), (std::vector<Tag>{bolt}));
    EXPECT_EQ(Shown(source), before) << "the source is left as it is";
}

TEST_F(PlistMergeTest, SelectionsAreReplayed) {
    const Tag washer = Occurrence(root, "WASHER");
    source->remove_member(washer);
    target->add_member(Occurrence(root, "PIN"));
    PLIST_merge(source, target);
    // The target's own selection of PIN does not survive: the source's selections replace the
    // target's instead of joining them.
    EXPECT_TRUE(target->ask_selected_members().empty());
    EXPECT_EQ(target->ask_deselected_members(), (std::vector<Tag>{washer}));
}

TEST_F(PlistMergeTest, NullOrTheSameParsListChangesNothing) {
    const std::vector<std::string> before = Shown(source);
    PLIST_merge(source, source);
    PLIST_merge(nullptr, source);
    PLIST_merge(source, nullptr);
    EXPECT_EQ(Shown(source), before);
    // Two rows still, so merging a list into itself did not double its content.
    EXPECT_EQ(source->ask_nm_rows(), 2);
}

TEST_F(PlistMergeTest, AFailureHalfWayLeavesTheTargetAsItWas) {
    const std::vector<std::string> before = Shown(target);
    // Fails the merge at its 1st, 8th, 15th and so on attribute write, to hit different stages of
    // the work.
    for (std::uint64_t nth = 1; nth < 400; nth += 7) {
        SCOPED_TRACE(nth);
        // The fault is set by absolute call number, hence the current count plus nth.
        Host::InjectFault(Host::Service::AttributeSet,
                          Host::CallCount(Host::Service::AttributeSet) + nth);
        bool failed = false;
        try {
            PLIST_merge(source, target);
        } catch (const Error::Exception& e) {
            failed = true;
            // Reports the message of the error that left a changed row count, which the plain
            // checks below would not show.
            if (target->ask_nm_rows() != 1) ADD_FAILURE() << e.what();
        }
        // Switches the fault off before the target is read or the next round starts.
        Host::InjectFault(Host::Service::AttributeSet, 0);
        // The merge needed fewer writes than nth and went through, so the target is now changed
        // and the comparison below would no longer hold.
        if (!failed) break;
        EXPECT_EQ(Shown(target), before);
        EXPECT_EQ(target->ask_nm_rows(), 1);
    }
}

TEST_F(PlistMergeTest, UndoTakesTheMergeBackWhole) {
    const std::vector<std::string> before = Shown(target);
    const int mark = OM::OM_UNDO_set_mark();
    PLIST_merge(source, target);
    // One manual row plus two from the source; without this check an empty merge would pass the
    // undo test as well.
    ASSERT_EQ(target->ask_nm_rows(), 3);
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(target->ask_nm_rows(), 1);
    EXPECT_EQ(Shown(target), before);
}

}  // namespace
