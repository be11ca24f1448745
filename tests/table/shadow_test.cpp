// Shadow cells: header cells repeated in every section, forwarding to the header cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "table/no/ind/tabnot_fit_methods.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "table/rowcol_grid.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"
#include "zentrak/text.hpp"

using namespace Orvik;

namespace {

std::string Text(TEXT_s* text) {
    const std::string value = text ? TEXT_convert_to_utf8(text) : "<null>";
    if (text) TEXT_free(text);
    return value;
}

class ShadowTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        grid = RowColTest::BuildGrid({1, 1, 1, 1}, {10, 20}, 1);
        Split(grid, TABNOT_HEADER_LOCATION_ABOVE, 3);
        header = grid.headers[0]->ask_ith_cell(0);
    }

    // Splits the grid's rows into sections of at most maxHeight, headers at location.
    static void Split(RowColTest::Grid& of, int location, double maxHeight) {
        TABNOT_section_prefs_t prefs{};
        prefs.header_location = location;
        prefs.max_height = maxHeight;
        prefs.overflow_direction = TABNOT_OVERFLOW_DOWN;
        prefs.attach_point = TABNOT_ATTACH_TOP_LEFT;
        of.section->set_prefs(&prefs);
        of.table->PartitionRows(false);
    }

    TABNOT_shadow_cell* ShadowIn(int section, const TABNOT_cell* cell) const {
        return cell->ask_shadow(grid.table->ask_ith_section(section));
    }

    RowColTest::Grid grid;
    TABNOT_cell* header = nullptr;
};

TEST_F(ShadowTest, EverySectionHasItsOwnShadowOfEachHeaderCell) {
    ASSERT_EQ(grid.table->ask_nm_sections(), 2);
    for (int s = 0; s < 2; ++s) {
        for (int c = 0; c < 2; ++c) {
            const TABNOT_cell* cell = grid.headers[0]->ask_ith_cell(c);
            TABNOT_shadow_cell* shadow = ShadowIn(s, cell);
            ASSERT_NE(shadow, nullptr) << s << " " << c;
            EXPECT_EQ(shadow->ask_shadow_parent(), cell);
            EXPECT_EQ(shadow->ask_section(), grid.table->ask_ith_section(s));
            EXPECT_EQ(shadow->ask_row()->ask_ith_cell(c), shadow) << "shadows keep the order";
        }
    }
    EXPECT_NE(ShadowIn(0, header), ShadowIn(1, header));
    EXPECT_EQ(ShadowIn(0, grid.cell(0, 0)), nullptr) << "body cells have no shadows";
}

TEST_F(ShadowTest, TextSetThroughAShadowReachesEverySection) {
    TEXT_s* text = TEXT_create("Part number");
    ShadowIn(1, header)->set_cell_text(text);
    TEXT_free(text);
    EXPECT_EQ(Text(header->ask_cell_text()), "Part number");
    grid.table->do_update(TABNOT_FLAGS_PERFORM_UPDATE);
    for (int s = 0; s < grid.table->ask_nm_sections(); ++s)
        EXPECT_EQ(Text(ShadowIn(s, header)->ask_formatted_text(false)), "Part number") << s;
}

TEST_F(ShadowTest, PreferencesAreTheHeaderCells) {
    TABNOT_cell_prefs_t prefs{};
    header->ask_prefs(&prefs);
    prefs.text_height = 7.5;
    ShadowIn(0, header)->set_prefs(&prefs);
    header->free_prefs(&prefs);
    TABNOT_cell_prefs_t seen{};
    ShadowIn(1, header)->ask_prefs(&seen);
    EXPECT_FLOAT_EQ(seen.text_height, 7.5);
    header->free_prefs(&seen);
    header->ask_prefs(&seen);
    EXPECT_FLOAT_EQ(seen.text_height, 7.5);
    header->free_prefs(&seen);
}

// A new shadow stores its header's record in itself and in the header again: a header angle
// outside [0, 2pi) comes back normalised in both, and a prefix ends at its first NUL in both.
TEST_F(ShadowTest, ANewShadowStoresItsHeadersRecordInBoth) {
    const struct {
        float angle;
        std::string prefix;
        std::string kept;
    } cases[] = {
        {1.0f, "No.", "No."},
        {7.0f, "No.", "No."},
        {1.0f, std::string("No\0.", 4), "No"},
    };
    for (const auto& c : cases) {
        header->store_text_angle(c.angle);
        header->store_text_height(4.0f);
        header->store_prefix(c.prefix);
        grid.table->PartitionRows(false);
        const float normalised = header->att_text_angle();
        EXPECT_GE(normalised, 0.0f) << c.angle;
        EXPECT_LT(normalised, 6.3f) << c.angle;
        EXPECT_EQ(header->att_prefix(), c.kept) << c.kept;
        for (int s = 0; s < 2; ++s) {
            const TABNOT_shadow_cell* shadow = ShadowIn(s, header);
            ASSERT_NE(shadow, nullptr) << s;
            EXPECT_EQ(shadow->att_text_angle(), normalised) << s;
            EXPECT_EQ(shadow->att_text_height(), 4.0f) << s;
            EXPECT_EQ(shadow->att_prefix(), c.kept) << s;
        }
    }
}

// A header cell's unknown fit method is reported at each new shadow, as storing its record
// reports it, and stored in the shadow all the same.
TEST_F(ShadowTest, ANewShadowReportsItsHeadersUnknownFitMethod) {
    MACH__checking_level = 1;
    header->set_length_fit_methods(1);
    header->store_fit_methods(0, 9);
    Host::Recorded().assertions.clear();
    grid.table->PartitionRows(false);
    const auto& assertions = Host::Recorded().assertions;
    ASSERT_EQ(assertions.size(), 2u) << "one for each section's shadow";
    for (const std::string& assertion : assertions)
        EXPECT_NE(assertion.find(": prefs->fit_methods[i] >= 0 && "
                                 "prefs->fit_methods[i] <= TABNOT_fit_method_max"),
                  std::string::npos);
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ(ShadowIn(s, header)->att_fit_methods(), std::vector<std::uint8_t>{9}) << s;
}

// Every section's update updates the header cells again through its shadows. A listener of the
// cells' updates hears each header cell once a section; and a header cell whose update sizes its
// row changes what the others read, which each of them takes in at its next section's update.
TEST_F(ShadowTest, HeaderCellsAreUpdatedAgainInEverySection) {
    Split(grid, TABNOT_HEADER_LOCATION_ABOVE, 2);
    const int sections = grid.table->ask_nm_sections();
    ASSERT_GE(sections, 3);
    const auto style = [](TABNOT_cell* cell, const char* fit, const char* text) {
        Table::Note::HeldCellPrefs held;
        cell->ask_prefs(&held.record);
        held.record.text_height = 1;
        held.record.text_aspect_ratio = 1;
        TABNOT_cell_read_fit_methods(fit, &held.record);
        cell->set_prefs(&held.record);
        TEXT_s* owned = TEXT_create(text);
        cell->set_cell_text(owned);
        TEXT_free(owned);
    };
    TABNOT_cell* wrapped = header;
    TABNOT_cell* sizing = grid.headers[0]->ask_ith_cell(1);
    style(wrapped, "wrap", "aaaa bbbb cccc dddd eeee");
    style(sizing, "", "x");

    std::vector<const void*> heard;
    const CALLBACK_handle_t handle = CALLBACK_add_function(
        TABNOT_ask_callback_reason(TABNOT_cell_pre_update_reason),
        [](int, void* cell, void* log) {
            static_cast<std::vector<const void*>*>(log)->push_back(cell);
            return 0;
        },
        &heard);
    grid.table->do_update(TABNOT_FLAGS_PERFORM_UPDATE);
    CALLBACK_remove_function(handle);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), wrapped), sections);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), sizing), sections);
    // The lines do not fit the row: the wrap is taken back, and the text is shown as "#".
    EXPECT_EQ(Text(wrapped->ask_eval_string()).find_first_not_of('#'), std::string::npos);

    // Unheard: the row the second cell sizes in the first section lets the first one's lines
    // stand from the second section on.
    style(sizing, "auto_size_row", "x\ny\nz");
    grid.table->do_update(TABNOT_FLAGS_PERFORM_UPDATE);
    EXPECT_GT(grid.headers[0]->ask_height(), 2.5);
    const std::string lines = Text(wrapped->ask_eval_string());
    EXPECT_NE(lines.find('\n'), std::string::npos) << lines;
    EXPECT_EQ(Text(ShadowIn(sections - 1, wrapped)->ask_eval_string()), lines);
}

// Once the table's sections are done, bringing a section up to date again updates its header
// cells in full: a listener of the table's update that changes a header cell and then updates a
// section sees the header cell take the change, as each of its shadows does.
TEST_F(ShadowTest, ASectionUpdatedAfterTheSectionsUpdatesItsHeaderCellsInFull) {
    ASSERT_GE(grid.table->ask_nm_sections(), 2);
    struct Listener {
        TABNOT_cell* header;
        TABNOT_section* section;
        bool done = false;
    } listener{header, grid.table->ask_ith_section(1)};
    const CALLBACK_handle_t handle = CALLBACK_add_function(
        TABNOT_ask_callback_reason(TABNOT_post_update_reason),
        [](int, void*, void* data) {
            auto* self = static_cast<Listener*>(data);
            if (self->done) return 0;
            self->done = true;
            TEXT_s* text = TEXT_create("Changed");
            self->header->set_cell_text(text);
            TEXT_free(text);
            self->section->do_restricted_update(false, false, false);
            return 0;
        },
        &listener);
    grid.table->do_update(TABNOT_FLAGS_PERFORM_UPDATE);
    CALLBACK_remove_function(handle);
    ASSERT_TRUE(listener.done);
    EXPECT_EQ(Text(ShadowIn(1, header)->ask_eval_string()), "Changed");
    EXPECT_EQ(Text(header->ask_eval_string()), "Changed");
}

// A header cell updated in a table of several sections holds what it holds with one section, and
// so does each of its shadows, for each fit method that reshapes the text alone, merged or not.
TEST_F(ShadowTest, HeaderCellsOfSeveralSectionsHoldWhatOneSectionGivesThem) {
    struct Case {
        const char* fit;
        const char* text;
        bool merged;
    };
    const Case cases[] = {
        {"wrap", "aaaa bbbb cccc", false},
        {"wrap", "aaaa bbbb cccc dddd eeee ffff gggg", true},
        {"truncate", "abcdefghijklmnop", false},
        {"abbreviate", "Aoueia bouaei", false},
        {"remove_spaces", "a b c d e f g h i j k l m", false},
    };
    // A new table of the case split at the height, updated once: its header cell.
    const auto updated = [](const Case& c, double maxHeight, RowColTest::Grid& table) {
        table = RowColTest::BuildGrid({1, 1, 1, 1, 1, 1}, {6, 8}, 1);
        TABNOT_row* headerRow = table.headers[0];
        headerRow->set_height(3);
        TABNOT_cell* cell = headerRow->ask_ith_cell(0);
        Table::Note::HeldCellPrefs held;
        cell->ask_prefs(&held.record);
        held.record.text_height = 0.8;
        held.record.text_aspect_ratio = 1;
        TABNOT_cell_read_fit_methods(c.fit, &held.record);
        cell->set_prefs(&held.record);
        TEXT_s* text = TEXT_create(c.text);
        cell->set_cell_text(text);
        TEXT_free(text);
        if (c.merged) {
            TABNOT_cell* const children[] = {headerRow->ask_ith_cell(1)};
            EXPECT_EQ(cell->add_merge_children(1, children), 0);
        }
        Split(table, TABNOT_HEADER_LOCATION_ABOVE, maxHeight);
        table.table->do_update(TABNOT_FLAGS_PERFORM_UPDATE);
        return cell;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fit) + (c.merged ? " merged" : ""));
        RowColTest::Grid one;
        const std::string alone = Text(updated(c, 100, one)->ask_eval_string());
        ASSERT_EQ(one.table->ask_nm_sections(), 1);
        EXPECT_NE(alone, c.text) << "the fit method reshapes the text";
        RowColTest::Grid several;
        const TABNOT_cell* cell = updated(c, 5, several);
        ASSERT_GE(several.table->ask_nm_sections(), 3);
        EXPECT_EQ(Text(cell->ask_eval_string()), alone);
        for (int s = 0; s < several.table->ask_nm_sections(); ++s)
            EXPECT_EQ(Text(cell->ask_shadow(several.table->ask_ith_section(s))->ask_eval_string()),
                      alone)
                << s;
    }
}

// Within one update the later shadows of a header cell may take the outcome of one updated
// before them, but only one that would compute it: a shadow whose lettering went its own way
// (set through it, then updated without a split) wraps with its own, as its own update would.
TEST_F(ShadowTest, EachShadowHoldsWhatItsOwnUpdateGivesIt) {
    RowColTest::Grid table = RowColTest::BuildGrid({1, 1, 1, 1, 1, 1}, {6, 8}, 1);
    table.headers[0]->set_height(3);
    TABNOT_cell* cell = table.headers[0]->ask_ith_cell(0);
    const auto letter = [](TABNOT_cell* target, double height) {
        Table::Note::HeldCellPrefs held;
        target->ask_prefs(&held.record);
        held.record.text_height = height;
        held.record.text_aspect_ratio = 1;
        TABNOT_cell_read_fit_methods("wrap", &held.record);
        target->set_prefs(&held.record);
    };
    letter(cell, 0.8);
    TEXT_s* text = TEXT_create("aaaa bbbb cccc dddd");
    cell->set_cell_text(text);
    TEXT_free(text);
    Split(table, TABNOT_HEADER_LOCATION_ABOVE, 5);
    const int sections = table.table->ask_nm_sections();
    ASSERT_GE(sections, 3);
    table.table->do_update(TABNOT_FLAGS_PERFORM_UPDATE);
    const auto shadow = [&](int s) { return cell->ask_shadow(table.table->ask_ith_section(s)); };
    letter(shadow(sections - 1), 0.4);
    table.table->do_update(TABNOT_FLAGS_PERFORM_UPDATE & ~TABNOT_UPDATE_SPLIT);
    EXPECT_NE(Text(shadow(sections - 1)->ask_eval_string()), Text(shadow(1)->ask_eval_string()));
    for (int s = 0; s < sections; ++s) {
        TABNOT_shadow_cell* each = shadow(s);
        const std::string held = Text(each->ask_eval_string());
        each->TABNOT_cell::init_update();
        each->TABNOT_cell::do_update(true);
        EXPECT_EQ(Text(each->ask_eval_string()), held) << s;
    }
}

TEST_F(ShadowTest, ComparisonsGoThroughTheParent) {
    TEXT_s* text = TEXT_create("B");
    header->set_cell_text(text);
    TEXT_free(text);
    grid.table->do_update(TABNOT_FLAGS_PERFORM_UPDATE);
    EXPECT_EQ(ShadowIn(0, header)->compare(ShadowIn(1, header)), 0);
    EXPECT_EQ(ShadowIn(0, header)->compare_formatted_text(ShadowIn(1, header)), 0);
    EXPECT_EQ(ShadowIn(0, header)->compare(header), 0);
}

TEST_F(ShadowTest, ShadowOfADeletedHeaderCellAnswersNothing) {
    TABNOT_shadow_cell* orphan = ShadowIn(0, header);
    TABNOT_shadow_cell* sibling = ShadowIn(1, header);
    TABNOT_shadow_cell* other = ShadowIn(0, grid.headers[0]->ask_ith_cell(1));
    OM_delete_object(header->GetTag());

    EXPECT_EQ(orphan->ask_shadow_parent(), nullptr);
    TABNOT_cell_prefs_t prefs{};
    prefs.text_height = 3;
    orphan->ask_prefs(&prefs);
    EXPECT_EQ(prefs.text_height, 0.0);
    EXPECT_EQ(orphan->ask_formatted_text(false), nullptr);
    EXPECT_EQ(orphan->ask_cell_text(), nullptr);
    EXPECT_FALSE(orphan->is_merge_parent());
    EXPECT_TRUE(orphan->ask_merged_cell_children().empty());
    // Unequal to anything, on either side, with nothing dereferenced.
    EXPECT_NE(orphan->compare(sibling), 0);
    EXPECT_NE(other->compare(orphan), 0);
    EXPECT_NE(other->compare_formatted_text(orphan), 0);
    EXPECT_NE(orphan->compare_formatted_text(other), 0);

    PART_set_fully_loaded(grid.part, true);
    const std::size_t before = Host::Recorded().checkMessages.size();
    orphan->check_validity();
    const auto& messages = Host::Recorded().checkMessages;
    int found = 0;
    for (std::size_t i = before; i < messages.size(); ++i) {
        if (messages[i].text == "TABNOT_shadow_cell: shadow parent cannot be NULL.") {
            ++found;
            EXPECT_EQ(messages[i].severity, 5);
        }
    }
    EXPECT_EQ(found, 1);
}

TEST_F(ShadowTest, MergeQuestionsAnswerShadowsOfTheSameSection) {
    TABNOT_cell* second = grid.headers[0]->ask_ith_cell(1);
    header->insert_merged_cell_children(0, second->GetTag());
    TABNOT_shadow_cell* shadow = ShadowIn(1, second);
    EXPECT_TRUE(shadow->is_merge_child());
    EXPECT_EQ(shadow->ask_merge_parent(), ShadowIn(1, header));
    EXPECT_EQ(ShadowIn(1, header)->ask_merged_cell_children(), std::vector<TABNOT_cell*>{shadow});
}

}  // namespace

// Every shadow of a header cell answers whether the cell is merged as it is now, asked before
// and after each change: merged, taken out through a shadow, merged again and undone.
TEST_F(ShadowTest, ShadowsAnswerWhetherTheirHeaderCellIsMergedAsItIsNow) {
    TABNOT_cell* second = grid.headers[0]->ask_ith_cell(1);
    const auto shadowsMerged = [&](bool merged) {
        for (int s = 0; s < grid.table->ask_nm_sections(); ++s) {
            EXPECT_EQ(ShadowIn(s, second)->is_merge_child(), merged) << "section " << s;
            EXPECT_FALSE(ShadowIn(s, header)->is_merge_child()) << "section " << s;
        }
    };
    ASSERT_GE(grid.table->ask_nm_sections(), 2);
    shadowsMerged(false);
    header->insert_merged_cell_children(0, second->GetTag());
    shadowsMerged(true);
    TABNOT_cell* const leaving[] = {ShadowIn(1, second)};
    EXPECT_EQ(ShadowIn(1, header)->remove_merge_children(1, leaving), 0);
    shadowsMerged(false);
    const int mark = OM::OM_UNDO_set_mark();
    header->insert_merged_cell_children(0, second->GetTag());
    shadowsMerged(true);
    OM::OM_UNDO_undo_to_mark(mark);
    shadowsMerged(false);
}

TEST_F(ShadowTest, MergingShadowsMergesTheHeaderCellsAndSurvivesTheNextSplit) {
    TABNOT_cell* second = grid.headers[0]->ask_ith_cell(1);
    TABNOT_shadow_cell* first = ShadowIn(1, header);
    TABNOT_cell* const children[] = {ShadowIn(1, second)};
    EXPECT_EQ(first->add_merge_children(1, children), 0);
    EXPECT_EQ(header->ask_merged_cell_children(), std::vector<TABNOT_cell*>{second});
    // The set the shadow's update repairs is the header cell's: nothing is lost on the way.
    first->update_merge_children();
    first->init_update();
    first->do_update(true);
    EXPECT_EQ(header->ask_merged_cell_children(), std::vector<TABNOT_cell*>{second});

    grid.table->PartitionRows(false);
    for (int s = 0; s < grid.table->ask_nm_sections(); ++s) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(ShadowIn(s, header)->is_merge_parent());
        EXPECT_EQ(ShadowIn(s, second)->ask_merge_parent(), ShadowIn(s, header));
    }

    // Removing through a shadow, and unmerging through one.
    TABNOT_cell* const again[] = {ShadowIn(0, second)};
    EXPECT_EQ(ShadowIn(0, header)->remove_merge_children(1, again), 0);
    EXPECT_FALSE(header->is_merge_parent());
    header->insert_merged_cell_children(0, second->GetTag());
    ShadowIn(1, second)->unmerge();
    EXPECT_FALSE(header->is_merge_parent());
}

TEST_F(ShadowTest, AShadowThatLostItsParentMergesNothing) {
    TABNOT_cell* second = grid.headers[0]->ask_ith_cell(1);
    TABNOT_shadow_cell* orphan = ShadowIn(1, second);
    TABNOT_shadow_cell* parentShadow = ShadowIn(1, header);
    OM_delete_object(second->GetTag());
    ASSERT_EQ(orphan->ask_shadow_parent(), nullptr);
    TABNOT_cell* const children[] = {orphan};
    EXPECT_EQ(parentShadow->add_merge_children(1, children), 1);
    EXPECT_FALSE(header->is_merge_parent());
    // Removing leaves such a shadow out instead of failing.
    EXPECT_EQ(parentShadow->remove_merge_children(1, children), 0);
}

TEST_F(ShadowTest, EachHeaderCellFindsItsShadowWhereverTheHeaderRowsStand) {
    // Shadows are looked up at the place the split gives them, above or below the body rows;
    // one moved away from that place is still found.
    for (const int location : {TABNOT_HEADER_LOCATION_ABOVE, TABNOT_HEADER_LOCATION_BELOW}) {
        SCOPED_TRACE(location);
        RowColTest::Grid headed = RowColTest::BuildGrid({1, 1, 1, 1}, {10, 20}, 2);
        Split(headed, location, 4);
        ASSERT_GE(headed.table->ask_nm_sections(), 2);
        for (int s = 0; s < headed.table->ask_nm_sections(); ++s) {
            TABNOT_section* section = headed.table->ask_ith_section(s);
            for (int h = 0; h < 2; ++h) {
                for (int c = 0; c < 2; ++c) {
                    const TABNOT_cell* cell =
                        headed.headers[static_cast<std::size_t>(h)]->ask_ith_cell(c);
                    const TABNOT_shadow_cell* shadow = cell->ask_shadow(section);
                    ASSERT_NE(shadow, nullptr) << s << " " << h << " " << c;
                    EXPECT_EQ(shadow->ask_shadow_parent(), cell);
                    EXPECT_EQ(shadow->ask_section(), section);
                }
            }
        }
        TABNOT_section* last = headed.table->ask_ith_section(headed.table->ask_nm_sections() - 1);
        TABNOT_row* moved = headed.headers[0]->ask_shadow(last);
        ASSERT_NE(moved, nullptr);
        last->remove_row(moved);
        last->add_row(location == TABNOT_HEADER_LOCATION_ABOVE ? -1 : 0, moved);
        EXPECT_EQ(headed.headers[0]->ask_ith_cell(1)->ask_shadow(last), moved->ask_ith_cell(1));
    }
}

// The answers asked for each cell of a row in turn follow every change of the links they rest on.
TEST_F(ShadowTest, AShadowRowIsAsTallAsItsHeaderRowWhileAShadowCellHasAParent) {
    TABNOT_row* shadowRow = ShadowIn(0, header)->ask_row();
    TABNOT_cell* second = grid.headers[0]->ask_ith_cell(1);
    grid.headers[0]->set_height(2.5);
    shadowRow->store_height(0.5f);
    EXPECT_DOUBLE_EQ(shadowRow->ask_height(), 2.5);
    const int mark = OM::OM_UNDO_set_mark();
    OM_delete_object(header->GetTag());
    EXPECT_DOUBLE_EQ(shadowRow->ask_height(), 2.5) << "the second shadow cell still has one";
    OM_delete_object(second->GetTag());
    EXPECT_DOUBLE_EQ(shadowRow->ask_height(), 0.5);
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_DOUBLE_EQ(shadowRow->ask_height(), 2.5);
}

TEST_F(ShadowTest, TheCellsOfARowFollowItToAnotherSection) {
    TABNOT_section* first = grid.table->ask_ith_section(0);
    const TABNOT_row* last = grid.rows.back();
    TABNOT_section* lastsSection = last->ask_section();
    ASSERT_NE(lastsSection, first);
    EXPECT_EQ(grid.cell(3, 0)->ask_section(), lastsSection);
    EXPECT_EQ(grid.cell(3, 0)->ask_tabnote(), grid.table);
    // Cells of rows of two sections, asked in turn, answer their own.
    for (int c : {0, 1, 0, 1}) {
        EXPECT_EQ(grid.cell(0, c)->ask_section(), first) << c;
        EXPECT_EQ(grid.cell(3, c)->ask_section(), lastsSection) << c;
        EXPECT_EQ(grid.cell(3, c)->ask_tabnote(), grid.table) << c;
    }
    Split(grid, TABNOT_HEADER_LOCATION_ABOVE, 100);
    ASSERT_EQ(last->ask_section(), first);
    for (int c : {1, 0, 1}) {
        EXPECT_EQ(grid.cell(0, c)->ask_section(), first) << c;
        EXPECT_EQ(grid.cell(3, c)->ask_section(), first) << c;
        EXPECT_EQ(grid.cell(3, c)->ask_tabnote(), grid.table) << c;
    }
}
