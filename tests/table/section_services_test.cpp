// What a section offers beyond its grid: walks over its parts, its fit box, leaders, selection,
// identity for the journal, what goes along with a transfer and what goes with it; and the
// removal of a column from a table whose sections repeat header rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "grid_invariant.hpp"
#include "host_fixture.hpp"
#include "hostrel/update.hpp"
#include "hostrel/xfer.hpp"
#include "kandor/naming_context.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"
#include "table/split_table.hpp"
#include "tressik/display.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/tag_set.hpp"

using namespace Orvik;

namespace {

// Tests build their own table through TwoSections because most of them change it. The checks
// depend on the cell texts SplitTable::Make writes: "H0" to "H2" in the header row, and "r2c1" for
// body row 2, column 1.
class SectionServicesTest : public HostTest {
protected:
    // Two sections of two body rows each under one header row, three columns.
    TABNOT* TwoSections() {
        SplitTable::Layout layout;
        // These are the four body rows. Two of them come to 2, which 2.5 holds, and a third would
        // make 3, so the split puts rows 0 and 1 in one section and rows 2 and 3 in the other.
        layout.heights = {1, 1, 1, 1};
        layout.widths = {2, 3, 4};
        layout.headers = 1;
        layout.maxHeight = 2.5;
        TABNOT* table = SplitTable::Make(layout);
        // EXPECT and not ASSERT, because a fatal gtest assertion can only stand in a function that
        // returns void.
        EXPECT_EQ(table->ask_nm_sections(), 2);
        return table;
    }
};

std::string Text(const TABNOT_cell* cell) {
    // The TEXT_owned_t temporary lives to the end of the full expression, so the text is still
    // held while it is converted to the returned string.
    return TEXT_convert_to_utf8(TEXT_owned_t(cell->ask_cell_text()).get());
}

// Each script changes the columns of a freshly split table. The grid must then hold, and each
// section's shadow of the header row must show the same texts as the header row itself, cell by
// cell.
TEST_F(SectionServicesTest, RemovingAColumnKeepsEveryShadowRowInStep) {
    using Script = std::function<void(TABNOT*)>;
    const std::vector<std::pair<const char*, Script>> scripts = {
        {"remove the middle column", [](TABNOT* t) { t->remove_col(t->ask_ith_col(1)); }},
        {"remove the first column", [](TABNOT* t) { t->remove_col(t->ask_ith_col(0)); }},
        {"remove the last column", [](TABNOT* t) { t->remove_col(t->ask_ith_col(2)); }},
        // A new column reaches the shadow rows at the next split.
        {"add a column, update, then remove the one before it",
         [](TABNOT* t) {
             // The new column goes in at index 1, so the one before it is the old first column,
             // index 0.
             t->add_col(1, TABNOT_colFactory::object(t->GetTag(), 1.0));
             // Without this update the shadow rows would not yet have a cell for the new column
             // when the removal reaches them.
             t->PerformUpdate();
             t->remove_col(t->ask_ith_col(0));
         }},
        {"remove two columns",
         [](TABNOT* t) {
             // The higher index goes first, so column 0 keeps its index for the second removal.
             // The column of width 4 is left alone in the table.
             t->remove_col(t->ask_ith_col(1));
             t->remove_col(t->ask_ith_col(0));
         }},
    };
    for (const auto& [name, script] : scripts) {
        SCOPED_TRACE(name);
        TABNOT* table = TwoSections();
        // Checked before the script runs, so that a failure afterwards can be laid to the script.
        ASSERT_TRUE(GridInvariant::Holds(table));
        script(table);
        EXPECT_TRUE(GridInvariant::Holds(table));
        // Each section's header still shows the header row's cells in column order.
        const TABNOT_row* header = table->ask_ith_header_row(0);
        for (int s = 0; s < table->ask_nm_sections(); ++s) {
            const TABNOT_row* shadow = header->ask_shadow(table->ask_ith_section(s));
            ASSERT_NE(shadow, nullptr);
            // The loop takes the column count from the table after the script, so added and
            // removed columns are both accounted for. On failure the section and column print side
            // by side: "12" is section 1, column 2.
            for (int j = 0; j < table->ask_nm_cols(); ++j)
                EXPECT_EQ(Text(shadow->ask_ith_cell(j)), Text(header->ask_ith_cell(j))) << s << j;
        }
    }
}

// A walk goes on while its callback returns true. It answers true when it reached the end and
// false when a callback ended it.
TEST_F(SectionServicesTest, WalksStopAtTheFirstNo) {
    TABNOT* table = TwoSections();
    TABNOT_section* second = table->ask_ith_section(1);
    std::vector<std::string> seen;
    // The callbacks capture nothing and keep their state behind the data pointer, here the list of
    // texts seen so far.
    const auto collect = [](TABNOT_cell* cell, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(Text(cell));
        return true;
    };
    EXPECT_TRUE(TABNOT_section_for_all_cells(second, collect, &seen));
    // The shadow row first, then the section's own rows.
    EXPECT_EQ(seen, (std::vector<std::string>{"H0", "H1", "H2", "r2c0", "r2c1", "r2c2", "r3c0",
                                              "r3c1", "r3c2"}));

    seen.clear();
    // Row 0 of the second section is its shadow row, so row 2 holds r3 and row 1 holds r2. The
    // range runs from the bottom right cell back to an upper left one, and the cells must still
    // come in row order.
    TABNOT_cell* corner = second->ask_ith_row(2)->ask_ith_cell(2);
    TABNOT_cell* other = second->ask_ith_row(1)->ask_ith_cell(1);
    EXPECT_TRUE(TABNOT_section_for_cells_in_range(corner, other, collect, &seen));
    EXPECT_EQ(seen, (std::vector<std::string>{"r2c1", "r2c2", "r3c1", "r3c2"}));

    int rows = 0;
    EXPECT_TRUE(TABNOT_section_for_all_rows(
        second, [](TABNOT_row*, void* data) { return ++*static_cast<int*>(data), true; }, &rows));
    // The shadow row counts as a row: one shadow row and two body rows.
    EXPECT_EQ(rows, 3);
    int cols = 0;
    // The callback says yes at count 1 and no at count 2, so the third column is not visited.
    EXPECT_FALSE(TABNOT_section_for_all_cols(
        second, [](TABNOT_col*, void* data) { return ++*static_cast<int*>(data) < 2; }, &cols));
    EXPECT_EQ(cols, 2);
    int cells = 0;
    // The fourth cell is r2c0, the first of the second row, so the no has to end the walk over the
    // rows as well as the one over the cells.
    EXPECT_FALSE(TABNOT_section_for_all_cells(
        second, [](TABNOT_cell*, void* data) { return ++*static_cast<int*>(data) < 4; }, &cells));
    EXPECT_EQ(cells, 4);
}

TEST_F(SectionServicesTest, FitBoxAndPointsOnTheSection) {
    TABNOT_section* section = TwoSections()->ask_first_section();
    // Four points of x, y, z: top left, top right, bottom right, bottom left. Index 0 is therefore
    // the left x, 3 the right x, 1 the top y and 7 the bottom y.
    double corners[12];
    TABNOT_section_ask_absolute_corners(section, corners);
    DSS_FIT_box_t box;
    TABNOT_section_ask_fit_box(section, TRIVEX_identity_matrix(), &box);
    EXPECT_DOUBLE_EQ(box.low.x, corners[0]);
    EXPECT_DOUBLE_EQ(box.high.x, corners[3]);
    EXPECT_DOUBLE_EQ(box.high.y, corners[1]);
    EXPECT_DOUBLE_EQ(box.low.y, corners[7]);

    // Stub right: the middle of the right edge; else of the left edge.
    const Math::Point3 right = section->ComputePlainLeaderAttachPoint({{}, 1});
    const Math::Point3 left = section->ComputePlainLeaderAttachPoint({{}, 0});
    EXPECT_DOUBLE_EQ(right.x, corners[3]);
    EXPECT_DOUBLE_EQ(right.y, (corners[4] + corners[7]) / 2);
    EXPECT_DOUBLE_EQ(left.x, corners[0]);

    // The area is the section's box grown by 1 on each side. The last value goes in as 1 and comes
    // back as 2, while the far area below gives back its 7 unchanged.
    ANNOT_selection_area_t around{
        {corners[0] - 1, corners[7] - 1}, {corners[3] + 1, corners[1] + 1}, 1};
    EXPECT_EQ(section->ask_in_selection_area(around), 2);
    ANNOT_selection_area_t elsewhere{{1000, 1000}, {1001, 1001}, 7};
    EXPECT_EQ(section->ask_in_selection_area(elsewhere), 7);

    // A pick left of the section lands on its left edge, at the pick's height.
    const Math::Point3 on = section->ask_point_on_annotation({corners[0] - 5, corners[1] - 1, 0});
    EXPECT_NEAR(on.x, corners[0], 1e-9);
    EXPECT_NEAR(on.y, corners[1] - 1, 1e-9);
}

// A side can be inferred only while the section has a leader and is not retained.
TEST_F(SectionServicesTest, LeaderSideFollowsTheLeadersEnds) {
    TABNOT_section* section = TwoSections()->ask_first_section();
    EXPECT_FALSE(section->can_infer_leader_side());
    section->set_nm_leaders(1);
    EXPECT_TRUE(section->can_infer_leader_side());
    section->set_retained(true);
    EXPECT_FALSE(section->can_infer_leader_side());
    section->set_retained(false);

    const Math::Point3 origin = section->ask_origin();
    struct Case {
        double endX;
        int side;
    };
    // The section is 9 wide: its centre lies 4.5 right of the top-left origin.
    for (const Case& c : {Case{100, 2}, Case{-100, 1}, Case{origin.x + 4.5, 2}}) {
        // An end at the centre itself counts as right: with the centre at origin.x + 4.5, that end
        // answers 2, as does 100, and -100 answers 1.
        section->set_leaders_for_test({{{c.endX, origin.y, 0}, 0}});
        void* data = section->ask_leader_infer_data();
        EXPECT_EQ(section->infer_leader_side(origin, data), c.side) << c.endX;
        // The data is asked anew for each case, after the leader is set, and is given back through
        // the section.
        section->free_leader_infer_data(data);
    }
}

TEST_F(SectionServicesTest, IdentityForTheJournalAndTheHost) {
    TABNOT_section* section = TwoSections()->ask_first_section();
    char* name = section->ask_journal_class_name();
    EXPECT_STREQ(name, "Annotations.TableSection");
    // The name belongs to the caller, who frees it.
    SM_free(name);
    JAM_naming_context_t* context = section->ask_sid_context();
    EXPECT_EQ(context->name, ".Annotations.TableSections");
    EXPECT_EQ(context->part, section->GetOwningPart());
    // Pointers are compared: asking again for the same part and name must give the same context,
    // not an equal one.
    EXPECT_EQ(context,
              JAM_create_naming_context(section->GetOwningPart(), ".Annotations.TableSections"));
    EXPECT_TRUE(section->is_displayable_in_part_nav(NULL_TAG));
    EXPECT_FALSE(section->is_displayable_in_part_nav(section->GetTag()));
    EXPECT_EQ(section->GetAutotestValidator(), 36);
    EXPECT_TRUE(section->can_copy());
    EXPECT_TRUE(section->can_cut());

    EXPECT_EQ(section->ask_occurrenceability_type(), 2);  // the split puts it on layer 0
    // The qualified call runs the base class's version directly, without virtual dispatch.
    section->RM_displayable_entity::process_move_layer(5);
    EXPECT_EQ(section->ask_occurrenceability_type(), 0);

    section->set_saved_origin_delta({3, -4, 9});
    const Math::Point3 delta = section->ask_saved_origin_delta();
    EXPECT_EQ(delta.x, 3);
    EXPECT_EQ(delta.y, -4);
    // Only x and y of the delta are kept; the 9 given for z comes back as 0.
    EXPECT_EQ(delta.z, 0);
}

TEST_F(SectionServicesTest, WhatTheAnnotationLibraryReadsOfTheCells) {
    TABNOT* table = TwoSections();
    TABNOT_section* section = table->ask_ith_section(1);
    // This cell stands in the first section, yet the second one is asked for its lettering below:
    // the answer comes from the table's first cell.
    TABNOT_cell* first = table->ask_ith_row(0)->ask_ith_cell(0);
    TABNOT_cell_prefs_t prefs{};
    // The preferences are read first so that only three of them change when the whole struct is
    // written back.
    first->ask_prefs(&prefs);
    prefs.text_height = 0.4;
    prefs.text_angle = 0.5;
    prefs.text_color = 6;
    first->set_prefs(&prefs);
    first->free_prefs(&prefs);
    ANN_GBL_lettering_t lettering;
    section->ask_text_preferences(&lettering);
    EXPECT_FLOAT_EQ(static_cast<float>(lettering.char_size), 0.4f);
    EXPECT_FLOAT_EQ(static_cast<float>(lettering.text_angle), 0.5f);
    EXPECT_EQ(lettering.color, 6);

    ANNOT_line_arrow_prefs_t arrows;
    arrows.stub_length = 3;
    arrows.arrow_size = 2;
    section->set_line_arrow_preferences(arrows);
    // The stub length of 3 is dropped to 0, while the arrow size is kept.
    EXPECT_EQ(section->ask_line_arrow_preferences().stub_length, 0);
    EXPECT_EQ(section->ask_line_arrow_preferences().arrow_size, 2);

    std::vector<ANNOT_text_component_t> components;
    section->GetTextComponents(&components);
    // Fatal, since the lines below index into the list. Component 4 is the fifth cell: three
    // shadow cells, r2c0, then r2c1, which is row 1, column 1 of the section.
    ASSERT_EQ(components.size(), 9u);  // the shadow row and two body rows of three cells
    EXPECT_STREQ(TEXT_ask_utf8(components[0].text.get()), "H0");
    EXPECT_STREQ(TEXT_ask_utf8(components[4].text.get()), "r2c1");
    Math::Point3 origin;
    section->ask_ith_row(1)->ask_ith_cell(1)->ask_origin(false, &origin);
    EXPECT_EQ(components[4].origin.x, origin.x);
    EXPECT_EQ(components[4].origin.y, origin.y);

    OM::TagSet* refs = OM::TagSetFactory::object(section->GetOwningPart());
    section->ask_pmi_refs_to_load(refs);
    EXPECT_TRUE(refs->IsMember(table->GetTag()));
    // With the table come its own references: every row, column and cell, not only this
    // section's.
    OM::TagSet* tableRefs = OM::TagSetFactory::object(section->GetOwningPart());
    table->AskPmiRefsToLoad(tableRefs);
    // Without a reference in the set, the loop below would pass without checking anything.
    ASSERT_GT(tableRefs->Count(), 0);
    for (const Tag ref : tableRefs->AskMembers()) EXPECT_TRUE(refs->IsMember(ref)) << ref;
    EXPECT_TRUE(refs->IsMember(table->ask_ith_row(0)->GetTag()));  // a row of the first section
    EXPECT_TRUE(refs->IsMember(table->ask_ith_col(0)->GetTag()));
    OM_delete_object(tableRefs->GetTag());
    OM_delete_object(refs->GetTag());
}

TEST_F(SectionServicesTest, TheOriginGoesThroughTheWholeTransform) {
    TABNOT_section* section = TwoSections()->ask_first_section();
    section->set_origin({1, 2, 0});
    // Scaling comes before translation: x is 1 * 2 + 10 = 12, where the other order would give 22.
    ES_transform_t transform;
    transform.scale = 2;
    transform.translation[0] = 10;
    section->transform(transform);
    const Math::Point3 origin = section->ask_origin();
    EXPECT_DOUBLE_EQ(origin.x, 12);
    EXPECT_DOUBLE_EQ(origin.y, 4);
    EXPECT_DOUBLE_EQ(origin.z, 0);
}

TEST_F(SectionServicesTest, TransferTakesTheTableAndDestructionTheShadowRows) {
    TABNOT* table = TwoSections();
    TABNOT_section* section = table->ask_ith_section(1);
    section->prepare_for_xfer();
    // The table, then the section's own shadow rows.
    EXPECT_EQ(XFER_prepared_for_test(),
              (std::vector<Tag>{table->GetTag(), section->ask_ith_row(0)->GetTag()}));

    const Tag note = section->GetContinuationNote();
    ASSERT_NE(note, NULL_TAG);
    section->fixup_xfered_object();
    EXPECT_EQ(section->att_m_continuationNote(), NULL_TAG);

    TABNOT_row* shadow = section->ask_ith_row(0);
    const TABNOT_row* body = section->ask_ith_row(1);
    // Makes sure that row 0 really is a shadow row, so that the checks after destroy tell the two
    // kinds of row apart.
    ASSERT_NE(dynamic_cast<TABNOT_shadow_cell*>(shadow->ask_ith_cell(0)), nullptr);
    section->destroy();
    EXPECT_TRUE(UPDATE_is_object_logged_for_delete(shadow->GetTag()));
    EXPECT_TRUE(UPDATE_is_object_logged_for_delete(shadow->ask_ith_cell(2)->GetTag()));
    // The body row must outlive the section: only the shadow row and its cells are logged for
    // deletion.
    EXPECT_FALSE(UPDATE_is_object_logged_for_delete(body->GetTag()));
}

}  // namespace
