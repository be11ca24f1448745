// Parts lists in the row sort: locked rows in place, children after their parents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plist/plist_fixture.hpp"
#include "table/no/ind/plist_services.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_sort.hpp"

namespace {

using namespace Orvik;

class PlistSortTest : public PlistTest::PlistFixture {
protected:
    void SetUp() override {
        PlistFixture::SetUp();
        // The names are created out of order, so a sort has something to do and an unsorted result
        // cannot pass by chance.
        for (const char* name : {"D", "B", "C", "A", "E"}) Occurrence(root, name);
        plist = MakeGeneric();
        Rebuild(plist);
        // The column that shows the component names is the key.
        for (int c = 0; c < plist->ask_nm_cols() && nameCol < 0; ++c)
            for (int r = 0; r < plist->ask_nm_rows(); ++r)
                if (PlistTest::EvalText(plist->ask_ith_row(r)->ask_ith_cell(c)) == "A") nameCol = c;
        // If no cell shows "A" the index is still -1, and the set-up must stop before using it for
        // a column.
        ASSERT_GE(nameCol, 0);
        plist->ask_ith_col(nameCol)->set_sort_data({1, 0});
    }
    // Names are read from the cells in the present row order, so calling this before and after a
    // sort shows what moved.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int r = 0; r < plist->ask_nm_rows(); ++r)
            names.push_back(PlistTest::EvalText(plist->ask_ith_row(r)->ask_ith_cell(nameCol)));
        return names;
    }
    std::vector<TABNOT_row*> Rows() const {
        std::vector<TABNOT_row*> rows;
        for (int r = 0; r < plist->ask_nm_rows(); ++r) rows.push_back(plist->ask_ith_row(r));
        return rows;
    }
    // Rows are found by the evaluated text of the key column; null comes back when no row shows
    // the name.
    PLIST_row* RowNamed(const std::string& name) const {
        for (int r = 0; r < plist->ask_nm_rows(); ++r)
            if (PlistTest::EvalText(plist->ask_ith_row(r)->ask_ith_cell(nameCol)) == name)
                return static_cast<PLIST_row*>(plist->ask_ith_row(r));
        return nullptr;
    }
    PLIST* plist = nullptr;
    int nameCol = -1;
};

TEST_F(PlistSortTest, LockedRowsKeepTheirPlacesAndChildrenFollowTheirParents) {
    std::vector<std::string> before = Names();
    PLIST_row* locked = static_cast<PLIST_row*>(plist->ask_ith_row(1));
    locked->set_lock(true);
    const std::string lockedName = before[1];
    std::vector<TABNOT_row*> rows = Rows();
    TABNOT_sort_rows(plist, static_cast<int>(rows.size()), rows.data());
    std::vector<std::string> after = Names();
    // The locked row stays at index 1 even if its name belongs elsewhere; only the other four are
    // put in order around it.
    EXPECT_EQ(after[1], lockedName);
    std::vector<std::string> others;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i != 1) others.push_back(after[i]);
    EXPECT_TRUE(std::is_sorted(others.begin(), others.end()));
    // The lock is taken off so that all five rows can move in the second sort.
    locked->set_lock(false);

    // "A" hangs under "D": it follows "D", whatever its own key says.
    RowNamed("A")->attach_to_parent(RowNamed("D"));
    // The first sort changed the order, so the row array is read again before it is passed on.
    rows = Rows();
    TABNOT_sort_rows(plist, static_cast<int>(rows.size()), rows.data());
    // By name alone A would come first. As a child of D it comes right after it, and the remaining
    // rows are sorted as usual.
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "D", "A", "E"}));
}

TEST_F(PlistSortTest, SortRowsOnlyWhenThePartsListSortsOnUpdate) {
    const std::vector<std::string> before = Names();
    plist->store_sort_on_update(false);
    // With the switch off this call leaves the rows untouched; the same call sorts them once it is
    // on.
    Table::Note::SortRows(plist);
    EXPECT_EQ(Names(), before);
    plist->store_sort_on_update(true);
    Table::Note::SortRows(plist);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST_F(PlistSortTest, VetoAndFixupAfterTransfer) {
    std::vector<TABNOT_row*> rows = Rows();
    static_cast<PLIST_row*>(rows[0])->set_lock(true);
    int count = static_cast<int>(rows.size());
    // The call takes locked rows out and lowers the count to match: five rows with one locked
    // leave four.
    PLIST_veto_rows_for_sort(&count, rows.data());
    EXPECT_EQ(count, static_cast<int>(Rows().size()) - 1);
    // A negative count must come back as 0 and not be used as a length.
    count = -3;
    PLIST_veto_rows_for_sort(&count, rows.data());
    EXPECT_EQ(count, 0);

    // A selected member is put in first, so the empty list after the fixup shows that it was
    // cleared.
    plist->insert_selected_members(0, RowNamed("B")->ask_members().front());
    PLIST_fixup_after_xfer(plist);
    EXPECT_TRUE(plist->ask_selected_members().empty());
    EXPECT_EQ(plist->ask_nm_views(), 0);
}

}  // namespace

namespace {

TEST_F(PlistSortTest, SymbolsMoveFromRowToRowByKind) {
    auto* from = static_cast<Orvik::PLIST_row*>(plist->ask_ith_row(0));
    auto* to = static_cast<Orvik::PLIST_row*>(plist->ask_ith_row(1));
    // Both rows are emptied first, so the lists compared at the end hold only the two symbols
    // added here.
    to->remove_all_symbols(true, true);
    from->remove_all_symbols(true, true);
    const Tag main = OM_create_object(Orvik::RM_displayable_entityClassId);
    const Tag reference = OM_create_object(Orvik::RM_displayable_entityClassId);
    from->add_symbol(true, main);
    from->add_symbol(false, reference);
    // Each symbol must land in the list of its own kind, and the source row must be left with
    // none.
    PLIST_row_transfer_symbols(from, to);
    EXPECT_TRUE(from->ask_symbols(true, true).empty());
    EXPECT_EQ(to->ask_symbols(true, false), std::vector<Tag>{main});
    EXPECT_EQ(to->ask_symbols(false, true), std::vector<Tag>{reference});
}

}  // namespace
