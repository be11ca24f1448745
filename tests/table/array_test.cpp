// Rows and columns as ordered lists of cells.
#include <gtest/gtest.h>

#include <algorithm>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"

using namespace Orvik;

namespace {

// Checks that a row or column keeps its cells as an ordered list of tags through insertion,
// removal and replacement, and that it finds its parent and compares by index. Each test starts
// from the fixture's new row and three loose cells, edits the list and reads it back in order
// through Items. The validity test instead puts a column into a part of its own and looks at the
// check messages the host recorded, so the part's loaded state must be set before each check.
template <class T>
T* Make() {
    return T::TaggedObjectFromTag(OM_create_object(T::ThisClassId));
}

std::vector<Tag> Items(const TABNOT_array* array) { return array->att_items().ToVector(); }

}  // namespace

class CellArrayTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        row = Make<TABNOT_row>();
        a = Make<TABNOT_cell>();
        b = Make<TABNOT_cell>();
        c = Make<TABNOT_cell>();
    }
    TABNOT_row* row = nullptr;
    TABNOT_cell* a = nullptr;
    TABNOT_cell* b = nullptr;
    TABNOT_cell* c = nullptr;
};

TEST_F(CellArrayTest, InsertAppendsOrMovesLaterItemsOn) {
    // Position -1 appends; a position inside the list pushes what stands there one place on. With
    // a and b held, c at 0 gives c, a, b.
    row->insert_item(-1, a);
    EXPECT_EQ(Items(row), std::vector<Tag>{a->GetTag()});
    row->insert_item(-1, b);
    row->insert_item(0, c);
    EXPECT_EQ(Items(row), (std::vector<Tag>{c->GetTag(), a->GetTag(), b->GetTag()}));
    EXPECT_EQ(row->ask_ith_item(1), a);
    // With three cells held, 4 would leave a gap after the last one, so it is refused.
    EXPECT_THROW(row->insert_item(4, a), Error::Exception);
}

TEST_F(CellArrayTest, RemoveRefusesPositionsOutsideTheListAtEveryLevel) {
    row->insert_item(-1, a);
    row->insert_item(-1, b);
    // The range check must not depend on the checking level. With two cells held, -1 and 2 are the
    // nearest positions outside the list, and -1 does not mean the last one here as it does for
    // insertion.
    for (int level : {0, 1}) {
        MACH__checking_level = level;
        for (int position : {-1, 2}) {
            try {
                row->remove_item(position);
                ADD_FAILURE() << "position " << position << " accepted";
            } catch (const Error::Exception& error) {
                EXPECT_EQ(error.askCode(), Error::OM_ERR_INDEX_OUT_OF_RANGE);
            }
        }
    }
    EXPECT_EQ(row->ask_nm_items(), 2) << "a refused removal changes nothing";
    EXPECT_EQ(row->remove_item(0), a);
    EXPECT_EQ(Items(row), std::vector<Tag>{b->GetTag()});
    EXPECT_THROW(row->ask_ith_item(1), Error::Exception);
}

TEST_F(CellArrayTest, ReplaceTakesTheFirstSlotOnly) {
    row->insert_item(-1, a);
    row->insert_item(-1, b);
    row->insert_item(-1, a);
    // Cell a stands at 0 and 2, and only the one at 0 gives way to c.
    row->replace_item(a, c);
    EXPECT_EQ(Items(row), (std::vector<Tag>{c->GetTag(), b->GetTag(), a->GetTag()}));
    // A cell that is not in the list replaces nothing and raises nothing.
    row->replace_item(Make<TABNOT_cell>(), a);
    EXPECT_EQ(Items(row), (std::vector<Tag>{c->GetTag(), b->GetTag(), a->GetTag()}));
}

TEST_F(CellArrayTest, ParentIndexAndComparison) {
    auto* table = Make<TABNOT>();
    auto* other = Make<TABNOT_row>();
    EXPECT_EQ(row->ask_parent(TABNOTClassId), nullptr);
    // The parent comes from the table's reference to the row, so there is none before this
    // insertion.
    table->insert_rows(0, row->GetTag());
    EXPECT_EQ(row->ask_parent(TABNOTClassId), table);
    row->set_index(3);
    other->set_index(1);
    // Index 3 against 1 gives 2, the difference and not just a sign.
    EXPECT_EQ(row->compare(other), 2);
    EXPECT_TRUE(row->can_copy());
}

TEST_F(CellArrayTest, ValidityWantsCellsOnceThePartIsLoaded) {
    const Tag part = PART_create_part("valid", 1);
    CONTEXT_set_work_part(part);
    auto* col = Make<TABNOT_col>();
    auto* cell = Make<TABNOT_cell>();
    col->insert_item(-1, cell);
    col->insert_items(1, Make<TABNOT_row>()->GetTag());  // not a cell
    // While the part is only partly loaded, the foreign item at position 1 must go unreported; the
    // same list is then checked again once loaded.
    PART_set_fully_loaded(part, false);
    col->check_validity();
    EXPECT_TRUE(Host::Recorded().checkMessages.empty());
    PART_set_fully_loaded(part, true);
    col->check_validity();
    // The column reports its own findings (no table, no section) beside the array's.
    const auto& messages = Host::Recorded().checkMessages;
    const auto found = std::find_if(messages.begin(), messages.end(), [](const auto& message) {
        return message.text == "Items must be subclass of TABNOT_cell.";
    });
    ASSERT_NE(found, messages.end());
    EXPECT_EQ(found->severity, 5);
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [&](const auto& message) { return message.text == found->text; }),
              1);
}
