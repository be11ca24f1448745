// Merge sets: adding and removing children with their validity codes and repair, the refresh at
// the cell's update, temporary children, the hand-over of a replaced cell and row removal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/rowcol_grid.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/session.hpp"

using namespace Orvik;
using RowColTest::BuildGrid;
using RowColTest::Grid;

namespace {

// Lets unique_ptr release a text through TEXT_free instead of delete. The deleter is not run for a
// null pointer, so an owner that holds no text needs no check of its own.
struct TextFree {
    void operator()(TEXT_s* text) const { TEXT_free(text); }
};
using OwnedText = std::unique_ptr<TEXT_s, TextFree>;

using RowColTest::Pos;

// A merge set as a test writes it; temporary children are marked as overwrite border marks them.
struct Set {
    Pos parent;
    std::vector<Pos> children;
    bool temporary = false;
};

// Listener for the cell-edit reason. The third argument is the address Fresh registered, that of
// the fixture's edits counter; the reason number and the payload are not looked at.
int CountEdit(int, void*, void* count) {
    ++*static_cast<int*>(count);
    return 0;
}

}  // namespace

// A grid of 3 rows and 4 columns in one section, edit reasons counted.
class MergeTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        Fresh();
    }
    // The count is compared with the one taken by the latest Fresh. A text that a test obtains and
    // does not give back through TEXT_free shows up here, which is why the helpers below hold
    // theirs in OwnedText.
    void TearDown() override {
        EXPECT_EQ(TEXT_ask_nm_live_texts(), liveTexts) << "texts leaked";
        HostTest::TearDown();
    }
    // A new session with a new grid, for each case of a table.
    void Fresh() {
        // The order matters. A session reset takes the registered reasons with it, so the module
        // must start again before the edit reason has a number to listen under. The listener is
        // added after the grid is built, so that edits counts what a test does to the finished
        // grid and nothing from its construction.
        Host::ResetSession();
        TABNOT_init_module();
        liveTexts = TEXT_ask_nm_live_texts();
        grid = BuildGrid({1.0, 1.0, 1.0}, {2.0, 2.0, 2.0, 2.0});
        edits = 0;
        CALLBACK_add_function(TABNOT_ask_callback_reason(TABNOT_cell_edit_text_reason), &CountEdit,
                              &edits);
    }

    TABNOT_cell* At(Pos pos) const { return RowColTest::At(grid, pos); }
    // Keeps the order of the positions, which becomes the order of the children in Store and of
    // the cells given to add_merge_children.
    std::vector<TABNOT_cell*> At(const std::vector<Pos>& positions) const {
        std::vector<TABNOT_cell*> cells;
        for (const Pos& pos : positions) cells.push_back(At(pos));
        return cells;
    }
    Pos PosOf(const TABNOT_cell* cell) const { return RowColTest::PosOf(grid, cell); }
    std::vector<Pos> ChildrenOf(Pos parent) const { return RowColTest::ChildrenOf(grid, parent); }

    // Stored by hand, as the grid's edits or the overwrite-border method leave them.
    void Store(const Set& set) {
        // Goes round add_merge_children on purpose: no validity test, fill or repair runs, so a
        // test can store a set the grid would not accept, such as one with a gap. The list keeps
        // the order in which the set was written.
        std::vector<Tag> tags;
        for (TABNOT_cell* child : At(set.children)) {
            tags.push_back(child->GetTag());
            // Written for both values, so a child that carried the mark from an earlier step loses
            // it when the set is the user's.
            child->store_is_temp_merge_child(set.temporary);
        }
        At(set.parent)->assign_merged_cell_children(tags);
    }
    void SetText(Pos pos, const char* text) {
        // The edit reason is not fired for this text, so the counter stays at zero until the code
        // under test erases something. An empty string takes the text away again, as HasText then
        // answers false.
        const OwnedText owned(TEXT_create(text));
        At(pos)->set_cell_text_dont_notify(owned.get());
    }
    bool HasText(Pos pos) const {
        // The text that ask_cell_text returns is the caller's to free, hence the owner around it.
        const OwnedText text(At(pos)->ask_cell_text());
        return !TEXT_is_empty(text.get());
    }

    // A cell in no row, styled as the grid's cells.
    TABNOT_cell* MakeCell() const {
        // The preferences are copied out of the grid's last cell, (2, 3), and have to be released
        // once the new cell is made. The cell is in no row until a test puts it in the place of
        // another with replace_cell.
        TABNOT_cell_prefs_t prefs{};
        At({2, 3})->ask_prefs(&prefs);
        TABNOT_cell* cell = TABNOT_cellFactory::object(grid.part, 61, &prefs);
        TABNOT_cell_free_prefs(&prefs);
        return cell;
    }

    // Rows from the index on are shown by a second section.
    void MoveRowsToSecondSection(int from) {
        const TABNOT_section_prefs_t prefs{};
        TABNOT_section* second =
            TABNOT_sectionFactory::object(grid.table->GetTag(), {50, 0, 0}, &prefs);
        grid.table->add_section(second, -1);
        // Walks the fixture's own list of rows, so taking rows out of the section does not disturb
        // the loop. A row leaves the first section before it enters the second and is therefore
        // never shown by both. With from = 2 only the last of the three rows moves.
        for (std::size_t i = static_cast<std::size_t>(from); i < grid.rows.size(); ++i) {
            grid.section->remove_row(grid.rows[i]);
            second->add_row(-1, grid.rows[i]);
        }
    }

    // No cell is both parent and child, and every child names the one parent that lists it.
    ::testing::AssertionResult SetsAreSound() const {
        // Goes through the lists of all twelve cells. A child answers one merge parent, so if two
        // cells listed the same child, at least one of them would differ from that answer and the
        // second check would fail. The bounds are those of the 3 by 4 grid that Fresh builds.
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 4; ++j) {
                const TABNOT_cell* parent = grid.cell(i, j);
                for (const TABNOT_cell* child : parent->ask_merged_cell_children()) {
                    if (child->is_merge_parent())
                        return ::testing::AssertionFailure()
                               << PosOf(child) << " is both parent and child";
                    if (child->ask_merge_parent() != parent)
                        return ::testing::AssertionFailure() << PosOf(child) << " has two parents";
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    std::size_t liveTexts = 0;
    Grid grid;
    // The callback is given the address of this member, so the counter has to outlive the call of
    // Fresh that registers it.
    int edits = 0;
};

// ---- Adding and removing children --------------------------------------------------------------

TEST_F(MergeTest, AddAndRemoveAnswerTheCodeAfterRepair) {
    enum Call { kAdd, kRemove };
    // One row is a starting state, one call and the state expected after it. In "the fill closes a
    // gap", cell (0, 0) is given (0, 1) and (0, 3); the rectangle around them is row 0, columns 0
    // to 3, so (0, 2) joins as well and the list becomes (0, 1), (0, 2), (0, 3). With text in (0,
    // 2) the fill stops there, (0, 3) is no longer connected and (0, 1) alone remains.
    struct Case {
        const char* name;
        std::vector<Set> sets;   // made first
        std::vector<Pos> texts;  // cells with text
        int splitRow;            // rows from here on in a second section; -1 none
        Call call;
        Pos cell;
        std::vector<Pos> given;
        // Zero means the call was carried out, not that children are left: a list that falls apart
        // in the repair, as in "the diagonal alone", also answers zero.
        int code;
        std::vector<Pos> children;  // of the cell afterwards, in order
        // A set given here with no children states that the cell has lost its set. Sets that a
        // case does not name are still covered by SetsAreSound.
        std::vector<Set> others;    // the other sets afterwards
        std::vector<Pos> textsAfter;
        // Number of edit notifications during the call, one for a child whose text the merge
        // erased.
        int edits;
    };
    // clang-format off
    const Case cases[] = {
        {"a 2 x 2 block", {}, {}, -1, kAdd, {0, 0}, {{0, 1}, {1, 0}, {1, 1}},
         0, {{0, 1}, {1, 0}, {1, 1}}, {}, {}, 0},
        {"more children keep the old ones first", {{{0, 0}, {{0, 1}}}}, {}, -1, kAdd, {0, 0},
         {{1, 1}, {1, 0}, {0, 1}}, 0, {{0, 1}, {1, 1}, {1, 0}}, {}, {}, 0},
        {"a child with text is erased", {}, {{0, 1}, {0, 0}}, -1, kAdd, {0, 0}, {{0, 1}},
         0, {{0, 1}}, {}, {{0, 0}}, 1},
        {"a child of another set leaves it", {{{1, 2}, {{1, 3}}}}, {}, -1, kAdd, {0, 3},
         {{1, 3}}, 0, {{1, 3}}, {{{1, 2}, {}}}, {}, 0},
        {"a listed parent brings its children", {{{0, 1}, {{0, 2}}}}, {}, -1, kAdd, {0, 0},
         {{0, 1}}, 0, {{0, 1}, {0, 2}}, {{{0, 1}, {}}}, {}, 0},
        {"a merge child takes no children", {{{0, 0}, {{0, 1}}}}, {}, -1, kAdd, {0, 1},
         {{1, 1}}, TABNOT_MERGE_OTHER_PARENT, {}, {{{0, 0}, {{0, 1}}}}, {}, 0},
        {"the diagonal alone", {}, {}, -1, kAdd, {0, 0}, {{1, 1}}, 0, {}, {}, {}, 0},
        {"the fill closes a gap", {}, {}, -1, kAdd, {0, 0}, {{0, 1}, {0, 3}},
         0, {{0, 1}, {0, 2}, {0, 3}}, {}, {}, 0},
        {"text stops the fill; the connected part stays", {}, {{0, 2}}, -1, kAdd, {0, 0},
         {{0, 1}, {0, 3}}, 0, {{0, 1}}, {}, {{0, 2}}, 0},
        {"the fill dissolves a set in the rectangle", {{{1, 2}, {{1, 1}}}}, {}, -1, kAdd,
         {0, 0}, {{0, 1}, {2, 1}}, 0, {{0, 1}}, {{{1, 2}, {}}}, {}, 0},
        {"a parent in the filled rectangle gives up its set", {{{0, 2}, {{1, 2}}}}, {}, -1, kAdd,
         {0, 0}, {{0, 1}, {0, 3}}, 0, {{0, 1}, {0, 2}, {0, 3}}, {{{0, 2}, {}}}, {}, 0},
        {"a child in another section", {}, {}, 2, kAdd, {1, 0}, {{1, 1}, {2, 0}, {2, 1}},
         0, {{1, 1}}, {}, {}, 0},
        {"removing the end of a row", {{{0, 0}, {{0, 1}, {0, 2}}}}, {}, -1, kRemove, {0, 0},
         {{0, 2}}, 0, {{0, 1}}, {}, {}, 0},
        // The fill passes over the cell's own children, so what is left is not kept.
        {"removing a corner of a block empties the set", {{{0, 0}, {{0, 1}, {1, 0}, {1, 1}}}},
         {}, -1, kRemove, {0, 0}, {{1, 1}}, 0, {}, {}, {}, 0},
        {"removing the middle of a row empties the set", {{{0, 0}, {{0, 1}, {0, 2}}}}, {}, -1,
         kRemove, {0, 0}, {{0, 1}}, 0, {}, {}, {}, 0},
        {"removing a cell that is no child", {{{0, 0}, {{0, 1}}}}, {}, -1, kRemove, {0, 0},
         {{2, 2}}, 0, {{0, 1}}, {}, {}, 0},
        // Overwrite border's children: its repair leaves the user's sets alone.
        {"a temporary list stops at a neighbour's child",
         {{{0, 0}, {{0, 1}}, true}, {{1, 2}, {{0, 2}}}}, {}, -1, kAdd, {0, 0}, {{0, 3}},
         0, {{0, 1}}, {{{1, 2}, {{0, 2}}}}, {}, 0},
        {"the same list of the user's dissolves the neighbour",
         {{{0, 0}, {{0, 1}}}, {{1, 2}, {{0, 2}}}}, {}, -1, kAdd, {0, 0}, {{0, 3}},
         0, {}, {{{1, 2}, {}}}, {}, 0},
        {"a temporary list does not take a neighbour's child",
         {{{0, 0}, {{0, 1}}, true}, {{1, 2}, {{0, 2}}}}, {}, -1, kAdd, {0, 0}, {{0, 2}},
         TABNOT_MERGE_OTHER_PARENT, {{0, 1}}, {{{1, 2}, {{0, 2}}}}, {}, 0},
        {"a temporary list erases no text", {{{0, 0}, {{0, 1}}, true}}, {{0, 2}}, -1, kAdd,
         {0, 0}, {{0, 2}}, TABNOT_MERGE_CHILD_HAS_TEXT, {{0, 1}}, {}, {{0, 2}}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Sets come before texts and the split because Store does not look at either. This is how
        // a case can begin with a combination that the merge calls themselves would have repaired.
        for (const Set& set : c.sets) Store(set);
        for (const Pos& pos : c.texts) SetText(pos, "x");
        if (c.splitRow >= 0) MoveRowsToSecondSection(c.splitRow);

        // The call takes a count and a plain array, so the vector has to stay alive and unchanged
        // until it returns.
        std::vector<TABNOT_cell*> given = At(c.given);
        TABNOT_cell* cell = At(c.cell);
        const int count = static_cast<int>(given.size());
        const int code = c.call == kAdd ? cell->add_merge_children(count, given.data())
                                        : cell->remove_merge_children(count, given.data());

        EXPECT_EQ(code, c.code);
        EXPECT_EQ(ChildrenOf(c.cell), c.children);
        for (const Set& other : c.others)
            EXPECT_EQ(ChildrenOf(other.parent), other.children) << "set of " << other.parent;
        // Collected row by row and then by column, so textsAfter has to be written in that order.
        // Looking at the whole grid also shows a text erased in a cell that the case did not mean
        // to touch.
        std::vector<Pos> texts;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                if (HasText({i, j})) texts.push_back({i, j});
        EXPECT_EQ(texts, c.textsAfter);
        EXPECT_EQ(edits, c.edits);
        EXPECT_TRUE(SetsAreSound());
        // A committed list is no longer temporary.
        if (code == 0) {
            // Looked at after success only: a refused call leaves the temporary list as Store made
            // it, marks included.
            for (const TABNOT_cell* child : cell->ask_merged_cell_children())
                EXPECT_FALSE(child->att_is_temp_merge_child());
        }
    }
}

TEST_F(MergeTest, ChildValidityTakesTextThenParentThenSection) {
    // One state serves all the cases below. The prospective parent is (1, 0), in the first section
    // and in no set; row 2 lies in the second section. Cells (0, 1) and (2, 0) break two rules at
    // once, and the code they answer shows that text is tested before the parent and before the
    // section.
    MoveRowsToSecondSection(2);
    Store({{0, 0}, {{0, 1}}});
    Store({{1, 2}, {{1, 3}}});
    SetText({2, 0}, "x");
    SetText({0, 1}, "x");
    struct Case {
        Pos cell;
        int code;
    };
    const Case cases[] = {
        {{0, 1}, TABNOT_MERGE_CHILD_HAS_TEXT},  // text and another parent
        {{1, 3}, TABNOT_MERGE_OTHER_PARENT},    // another parent
        {{1, 2}, TABNOT_MERGE_OTHER_PARENT},    // a parent itself
        {{2, 0}, TABNOT_MERGE_CHILD_HAS_TEXT},  // text and another section
        {{2, 1}, TABNOT_MERGE_OTHER_SECTION},  {{1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell);
        EXPECT_EQ(At(c.cell)->test_merge_child_validity(At({1, 0})), c.code);
    }
    // A child of the prospective parent is fine.
    SetText({0, 1}, "");
    // The text had to go first, since it is tested before the parent and would have decided the
    // answer. With it gone, being listed by the very cell that asks is no obstacle.
    EXPECT_EQ(At({0, 1})->test_merge_child_validity(At({0, 0})), 0);
}

TEST_F(MergeTest, LimitsSpanTheCellAndItsChildren) {
    // The children are listed out of order, with the far corner (1, 2) first. Taking the limits
    // from the last child would give column 1 as the end; the whole list has to be searched to
    // reach rows 0 to 1 and columns 1 to 2.
    Store({{0, 1}, {{1, 2}, {0, 2}, {1, 1}}});
    TABNOT_row* rows[2];
    TABNOT_col* cols[2];
    At({0, 1})->ask_merge_cell_limits(&rows[0], &rows[1], &cols[0], &cols[1]);
    EXPECT_EQ(rows[0], grid.rows[0]);
    EXPECT_EQ(rows[1], grid.rows[1]);
    EXPECT_EQ(cols[0], grid.cols[1]);
    EXPECT_EQ(cols[1], grid.cols[2]);

    // A cell outside any row has none.
    TABNOT_cell* loose = MakeCell();
    // The arrays still hold the rows and columns of the call above, so the nulls below prove that
    // the method writes all four results even when it has no limits to give.
    loose->ask_merge_cell_limits(&rows[0], &rows[1], &cols[0], &cols[1]);
    EXPECT_EQ(rows[0], nullptr);
    EXPECT_EQ(rows[1], nullptr);
    EXPECT_EQ(cols[0], nullptr);
    EXPECT_EQ(cols[1], nullptr);
}

TEST_F(MergeTest, UnmergingAChildDissolvesItsParentsSet) {
    Store({{0, 0}, {{0, 1}, {0, 2}}, true});
    // This cell is in no set, so the call must leave the set of (0, 0) as it is.
    At({2, 3})->unmerge();
    EXPECT_EQ(ChildrenOf({0, 0}).size(), 2u);

    // Called on one child, yet the whole set goes: (0, 1) is released too, and both lose the mark
    // that Store gave them.
    At({0, 2})->unmerge();
    EXPECT_TRUE(ChildrenOf({0, 0}).empty());
    // Cells out of a set are no longer temporary children.
    EXPECT_FALSE(At({0, 1})->att_is_temp_merge_child());
    EXPECT_FALSE(At({0, 2})->att_is_temp_merge_child());
}

// ---- The refresh at the cell's update ----------------------------------------------------------

TEST_F(MergeTest, UpdateDropsTemporaryChildrenAndMendsTheRest) {
    struct Case {
        const char* name;
        std::vector<Set> sets;  // of the cell (0, 0) first
        std::vector<Pos> texts;
        std::vector<Pos> children;  // of (0, 0) afterwards
        std::vector<Set> others;
        int edits;
    };
    // clang-format off
    const Case cases[] = {
        {"a valid set stays", {{{0, 0}, {{0, 1}, {1, 0}, {1, 1}}}}, {},
         {{0, 1}, {1, 0}, {1, 1}}, {}, 0},
        {"temporary children are dropped", {{{0, 0}, {{0, 1}, {0, 2}}, true}}, {}, {}, {}, 0},
        {"text typed into a child is erased",
         {{{0, 0}, {{0, 1}, {0, 2}}}}, {{0, 1}}, {{0, 1}, {0, 2}}, {}, 1},
        {"a set with a gap keeps its connected part", {{{0, 0}, {{0, 1}, {1, 1}}}}, {},
         {{0, 1}}, {}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (const Set& set : c.sets) Store(set);
        for (const Pos& pos : c.texts) SetText(pos, "typed");

        // Called directly, without an update of the table, so what follows is the work of this
        // method alone. In the case with a gap, (1, 1) has no filled rectangle that links it to
        // (0, 0), and (0, 1) stays.
        At({0, 0})->update_merge_children();

        EXPECT_EQ(ChildrenOf({0, 0}), c.children);
        for (const Set& other : c.others)
            EXPECT_EQ(ChildrenOf(other.parent), other.children) << "set of " << other.parent;
        // SetText put these texts in without a notification; the edit counted below is the one the
        // erasing itself fires.
        for (const Pos& pos : c.texts) EXPECT_FALSE(HasText(pos)) << pos;
        EXPECT_EQ(edits, c.edits);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_FALSE(At({i, j})->att_is_temp_merge_child());
    }
}

TEST_F(MergeTest, ForcedUpdateOfTheParentCommitsItsOwnChildrenAgain) {
    // The user's child below, overwrite border's to the right.
    Store({{0, 0}, {{1, 0}}});
    // Two kinds of child in one list: (1, 0) stored as the user's and (0, 1), marked temporary,
    // inserted behind it at index 1. The mark is what lets the update tell them apart, so it must
    // be set before do_update runs.
    At({0, 1})->store_is_temp_merge_child(true);
    At({0, 0})->insert_merged_cell_children(1, At({0, 1})->GetTag());
    At({0, 0})->init_update();

    At({0, 0})->do_update(true);

    EXPECT_EQ(ChildrenOf({0, 0}), (std::vector<Pos>{{1, 0}}));
    EXPECT_FALSE(At({0, 1})->is_merge_child());
    EXPECT_FALSE(At({0, 1})->att_is_temp_merge_child());
}

// ---- The grid's edits --------------------------------------------------------------------------

TEST_F(MergeTest, ReplacedCellHandsItsPlaceInTheSetOver) {
    Store({{0, 0}, {{0, 1}, {1, 0}, {1, 1}}});
    // The replaced child is the middle one of three, so the comparison below shows that the new
    // cell takes over the same position in the list and is not added at the end.
    TABNOT_cell* newChild = MakeCell();
    TABNOT_cell* oldChild = At({1, 0});
    oldChild->replace_cell(newChild);
    EXPECT_EQ(At({0, 0})->ask_merged_cell_children(),
              (std::vector<TABNOT_cell*>{At({0, 1}), newChild, At({1, 1})}));
    EXPECT_FALSE(oldChild->is_merge_child());

    TABNOT_cell* newParent = MakeCell();
    TABNOT_cell* oldParent = At({0, 0});
    oldParent->replace_cell(newParent);
    EXPECT_FALSE(oldParent->is_merge_parent());
    // Position (0, 0) now leads to the new parent, so the list read here is the one handed over,
    // in its old order. The child that was itself replaced earlier must name the new parent as
    // well.
    EXPECT_EQ(ChildrenOf({0, 0}), (std::vector<Pos>{{0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(newChild->ask_merge_parent(), newParent);
}

TEST_F(MergeTest, RemovedRowTakesItsCellsOutOfSetsReachingOtherRows) {
    // Both sets cross the row that is removed, one with its parent above the row and one with its
    // parent in it. The first keeps (0, 1), the child outside row 1; the second keeps (1, 3), the
    // child that leaves together with the parent.
    Store({{0, 0}, {{0, 1}, {1, 0}, {1, 1}}});
    Store({{1, 2}, {{1, 3}, {2, 2}, {2, 3}}});
    // Held by pointer from before the removal, so the checks do not depend on what a position
    // means once row 1 is gone. The removed cells still exist and can be asked.
    TABNOT_cell* parent = At({1, 2});
    TABNOT_cell* sameRow = At({1, 3});
    TABNOT_cell* below = At({2, 2});
    TABNOT_cell* leaving = At({1, 0});

    grid.table->remove_row(grid.rows[1]);

    EXPECT_EQ(At({0, 0})->ask_merged_cell_children(), std::vector<TABNOT_cell*>{At({0, 1})});
    EXPECT_FALSE(leaving->is_merge_child());
    // The set whose parent leaves keeps only what leaves with it.
    EXPECT_EQ(parent->ask_merged_cell_children(), std::vector<TABNOT_cell*>{sameRow});
    EXPECT_FALSE(below->is_merge_child());
}
