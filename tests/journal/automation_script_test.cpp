// A client script through the exports, journalled, then played back on a fresh host.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "builders/builder_fixture.hpp"
#include "hostrel/part_file.hpp"
#include "kandor/journal.hpp"
#include "kandor/naming_context.hpp"
#include "orlith/builder_automation.hpp"
#include "zentrak/fault.hpp"

using Orvik::Table::TableCellStyleBuilder;
using Orvik::Table::TableSectionBuilder;
using Orvik::Table::TableSectionStyleBuilder;
using Orvik::Table::TableStyleBuilder;

extern "C" {
int XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(Tag, Tag, TableSectionBuilder**);
int XJA_TABLE_SECTION_BUILDER_set_NumberOfRows(TableSectionBuilder*, std::int32_t);
int XJA_TABLE_SECTION_BUILDER_set_NumberOfColumns(TableSectionBuilder*, std::int32_t);
int XJA_TABLE_SECTION_BUILDER_set_ColumnWidth(TableSectionBuilder*, double);
int XJA_TABLE_SECTION_BUILDER_set_RowHeight(TableSectionBuilder*, double);
int XJA_TABLE_SECTION_BUILDER_get_Origin(TableSectionBuilder*, Orvik::Annot::OriginBuilder**);
int XJA_TABLE_SECTION_BUILDER_get_Style(TableSectionBuilder*, TableStyleBuilder**);
int XJA_TABLE_STYLE_BUILDER_get_table_cell_style(TableStyleBuilder*, TableCellStyleBuilder**);
int XJA_TABLE_STYLE_BUILDER_get_table_section_style(TableStyleBuilder*, TableSectionStyleBuilder**);
int XJA_TABLE_CELL_STYLE_BUILDER_set_precision(TableCellStyleBuilder*, std::int32_t);
int XJA_TABLE_SECTION_STYLE_BUILDER_set_header_location(TableSectionStyleBuilder*, std::int32_t);
int XJA_TABLE_do_update(Tag);
int XJA_TableCollection_enumerate(Tag, Tag*, void*);
int XJA_TABLE_COLLECTION_find_object(Tag, const TEXT_s*, Tag*);
}

namespace {

class AutomationScriptTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        MakeSheet();
    }

    TableSectionBuilder* Builder(Tag section) {
        TableSectionBuilder* builder = nullptr;
        EXPECT_EQ(
            XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(part, section, &builder), 0);
        return builder;
    }

    // Creates a 12 x 3 table, updates it, edits it through its section, finds it again. The
    // commit's status is answered.
    int RunScript() {
        TableSectionBuilder* builder = Builder(NULL_TAG);
        EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_set_NumberOfRows(builder, 12), 0);
        EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_set_NumberOfColumns(builder, 3), 0);
        EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_set_ColumnWidth(builder, 1.25), 0);
        EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_set_RowHeight(builder, 0.3), 0);
        Orvik::Annot::OriginBuilder* origin = nullptr;
        EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_get_Origin(builder, &origin), 0);
        EXPECT_EQ(XJA_ORIGIN_BUILDER_set_origin_location(origin, 1, 7.5, 0), 0);
        TableStyleBuilder* style = nullptr;
        TableCellStyleBuilder* cell = nullptr;
        TableSectionStyleBuilder* sectionStyle = nullptr;
        EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_get_Style(builder, &style), 0);
        EXPECT_EQ(XJA_TABLE_STYLE_BUILDER_get_table_cell_style(style, &cell), 0);
        EXPECT_EQ(XJA_TABLE_CELL_STYLE_BUILDER_set_precision(cell, 3), 0);
        EXPECT_EQ(XJA_TABLE_STYLE_BUILDER_get_table_section_style(style, &sectionStyle), 0);
        EXPECT_EQ(XJA_TABLE_SECTION_STYLE_BUILDER_set_header_location(sectionStyle, 1), 0);
        Tag section = NULL_TAG;
        if (failCommit) {
            beforeCommit = Saved();
            failAt = Orvik::Host::CallCount(Orvik::Host::Service::ObjectCreation) + 3;
            Orvik::Host::InjectFault(Orvik::Host::Service::ObjectCreation, failAt);
        }
        const int status = XJA_BUILDER_commit(builder, &section);
        EXPECT_EQ(XJA_BUILDER_destroy(builder), 0);
        if (status != 0) return status;

        Tag table = NULL_TAG;
        EXPECT_EQ(XJA_TableCollection_enumerate(part, &table, nullptr), 0);
        EXPECT_EQ(XJA_TABLE_do_update(table), 0);
        TableSectionBuilder* edit = Builder(section);
        EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_set_ColumnWidth(edit, 2), 0);
        Tag edited = NULL_TAG;
        EXPECT_EQ(XJA_BUILDER_commit(edit, &edited), 0);
        EXPECT_EQ(XJA_BUILDER_destroy(edit), 0);
        const TEXT_owned_t identifier(TEXT_create(JAM_ask_journal_identifier(table).c_str()));
        Tag found = NULL_TAG;
        EXPECT_EQ(XJA_TABLE_COLLECTION_find_object(part, identifier.get(), &found), 0);
        EXPECT_EQ(found, table);
        return 0;
    }

    // Makes the commit's third object creation fail, counted from the session's start.
    bool failCommit = false;
    std::uint64_t failAt = 0;
    std::string beforeCommit;

    std::string Saved() {
        std::ostringstream out;
        PART_save_to_stream(part, out);
        return out.str();
    }
};

TEST_F(AutomationScriptTest, APlayedJournalRebuildsTheSamePart) {
    ASSERT_EQ(RunScript(), 0);
    const std::string journal = Orvik::JAM::JournalText();
    const std::string saved = Saved();
    EXPECT_NE(journal.find("call 1 method 0 \"Annotations.TableSectionCollection\""),
              std::string::npos);

    // A fresh host with a part of the same name and its sheet.
    SetUp();
    const Orvik::JAM::PlaybackReport report = Orvik::JAM::Playback(journal);
    EXPECT_TRUE(report.mismatches.empty()) << report.mismatches.front();
    EXPECT_EQ(Saved(), saved);
    EXPECT_EQ(Orvik::JAM::JournalText(), journal);
}

TEST_F(AutomationScriptTest, AHostFailureInTheCommitIsItsStatusAndReplaysAsSuch) {
    failCommit = true;
    const int status = RunScript();
    EXPECT_EQ(status, Orvik::Host::HOST_ERR_INJECTED_FAULT);
    EXPECT_EQ(Saved(), beforeCommit);
    const std::string journal = Orvik::JAM::JournalText();

    // Without the failure the commit's recorded status is not met; with it, it is.
    SetUp();
    EXPECT_FALSE(Orvik::JAM::Playback(journal).mismatches.empty());
    SetUp();
    Orvik::Host::InjectFault(Orvik::Host::Service::ObjectCreation, failAt);
    const Orvik::JAM::PlaybackReport report = Orvik::JAM::Playback(journal);
    EXPECT_TRUE(report.mismatches.empty()) << report.mismatches.front();
    EXPECT_EQ(Orvik::JAM::JournalText(), journal);
}

}  // namespace
