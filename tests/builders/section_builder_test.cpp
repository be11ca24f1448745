/*
 * Drives the table section builder through its working life: validate, commit, reopen on a
 * committed section, edit, undo, save and load. The fixture's Sized fills a builder with counts
 * and sizes, and Commit turns it into a table through the tag-based commit call; the tests then
 * read rows, columns, cells and sections back from that table. Reopening goes by the tag of a
 * section, not of the table. Failures are compared by number, either returned by validate_nothrow
 * or caught by ErrorCode. The undo and load checks compare saved streams, so a difference anywhere
 * in the saved part shows up.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "builder_fixture.hpp"
#include "hostrel/creation_display.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/update.hpp"
#include "table/no/ind/table_builder_support.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/error.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/memory.hpp"

namespace {

using namespace Orvik;
using namespace Orvik::Table;

// Gives the code of a raised Error::Exception, or 0 when the action returns normally. Exceptions
// of other types pass through to the test framework. A result of the action is lost, so a commit
// that answers with a nonzero code instead of raising also reads as 0.
int ErrorCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

std::string Saved(Tag part) {
    std::ostringstream out;
    PART_save_to_stream(part, out);
    return out.str();
}

// Adds up the exact class test as 1 or 0, so the sections, rows and cells of a table do not count,
// and 0 means that no table object is left in the part.
int CountTables(Tag part) {
    int tables = 0;
    for (OM::Object* object : OM::OM_ask_objects_of_part(part))
        tables += OM::IsExactClass(object, TABNOTClassId);
    return tables;
}

class SectionBuilderTest : public BuilderTest {
protected:
    TableSectionBuilder* Sized(int rows, int cols, double width, double height) {
        TableSectionBuilder* builder = NewSectionBuilder();
        builder->SetNumberOfRows(rows);
        builder->SetNumberOfColumns(cols);
        builder->SetColumnWidth(width);
        builder->SetRowHeight(height);
        return builder;
    }
    // Commits by tag and goes from the resulting section to its table. A failed commit is recorded
    // without stopping the test, and a tag that is not a section gives null, so callers assert on
    // the pointer before using it.
    TABNOT* Commit(TableSectionBuilder* builder) {
        Tag committed = NULL_TAG;
        EXPECT_EQ(JAX_BUILDER_commit(builder->GetTag(), &committed), 0);
        auto* section = dynamic_cast<TABNOT_section*>(TAG_ask_pointer_of_tag(committed));
        return section ? section->ask_tabnote() : nullptr;
    }
};

TEST_F(SectionBuilderTest, ValidationOfCountsAndSizes) {
    struct Case {
        int rows, cols;
        double width, height;
        int message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MakeSheet();
    // Counts are judged before sizes: 0 rows with width 0 gives 1175025, not 1175061. The sheet
    // sets the upper limits with a small tolerance: 11 + 1e-11 still fits and 11.001 does not,
    // while a width of 1e-11 is refused like 0. NaN is a case of its own because it compares false
    // with both limits.
    for (const Case c :
         {Case{5, 5, 2, 0.25, 0}, Case{5, 5, 0, 0.25, 1175061}, Case{5, 5, 1e-11, 0.25, 1175061},
          Case{0, 5, 0, 0.25, 1175025}, Case{5, -1, 2, 0.25, 1175025},
          Case{5, 5, 11 + 1e-11, 8.5, 0}, Case{5, 5, 11.001, 0.25, 1175061},
          Case{5, 5, 2, 8.6, 1175061}, Case{5, 5, nan, 0.25, 1175061},
          Case{5, 5, 2, std::numeric_limits<double>::infinity(), 1175061}}) {
        EXPECT_EQ(Sized(c.rows, c.cols, c.width, c.height)->validate_nothrow(), c.message)
            << c.rows << " " << c.cols << " " << c.width << " " << c.height;
    }
    // The glue's own answer comes only when counts and sizes pass.
    Annot::GlueBuilder_set_validation_for_test(42);
    EXPECT_EQ(Sized(5, 5, 2, 0.25)->validate_nothrow(), 42);
    EXPECT_EQ(Sized(0, 5, 2, 0.25)->validate_nothrow(), 1175025);
}

TEST_F(SectionBuilderTest, SheetLimitsInPartUnits) {
    EXPECT_EQ(Sized(1, 1, 1e19, 1e19)->validate_nothrow(), 0) << "no sheet, no limit";
    // The sheet is in millimetres while the builder's sizes are in inches, so the limits have to
    // be converted: 297 mm is about 11.69 and 420 mm about 16.54. MakeSheet takes the height
    // first, Sized the width first.
    MakeSheet(DWG_UNITS_MM, 297, 420);
    const double height = 297 * 0.03937007874015748, width = 420 * 0.03937007874015748;
    EXPECT_EQ(Sized(1, 1, width, height)->validate_nothrow(), 0);
    EXPECT_EQ(Sized(1, 1, width + 1e-9, 1)->validate_nothrow(), 1175061);
    EXPECT_EQ(Sized(1, 1, 1, height + 1e-9)->validate_nothrow(), 1175061);
}

TEST_F(SectionBuilderTest, InitCreateNeedsPartOrSectionAndReadsTheTable) {
    EXPECT_NE(ErrorCode([] { TableSectionBuilderFactory::Create(NULL_TAG, NULL_TAG); }), 0);
    TableSectionBuilder* fresh = NewSectionBuilder();
    EXPECT_TRUE(fresh->needs_defaults());
    EXPECT_FALSE(fresh->ask_origin_builder()->HasAnnotationPlane());
    EXPECT_FALSE(fresh->ask_origin_builder()->IsAnnotationViewApplicable());

    TABNOT* table = Commit(Sized(3, 2, 1.5, 0.4));
    ASSERT_NE(table, nullptr);
    TableSectionBuilder* edit = NewSectionBuilder(table->ask_first_section()->GetTag());
    EXPECT_FALSE(edit->needs_defaults());
    EXPECT_EQ(edit->ask_part(), part);
    EXPECT_EQ(edit->GetNumberOfRows(), 3);
    EXPECT_EQ(edit->GetNumberOfColumns(), 2);
    EXPECT_NEAR(edit->GetColumnWidth(), 1.5, 1e-6);
    EXPECT_NEAR(edit->GetRowHeight(), 0.4, 1e-6);
    EXPECT_EQ(edit->ask_style_builder()->GetObject(), table->ask_first_section()->GetTag());
}

TEST_F(SectionBuilderTest, CommitMakesTheTableAndListsItsSections) {
    TableSectionBuilder* builder = Sized(4, 3, 2, 0.25);
    builder->ask_origin_builder()->SetOriginLocation({1, 7, 0});
    // The odd start value shows that the call before the commit returns null and leaves the count
    // untouched.
    int count = -5;
    EXPECT_EQ(builder->GetCommittedObjects(&count), nullptr);
    EXPECT_EQ(count, -5);
    TABNOT* table = Commit(builder);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->ask_nm_rows(), 4);
    EXPECT_EQ(table->ask_nm_cols(), 3);
    EXPECT_EQ(builder->GetTabularNote(), table->ask_first_section()->GetTag());
    EXPECT_DOUBLE_EQ(table->ask_first_section()->ask_origin().y, 7);
    EXPECT_EQ(table->ask_first_section()->ask_text_to_line_distance(), 0);
    Tag* sections = builder->GetCommittedObjects(&count);
    ASSERT_NE(sections, nullptr);
    EXPECT_EQ(count, table->ask_nm_sections());
    EXPECT_EQ(sections[0], table->ask_first_section()->GetTag());
    // The array of tags belongs to the caller and goes back through SM_free, as does the class
    // name below.
    SM_free(sections);
    EXPECT_TRUE(builder->CanHaveMultipleCommittedObjects());
    char* name = builder->ask_journal_class_name();
    EXPECT_STREQ(name, "Annotations.TableSectionBuilder");
    SM_free(name);
}

// Fit method 6 keeps the row heights and 7 the column widths that the table already has. With {6},
// row 0 stays at 0.5 while column 0 goes from 3 to 1, and the table is logged for update. With
// both, neither size is rewritten and the table is not logged.
TEST_F(SectionBuilderTest, AutoSizeFitMethodsKeepSizesAndTheLog) {
    struct Case {
        std::vector<int> methods;
        bool heightsKept, widthsKept, logged;
    };
    for (const Case& c : {Case{{6, 7}, true, true, false}, Case{{6}, true, false, true},
                          Case{{7}, false, true, true}, Case{{}, false, false, true}}) {
        TABNOT* table = Commit(Sized(2, 2, 2, 0.25));
        ASSERT_NE(table, nullptr);
        table->ask_ith_row(0)->set_height(0.5);
        table->ask_ith_col(0)->set_width(3);
        TableSectionBuilder* edit = NewSectionBuilder(table->ask_first_section()->GetTag());
        edit->SetRowHeight(0.3);
        edit->SetColumnWidth(1);
        TableCellStyleBuilder* cell = edit->ask_style_builder()->ask_cell_style();
        // Emptying the list first keeps out methods read from the section; the count is a separate
        // value and has to be set to match.
        cell->SetLengthFitMethods(0);
        for (std::size_t i = 0; i < c.methods.size(); ++i)
            cell->SetFitMethods(static_cast<int>(i), c.methods[i]);
        cell->SetNumberOfFitMethods(static_cast<int>(c.methods.size()));
        // The commit and the two size changes may have logged the table. Running the update
        // empties the log, so the check below sees what EditObject alone did.
        UPDATE_do_update();
        Annot::GlueBuilderData data;
        data.SetOriginLocation(table->ask_origin());
        edit->EditObject(data, table->ask_first_section()->GetTag());
        EXPECT_NEAR(table->ask_ith_row(0)->ask_height(), c.heightsKept ? 0.5 : 0.3, 1e-6);
        EXPECT_NEAR(table->ask_ith_col(0)->ask_width(), c.widthsKept ? 3 : 1, 1e-6);
        EXPECT_EQ(UPDATE_is_object_logged(table->GetTag()), c.logged);
        UPDATE_do_update();
    }
}

// With early finish set, EditObject leaves the rows at 0.25 although the builder asks for 1, yet
// it still resets the distance of 0.2 to 0.
TEST_F(SectionBuilderTest, EarlyFinishOnlyClearsTheTextToLineDistance) {
    TABNOT* table = Commit(Sized(2, 2, 2, 0.25));
    TableSectionBuilder* edit = NewSectionBuilder(table->ask_first_section()->GetTag());
    edit->ask_origin_builder()->SetEarlyFinish(true);
    edit->SetRowHeight(1);
    table->ask_first_section()->set_text_to_line_distance(0.2);
    Annot::GlueBuilderData data;
    data.SetOriginLocation(table->ask_origin());
    edit->EditObject(data, table->ask_first_section()->GetTag());
    EXPECT_NEAR(table->ask_ith_row(0)->ask_height(), 0.25, 1e-6);
    EXPECT_EQ(table->ask_first_section()->ask_text_to_line_distance(), 0);
}

TEST_F(SectionBuilderTest, RefusedValuesCommitNothing) {
    {  // An automation value without a table counterpart reaches the caller.
        TableSectionBuilder* builder = Sized(2, 2, 2, 0.25);
        builder->ask_style_builder()->ask_cell_style()->SetZeroDisplay(7);
        // A start value other than the null tag, so the check below proves that the failing commit
        // wrote NULL_TAG here.
        Tag committed = 99;
        EXPECT_EQ(ErrorCode([&] { JAX_BUILDER_commit(builder->GetTag(), &committed); }), 3655004);
        EXPECT_EQ(committed, NULL_TAG);
        EXPECT_EQ(CountTables(part), 0);
    }
    {  // A negative border offset validates; the section's store refuses it and takes the table
       // back.
        TableSectionBuilder* builder = Sized(2, 2, 2, 0.25);
        builder->ask_style_builder()->ask_section_style()->SetBorderOffset(-0.5);
        EXPECT_EQ(builder->validate_nothrow(), 0);
        EXPECT_EQ(builder->ask_style_builder()->validate_nothrow(), 0);
        EXPECT_NE(ErrorCode([&] { JAX_BUILDER_commit(builder->GetTag(), nullptr); }), 0);
        EXPECT_EQ(CountTables(part), 0);
        EXPECT_EQ(builder->GetTabularNote(), NULL_TAG);
    }
}

TEST_F(SectionBuilderTest, GlueDataOwnsItsRecord) {
    // Taken before the block and compared after its end, when the data objects and the held record
    // have been destroyed: an equal count means that their texts were freed too.
    const std::size_t liveTexts = TEXT_ask_nm_live_texts();
    {
        TableGlueBuilderData data;
        Builder::HeldAllPreferences given;
        given.record.section_prefs.continuation_note = TEXT_create("NEXT");
        // The setter takes the note over and nulls the giver's pointer, which keeps two owners
        // from freeing the same text.
        data.SetTableStyleData(&given.record);
        EXPECT_EQ(given.record.section_prefs.continuation_note, nullptr);
        // Hands the data its own record. A setter that released its old text before taking the new
        // one would lose NEXT here. The cast is needed because the setter changes the record it is
        // given.
        data.SetTableStyleData(const_cast<Note::AllPreferences*>(&data.GetTableStyleData()));
        TableGlueBuilderData copy(data);
        copy = *&copy;  // assigned to itself, past the compiler's warning
        data = copy;
        EXPECT_EQ(TEXT_convert_to_utf8(data.GetTableStyleData().section_prefs.continuation_note),
                  "NEXT");
        EXPECT_NE(data.GetTableStyleData().section_prefs.continuation_note,
                  copy.GetTableStyleData().section_prefs.continuation_note);
    }
    EXPECT_EQ(TEXT_ask_nm_live_texts(), liveTexts);
}

TEST_F(SectionBuilderTest, BorderStyleAgainstTheSectionCreationData) {
    ES_set_creation_display_data_for_test(part, 165, {2, 1, 0, 1, false});
    struct Case {
        int location, color, font, width;
        bool changed;  // the first cell's right line of the last column
    };
    // The border values 2, 1, 0 repeat the first three numbers of the creation data set above.
    // Colour 5 differs from the 2 there and is expected on the cell's line; the other two cases
    // must not show it.
    for (const Case c :
         {Case{0, 2, 1, 0, false}, Case{3, 2, 1, 0, false}, Case{3, 5, 1, 0, true}}) {
        TableSectionBuilder* builder = Sized(2, 2, 2, 0.25);
        TableCellStyleBuilder* cell = builder->ask_style_builder()->ask_cell_style();
        cell->SetBorderLocation(c.location);
        cell->SetBorderColor(c.color);
        cell->SetBorderFont(c.font);
        cell->SetBorderWidth(c.width);
        TABNOT* table = Commit(builder);
        ASSERT_NE(table, nullptr);
        const TABNOT_cell* last = table->ask_ith_row(0)->ask_ith_cell(1);
        EXPECT_EQ(last->att_right_line_cfw()[0] == 5, c.changed) << c.location << " " << c.color;
    }
}

// A command builds a 40 x 4 table with a cell style under a customer-default maximum height
// that the rows exceed: continuation sections, every cell styled, borders on the first section;
// an edit on the second section; undo; save and load.
TEST_F(SectionBuilderTest, EndToEnd) {
    // 40 rows of 0.25 make a height of 10 against a maximum of 4, which forces continuation
    // sections.
    cdUI_set_length_default_for_test("Drafting_tabnoteSectionMaxHeight", 2, 4.0);
    MakeSheet();
    const std::string before = Saved(part);
    const int mark = OM::OM_UNDO_set_mark();

    TableSectionBuilder* builder = Sized(40, 4, 1.5, 0.25);
    TableCellStyleBuilder* cell = builder->ask_style_builder()->ask_cell_style();
    cell->SetFormat(3);
    cell->SetPrecision(2);
    cell->SetLengthFitMethods(0);
    cell->SetFitMethods(0, 3);
    cell->SetFitMethods(1, 6);
    cell->SetNumberOfFitMethods(2);
    cell->SetBorderColor(6);
    TABNOT* table = Commit(builder);
    ASSERT_NE(table, nullptr);
    // Has to stop the test on failure, because the edit further down asks for section 1.
    ASSERT_GT(table->ask_nm_sections(), 1);
    for (int i = 0; i < table->ask_nm_rows(); ++i) {
        const TABNOT_row* row = table->ask_ith_row(i);
        EXPECT_NE(row->ask_section(), nullptr) << i;
        for (int j = 0; j < row->ask_nm_cells(); ++j) {
            Note::HeldCellPrefs prefs;
            row->ask_ith_cell(j)->ask_prefs(&prefs.record);
            EXPECT_EQ(prefs.record.format, 3) << i << "," << j;
            EXPECT_EQ(prefs.record.nm_fit_methods, 2) << i << "," << j;
            // The format and the fit methods reach the cells of all sections, but border colour 6
            // is expected on the first section's cells and must be absent from the rest.
            const bool inFirst = row->ask_section() == table->ask_first_section();
            EXPECT_EQ(prefs.record.bottom_line_cfw[0] == 6, inFirst) << i << "," << j;
        }
    }

    // Editing through a continuation section still changes the whole table: column 0 becomes 2.5
    // wide, and the last cell, row 39 column 3, gets precision 4.
    TableSectionBuilder* edit = NewSectionBuilder(table->ask_ith_section(1)->GetTag());
    edit->SetColumnWidth(2.5);
    edit->ask_style_builder()->ask_cell_style()->SetPrecision(4);
    edit->ask_style_builder()->ask_cell_style()->SetNumberOfFitMethods(0);
    EXPECT_EQ(JAX_BUILDER_commit(edit->GetTag(), nullptr), 0);
    EXPECT_NEAR(table->ask_ith_col(0)->ask_width(), 2.5, 1e-6);
    Note::HeldCellPrefs edited;
    table->ask_ith_row(39)->ask_ith_cell(3)->ask_prefs(&edited.record);
    EXPECT_EQ(edited.record.precision, 4);

    const std::string after = Saved(part);
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(Saved(part), before);
    EXPECT_EQ(CountTables(part), 0);

    // Unloaded first so that the loaded part does not meet the one it was saved from in the
    // session. Saving it again must give the same bytes.
    PART_unload(part);
    std::istringstream in(after);
    const Tag loaded = PART_load_from_stream(in);
    EXPECT_EQ(Saved(loaded), after);
}

TEST_F(SectionBuilderTest, UndoRestoresThePartExactly) {
    MakeSheet();
    const std::string before = Saved(part);
    const int mark = OM::OM_UNDO_set_mark();
    TABNOT* table = Commit(Sized(12, 3, 1, 0.25));
    ASSERT_NE(table, nullptr);
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(Saved(part), before);
    EXPECT_EQ(CountTables(part), 0);
}

TEST_F(SectionBuilderTest, FailingHostCallInTheCommitLeavesNoTable) {
    for (const Host::Service service :
         {Host::Service::ObjectCreation, Host::Service::AttributeSet, Host::Service::UpdateLog}) {
        TableSectionBuilder* builder = Sized(6, 3, 1, 0.25);
        const int rowsBefore = builder->GetNumberOfRows();
        Host::ClearCallCounts();
        // The counts were cleared just before, so the calls made while filling the builder do not
        // use up the 20 and the fault falls inside the commit.
        Host::InjectFault(service, 20);
        const int code = ErrorCode([&] { JAX_BUILDER_commit(builder->GetTag(), nullptr); });
        // The fault is removed before the checks, which go through host objects themselves.
        Host::InjectFault(service, 0);
        EXPECT_EQ(code, Host::HOST_ERR_INJECTED_FAULT) << static_cast<int>(service);
        EXPECT_EQ(CountTables(part), 0) << static_cast<int>(service);
        EXPECT_EQ(builder->GetNumberOfRows(), rowsBefore);
        EXPECT_EQ(builder->GetTabularNote(), NULL_TAG);
    }
}

}  // namespace
