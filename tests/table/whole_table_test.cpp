/*
 * Checks operations on whole tables that are split into sections: counts and sizes, contents,
 * dealing rows to sections, preferences, borders, line data, host operations and references to
 * named objects. The tests take fresh tables from SplitTable::Make with the TwoSections layout or
 * a variant of it, apply an edit, and compare counts or stored values. Edits leave some work, such
 * as shadow rows and the placing of new rows in sections, to the next split, so the edit scripts
 * log the table and run UPDATE_do_update before asking GridInvariant::Holds.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "brackwin/udobj.hpp"
#include "host_fixture.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "hostrel/xfer.hpp"
#include "kandor/naming_context.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/annotation.hpp"
#include "table/grid_invariant.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "table/split_table.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/tag_set.hpp"

namespace {

using namespace Orvik;

// Gives 0 when the action returns, else the code of the Error::Exception it threw. Other
// exceptions pass through and fail the test.
int ErrorCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

// Two sections under one header row: four body rows, then two.
SplitTable::Layout TwoSections() {
    SplitTable::Layout layout;
    layout.units = PART_UNITS_INCH;
    layout.heights = {1, 1, 1, 1, 1, 1};
    layout.widths = {2, 2, 2};
    layout.headers = 1;
    // Four rows of height 1 make 4.0 and a fifth would make 5.0, so the six body rows divide into
    // 4 and 2.
    layout.maxHeight = 4.5;
    return layout;
}

// The text made here stays the caller's, and is freed once the cell has been given it.
void SetText(TABNOT_cell* cell, const char* text) {
    TEXT_s* t = TEXT_create(text);
    cell->set_cell_text_dont_notify(t);
    TEXT_free(t);
}

class WholeTableTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
    }
};

TEST_F(WholeTableTest, EditScriptsOnTwoSectionsKeepTheGrid) {
    struct Step {
        const char* name;
        std::function<void(TABNOT*)> edit;
        // Counts expected after the edit; the header row is not among the rows.
        int rows, cols;
    };
    const std::vector<Step> steps = {
        {"more rows", [](TABNOT* t) { t->SetNumberOfRows(8, 0.5); }, 8, 3},
        {"fewer rows", [](TABNOT* t) { t->SetNumberOfRows(2, 0.5); }, 2, 3},
        {"more columns", [](TABNOT* t) { t->SetNumberOfCols(5, 1); }, 6, 5},
        {"fewer columns", [](TABNOT* t) { t->SetNumberOfCols(1, 1); }, 6, 1},
        {"content",
         [](TABNOT* t) {
             // Three strings for 4 * 2 = 8 cells: the two numbers decide the size of the table,
             // not the length of the list.
             t->UpdateCellContent(4, 2, {"a", "b", "c"});
         },
         4, 2},
        {"sizes",
         [](TABNOT* t) {
             t->SetRowHeight(0.3);
             t->SetColumnWidth(0.7);
         },
         6, 3},
    };
    for (const Step& step : steps) {
        // A new table for each step, so the expected counts start from 6 rows and 3 columns and
        // not from the step before.
        TABNOT* table = SplitTable::Make(TwoSections());
        ASSERT_EQ(table->ask_nm_sections(), 2) << step.name;
        // A copy, since the edit changes the table's own list.
        const std::vector<Tag> before = table->att_rows().ToVector();
        step.edit(table);
        EXPECT_EQ(table->ask_nm_rows(), step.rows) << step.name;
        EXPECT_EQ(table->ask_nm_cols(), step.cols) << step.name;
        for (Tag tag : before) {
            if (std::find(table->att_rows().begin(), table->att_rows().end(), tag) ==
                table->att_rows().end()) {
                // A row taken out of the list still exists until the host's update deletes it, so
                // it must be asked about before UPDATE_do_update. "Fewer rows" drops 6 - 2 = 4
                // such rows; steps that only add rows drop none.
                EXPECT_TRUE(UPDATE_is_object_logged_for_delete(tag)) << step.name;
            }
        }
        // Shadow rows follow the columns at the next split.
        TABNOT_log(table, 0x5F);
        UPDATE_do_update();
        EXPECT_TRUE(GridInvariant::Holds(table)) << step.name;
    }
    TABNOT* table = SplitTable::Make(TwoSections());
    // Strings fill the cells row by row. With two columns the cell at 1,0 is number 1 * 2 + 0 = 2,
    // counted from 0, and gets "z".
    table->UpdateCellContent(2, 2, {"x", "y", "z"});
    TEXT_s* text = table->ask_ith_row(1)->ask_ith_cell(0)->ask_cell_text();
    EXPECT_EQ(TEXT_convert_to_utf8(text), "z");
    // ask_cell_text hands over a text that the caller has to free.
    TEXT_free(text);
}

// A refusal is an Error::Exception with a code other than 0, and must come before the first
// change. For 9 rows of height -1 the count itself is good, yet no row may be added: after the
// four calls the table still has 6 rows and 3 columns.
TEST_F(WholeTableTest, RefusedCountsAndSizesChangeNothing) {
    TABNOT* table = SplitTable::Make(TwoSections());
    EXPECT_NE(ErrorCode([&] { table->SetNumberOfRows(-1, 1); }), 0);
    EXPECT_NE(ErrorCode([&] { table->SetNumberOfCols(-2, 1); }), 0);
    EXPECT_NE(ErrorCode([&] { table->SetNumberOfRows(9, -1); }), 0);
    EXPECT_NE(ErrorCode([&] { table->UpdateCellContent(-1, 2, {}); }), 0);
    EXPECT_EQ(table->ask_nm_rows(), 6);
    EXPECT_EQ(table->ask_nm_cols(), 3);
}

TEST_F(WholeTableTest, ColumnsGoEvenWithoutRows) {
    SplitTable::Layout layout = TwoSections();
    // No heights and no headers give a table that has columns and a first section but no row. The
    // column lists of both table and section must shrink all the same.
    layout.heights = {};
    layout.headers = 0;
    TABNOT* table = SplitTable::Make(layout);
    table->SetNumberOfCols(1, 1);
    EXPECT_EQ(table->ask_nm_cols(), 1);
    EXPECT_EQ(table->ask_first_section()->ask_nm_cols(), 1);
    EXPECT_TRUE(GridInvariant::Holds(table));
}

TEST_F(WholeTableTest, UpdateSectionsRedealsRows) {
    TABNOT* table = SplitTable::Make(TwoSections());
    const Math::Point3 second = table->ask_ith_section(1)->ask_origin();
    // The records carry no section tags and are matched by position. Their last number is how many
    // body rows a section takes: 4 and 4 for six rows deal out 4 and then the 2 that are left.
    const Table::TableSectionData same[2] = {{NULL_TAG, {5, 6, 0}, 1, 4},
                                             {NULL_TAG, {0, 0, 0}, 1, 4}};
    table->UpdateSections(2, same);
    EXPECT_EQ(table->ask_nm_sections(), 2);
    // The first section moves to the origin in its record, while the second stays where it was
    // although its record says 0, 0, 0.
    EXPECT_DOUBLE_EQ(table->ask_first_section()->ask_origin().x, 5);
    EXPECT_DOUBLE_EQ(table->ask_ith_section(1)->ask_origin().x, second.x)
        << "others keep their origins";
    // Header shadow row plus the rows dealt.
    EXPECT_EQ(table->ask_first_section()->ask_nm_rows(), 5);
    EXPECT_EQ(table->ask_ith_section(1)->ask_nm_rows(), 3);

    const Table::TableSectionData three[3] = {
        {NULL_TAG, {0, 0, 0}, 1, 2}, {NULL_TAG, {10, 0, 0}, 1, 2}, {NULL_TAG, {20, 0, 0}, 1, 2}};
    // Six rows at two a section need three sections, so one is added to the two that exist.
    table->UpdateSections(3, three);
    EXPECT_EQ(table->ask_nm_sections(), 3);
    const Table::TableSectionData one[1] = {{NULL_TAG, {0, 0, 0}, 1, 6}};
    // Taken now, because there is no section at index 2 once a single record has been applied.
    const Tag surplus = table->ask_ith_section(2)->GetTag();
    table->UpdateSections(1, one);
    EXPECT_EQ(table->ask_nm_sections(), 1);
    EXPECT_TRUE(UPDATE_is_object_logged_for_delete(surplus));
    // A count of zero or a null array leaves the sections as they are.
    table->UpdateSections(0, one);
    table->UpdateSections(1, nullptr);
    EXPECT_EQ(table->ask_nm_sections(), 1);
    // Carries out the pending deletes before the grid is checked.
    UPDATE_do_update();
    EXPECT_TRUE(GridInvariant::Holds(table));
}

TEST_F(WholeTableTest, CellPreferencesReachRowsInNoSection) {
    TABNOT* table = SplitTable::Make(TwoSections());
    table->SetNumberOfRows(9, 1);  // the new rows are in no section until the next split
    ASSERT_EQ(table->ask_ith_row(8)->ask_section(), nullptr);
    Table::Note::HeldCellPrefs style;
    // Starting from the record of a real cell gives usable values in the fields that the test does
    // not set.
    table->ask_ith_row(0)->ask_ith_cell(0)->ask_prefs(&style.record);
    style.record.precision = 5;
    style.record.bottom_line_cfw[0] = 9;  // lines stay the cell's own
    // Each cell's two lines differ from each other and from the other cells'.
    const auto bottomOf = [](int i) { return std::array<std::int32_t, 3>{30 + i, 1, 1}; };
    // Over nine rows the first numbers run from 30 to 38 and from 50 to 58, so the two lines
    // cannot be confused with each other or with the 9 put in the style.
    const auto rightOf = [](int i) { return std::array<std::int32_t, 3>{50 + i, 2, 1}; };
    // Goes by the table's rows and not by its sections, so that the last three of the nine, which
    // no section holds, are covered too.
    for (int i = 0; i < table->ask_nm_rows(); ++i) {
        TABNOT_cell* cell = table->ask_ith_row(i)->ask_ith_cell(2);
        cell->store_bottom_line_cfw(bottomOf(i));
        cell->store_right_line_cfw(rightOf(i));
    }
    table->SetCellPreferences(&style.record);
    for (int i = 0; i < table->ask_nm_rows(); ++i) {
        Table::Note::HeldCellPrefs prefs;
        table->ask_ith_row(i)->ask_ith_cell(2)->ask_prefs(&prefs.record);
        EXPECT_EQ(prefs.record.precision, 5) << i;
        // A 9 here would mean that the style's bottom line had been copied over the cell's own.
        EXPECT_NE(prefs.record.bottom_line_cfw[0], 9) << i;
        const std::array<std::int32_t, 3> bottom = bottomOf(i), right = rightOf(i);
        EXPECT_TRUE(std::equal(bottom.begin(), bottom.end(), prefs.record.bottom_line_cfw)) << i;
        EXPECT_TRUE(std::equal(right.begin(), right.end(), prefs.record.right_line_cfw)) << i;
    }
}

TEST_F(WholeTableTest, NullRecordsChangeNothing) {
    TABNOT* table = SplitTable::Make(TwoSections());
    // Reads one value that a cell preference record would set, as a witness that the null calls
    // stored nothing.
    const auto precisionOf = [&](int row) {
        Table::Note::HeldCellPrefs prefs;
        table->ask_ith_row(row)->ask_ith_cell(1)->ask_prefs(&prefs.record);
        return prefs.record.precision;
    };
    const int before = precisionOf(3);
    const std::vector<std::function<void()>> edits = {
        [&] { table->SetCellPreferences(nullptr); },
        [&] { table->SetBorderPreferences(nullptr, 1); },
    };
    for (const auto& edit : edits) {
        EXPECT_NO_THROW(edit());
        EXPECT_EQ(precisionOf(3), before);
        EXPECT_TRUE(GridInvariant::Holds(table));
    }
}

TEST_F(WholeTableTest, BorderLocationsAndMasks) {
    // With 5 rows and 3 columns there are 15 bottom and 15 right lines. Location 4 accounts for
    // one row's 3 bottom lines and location 5 for 4 * 3 = 12; location 3 for one column's 5 right
    // lines and location 6 for 5 * 2 = 10. Location 0 takes all of these, with the 5 row and 3
    // column header lines, and a mask of 0 sets nothing.
    struct Case {
        int location, mask;
        int rowLines, colLines, bottomLines, rightLines;  // of the first section, changed
    };
    // First section: one shadow header row and four body rows (5 rows), 3 columns.
    const std::vector<Case> cases = {
        {0, 1, 5, 3, 15, 15}, {1, 1, 5, 0, 0, 0},  {2, 1, 0, 3, 0, 0},  {3, 1, 0, 0, 0, 5},
        {4, 1, 0, 0, 3, 0},   {5, 1, 0, 0, 12, 0}, {6, 1, 0, 0, 0, 10}, {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TABNOT* table = SplitTable::Make(TwoSections());
        TABNOT_section* section = table->ask_first_section();
        ASSERT_EQ(section->ask_nm_rows(), 5);
        // Zero but for location and colour. 42 serves as a mark: a line counts as changed when its
        // first element holds it.
        TABNOT_cell_prefs_t border{};
        border.border_location = c.location;
        border.border_color = 42;
        table->SetBorderPreferences(&border, c.mask);
        int rowLines = 0, colLines = 0, bottom = 0, right = 0;
        int display[3];
        for (int i = 0; i < section->ask_nm_rows(); ++i) {
            section->ask_ith_row(i)->ask_header_line_display(display);
            rowLines += display[0] == 42;
            for (int j = 0; j < section->ask_nm_cols(); ++j) {
                // The shadow header row is counted as well; without its cells location 0 would
                // give 4 * 3 = 12 bottom lines and not 15.
                const TABNOT_cell* cell =
                    TABNOT_ask_cell_at_row_col(section->ask_ith_row(i), section->ask_ith_col(j));
                bottom += cell->att_bottom_line_cfw()[0] == 42;
                right += cell->att_right_line_cfw()[0] == 42;
            }
        }
        for (int j = 0; j < section->ask_nm_cols(); ++j) {
            section->ask_col_header_line_display(section->ask_ith_col(j), display);
            colLines += display[0] == 42;
        }
        EXPECT_EQ(rowLines, c.rowLines) << c.location << " " << c.mask;
        EXPECT_EQ(colLines, c.colLines) << c.location << " " << c.mask;
        EXPECT_EQ(bottom, c.bottomLines) << c.location << " " << c.mask;
        EXPECT_EQ(right, c.rightLines) << c.location << " " << c.mask;
        // The second section's own rows are untouched.
        const TABNOT_row* other = table->ask_ith_section(1)->ask_last_row();
        EXPECT_NE(other->ask_ith_cell(0)->att_bottom_line_cfw()[0], 42);
    }
    {  // Mask 2: only fonts change.
        TABNOT* table = SplitTable::Make(TwoSections());
        // The location stays 0. Colour and width are filled in too, so elements 0 and 2 of the
        // line would change if the mask let them through.
        TABNOT_cell_prefs_t border{};
        border.border_color = 42;
        border.border_font = 5;
        border.border_width = 2;
        const std::array<int, 3> before =
            table->ask_ith_row(0)->ask_ith_cell(0)->att_right_line_cfw();
        table->SetBorderPreferences(&border, 2);
        const std::array<int, 3> after =
            table->ask_ith_row(0)->ask_ith_cell(0)->att_right_line_cfw();
        EXPECT_EQ(after[0], before[0]);
        EXPECT_EQ(after[1], 5);
        EXPECT_EQ(after[2], before[2]);
    }
    {  // Middle on a section of one row changes nothing.
        SplitTable::Layout layout = TwoSections();
        // A section of one row has no line between rows: (1 - 1) * 3 = 0.
        layout.heights = {1};
        layout.headers = 0;
        layout.maxHeight = 0;
        TABNOT* table = SplitTable::Make(layout);
        TABNOT_cell_prefs_t border{};
        border.border_location = 5;
        border.border_color = 42;
        // An equal number of undo records shows that the call stored nothing, even with mask 7,
        // which has the bits 1, 2 and 4 set.
        const std::size_t records = OM::OM_UNDO_ask_nm_records();
        table->SetBorderPreferences(&border, 7);
        EXPECT_EQ(OM::OM_UNDO_ask_nm_records(), records);
        EXPECT_NE(table->ask_ith_row(0)->ask_ith_cell(0)->att_bottom_line_cfw()[0], 42);
    }
}

TEST_F(WholeTableTest, LineDataOfEverySection) {
    TABNOT* table = SplitTable::Make(TwoSections());
    TABNOT_eval_data_t data;
    table->ask_eval_data(&data);
    // Sums the border lines of both sections. The table's data must hold more than that, since it
    // also has lines inside the sections.
    int borders = 0;
    for (int s = 0; s < table->ask_nm_sections(); ++s) {
        TABNOT_line_t* border = nullptr;
        borders += TABNOT_section_ask_border_lines(table->ask_ith_section(s), &border);
        // The array is the caller's to free, and border starts as null again for the next section.
        SM_free(border);
    }
    EXPECT_GT(data.nm_lines, borders);
    // Clears the record as well as freeing it, so that pointer and count agree afterwards.
    table->free_eval_data(&data);
    EXPECT_EQ(data.lines, nullptr);
    EXPECT_EQ(data.nm_lines, 0);
}

TEST_F(WholeTableTest, HostOperationsReachEverySection) {
    TABNOT* table = SplitTable::Make(TwoSections());
    // One call on the table has to be enough; the result is read from the sections, through the
    // host's display data.
    table->set_color(6);
    for (int s = 0; s < table->ask_nm_sections(); ++s)
        EXPECT_EQ(RM_ask_display_data(table->ask_ith_section(s)).color, 6);
    table->process_move_layer(7);
    // The layer must reach further down than the sections, to the header row and its cells.
    EXPECT_EQ(RM_ask_display_data(table->ask_ith_section(1)).layer, 7);
    EXPECT_EQ(RM_ask_display_data(table->ask_ith_header_row(0)).layer, 7);
    EXPECT_EQ(RM_ask_display_data(table->ask_ith_header_row(0)->ask_ith_cell(0)).layer, 7);

    // The sections blank the table in turn; the nested call returns at once.
    table->process_blank();
    EXPECT_TRUE(RM_ask_display_data(table).blanked);
    for (int s = 0; s < table->ask_nm_sections(); ++s)
        EXPECT_TRUE(RM_ask_display_data(table->ask_ith_section(s)).blanked);
    table->process_unblank();
    for (int s = 0; s < table->ask_nm_sections(); ++s)
        EXPECT_FALSE(RM_ask_display_data(table->ask_ith_section(s)).blanked);

    EXPECT_TRUE(table->can_cut());
    EXPECT_TRUE(table->can_copy());
    EXPECT_TRUE(table->should_display());
    EXPECT_TRUE(table->can_save_as_template());
    // One leader on one section is enough to keep the whole table from being saved as a template.
    table->ask_ith_section(1)->set_nm_leaders(1);
    EXPECT_FALSE(table->can_save_as_template());
    EXPECT_TRUE(table->is_displayable_in_part_nav(NULL_TAG));
    // The answer depends on the tag passed: true for NULL_TAG, false for the table's own.
    EXPECT_FALSE(table->is_displayable_in_part_nav(table->GetTag()));
    char* name = table->ask_journal_class_name();
    EXPECT_STREQ(name, "Annotations.Table");
    // The journal name is allocated for the caller, who frees it.
    SM_free(name);
    EXPECT_EQ(table->ask_sid_context()->name, ".Annotations.Tables");
    EXPECT_EQ(table->GetAutotestValidator(), 37);
}

TEST_F(WholeTableTest, PmiReferencesByName) {
    TABNOT* table = SplitTable::Make(TwoSections());
    const Tag part = table->GetOwningPart();
    // Named objects of the part are entities of type 194; user-defined objects stand in for them.
    RM_set_type_class_mapping(194, 0, UDOBJClassId);
    const Tag first = UDOBJ_create(part, "PMI", {});
    const Tag second = UDOBJ_create(part, "PMI", {});
    const Tag other = UDOBJ_create(part, "PMI", {});
    // The trailing blanks must not prevent a match. The name in a reference is put in capitals
    // before the search, so both "datum a" and "Datum A" find this object.
    RM_set_entity_name(first, "DATUM A  ");
    RM_set_entity_name(second, "DATUM A");  // the first of a name is the one found
    RM_set_entity_name(other, "datum b");   // stored names are compared as stored
    // <%DATUM B> finds nothing, as the stored "datum b" is in small letters. A name without a
    // match is passed over and adds nothing to the set.
    SetText(table->ask_ith_row(0)->ask_ith_cell(0), "see <%datum a> and <%DATUM B>");
    SetText(table->ask_ith_header_row(0)->ask_ith_cell(1), "<%Datum A>");

    OM::TagSet* refs = OM::TagSetFactory::object(part);
    table->AskPmiRefsToLoad(refs);
    EXPECT_TRUE(refs->IsMember(first));
    EXPECT_FALSE(refs->IsMember(second));
    EXPECT_FALSE(refs->IsMember(other));
    EXPECT_TRUE(refs->IsMember(table->ask_ith_row(5)->GetTag()));
    EXPECT_TRUE(refs->IsMember(table->ask_ith_col(2)->GetTag()));
    EXPECT_TRUE(refs->IsMember(table->ask_ith_header_row(0)->ask_ith_cell(2)->GetTag()));
    // One named object, 6 rows, 1 header row, 3 columns, 6 * 3 = 18 body cells and 3 header cells
    // make 32. Two cells refer to the object, but a set counts it once.
    EXPECT_EQ(refs->Count(), 1 + 6 + 1 + 3 + 6 * 3 + 3);

    table->prepare_for_xfer();
    // The transfer list gets the named object alone, not the table's rows, columns and cells, and
    // holds it once despite the two references.
    EXPECT_EQ(XFER_prepared_for_test(), std::vector<Tag>{first});
}

}  // namespace
