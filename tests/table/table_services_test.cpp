/*
 * Builds small tables with SplitTable::Make and checks the free functions of the table services
 * against them: lock and hole queries, row and section queries, repair of cell references, snap
 * points and the information listing. Each test makes its own tables after the fixture has
 * initialised the table module. State is read back through tags, the update log, the part and the
 * listing, so the order of calls inside a test matters. Null, deleted and wrong-type input is
 * mixed in with good input to fix what the services do with it.
 */
#include <string>
#include <unordered_set>
#include <vector>

#include "brackwin/udobj.hpp"
#include "calvoro/geometry.hpp"
#include "host_fixture.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "orlith/info.hpp"
#include "oskaline/rtenv.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_table_services.hpp"
#include "table/split_table.hpp"
#include "trellwin/snap.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/memory.hpp"

namespace {

using namespace Orvik;
using namespace Orvik::Table::Note;

// Two rows of height 1 and two columns of width 2, with no height limit set. Tests change single
// fields of the result to get another shape.
SplitTable::Layout Small() {
    SplitTable::Layout layout;
    layout.units = PART_UNITS_INCH;
    layout.heights = {1, 1};
    layout.widths = {2, 2};
    return layout;
}

// The text object lives only for this call: it is created here, handed to the cell and freed here,
// so callers deal in plain characters.
void SetText(TABNOT_cell* cell, const char* text) {
    TEXT_s* t = TEXT_create(text);
    cell->set_cell_text_dont_notify(t);
    TEXT_free(t);
}

// The text that ask_cell_text hands out is freed here, so it is turned into a std::string first
// and the result outlives it.
std::string TextOf(const TABNOT_cell* cell) {
    TEXT_s* t = cell->ask_cell_text();
    std::string s = TEXT_convert_to_utf8(t);
    TEXT_free(t);
    return s;
}

class TableServicesTest : public HostTest {
protected:
    void SetUp() override {
        // The host is set up before the table module is initialised on it.
        HostTest::SetUp();
        TABNOT_init_module();
    }
};

TEST_F(TableServicesTest, LocksOfPlainHoleAndNullTables) {
    EXPECT_FALSE(IsTabularNoteContentLocked(nullptr));
    EXPECT_FALSE(IsTabularNoteFormatLocked(nullptr));
    EXPECT_FALSE(IsHoleTable(nullptr));
    TABNOT* table = SplitTable::Make(Small());
    EXPECT_FALSE(IsTabularNoteContentLocked(table));
    table->SetLockTableContents(true);
    table->SetLockTableFormat(true);
    EXPECT_TRUE(IsTabularNoteContentLocked(table));
    EXPECT_TRUE(IsTabularNoteFormatLocked(table));
    // An object of another class that refers to the table does not make it a hole table; the class
    // name decides, as the second object shows.
    UDOBJ_create(table->GetOwningPart(), "OTHER_UDO", {table->GetTag()});
    EXPECT_FALSE(IsHoleTable(table));
    UDOBJ_create(table->GetOwningPart(), "HOLE_REPORT_TABLE_UDO", {table->GetTag()});
    EXPECT_TRUE(IsHoleTable(table));
    // Both lock flags are still set from above, yet the answers turn false: for a hole table the
    // flags do not count.
    EXPECT_FALSE(IsTabularNoteContentLocked(table));
    EXPECT_FALSE(IsTabularNoteFormatLocked(table));
}

TEST_F(TableServicesTest, QueriesOfRowsAndSections) {
    SplitTable::Layout layout = Small();
    layout.heights = {1};
    TABNOT* table = SplitTable::Make(layout);
    EXPECT_FALSE(IsLastRowBeingDeleted(nullptr));
    EXPECT_TRUE(IsLastRowBeingDeleted(table->ask_ith_row(0)));
    table->SetNumberOfRows(3, 1);
    EXPECT_FALSE(IsLastRowBeingDeleted(table->ask_ith_row(0)));
    // Rows 1 and 2 are only logged for deletion and not yet deleted. Of three rows two are logged,
    // which leaves row 0 as the last one, so the answer changes from false to true.
    UPDATE_log_object_to_delete(table->ask_ith_row(1)->GetTag());
    UPDATE_log_object_to_delete(table->ask_ith_row(2)->GetTag());
    EXPECT_TRUE(IsLastRowBeingDeleted(table->ask_ith_row(0)));

    // The set starts with a stray 99 to show that the call empties it even when it is given a null
    // tag.
    std::unordered_set<Tag> sections{99};
    EXPECT_EQ(GetAllTabNoteSectionsFromSingleTabNoteSection(NULL_TAG, sections), 0);
    EXPECT_TRUE(sections.empty());
    // A table's tag is not a section's tag, so it yields nothing; the section's own tag yields
    // that one section.
    EXPECT_EQ(GetAllTabNoteSectionsFromSingleTabNoteSection(table->GetTag(), sections), 0);
    EXPECT_EQ(GetAllTabNoteSectionsFromSingleTabNoteSection(table->ask_first_section()->GetTag(),
                                                            sections),
              1);
    EXPECT_TRUE(sections.contains(table->ask_first_section()->GetTag()));
    EXPECT_EQ(TabnotGetAlgorithmVersion(nullptr), -1);
}

// The version is the first section's as it is at the time asked: after the section's version
// changed, and after another section became the first and back.
TEST_F(TableServicesTest, AlgorithmVersionIsThatOfTheFirstSectionAsItIsNow) {
    SplitTable::Layout layout = Small();
    // Two rows of height 1 need 2, which is more than 1.5, so the table is split into two
    // sections.
    layout.maxHeight = 1.5;
    TABNOT* table = SplitTable::Make(layout);
    ASSERT_EQ(table->ask_nm_sections(), 2);
    TABNOT_section* first = table->ask_ith_section(0);
    // The sections get different versions, 50 and 40, so an answer taken from the wrong one would
    // show.
    table->ask_ith_section(1)->set_algorithm_version(50);
    first->set_algorithm_version(40);
    EXPECT_EQ(TabnotGetAlgorithmVersion(table), 40);
    first->set_algorithm_version(45);
    EXPECT_EQ(TabnotGetAlgorithmVersion(table), 45);
    // The mark is set before the removal so that undoing to it brings the section back with 45,
    // the version it had at that moment.
    const int mark = OM::OM_UNDO_set_mark();
    table->remove_section(first);
    EXPECT_EQ(TabnotGetAlgorithmVersion(table), 50);
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(TabnotGetAlgorithmVersion(table), 45);
}

TEST_F(TableServicesTest, RepairsSkipZeroDeadAndForeignTags) {
    TABNOT* table = SplitTable::Make(Small());
    TABNOT_cell* cell = table->ask_ith_row(0)->ask_ith_cell(0);
    SetText(cell, "<W@?DESCRIPTION> and <X@width>");
    const Tag dead = table->ask_ith_row(1)->ask_ith_cell(1)->GetTag();
    // Created and deleted at once, which leaves a tag with no live object behind it.
    const Tag gone = UDOBJ_create(table->GetOwningPart(), "X", {});
    OM_delete_object(gone);
    // The one cell stands at index 3, behind a null tag, a deleted object and a section. It is
    // reached only if those entries are skipped and do not end the loop.
    const std::vector<Tag> tags = {NULL_TAG, gone, table->ask_first_section()->GetTag(),
                                   cell->GetTag(), table->GetTag()};
    TabnotFixupPmtextReferences(static_cast<int>(tags.size()), tags.data());
    EXPECT_EQ(TextOf(cell), "<W@DESCRIPTION> and <X@width>");
    // A repaired cell is also logged for update, not just given new text.
    EXPECT_TRUE(UPDATE_is_object_logged(cell->GetTag()));
    // A cell whose references validate is left as it is.
    SetText(cell, "<W@DESCRIPTION>");
    TabnotFixupPmtextReferences(1, &tags[3]);
    EXPECT_EQ(TextOf(cell), "<W@DESCRIPTION>");
    (void)dead;
    // The same mixed list goes through the other two services, which must get past the same
    // entries. The cell checked last was given no text by this test and stays unlogged.
    TabnotFixupCellAttributeReferences(static_cast<int>(tags.size()), tags.data());
    TabnotLogAutomaticTextReferences(static_cast<int>(tags.size()), tags.data());
    LogParametricCellsInRmPart(table->GetOwningPart());
    EXPECT_TRUE(UPDATE_is_object_logged(cell->GetTag()));
    EXPECT_FALSE(UPDATE_is_object_logged(table->ask_ith_row(1)->ask_ith_cell(1)->GetTag()));
}

bool AcceptAll(const void*, int, const TRELLWIN_selected_object_t*, Tag, const RM_type_subtype_t*) {
    return true;
}
// Counts over the whole run and is not reset, so AcceptThird says yes to its third call only and
// serves a single derivation.
int derivedCalls = 0;
bool AcceptThird(const void*, const TRELLWIN_selected_object_t*) { return ++derivedCalls == 3; }
bool AcceptNone(const void*, const TRELLWIN_selected_object_t*) { return false; }

TEST_F(TableServicesTest, SnapPointsOnceAndAllOrNone) {
    TABNOT* table = SplitTable::Make(Small());
    TABNOT_section* section = table->ask_first_section();
    TRELLWIN_selected_object_t picked{};
    picked.object = section->GetTag();
    const TRELLWIN_snap_support_t support{&AcceptAll, &AcceptThird};
    // Starts at -1 so that a count left unwritten cannot pass for a result.
    int count = -1;
    TRELLWIN_selected_object_t* derived = nullptr;
    DeriveTableSnapPoints(nullptr, nullptr, &picked, &count, &derived, &support);
    ASSERT_EQ(section->GetNumberOfCornerPoints(), 4);
    EXPECT_EQ(count, 1);
    ASSERT_NE(derived, nullptr);
    // A section has four corner points, and the third one offered is accepted, which is index 2.
    EXPECT_EQ(derived->object, section->GetNthCornerPoint(2));
    // The caller owns the derived array and frees it.
    SM_free(derived);
    // Two tags are kept: the next derivation must find the same point again, and after the
    // deletion the tag must lead to no object.
    const std::vector<Tag> points = {section->GetNthCornerPoint(0), section->GetNthCornerPoint(3)};
    const TRELLWIN_snap_support_t none{&AcceptAll, &AcceptNone};
    derived = nullptr;
    DeriveTableSnapPoints(nullptr, nullptr, &picked, &count, &derived, &none);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(derived, nullptr);
    EXPECT_EQ(section->GetNthCornerPoint(0), points[0]) << "made once";

    // A failure on the way leaves no corner point.
    TABNOT* other = SplitTable::Make(Small());
    picked.object = other->ask_first_section()->GetTag();
    // The counts are cleared after the table is built, so that its own object creations do not
    // count towards the fault.
    Host::ClearCallCounts();
    Host::InjectFault(Host::Service::ObjectCreation, 3);
    EXPECT_ANY_THROW(DeriveTableSnapPoints(nullptr, nullptr, &picked, &count, &derived, &none));
    Host::InjectFault(Host::Service::ObjectCreation, 0);
    EXPECT_EQ(other->ask_first_section()->GetNumberOfCornerPoints(), 0);

    bool flag = true;
    // The deletion is given no table or section, so the part to work on is made current first.
    // Nothing refers to the corner points here, so all four go.
    RM_set_current_part(table->GetOwningPart());
    DeleteUnreferencedTablePoints(0, &flag, nullptr);
    EXPECT_EQ(section->GetNumberOfCornerPoints(), 0);
    EXPECT_EQ(TAG_ask_pointer_of_tag(points[0]), nullptr);
}

TEST_F(TableServicesTest, InformationListing) {
    TABNOT* table = SplitTable::Make(Small());
    table->SetLdrMethod(2);
    table->SetOutOfDateFlag(true);
    // The listing grows from call to call, so positions are taken relative to its size before the
    // call.
    const std::size_t before = ANNOT_INFO_listing_for_test().size();
    TABNOT_info(table->GetTag());
    const std::vector<ANNOT_INFO_line_t>& lines = ANNOT_INFO_listing_for_test();
    // Guards the fixed offsets below, the highest of which is 7.
    ASSERT_GT(lines.size(), before + 8);
    EXPECT_EQ(lines[before].kind, ANNOT_INFO_line_kind::Blank);
    EXPECT_EQ(lines[before + 1].label, "Tabular Note Preferences:");
    EXPECT_EQ(lines[before + 2].label, "Lock Table Format:");
    EXPECT_EQ(lines[before + 2].value, "No");
    EXPECT_EQ(lines[before + 4].label, "Show Deleted Rows:");
    EXPECT_EQ(lines[before + 4].value, "Hide");
    EXPECT_EQ(lines[before + 7].label, "Table is out of date with referenced objects.");
    const std::size_t sectionStart = lines.size();
    TabnotSectionInfo(table->ask_first_section()->GetTag());
    EXPECT_EQ(ANNOT_INFO_listing_for_test()[sectionStart + 1].label, "Tabular Note Preferences:");
    const std::size_t ignored = ANNOT_INFO_listing_for_test().size();
    // Given a table's tag, the section listing adds no line at all.
    TabnotSectionInfo(table->GetTag());
    EXPECT_EQ(ANNOT_INFO_listing_for_test().size(), ignored);
}

}  // namespace
