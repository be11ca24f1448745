// The load's structural check on a part of two tables, the first split into two sections with its
// header row repeated in each as shadow rows, a merged header and a merged body row.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/update.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"
#include "zentrak/om_file.hpp"
#include "zentrak/session.hpp"

using namespace Orvik;

namespace {

// Objects of the seed: table 2 (rows 4 and 5, columns 6 and 9, cells 7 10 / 8 11 with 8 merging
// 11, header row 13 of cells 14 15 with 14 merging 15, sections 12 and 16 whose shadow rows 21 and
// 24 hold shadow cells 22 23 and 25 26); table 27 (row 28, column 29, cell 30, section 31).
std::string Seed() {
    std::ifstream file(GRIDMARK_SOURCE_DIR "/fuzz/corpus/split_tables.part", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Tag Loaded(const std::string& text) {
    std::istringstream in(text);
    return PART_load_from_stream(in);
}

std::string Saved(Tag part) {
    std::ostringstream out;
    PART_save_to_stream(part, out);
    return out.str();
}

std::vector<TABNOT*> TablesOf(Tag part) {
    std::vector<TABNOT*> tables;
    for (OM::Object* object : OM::OM_ask_objects_of_part(part))
        if (auto* table = dynamic_cast<TABNOT*>(object)) tables.push_back(table);
    return tables;
}

class LoadCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host::ResetSession();
        TABNOT_init_module();
    }
    void TearDown() override { Host::ResetSession(); }
};

}  // namespace

TEST_F(LoadCheckTest, ASplitPartWithMergesAndShadowCellsLoadsUpdatesAndLoadsAgain) {
    const Tag part = Loaded(Seed());
    const std::vector<TABNOT*> tables = TablesOf(part);
    ASSERT_EQ(tables.size(), 2u);
    TABNOT* split = tables[0];
    ASSERT_EQ(split->ask_nm_sections(), 2);
    ASSERT_EQ(split->ask_nm_header_rows(), 1);
    // The fixture shows what it is for: a merged header shadowed in both sections.
    TABNOT_cell* title = split->ask_ith_header_row(0)->ask_ith_cell(0);
    EXPECT_TRUE(title->is_merge_parent());
    EXPECT_TRUE(split->ask_ith_row(1)->ask_ith_cell(0)->is_merge_parent());
    for (int s = 0; s < 2; ++s) {
        const TABNOT_shadow_cell* shadow = title->ask_shadow(split->ask_ith_section(s));
        ASSERT_NE(shadow, nullptr) << "section " << s;
        EXPECT_EQ(shadow->ask_section(), split->ask_ith_section(s));
    }

    CONTEXT_set_work_part(part);
    for (TABNOT* table : tables) TABNOT_log_for_edit_operation(table);
    UPDATE_do_update_no_message();
    const std::string saved = Saved(part);
    PART_unload(part);
    EXPECT_EQ(Saved(Loaded(saved)), saved);
}

// Each file gives a section, a cell or a row of shadow cells a second place, or puts a stranger
// where the grid wants a cell, a row or a column, or a table's own object on the clipboard: each
// loaded, and the update, a drawing or the next copy then followed the wrong place, met the
// stranger or took the object from its table.
TEST_F(LoadCheckTest, ASecondPlaceOrAStrangerWhereTheGridWantsACellRowOrColumnIsRefused) {
    const std::string seed = Seed();
    const struct {
        const char* what;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"a section listed twice", "a 9 1001 FFFF0004 2 12 16\n", "a 9 1001 FFFF0004 2 12 12\n",
         "section 1 is listed twice"},
        {"a section listed by both tables", "a 9 1001 FFFF0004 1 31\n",
         "a 9 1001 FFFF0004 2 31 12\n", "section 0 is listed by more than one table"},
        {"a body cell shared by both tables", "a 11 3001 FFFF0004 1 30\n",
         "a 11 3001 FFFF0004 1 7\n", "row 0: item 0 is also listed outside the table"},
        {"a header cell as the other table's cell", "a 11 3001 FFFF0004 1 30\n",
         "a 11 3001 FFFF0004 1 14\n", "header row 0: item 0 is also listed outside the table"},
        {"a shadow cell as the other table's cell", "a 11 3001 FFFF0004 1 30\n",
         "a 11 3001 FFFF0004 1 22\n", "section 0 row 0: item 0 is also listed outside the table"},
        {"a null item in a shadow row", "a 11 3001 FFFF0004 2 22 23\n",
         "a 11 3001 FFFF0004 2 22 0\n", "section 0 row 0: item 1 is not a cell"},
        {"a row as an item of a shadow row", "a 11 3001 FFFF0004 2 22 23\n",
         "a 11 3001 FFFF0004 2 22 4\n", "section 0 row 0: item 1 is not a cell"},
        {"the section as an item of its shadow row", "a 11 3001 FFFF0004 2 22 23\n",
         "a 11 3001 FFFF0004 2 22 12\n", "section 0 row 0: item 1 is not a cell"},
        {"one shadow cell in both sections", "a 11 3001 FFFF0004 2 25 26\n",
         "a 11 3001 FFFF0004 2 22 26\n", "section 1 row 0: item 0 is listed twice"},
        {"one shadow row in both sections", "a 10 2001 FFFF0004 2 24 5\n",
         "a 10 2001 FFFF0004 2 21 5\n", "section 0 row 0 is listed by more than one section"},
        {"a shadow row also in the other table's section", "a 10 2001 FFFF0004 1 28\n",
         "a 10 2001 FFFF0004 2 21 28\n", "section 0 row 0 is listed by more than one section"},
        {"a body row as the other table's section row", "a 10 2001 FFFF0004 1 28\n",
         "a 10 2001 FFFF0004 2 4 28\n", "section 0 row 0 is a row of another table"},
        // Shadow cells stand only in a section's own rows, for a cell that is no shadow: a body
        // row of shadows of the header was deleted as a shadow row by the update, and a shadow
        // of itself recursed without end when drawn.
        {"a body cell that shadows a header cell", "\nobject 7 14\n",
         "\nobject 7 15\na 15 8001 00000009 1 14\n", "column 0: item 0 is a shadow cell"},
        {"a shadow cell its own parent", "a 15 8001 00000009 1 14\nend\nobject 23 ",
         "a 15 8001 00000009 1 22\nend\nobject 23 ",
         "object 22: class Orvik::TABNOT_shadow_cell: its shadow parent is a shadow cell"},
        // Drawing a section met the null.
        {"a null column in the sections", "a 10 2002 FFFF0004 2 6 9\n",
         "a 10 2002 FFFF0004 2 6 0\n", "section 0 column 1 is not a column"},
        // The next copy erases the clipboard and deletes what it holds.
        {"a table's cell on the clipboard", "a 16 9030 FFFF0004 0\n", "a 16 9030 FFFF0004 1 7\n",
         "clipboard object 0 belongs to a table"},
        {"a table's row on the clipboard", "a 16 9030 FFFF0004 0\n", "a 16 9030 FFFF0004 2 0 28\n",
         "clipboard object 1 belongs to a table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::string text = seed;
        std::size_t replaced = 0;
        for (std::size_t at = text.find(c.from); at != std::string::npos;
             at = text.find(c.from, at + std::strlen(c.to)), ++replaced)
            text.replace(at, std::strlen(c.from), c.to);
        ASSERT_GT(replaced, 0u);
        const std::size_t live = OM::OM_ask_nm_live_objects();
        try {
            Loaded(text);
            ADD_FAILURE() << "the file loaded";
        } catch (const Error::Exception& error) {
            const std::string message = error.what();
            EXPECT_EQ(error.askCode(), OM::OM_ERR_BAD_FILE);
            EXPECT_EQ(message.rfind("line ", 0), 0u) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        EXPECT_EQ(PART_find_by_name("split tables"), NULL_TAG);
        EXPECT_EQ(OM::OM_ask_nm_live_objects(), live) << "nothing of the file stays";
    }
}

// Faults the check finds by marks it leaves in the objects (a merge walk, a list's second entry)
// or by another table among its referrers; each edit is made inside one object of the seed.
TEST_F(LoadCheckTest, AMergeLoopOrAnArrayListedTwiceOrByTwoTablesIsRefused) {
    const std::string seed = Seed();
    const struct {
        const char* what;
        const char* object;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"two cells merging each other", "object 11 14\n", "a 14 6001 FFFF0004 0\n",
         "a 14 6001 FFFF0004 1 8\n", "the merge children of a cell come back to it"},
        {"a column listed twice", "object 2 9\n", "a 9 1003 FFFF0004 2 6 9\n",
         "a 9 1003 FFFF0004 2 6 6\n", "column 1 is listed twice"},
        {"a row of both tables", "object 27 9\n", "a 9 1002 FFFF0004 1 28\n",
         "a 9 1002 FFFF0004 1 4\n", "row 0 is listed by more than one table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::string text = seed;
        const std::size_t at = text.find(c.from, text.find(c.object));
        ASSERT_NE(text.find(c.object), std::string::npos);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to);
        const std::size_t live = OM::OM_ask_nm_live_objects();
        try {
            Loaded(text);
            ADD_FAILURE() << "the file loaded";
        } catch (const Error::Exception& error) {
            EXPECT_EQ(error.askCode(), OM::OM_ERR_BAD_FILE);
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(OM::OM_ask_nm_live_objects(), live) << "nothing of the file stays";
    }
    // A file that passes keeps no mark in its objects.
    SetUp();
    for (const OM::Object* object : OM::OM_ask_objects_of_part(Loaded(seed)))
        for (const std::uint32_t mark : OM::OM_FLAG_WALK_MARKS)
            EXPECT_EQ(object->GetOmFlags() & mark, 0u) << object->GetClassName();
}
