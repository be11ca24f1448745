/*
 * Drives the table builders through exported C functions, as an outside client would, and checks
 * whether a journal of such a run can be played back. RecordAndReplay prepares a part, runs the
 * script and keeps the journal and the saved bytes; then it resets the host, prepares the same
 * part and lets the journal file make the calls in place of the script. Both runs use the one host
 * session, so whatever is to be compared is copied out before the reset between them.
 */
#include "demo_automation.hpp"

#include <sstream>

#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "kandor/journal.hpp"
#include "kandor/naming_context.hpp"
#include "molvane/drawing.hpp"
#include "orlith/builder_automation.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/table_cell_style_builder.hpp"
#include "table/no/ind/table_section_builder.hpp"
#include "table/no/ind/table_section_style_builder.hpp"
#include "table/no/ind/table_style_builder.hpp"
#include "zentrak/session.hpp"

using Orvik::Table::TableCellStyleBuilder;
using Orvik::Table::TableSectionBuilder;
using Orvik::Table::TableSectionStyleBuilder;
using Orvik::Table::TableStyleBuilder;

// The library's exports, as a client declares them.
extern "C" {
// With C linkage the linker matches these by name alone, so a parameter list that drifts from the
// library's would still link and go wrong only when called.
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

namespace Demo {
namespace {

// NULL_TAG as the section asks for a new table, an existing section's tag for an edit of it. The
// caller must end the builder with XJA_BUILDER_destroy.
TableSectionBuilder* NewBuilder(Tag part, Tag section) {
    TableSectionBuilder* builder = nullptr;
    XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(part, section, &builder);
    return builder;
}

std::string Saved(Tag part) {
    std::ostringstream out;
    PART_save_to_stream(part, out);
    return out.str();
}

}  // namespace

// Both the recorded run and the playback start from this, so it must set up the same state each
// time it is called with the same name on a reset host.
Tag MakeAutomationPart(const std::string& partName) {
    const Tag part = PART_create_part(partName.c_str(), PART_UNITS_INCH);
    CONTEXT_set_work_part(part);
    RM_set_current_part(part);
    cdUI_set_default_for_test("Drafting_tabnoteCellFormat", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_tabnoteCellHorizJust", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_tabnoteCellVertJust", CDUI_OPTION, 2);
    cdUI_set_default_for_test("Drafting_tabnoteSectionHeaderLocation", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_tabnoteSectionOverflowDirection", CDUI_OPTION, 2);
    cdUI_set_default_for_test("Drafting_tabnoteSectionAttachPoint", CDUI_OPTION, 1);
    cdUI_set_length_default_for_test("Drafting_tabnoteSectionOverflowSpacing", 2, 0.5);
    const double size[2] = {8.5, 11};
    const double scale[2] = {1, 1};
    DWG_set_current_drawing(
        DWG_create_drawing_no_display("SHEET 1", size, scale, DWG_UNITS_INCH, 1));
    return part;
}

// An empty `beforeCommit` is skipped, since calling an empty std::function would throw.
int RunAutomationScript(Tag part, const std::function<void()>& beforeCommit) {
    TableSectionBuilder* builder = NewBuilder(part, NULL_TAG);
    XJA_TABLE_SECTION_BUILDER_set_NumberOfRows(builder, 12);
    XJA_TABLE_SECTION_BUILDER_set_NumberOfColumns(builder, 3);
    XJA_TABLE_SECTION_BUILDER_set_ColumnWidth(builder, 1.25);
    XJA_TABLE_SECTION_BUILDER_set_RowHeight(builder, 0.3);
    Orvik::Annot::OriginBuilder* origin = nullptr;
    XJA_TABLE_SECTION_BUILDER_get_Origin(builder, &origin);
    XJA_ORIGIN_BUILDER_set_origin_location(origin, 1, 7.5, 0);
    TableStyleBuilder* style = nullptr;
    TableCellStyleBuilder* cell = nullptr;
    TableSectionStyleBuilder* sectionStyle = nullptr;
    XJA_TABLE_SECTION_BUILDER_get_Style(builder, &style);
    XJA_TABLE_STYLE_BUILDER_get_table_cell_style(style, &cell);
    XJA_TABLE_CELL_STYLE_BUILDER_set_precision(cell, 3);
    XJA_TABLE_STYLE_BUILDER_get_table_section_style(style, &sectionStyle);
    XJA_TABLE_SECTION_STYLE_BUILDER_set_header_location(sectionStyle, 1);
    if (beforeCommit) beforeCommit();
    Tag section = NULL_TAG;
    const int status = XJA_BUILDER_commit(builder, &section);
    // The builder is destroyed before the status is looked at, so a failed commit does not leave
    // it behind.
    XJA_BUILDER_destroy(builder);
    if (status != 0) return status;

    Tag table = NULL_TAG;
    // The tag goes in as NULL_TAG and comes back as the table that the update and the journal
    // identifier below work on.
    XJA_TableCollection_enumerate(part, &table, nullptr);
    XJA_TABLE_do_update(table);
    // A second builder, this time on the committed section: the column width goes from 1.25 to 2.
    TableSectionBuilder* edit = NewBuilder(part, section);
    XJA_TABLE_SECTION_BUILDER_set_ColumnWidth(edit, 2);
    Tag edited = NULL_TAG;
    XJA_BUILDER_commit(edit, &edited);
    XJA_BUILDER_destroy(edit);
    // The owner has to outlive the look-up below, which gets only the raw text pointer.
    const TEXT_owned_t identifier(TEXT_create(JAM_ask_journal_identifier(table).c_str()));
    Tag found = NULL_TAG;
    XJA_TABLE_COLLECTION_find_object(part, identifier.get(), &found);
    return 0;
}

Replay RecordAndReplay(const std::string& partName, const std::filesystem::path& folder) {
    Replay replay;
    Orvik::Host::ResetSession();
    Tag part = MakeAutomationPart(partName);
    RunAutomationScript(part);
    // Text and bytes are taken as copies while the first session is still alive; the reset below
    // ends it.
    const std::string journal = Orvik::JAM::JournalText();
    const std::string saved = Saved(part);
    replay.journal = folder / (partName + ".journal");
    Orvik::JAM::WriteJournal(replay.journal.string());

    Orvik::Host::ResetSession();
    // Only the part and its defaults are made directly this time; the table has to come from the
    // played-back calls.
    part = MakeAutomationPart(partName);
    const Orvik::JAM::PlaybackReport report = Orvik::JAM::PlaybackFile(replay.journal.string());
    replay.calls = report.played;
    if (!report.mismatches.empty()) replay.firstMismatch = report.mismatches.front();
    // The part is saved again and compared byte for byte, so this must come before the final
    // reset.
    replay.samePart = Saved(part) == saved;
    replay.sameJournal = Orvik::JAM::JournalText() == journal;
    Orvik::Host::ResetSession();
    return replay;
}

}  // namespace Demo
