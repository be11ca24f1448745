// Automation operations of tables, collections and style builders through their exports.
#include <string>

#include <gtest/gtest.h>

#include "builders/builder_fixture.hpp"
#include "kandor/interface.hpp"
#include "kandor/journal.hpp"
#include "kandor/naming_context.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/error.hpp"

using Orvik::Table::TableCellStyleBuilder;
using Orvik::Table::TableSectionBuilder;
using Orvik::Table::TableStyleBuilder;
using Orvik::Table::TabularNoteStyleBuilder;

extern "C" {
// These exports are declared by hand and have C linkage, so their names carry no parameter types
// and the linker cannot catch a signature that differs from the library's. A change to an export
// has to be repeated here.
int XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(Tag, Tag, TableSectionBuilder**);
int XJA_TABLE_SECTION_BUILDER_get_Style(TableSectionBuilder*, TableStyleBuilder**);
int XJA_TABLE_STYLE_BUILDER_get_table_cell_style(TableStyleBuilder*, TableCellStyleBuilder**);
int XJA_TABLE_STYLE_BUILDER_get_tabular_note_style(TableStyleBuilder*, TabularNoteStyleBuilder**);
int XJA_TABULAR_NOTE_STYLE_BUILDER_set_lock_table_format(TabularNoteStyleBuilder*, bool);
int XJA_TABULAR_NOTE_STYLE_BUILDER_set_lock_table_contents(TabularNoteStyleBuilder*, bool);
int XJA_TABLE_CELL_STYLE_BUILDER_set_format(TableCellStyleBuilder*, std::int32_t);
int XJA_TABLE_CELL_STYLE_BUILDER_set_prefix(TableCellStyleBuilder*, const TEXT_s*);
int XJA_TABLE_CELL_STYLE_BUILDER_set_fit_methods(TableCellStyleBuilder*, std::int32_t,
                                                 const std::int32_t*);
int XJA_TABLE_SECTION_BUILDER_set_NumberOfRows(TableSectionBuilder*, std::int32_t);
int XJA_TABLE_SECTION_BUILDER_set_NumberOfColumns(TableSectionBuilder*, std::int32_t);
int XJA_TABLE_SECTION_BUILDER_set_ColumnWidth(TableSectionBuilder*, double);
int XJA_TABLE_SECTION_BUILDER_set_RowHeight(TableSectionBuilder*, double);
int XJA_TABLE_do_update(Tag);
int XJA_TableCollection_enumerate(Tag, Tag*, void*);
int XJA_TableSectionCollection_enumerate(Tag, Tag*, void*);
int XJA_TABLE_COLLECTION_find_object(Tag, const TEXT_s*, Tag*);
}

namespace {

class AutomationOperationsTest : public BuilderTest {
protected:
    // Passes 0 as the section, which asks for a builder of a new section and not an edit of an
    // existing one. The check is an EXPECT because ASSERT macros need a function that returns
    // void, so a failed creation still returns to the caller.
    TableSectionBuilder* NewBuilder() {
        TableSectionBuilder* builder = nullptr;
        EXPECT_EQ(XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(part, 0, &builder), 0);
        return builder;
    }
};

// A locked setter still answers 0, so its status cannot tell a refused write from a stored one.
// The test therefore reads the value back after each locked call.
TEST_F(AutomationOperationsTest, LockedSettersChangeNothingAndAnswerZero) {
    TableSectionBuilder* builder = NewBuilder();
    TableStyleBuilder* style = nullptr;
    TableCellStyleBuilder* cell = nullptr;
    TabularNoteStyleBuilder* note = nullptr;
    ASSERT_EQ(XJA_TABLE_SECTION_BUILDER_get_Style(builder, &style), 0);
    ASSERT_EQ(XJA_TABLE_STYLE_BUILDER_get_table_cell_style(style, &cell), 0);
    ASSERT_EQ(XJA_TABLE_STYLE_BUILDER_get_tabular_note_style(style, &note), 0);
    // Owns the text until the test ends; the setter below is only lent the pointer.
    const TEXT_owned_t prefix(TEXT_create("P"));

    ASSERT_EQ(XJA_TABULAR_NOTE_STYLE_BUILDER_set_lock_table_format(note, true), 0);
    // Read after the lock is on, so it is the value that the refused write of 10 has to leave in
    // place.
    const int format = cell->GetFormat();
    EXPECT_EQ(XJA_TABLE_CELL_STYLE_BUILDER_set_format(cell, 10), 0);
    EXPECT_EQ(cell->GetFormat(), format);
    // A locked SetFitMethods changes nothing, and refuses not even a negative count.
    const int methods = cell->GetLengthFitMethods();
    const std::int32_t one[] = {2};
    EXPECT_EQ(XJA_TABLE_CELL_STYLE_BUILDER_set_fit_methods(cell, 1, one), 0);
    EXPECT_EQ(XJA_TABLE_CELL_STYLE_BUILDER_set_fit_methods(cell, -1, one), 0);
    EXPECT_EQ(cell->GetLengthFitMethods(), methods);
    // The contents lock obeys the format lock, the prefix the contents lock.
    EXPECT_EQ(XJA_TABULAR_NOTE_STYLE_BUILDER_set_lock_table_contents(note, true), 0);
    // The contents lock was requested while the format lock was on: the call answered 0 but the
    // flag stayed false.
    EXPECT_FALSE(note->att_m_lockedTableContents());
    // As the contents lock never took hold, the prefix can still be written even though the format
    // is locked.
    EXPECT_EQ(XJA_TABLE_CELL_STYLE_BUILDER_set_prefix(cell, prefix.get()), 0);
    EXPECT_EQ(cell->att_m_prefix(), "P");

    // With the format lock released, the same setter that ignored 10 above now stores its value.
    ASSERT_EQ(XJA_TABULAR_NOTE_STYLE_BUILDER_set_lock_table_format(note, false), 0);
    // Values outside an enumeration are stored as given.
    EXPECT_EQ(XJA_TABLE_CELL_STYLE_BUILDER_set_format(cell, 0), 0);
    EXPECT_EQ(cell->GetFormat(), 0);
}

// Commits one 12 by 3 table, then reaches it by enumeration, by update and by identifier. The
// expected results rely on it being the only table and the only section in the part.
TEST_F(AutomationOperationsTest, TablesAreUpdatedEnumeratedAndFoundByIdentifier) {
    MakeSheet();
    TableSectionBuilder* builder = NewBuilder();
    ASSERT_EQ(XJA_TABLE_SECTION_BUILDER_set_NumberOfRows(builder, 12), 0);
    ASSERT_EQ(XJA_TABLE_SECTION_BUILDER_set_NumberOfColumns(builder, 3), 0);
    ASSERT_EQ(XJA_TABLE_SECTION_BUILDER_set_ColumnWidth(builder, 1.5), 0);
    ASSERT_EQ(XJA_TABLE_SECTION_BUILDER_set_RowHeight(builder, 0.25), 0);
    Tag committed = NULL_TAG;
    ASSERT_EQ(Orvik::JAX_BUILDER_commit(OM_ask_object_tag(builder), &committed), 0);
    ASSERT_NE(committed, NULL_TAG);
    // The commit answers the section's tag, not the table's, so the table is reached through the
    // section. The cast is unchecked and relies on the committed object being a section.
    const Tag table = OM_ask_object_tag(
        static_cast<Orvik::TABNOT_section*>(TAG_ask_pointer_of_tag(committed))->ask_tabnote());

    // The tag is both cursor and result: NULL_TAG starts the walk, each call replaces it with the
    // next table, and NULL_TAG comes back at the end. With one table the first call gives that
    // table and the second ends the walk.
    Tag walk = NULL_TAG;
    EXPECT_EQ(XJA_TableCollection_enumerate(part, &walk, nullptr), 0);
    EXPECT_EQ(walk, table);
    EXPECT_EQ(XJA_TableCollection_enumerate(part, &walk, nullptr), 0);
    EXPECT_EQ(walk, NULL_TAG);
    Tag section = NULL_TAG;
    EXPECT_EQ(XJA_TableSectionCollection_enumerate(part, &section, nullptr), 0);
    EXPECT_EQ(section, committed);

    // The update answers 0 for a table, a section and a null tag alike, so its status does not
    // show whether anything was updated.
    EXPECT_EQ(XJA_TABLE_do_update(table), 0);
    EXPECT_EQ(XJA_TABLE_do_update(committed), 0);  // a section: nothing
    EXPECT_EQ(XJA_TABLE_do_update(NULL_TAG), 0);

    const std::string identifier = JAM_ask_journal_identifier(table);
    EXPECT_EQ(identifier, ".Annotations.Tables 1");
    const TEXT_owned_t text(TEXT_create(identifier.c_str()));
    Tag found = NULL_TAG;
    EXPECT_EQ(XJA_TABLE_COLLECTION_find_object(part, text.get(), &found), 0);
    EXPECT_EQ(found, table);
    const TEXT_owned_t none(TEXT_create(".Annotations.Tables 9"));
    // The variable still holds the table from the successful lookup, so the NULL_TAG check below
    // proves that a failed lookup clears its output.
    EXPECT_EQ(XJA_TABLE_COLLECTION_find_object(part, none.get(), &found),
              Orvik::JAM::JAM_ERR_NO_SUCH_OBJECT);
    EXPECT_EQ(found, NULL_TAG);
    // In the journal the identifier is split into the part's name, the collection and the number,
    // so ".Annotations.Tables 1" appears with the number outside the quotes.
    EXPECT_NE(Orvik::JAM::JournalText().find("object id \"builders\" \".Annotations.Tables\" 1"),
              std::string::npos);
}

}  // namespace
