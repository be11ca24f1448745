// A parts list moved to layer 0 takes every piece of it along and loses its view dependency.
#include <gtest/gtest.h>

#include "hostrel/entity.hpp"
#include "hostrel/record.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "plist/plist_fixture.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"

using namespace Orvik;

namespace {

using PlistLayerTest = PlistTest::PlistFixture;

// Gathers the tags of the table, its sections, rows, columns and cells before the move, so that
// each can be checked afterwards on its own.
TEST_F(PlistLayerTest, EveryPieceGoesToLayerZero) {
    Occurrence(root, "BOLT");
    PLIST* plist = MakeGeneric();
    Rebuild(plist);
    ASSERT_GT(plist->ask_nm_rows(), 0);
    // Header row 0 is read below without a further check, so there has to be one.
    ASSERT_GT(plist->ask_nm_header_rows(), 0);
    std::vector<Tag> pieces{plist->GetTag()};
    for (int i = 0; i < plist->ask_nm_sections(); ++i)
        pieces.push_back(plist->ask_ith_section(i)->GetTag());
    for (int i = 0; i < plist->ask_nm_rows(); ++i) {
        const TABNOT_row* row = plist->ask_ith_row(i);
        pieces.push_back(row->GetTag());
        for (int j = 0; j < row->ask_nm_cells(); ++j)
            pieces.push_back(row->ask_ith_cell(j)->GetTag());
    }
    for (int j = 0; j < plist->ask_nm_cols(); ++j)
        pieces.push_back(plist->ask_ith_col(j)->GetTag());
    const TABNOT_row* header = plist->ask_ith_header_row(0);
    pieces.push_back(header->GetTag());
    for (int k = 0; k < header->ask_nm_cells(); ++k)
        pieces.push_back(header->ask_ith_cell(k)->GetTag());
    // Layer 7 stands for some layer other than 0. A piece that started on layer 0 would pass the
    // check below even if the move had skipped it.
    for (Tag tag : pieces) ES_set_object_layer(tag, 7);
    // Dependent in two views: both records go, the display record says independent.
    const Tag tag = plist->GetTag();
    // Two views rather than one, so that a move which drops just the first dependency record is
    // caught: the count has to go from 2 to 0.
    for (const char* name : {"FRONT", "TOP"})
        ES_VDG_make_dependent(tag, VIEW_create_for_test(assembly, name));
    ES_VDG_set_display_bit(tag, true);
    ASSERT_EQ(rm503(tag, RM__record_type_codes[25]), 2);
    PLIST_move_to_layer_zero(plist);
    for (Tag piece : pieces) EXPECT_EQ(ES_ask_entity_layer(piece), 0) << piece;
    EXPECT_EQ(rm503(tag, RM__record_type_codes[25]), 0);
    EXPECT_EQ(ES_VDG_ask_first_view(tag), NULL_TAG);
    // The display record is checked apart from the dependency records, since it holds its own mark
    // of being view dependent.
    EXPECT_EQ(RM_ask_display_record(tag).mode, 5);
    EXPECT_FALSE(ES_VDG_ask_display_bit(tag));
    // A null parts list is accepted, and the call simply returns.
    PLIST_move_to_layer_zero(nullptr);
}

}  // namespace
