// Listing a parts list: locked rows without members that are not manual, and locked rows the user
// removed, are left out; the page is titled as a parts list.
#include <cstdio>
#include <string>

#include "plist/plist_fixture.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/tabnot_cell_module.hpp"
#include "table/no/ind/tabnot_list.hpp"

namespace {

using Orvik::PLIST_row;
using Orvik::PLIST_rowFactory;

class PlistListTest : public PlistTest::PlistFixture {};

// Runs the listing into a temporary file and reads it back from the start as one string. The
// location picks the form, plain text or HTML; the separator is a tab in both cases.
std::string Listed(const Orvik::TABNOT* table, int location) {
    std::FILE* file = std::tmpfile();
    TABNOT_list(table, location, file, TABNOT_OUTPUT_TAB_SEPARATED);
    std::string out;
    std::rewind(file);
    // The character is held as an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(file)) != EOF;) out += static_cast<char>(c);
    std::fclose(file);
    return out;
}

}  // namespace

// The rows are put together by hand and no update is run, so their flags and texts are still the
// ones set here when the list is written.
TEST_F(PlistListTest, LockedRowsWithoutMembersOrRemovedAreLeftOut) {
    Orvik::PLIST* plist = MakeGeneric();
    struct Row {
        const char* text;
        bool manual, member, locked, removed, listed;
    };
    // A row is dropped if it is locked and either was removed or has neither members nor the
    // manual mark. "unlocked" is removed and memberless too, yet it is listed because the lock is
    // off.
    const Row rows[] = {
        {"kept", false, true, true, false, true},
        {"memberless", false, false, true, false, false},
        {"manual", true, false, true, false, true},
        {"removed", false, true, true, true, false},
        {"unlocked", false, false, false, true, true},
    };
    // Header rows come first; their texts are emptied here.
    std::string expected;
    for (int h = 0; h < plist->ask_nm_header_rows(); ++h) {
        const Orvik::TABNOT_row* header = plist->ask_ith_header_row(h);
        for (int j = 0; j < header->ask_nm_cells(); ++j) {
            TEXT_owned_t empty(TEXT_create(""));
            header->ask_ith_cell(j)->set_eval_string(empty.get());
        }
        // One tab follows each cell, the last one included, so an emptied header of three cells is
        // three tabs and a line end.
        expected += std::string(static_cast<std::size_t>(header->ask_nm_cells()), '\t') + "\n";
    }
    for (const Row& r : rows) {
        PLIST_row* row = r.manual ? PLIST_rowFactory::manual_object(plist->GetTag(), 8.0)
                                  : PLIST_rowFactory::object(plist->GetTag(), 8.0);
        if (r.member) row->add_member(Occurrence(root, r.text));
        plist->add_row(-1, row);
        row->set_lock(r.locked);
        row->set_manually_removed(r.removed);
        // Cells are filled after the row has joined the table, and this makes sure that it has
        // them by then. With no cells the loop would set no text, and the expected line would be
        // wrong.
        ASSERT_GT(row->ask_nm_cells(), 0);
        for (int j = 0; j < row->ask_nm_cells(); ++j) {
            TEXT_owned_t text(TEXT_create(j == 0 ? r.text : ""));
            row->ask_ith_cell(j)->set_eval_string(text.get());
        }
        if (r.listed)
            expected += std::string(r.text) +
                        std::string(static_cast<std::size_t>(row->ask_nm_cells()), '\t') + "\n";
    }
    EXPECT_EQ(Listed(plist, TABNOT_OUTPUT_TEXT_FILE), expected);
    // The HTML form is checked for its title alone, which carries the name of the assembly part,
    // ASSY.
    EXPECT_NE(Listed(plist, TABNOT_OUTPUT_HTML_FILE)
                  .find("<TITLE>Brondel Parts List from part ASSY</TITLE>"),
              std::string::npos);
}

// Two rows with different members each have a cell in the key column; merging those two cells has
// to be turned down.
TEST_F(PlistListTest, MergingCellsOfAKeyColumnIsRefused) {
    Orvik::PLIST* plist = MakeGeneric();
    for (const char* name : {"A", "B"}) {
        PLIST_row* row = PLIST_rowFactory::object(plist->GetTag(), 8.0);
        row->add_member(Occurrence(root, name));
        plist->add_row(-1, row);
    }
    int key = -1;
    for (int j = 0; j < plist->ask_nm_cols(); ++j) {
        // The table hands out plain table columns, so the cast gives null for one that is not a
        // parts list column, and that column is passed over. With several key columns the last one
        // is used.
        const auto* col = dynamic_cast<const Orvik::PLIST_col*>(plist->ask_ith_col(j));
        if (col && col->is_key_column()) key = j;
    }
    ASSERT_GE(key, 0) << "the generic parts list has a key column";
    Orvik::TABNOT_cell* cells[] = {plist->ask_ith_row(0)->ask_ith_cell(key),
                                   plist->ask_ith_row(1)->ask_ith_cell(key)};
    EXPECT_EQ(TABNOT_cell_merge_cells(cells, 2), TABNOT_CELL_MERGE_KEY_COLUMN);
    // A refused merge must leave no trace, so neither cell may carry a merge mark.
    EXPECT_FALSE(cells[0]->is_merge_parent() || cells[1]->is_merge_child());
}
