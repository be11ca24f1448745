// Row sorting by the sort keys of the columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dromick/ztmgr.hpp"
#include "host_fixture.hpp"
#include "oskaline/rtenv.hpp"
#include "rowcol_grid.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_sort.hpp"
#include "zentrak/text.hpp"

namespace {

using namespace Orvik;
using RowColTest::Grid;

// Fixture that holds one grid per test. Build makes it, Key marks columns as sort keys, SortAll or
// a direct call sorts, and Order reads the outcome from the table. Keys go on the grid's columns,
// so Build must come before Key.
class SortTest : public HostTest {
protected:
    // One row per entry: the texts of its cells, left to right.
    void Build(const std::vector<std::vector<std::string>>& texts) {
        // The number of columns comes from the first entry, so texts must not be empty and no
        // later entry may be longer than the first.
        grid = RowColTest::BuildGrid(std::vector<double>(texts.size(), 1.0),
                                     std::vector<double>(texts[0].size(), 2.0));
        for (std::size_t r = 0; r < texts.size(); ++r)
            for (std::size_t c = 0; c < texts[r].size(); ++c) {
                TEXT_s* text = TEXT_create(texts[r][c].c_str());
                grid.cell(static_cast<int>(r), static_cast<int>(c))->set_cell_text(text);
                TEXT_free(text);
            }
    }
    void Key(int col, int index, int direction = 0) {
        grid.cols[static_cast<std::size_t>(col)]->set_sort_data({index, direction});
    }
    // The first cell's text of each body row, in table order.
    std::vector<std::string> Order() const {
        // Rows are asked from the table and not taken from grid.rows, which keeps the order of
        // building even after a sort.
        std::vector<std::string> order;
        for (int i = 0; i < grid.table->ask_nm_rows(); ++i) {
            TEXT_s* text = grid.table->ask_ith_row(i)->ask_ith_cell(0)->ask_cell_text();
            order.push_back(TEXT_convert_to_utf8(text));
            TEXT_free(text);
        }
        return order;
    }
    void SortAll() {
        // Every body row takes part, so all places of the table are open to the sort.
        std::vector<TABNOT_row*> rows;
        for (int i = 0; i < grid.table->ask_nm_rows(); ++i)
            rows.push_back(grid.table->ask_ith_row(i));
        TABNOT_sort_rows(grid.table, static_cast<int>(rows.size()), rows.data());
    }
    Grid grid;
};

TEST_F(SortTest, KeysInTheOrderOfTheirIndexesWithTheirDirections) {
    using Rows = std::vector<std::vector<std::string>>;
    // With column 1 ascending and then column 0 descending, d and a share "1" and b and c share
    // "2", which gives d a, then c b. With equal indexes, column 1 alone gives d a b c. Had column
    // 2 also counted as the second key, c would come before b.
    const Rows rows = {{"d", "1", "x"}, {"b", "2", "y"}, {"a", "1", "y"}, {"c", "2", "x"}};
    struct Case {
        const char* name;
        std::vector<std::vector<int>> keys;  // column, index, direction
        std::vector<std::string> order;
    } const cases[] = {
        {"no key", {}, {"d", "b", "a", "c"}},
        {"one ascending", {{0, 1, 0}}, {"a", "b", "c", "d"}},
        {"one descending", {{0, 1, 1}}, {"d", "c", "b", "a"}},
        {"second column first, then first descending",
         {{1, 1, 0}, {0, 2, 1}},
         {"d", "a", "c", "b"}},
        {"two keys, one descending", {{2, 1, 1}, {0, 2, 0}}, {"a", "b", "c", "d"}},
        {"equal indexes: only the leftmost column counts",
         {{2, 2, 0}, {1, 2, 0}},
         {"d", "a", "b", "c"}},
        {"index 32767 is no key", {{0, 32767, 0}}, {"d", "b", "a", "c"}},
        {"direction other than 1 ascends", {{0, 1, 7}}, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid for each case, so that the keys of one case do not reach the next.
        Build(rows);
        for (const auto& key : c.keys) Key(key[0], key[1], key[2]);
        SortAll();
        EXPECT_EQ(Order(), c.order);
    }
}

TEST_F(SortTest, EqualKeysKeepTheirOrder) {
    Build({{"a", "1"}, {"b", "1"}, {"c", "0"}, {"d", "1"}});
    // Descending puts the three "1" rows before c. They must stay a b d, so sorting upwards and
    // then reversing the list would fail here.
    Key(1, 1, 1);
    SortAll();
    EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b", "d", "c"}));
}

TEST_F(SortTest, OnlyThePlacesOfTheGivenRowsAreUsedWhateverTheirOrder) {
    Build({{"e"}, {"d"}, {"c"}, {"b"}, {"a"}});
    Key(0, 1);
    // Out of order, one given twice.
    TABNOT_row* rows[] = {grid.rows[3], grid.rows[1], grid.rows[3], grid.rows[0]};
    TABNOT_sort_rows(grid.table, 4, rows);
    EXPECT_EQ(Order(), (std::vector<std::string>{"b", "d", "c", "e", "a"}));

    const Grid second = RowColTest::BuildGrid({1.0}, {1.0});
    // After the first sort e stands at place 3 and a at place 4, so these two trade places.
    TABNOT_row* stranger[] = {second.rows[0], grid.rows[4], grid.rows[0]};
    TABNOT_sort_rows(grid.table, 3, stranger);
    EXPECT_EQ(Order(), (std::vector<std::string>{"b", "d", "c", "a", "e"}))
        << "the stranger is left out";
    // No rows and a null array: the call only has to return.
    TABNOT_sort_rows(grid.table, 0, nullptr);
}

TEST_F(SortTest, SortRowsUpdatesAndGivesThePdmCallbacksBack) {
    Build({{"b"}, {"a"}});
    Key(0, 1);
    RTENV_set_ztmanager_active_for_test(true);
    Table::Note::SortRows(grid.table);
    EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(ZTMGR_ask_plist_callbacks_enabled());
    std::vector<std::string> switches;
    for (const auto& call : ZTMGR_ask_calls_for_test()) switches.push_back(call.operation);
    // Comparing the whole list also fails on a second pair of switches or on the wrong order.
    EXPECT_EQ(switches,
              (std::vector<std::string>{"disable_plist_callbacks", "enable_plist_callbacks"}));
    Table::Note::SortRows(nullptr);
}

}  // namespace
