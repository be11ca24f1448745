// The module functions that show a whole table: display, highlight, fit box and the deletion of
// selected elements; an explicit update ends with the display.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "host_fixture.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/split_table.hpp"
#include "trellwin/mornet_tabnot.hpp"
#include "tressik/display.hpp"
#include "zentrak/loader.hpp"

using namespace Orvik;

namespace {

// Fixture with one table of four rows that breaks into two sections, plus the sections' tags in
// index order, which the tests compare with what the display code records.
class TableDisplayTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Two rows of height 1 fit under the limit of 2.5 and a third would make 3, so four rows
        // give the two sections asserted below.
        SplitTable::Layout layout;
        layout.heights = {1, 1, 1, 1};
        layout.widths = {2, 3};
        layout.maxHeight = 2.5;
        table = SplitTable::Make(layout);
        // A fatal failure here keeps the loop from asking a missing section for its tag, and gtest
        // then skips the test body.
        ASSERT_EQ(table->ask_nm_sections(), 2);
        for (int i = 0; i < 2; ++i) sections.push_back(table->ask_ith_section(i)->GetTag());
    }
    TABNOT* table = nullptr;
    std::vector<Tag> sections;
};

TEST_F(TableDisplayTest, EverySectionIsShownHighlightedAndUnhighlighted) {
    // The record of regenerated tags only grows, so the test remembers its length and looks at
    // what the display adds behind it.
    const std::size_t before = DSS_REGEN_regenerated_for_test().size();
    TABNOT_display(table);
    const auto& regenerated = DSS_REGEN_regenerated_for_test();
    // Vectors compare in order: each section must be regenerated exactly once, first section
    // first. The highlight check below compares sets, so order does not count there.
    EXPECT_EQ(std::vector<Tag>(regenerated.begin() + static_cast<long>(before), regenerated.end()),
              sections);

    TABNOT_highlight(table);
    EXPECT_EQ(DSS_HILT_highlighted_for_test(), std::set<Tag>(sections.begin(), sections.end()));
    TABNOT_unhighlight(table);
    EXPECT_TRUE(DSS_HILT_highlighted_for_test().empty());
}

TEST_F(TableDisplayTest, ExplicitUpdateEndsWithTheDisplay) {
    const std::size_t before = DSS_REGEN_regenerated_for_test().size();
    table->PerformUpdate();
    const auto& regenerated = DSS_REGEN_regenerated_for_test();
    // Without two entries behind the old length, the end() - 2 below could reach entries from
    // before the update, or run off the front.
    ASSERT_GE(regenerated.size(), before + sections.size());
    EXPECT_EQ(std::vector<Tag>(regenerated.end() - 2, regenerated.end()), sections);
}

TEST_F(TableDisplayTest, FitBoxHoldsEveryCornerOfEverySection) {
    DSS_FIT_box_t box;
    // With the identity the box stays in absolute axes, so it can be compared directly with the
    // absolute corners.
    const TRIVEX_matrix_t identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    TABNOT_ask_fit_box(table, identity, &box);
    ASSERT_FALSE(box.empty);
    // Both seeds lie far beyond the table, so the first corner replaces them.
    double low[2] = {1e300, 1e300};
    double high[2] = {-1e300, -1e300};
    for (int i = 0; i < table->ask_nm_sections(); ++i) {
        // Four corners of x, y and z. Index 3 * k + axis takes x or y, such as 7 for the y of
        // corner 2; z is left out.
        double corners[12];
        TABNOT_section_ask_absolute_corners(table->ask_ith_section(i), corners);
        for (int k = 0; k < 4; ++k) {
            for (int axis = 0; axis < 2; ++axis) {
                low[axis] = std::min(low[axis], corners[3 * k + axis]);
                high[axis] = std::max(high[axis], corners[3 * k + axis]);
            }
        }
    }
    EXPECT_DOUBLE_EQ(box.low.x, low[0]);
    EXPECT_DOUBLE_EQ(box.low.y, low[1]);
    EXPECT_DOUBLE_EQ(box.high.x, high[0]);
    EXPECT_DOUBLE_EQ(box.high.y, high[1]);
    // Two sections side by side: wider than one.
    EXPECT_GT(box.high.x - box.low.x, 5.0);
}

TEST_F(TableDisplayTest, DeletingSelectedElementsNeedsTheSelectionLibrary) {
    // No interface is installed yet, so the call has nobody to pass the deletion to and answers
    // false.
    EXPECT_FALSE(TABNOT_delete_selected_table_elements(table->GetTag()));
    // Stands in for the selection library and remembers the object it was handed, which shows that
    // the tag was resolved to the table.
    struct Selection : Mornet::IMornetTabnot {
        OM::Object* asked = nullptr;
        bool DeleteSelectedElements(OM::Object* object) override {
            asked = object;
            return true;
        }
        bool HighlightSection(OM::Object*) override { return true; }
    } selection;
    System::LibraryCallbackRegistrant::InstallInterface(Mornet::kMornetLibraryName,
                                                        Mornet::kMornetTabnotTypeName, &selection);
    EXPECT_TRUE(TABNOT_delete_selected_table_elements(table->GetTag()));
    EXPECT_EQ(selection.asked, table);
    // The registrant was given the address of a local object, so the entry has to go before that
    // object does. The checks above are EXPECTs, which let the test go on to this line.
    System::LibraryCallbackRegistrant::RemoveInterface(Mornet::kMornetLibraryName,
                                                       Mornet::kMornetTabnotTypeName);
}

}  // namespace
