// Undo of a reference array changed first as a whole, then element by element.
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_section.hpp"

namespace {

class UndoReferenceArrayTest : public HostTest {};

TEST_F(UndoReferenceArrayTest, ElementChangesAfterAWholeRecordUndoExactly) {
    const Tag part = PART_create_part("undo", PART_UNITS_INCH);
    CONTEXT_set_work_part(part);
    const Orvik::Table::TabularNoteData data(0.25, 1, 3, 2, {0, 0, 0});
    TABNOT_section_prefs_t prefs{};
    prefs.attach_point = 1;
    prefs.overflow_direction = 2;
    Orvik::TABNOT* table = Orvik::TABNOTFactory::FromDataAndPreferences(part, &data, &prefs);
    const std::vector<Tag> rows = table->att_rows().Get();
    const Tag extra = table->ask_first_section()->GetTag();

    const int mark = Orvik::OM::OM_UNDO_set_mark();
    table->set_length_rows(1);     // recorded as the whole array
    table->insert_rows(1, extra);  // an element change after it
    table->set_length_rows(0);     // shorter than where the element went
    Orvik::OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(table->att_rows().Get(), rows);
}

}  // namespace
