// Reference arrays: undo of an array changed first as a whole, then element by element; arrays
// that grow past the tags held in place and shrink back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_section.hpp"

namespace {

class UndoReferenceArrayTest : public HostTest {
protected:
    // A table of `rows` rows and two columns in a new work part of this name.
    static Orvik::TABNOT* MakeTable(const char* name, int rows) {
        const Tag part = PART_create_part(name, PART_UNITS_INCH);
        CONTEXT_set_work_part(part);
        const Orvik::Table::TabularNoteData data(0.25, 1, rows, 2, {0, 0, 0});
        TABNOT_section_prefs_t prefs{};
        prefs.attach_point = 1;
        prefs.overflow_direction = 2;
        return Orvik::TABNOTFactory::FromDataAndPreferences(part, &data, &prefs);
    }
};

TEST_F(UndoReferenceArrayTest, ElementChangesAfterAWholeRecordUndoExactly) {
    Orvik::TABNOT* table = MakeTable("undo", 3);
    const std::vector<Tag> rows = table->att_rows().ToVector();
    const Tag extra = table->ask_first_section()->GetTag();

    const int mark = Orvik::OM::OM_UNDO_set_mark();
    table->set_length_rows(1);     // recorded as the whole array
    table->insert_rows(1, extra);  // an element change after it
    table->set_length_rows(0);     // shorter than where the element went
    Orvik::OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(table->att_rows().ToVector(), rows);
}

// Each step crosses or stands at the five tags an array holds in place; after each the array and
// the reverse index agree with a plain list, and undo brings both back.
TEST_F(UndoReferenceArrayTest, ArraysAcrossTheInPlaceLimitKeepTheirTagsAndReferrers) {
    Orvik::TABNOT* table = MakeTable("inline", 8);
    const std::vector<Tag> rows = table->att_rows().ToVector();
    ASSERT_EQ(rows.size(), 8u);
    // How often the table refers to each row besides its row array.
    const auto entriesOfTable = [&](Tag row) {
        const auto entries = Orvik::OM::OM_ask_referrer_entries(row);
        return std::count(entries.begin(), entries.end(), table->GetTag());
    };
    std::map<Tag, long> elsewhere;
    for (const Tag row : rows) elsewhere[row] = entriesOfTable(row) - 1;

    enum class Op { Length, Insert, Erase, Store, Assign };
    struct Step {
        const char* what;
        Op op;
        int at;                    // position, or the length
        std::vector<int> indices;  // rows (by index) to insert, store or assign
    };
    const Step steps[] = {
        {"shortened to the limit", Op::Length, 5, {}},
        {"one inserted in front, past it", Op::Insert, 0, {7}},
        {"one erased in the middle, back to it", Op::Erase, 3, {}},
        {"one appended past it", Op::Store, 5, {6}},
        {"one replaced on the heap", Op::Store, 2, {0}},
        {"shortened below it", Op::Length, 2, {}},
        {"lengthened past it with nulls", Op::Length, 7, {}},
        {"six assigned", Op::Assign, 0, {1, 2, 3, 4, 5, 6}},
        {"one assigned", Op::Assign, 0, {3}},
        {"the same row again", Op::Insert, 1, {3}},
    };
    std::vector<Tag> model = rows;
    const int mark = Orvik::OM::OM_UNDO_set_mark();
    for (const Step& step : steps) {
        std::vector<Tag> given;
        for (const int index : step.indices) given.push_back(rows[static_cast<std::size_t>(index)]);
        const auto at = model.begin() + step.at;
        switch (step.op) {
            case Op::Length:
                table->set_length_rows(step.at);
                model.resize(static_cast<std::size_t>(step.at), NULL_TAG);
                break;
            case Op::Insert:
                table->insert_rows(step.at, given.front());
                model.insert(at, given.front());
                break;
            case Op::Erase:
                table->erase_rows(step.at);
                model.erase(at);
                break;
            case Op::Store:
                table->store_rows(step.at, given.front());
                if (at == model.end())
                    model.push_back(given.front());
                else
                    *at = given.front();
                break;
            case Op::Assign:
                table->assign_rows(given);
                model = given;
                break;
        }
        EXPECT_EQ(table->att_rows().ToVector(), model) << step.what;
        for (const Tag row : rows)
            EXPECT_EQ(entriesOfTable(row),
                      elsewhere[row] + std::count(model.begin(), model.end(), row))
                << step.what;
    }
    Orvik::OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(table->att_rows().ToVector(), rows);
    for (const Tag row : rows) EXPECT_EQ(entriesOfTable(row), elsewhere[row] + 1);
}

}  // namespace
