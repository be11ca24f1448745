// The exported automation functions: fault guard, statuses, journal records and playback.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "builders/builder_fixture.hpp"
#include "kandor/journal.hpp"
#include "kandor/naming_context.hpp"
#include "table/no/ind/ja_annotations_table_cell_style_builder_jam.hpp"
#include "table/no/ind/ja_annotations_table_section_builder_jam.hpp"
#include "table/no/ind/ja_annotations_table_section_collection_jam.hpp"
#include "zentrak/error.hpp"
#include "zentrak/machine_fault.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/session.hpp"

using Orvik::Table::TableCellStyleBuilder;
using Orvik::Table::TableSectionBuilder;
using Orvik::Table::TableStyleBuilder;

extern "C" {
// C linkage keeps the names plain, which is also what lets dlsym find them below. The linker
// checks no parameter types for such names, so these declarations must be kept in step with the
// definitions by hand.
int XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(Tag, Tag, TableSectionBuilder**);
int XJA_TABLE_SECTION_BUILDER_set_NumberOfRows(TableSectionBuilder*, std::int32_t);
int XJA_TABLE_SECTION_BUILDER_get_NumberOfRows(TableSectionBuilder*, std::int32_t*);
int XJA_TABLE_SECTION_BUILDER_get_Style(TableSectionBuilder*, TableStyleBuilder**);
int XJA_TABLE_STYLE_BUILDER_get_table_cell_style(TableStyleBuilder*, TableCellStyleBuilder**);
int XJA_TABLE_CELL_STYLE_BUILDER_set_fit_methods(TableCellStyleBuilder*, std::int32_t,
                                                 const std::int32_t*);
int XJA_TABLE_CELL_STYLE_BUILDER_get_fit_methods(TableCellStyleBuilder*, std::int32_t*,
                                                 std::int32_t**);
int XJA_TABLE_CELL_STYLE_BUILDER_set_prefix(TableCellStyleBuilder*, const TEXT_s*);
int XJA_TABLE_CELL_STYLE_BUILDER_get_prefix(TableCellStyleBuilder*, TEXT_s**);
int XJA_TABLE_do_update(Tag);
int XJA_TableCollection_enumerate(Tag, Tag*, void*);
int XJA_TABLE_SECTION_BUILDER_set_ColumnWidth(TableSectionBuilder*, double);
}

namespace {

class AutomationFrameTest : public BuilderTest {
protected:
    // Uses EXPECT because ASSERT can only stand in functions returning void; a failed creation
    // therefore comes back as null. Section tag 0 asks for a builder without an existing section.
    TableSectionBuilder* NewBuilder() {
        TableSectionBuilder* builder = nullptr;
        EXPECT_EQ(XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(part, 0, &builder), 0);
        return builder;
    }
    // Makes two journalled calls of its own, which matters to tests that count calls.
    TableCellStyleBuilder* CellStyle(TableSectionBuilder* builder) {
        TableStyleBuilder* style = nullptr;
        TableCellStyleBuilder* cell = nullptr;
        EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_get_Style(builder, &style), 0);
        EXPECT_EQ(XJA_TABLE_STYLE_BUILDER_get_table_cell_style(style, &cell), 0);
        return cell;
    }
    // Needs at least one call in the journal, since it dereferences the last entry.
    const Orvik::JAM::Call& LastCall() { return *Orvik::JAM::Calls().back(); }
};

TEST_F(AutomationFrameTest, SettersAndGettersAreJournalledWithTheirNames) {
    TableSectionBuilder* builder = NewBuilder();
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_set_NumberOfRows(builder, 12), 0);
    std::int32_t rows = 0;
    EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_get_NumberOfRows(builder, &rows), 0);
    EXPECT_EQ(rows, 12);
    const std::string text = Orvik::JAM::JournalText();
    // Calls are numbered from 1 in the order made. The section tag 0 is written as none, and the
    // new builder gets the name "made 1", after the call that produced it.
    EXPECT_NE(text.find("call 1 method 0 \"Annotations.TableSectionCollection\" "
                        "\"CreateTableSectionBuilder\"\nobject part \"builders\"\n"
                        "in tag \"section\" \"Annotations.TableSection\" none\n"
                        "result ptr \"builder\" \"Annotations.TableSectionBuilder\" made 1 "
                        "\"builder\"\nstatus 0\nend\n"),
              std::string::npos)
        << text;
    // The setter refers to its builder as "made 1" and not by address, which is what makes the
    // text usable in another session.
    EXPECT_NE(text.find("call 2 set 0 \"Annotations.TableSectionBuilder\" \"NumberOfRows\"\n"
                        "object made 1 \"builder\"\nin int \"numberofrows\" \"\" 12\nstatus 0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("result int \"numberofrows\" \"\" 12\nstatus 0\n"), std::string::npos);
}

TEST_F(AutomationFrameTest, ADeadOrNullBuilderOrResultAddressIsAFaultTheFilterTakes) {
    TableSectionBuilder* builder = NewBuilder();
    std::int32_t rows = 0;
    // When the fault filter takes a fault, the export returns 65 instead of letting it out. Null
    // for the builder and null for the result address end the same way.
    EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_get_NumberOfRows(nullptr, &rows), 65);
    EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_get_NumberOfRows(builder, nullptr), 65);
    // A live object of another class is no builder of this one.
    TableCellStyleBuilder* cell = CellStyle(builder);
    EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_get_NumberOfRows(
                  reinterpret_cast<TableSectionBuilder*>(cell), &rows),
              65);
    // The tag is asked while the builder is still alive. After this the pointer is stale, and the
    // export has to notice that and fault rather than write the value.
    Orvik::JAX_BUILDER_destroy(OM_ask_object_tag(builder));
    EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_set_NumberOfRows(builder, 3), 65);

    // A policy that answers false declines the fault, so it leaves the export as a MachineFault
    // instead of becoming a status.
    Orvik::JAM::SetFaultPolicyForTest(
        [](std::uint32_t, const Orvik::Host::FaultInformation*) { return false; });
    EXPECT_THROW(XJA_TABLE_SECTION_BUILDER_set_NumberOfRows(builder, 3), Orvik::Host::MachineFault);
}

TEST_F(AutomationFrameTest, AHostErrorBecomesItsCodeAndEndsTheCall) {
    // A section tag of another class: refused at every checking level, no builder.
    TableSectionBuilder* builder = nullptr;
    // The part stands in as the section: a live object of the wrong class. The status is the
    // host's own error code, not the 65 of a fault.
    EXPECT_EQ(XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(part, part, &builder),
              Orvik::Error::OM_ERR_BAD_OBJECT);
    EXPECT_EQ(builder, nullptr);
    EXPECT_TRUE(LastCall().ended);
    EXPECT_EQ(LastCall().status, Orvik::Error::OM_ERR_BAD_OBJECT);
    const auto& operations = Orvik::Host::Recorded().errorOperations;
    // The error is dealt with inside the call, reported first and acknowledged second.
    ASSERT_EQ(operations.size(), 2u);
    EXPECT_EQ(operations[0].operation, "Report");
    EXPECT_EQ(operations[1].operation, "Acknowledge");
    EXPECT_EQ(operations[1].value, 2);
}

TEST_F(AutomationFrameTest, AnErrorTheJournalWantsTravelsOnToTheFilter) {
    // Answering true for every code keeps the export from turning the error into a status. It
    // travels on, and the fault filter then takes it as 65.
    Orvik::JAM::SetExceptionPolicyForTest([](int) { return true; });
    TableSectionBuilder* builder = nullptr;
    EXPECT_EQ(XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(part, part, &builder), 65);
    // The call is marked aborted, not ended, and the error is neither reported nor acknowledged,
    // unlike when the export handles it itself.
    EXPECT_TRUE(LastCall().aborted);
    EXPECT_TRUE(Orvik::Host::Recorded().errorOperations.empty());
    // With the filter declining too, nothing stops the error on its way out, and the caller gets
    // the original exception.
    Orvik::JAM::SetFaultPolicyForTest(
        [](std::uint32_t, const Orvik::Host::FaultInformation*) { return false; });
    try {
        XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(part, part, &builder);
        FAIL() << "the error should travel on";
    } catch (const Orvik::Error::Exception& error) {
        EXPECT_EQ(error.askCode(), Orvik::Error::OM_ERR_BAD_OBJECT);
        ASSERT_FALSE(error.askTrace().empty());
        // The last trace entry names the export's own module, so the trace reaches out to the edge
        // of the call.
        EXPECT_EQ(error.askTrace().back().file, "ja_annotations_table_section_collection_jam");
        EXPECT_EQ(error.askTrace().back().level, 2);
    }
}

TEST_F(AutomationFrameTest, FitMethodsRoundTripAndANegativeCountIsRefused) {
    TableCellStyleBuilder* cell = CellStyle(NewBuilder());
    const std::int32_t methods[] = {3, 1};
    EXPECT_EQ(XJA_TABLE_CELL_STYLE_BUILDER_set_fit_methods(cell, 2, methods), 0);
    // Starts at -1 so that a getter which leaves the count alone cannot pass.
    std::int32_t count = -1;
    std::int32_t* values = nullptr;
    EXPECT_EQ(XJA_TABLE_CELL_STYLE_BUILDER_get_fit_methods(cell, &count, &values), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(values[1], 1);
    // The array was handed over to the caller, who frees it with SM_free.
    SM_free(values);
    // A count of -1 is refused even with a good array, and a null array is refused when the count
    // is 2; both give the same code.
    EXPECT_EQ(XJA_TABLE_CELL_STYLE_BUILDER_set_fit_methods(cell, -1, methods),
              Orvik::Error::OM_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(XJA_TABLE_CELL_STYLE_BUILDER_set_fit_methods(cell, 2, nullptr),
              Orvik::Error::OM_ERR_INDEX_OUT_OF_RANGE);
    // The refused calls must leave the two methods set earlier in place.
    EXPECT_EQ(cell->GetLengthFitMethods(), 2);
    EXPECT_EQ(cell->GetNumberOfFitMethods(), 2);
}

TEST_F(AutomationFrameTest, TextsAreCopiesTheCallerOwns) {
    TableCellStyleBuilder* cell = CellStyle(NewBuilder());
    // Quotes and a line feed are characters the journal has to escape: it writes them as \" and
    // \x0A, so one argument stays on one line.
    const TEXT_owned_t prefix(TEXT_create("\"<x>\"\n"));
    EXPECT_EQ(XJA_TABLE_CELL_STYLE_BUILDER_set_prefix(cell, prefix.get()), 0);
    TEXT_s* got = nullptr;
    EXPECT_EQ(XJA_TABLE_CELL_STYLE_BUILDER_get_prefix(cell, &got), 0);
    // Takes over the returned text so that it is released when the test ends; got stays usable
    // until then.
    const TEXT_owned_t owned(got);
    EXPECT_EQ(TEXT_convert_to_utf8(got), "\"<x>\"\n");
    EXPECT_NE(Orvik::JAM::JournalText().find("in text \"prefix\" \"\" \"\\\"<x>\\\"\\x0A\""),
              std::string::npos);
}

TEST_F(AutomationFrameTest, EnumerationsOpenNoCall) {
    Tag tag = NULL_TAG;
    // The tag goes in as NULL_TAG to start the walk, and it is still NULL_TAG afterwards, with
    // status 0: finding nothing is no error.
    EXPECT_EQ(XJA_TableCollection_enumerate(part, &tag, nullptr), 0);
    EXPECT_EQ(tag, NULL_TAG);
    // This also shows that the fixture's own set-up puts nothing into the journal.
    EXPECT_TRUE(Orvik::JAM::Calls().empty());
}

TEST_F(AutomationFrameTest, EveryExportIsFoundByName) {
    for (const char* name : {"XJA_TABLE_do_update", "XJA_TableSectionCollection_enumerate",
                             "XJA_TABLE_CELL_STYLE_BUILDER_set_format", "XJA_Table_force_load",
                             "XJA_CalloutGroupBuilder_force_load",
                             "XJA_TABULAR_NOTE_STYLE_BUILDER_get_lock_table_format"})
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

TEST_F(AutomationFrameTest, PlaybackAfterAResetRepeatsTheJournal) {
    TableSectionBuilder* builder = NewBuilder();
    EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_set_NumberOfRows(builder, 7), 0);
    // 0.1 has no exact binary form, so the number has to survive being written, read back and
    // written again for the final texts to match.
    EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_set_ColumnWidth(builder, 0.1), 0);
    TableCellStyleBuilder* cell = CellStyle(builder);
    const std::int32_t methods[] = {2};
    EXPECT_EQ(XJA_TABLE_CELL_STYLE_BUILDER_set_fit_methods(cell, 1, methods), 0);
    const std::string first = Orvik::JAM::JournalText();

    // A fresh host with a part of the same name.
    BuilderTest::SetUp();
    // The builder and cell pointers belong to the earlier host and are not used from here on.
    // Playback has to find the part by name and map "made 1" to the builder it creates itself.
    const Orvik::JAM::PlaybackReport report = Orvik::JAM::Playback(first);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(report.mismatches.empty()) << report.mismatches.front();
    // One creation, two setters on the builder, the two getters inside CellStyle and the fit
    // methods setter make six; getters are played back as well.
    EXPECT_EQ(report.played, 6);
    // Playback journals its own calls, so equal texts mean the same calls, arguments, results and
    // statuses in the same order.
    EXPECT_EQ(Orvik::JAM::JournalText(), first);
}

}  // namespace
