// How sections draw: borders, header lines and texts of a split table, the render gate, the
// continuation note, the empty marker and a failing cell; display changes, highlighting, the
// information listing, and transforms of split tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/condemn.hpp"
#include "hostrel/entity.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "orlith/basic_note.hpp"
#include "orlith/display.hpp"
#include "orlith/info.hpp"
#include "orlith/retain.hpp"
#include "peldrin/occurrence.hpp"
#include "peldrin/occurrence_transform.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/rowcol_grid.hpp"
#include "table/split_table.hpp"
#include "trellwin/mornet_tabnot.hpp"
#include "tressik/display.hpp"
#include "zentrak/error.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/loader.hpp"
#include "zentrak/memory.hpp"

using namespace Orvik;

namespace {

// Tolerance for coordinates compared one by one. SegmentsOf rounds to the same step of one
// millionth, so whole sets of lines can be compared exactly instead.
constexpr double kEps = 1e-6;

// The display log grows across drawings, so the size before the call marks where this drawing
// starts and the entries after it are returned as copies. Those copies stay valid when a later
// drawing adds to the log. If render throws, nothing is returned, so a test of a failing drawing
// has to read the log itself.
std::vector<ANN_DISP_call_t> Render(TABNOT_section* section, bool* drawn = nullptr,
                                    Tag occurrence = NULL_TAG) {
    // An index rather than an iterator, so growth of the log during the drawing does not matter.
    const std::size_t mark = ANN_DISP_recorded_for_test().size();
    bool shown = false;
    // A caller that does not ask for the drawn flag still needs somewhere for render to write it,
    // hence the local.
    section->render(nullptr, nullptr, occurrence, false, 0, drawn ? drawn : &shown);
    const auto& all = ANN_DISP_recorded_for_test();
    return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
}

// Keeps the drawing order. Tests that match texts by position, or look at the last text, depend on
// that.
std::vector<ANN_DISP_call_t> Of(const std::vector<ANN_DISP_call_t>& entries, ANN_DISP_kind kind) {
    std::vector<ANN_DISP_call_t> out;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(out),
                 [kind](const ANN_DISP_call_t& e) { return e.kind == kind; });
    return out;
}

using Segment = std::tuple<double, double, double, double>;

using Ends = std::array<Math::Point3, 2>;

// Lines as offsets from the section's corner in its plane, rounded, each from its smaller end.
std::vector<Segment> SegmentsOf(const std::vector<Ends>& lines, const Math::Point3& n) {
    // Rounding removes the noise left by subtracting the corner, so the results can be compared
    // with ==. It also makes them equal to literals of up to six decimals: -0.55 with a tiny error
    // becomes -550000 / 1e6, which is the same double as -0.55.
    const auto r = [](double v) { return std::round(v * 1e6) / 1e6; };
    std::vector<Segment> out;
    for (const Ends& line : lines) {
        // The direction a line was drawn in is dropped by storing the smaller of its two
        // orderings. A line from (0, -0.3) to (0, -0.55) is kept as {0, -0.55, 0, -0.3}, since
        // tuples compare from the first element on and -0.55 is less than -0.3. Literal segments
        // in the tests must be written in that order too.
        Segment a{r(line[0].x - n.x), r(line[0].y - n.y), r(line[1].x - n.x), r(line[1].y - n.y)};
        Segment b{std::get<2>(a), std::get<3>(a), std::get<0>(a), std::get<1>(a)};
        out.push_back(std::min(a, b));
    }
    // Sorting makes the result independent of the drawing order. Duplicates are kept, so a line
    // drawn twice makes the comparison fail just as a missing one does.
    std::sort(out.begin(), out.end());
    return out;
}

// Takes entries of kind Line, since it reads two points from each. The corner n must be in the
// coordinates of the drawn points, which is what PlaneCorner gives.
std::vector<Segment> Segments(const std::vector<ANN_DISP_call_t>& lines, const Math::Point3& n) {
    std::vector<Ends> ends;
    for (const ANN_DISP_call_t& line : lines) ends.push_back({line.points()[0], line.points()[1]});
    return SegmentsOf(ends, n);
}

// The grid's lines: row left borders, column top borders, and each cell's bottom and right.
std::vector<Segment> GridSegments(const std::vector<double>& ys, const std::vector<double>& xs) {
    std::vector<Ends> lines;
    const auto add = [&](double x1, double y1, double x2, double y2) {
        lines.push_back({Math::Point3{x1, y1, 0}, Math::Point3{x2, y2, 0}});
    };
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) add(0, ys[i], 0, ys[i + 1]);
    for (std::size_t j = 0; j + 1 < xs.size(); ++j) add(xs[j], 0, xs[j + 1], 0);
    for (std::size_t i = 0; i + 1 < ys.size(); ++i)
        for (std::size_t j = 0; j + 1 < xs.size(); ++j) {
            add(xs[j], ys[i + 1], xs[j + 1], ys[i + 1]);
            add(xs[j + 1], ys[i], xs[j + 1], ys[i + 1]);
        }
    return SegmentsOf(lines, {0, 0, 0});
}

// Entries are recorded in the turned coordinates of the section's plane, while the origin is in
// part coordinates. Applying the section's matrix to the origin gives the corner that expected
// offsets are measured from.
Math::Point3 PlaneCorner(const TABNOT_section* section) {
    return TRIVEX_apply_matrix(section->ask_matrix(), section->ask_normalized_origin());
}

// The base layout, which tests change before making the table. The tests expect a drawn header of
// 0.3, so the header and two rows take 0.8 and fit in 0.85, while a third row would need 1.05 and
// goes to a second section. The tests that want one undivided section set maxHeight to 0.
SplitTable::Layout ThreeByThree() {
    SplitTable::Layout layout;
    layout.units = PART_UNITS_INCH;
    layout.heights = {0.25, 0.25, 0.25};
    layout.widths = {1.0, 1.5, 2.0};
    layout.headers = 1;
    layout.maxHeight = 0.85;  // the header and two rows, then the header and one
    return layout;
}

class SectionDisplayTest : public HostTest {};

TEST_F(SectionDisplayTest, SplitTableDrawsItsGridAndTextsAtTheirAnchors) {
    TABNOT* table = SplitTable::Make(ThreeByThree());
    ASSERT_EQ(table->ask_nm_sections(), 2);
    // Row borders for each section. Both start with the header at 0 to -0.3, as the second section
    // repeats it as a shadow row; the first then has two body rows and the second has one.
    const std::vector<std::vector<double>> ys = {{0, -0.3, -0.55, -0.8}, {0, -0.3, -0.55}};
    const std::vector<std::vector<std::string>> texts = {
        {"H0", "H1", "H2", "r0c0", "r0c1", "r0c2", "r1c0", "r1c1", "r1c2"},
        {"H0", "H1", "H2", "r2c0", "r2c1", "r2c2"}};
    for (std::size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        TABNOT_section* section = table->ask_ith_section(static_cast<int>(s));
        bool drawn = false;
        const std::vector<ANN_DISP_call_t> entries = Render(section, &drawn);
        EXPECT_TRUE(drawn);
        ASSERT_GE(entries.size(), 3u);
        // The order matters: the pen is set first, then the rotation is pushed, and the last entry
        // pops it. Depth 0 at the end shows that nothing stays on the rotation stack for whatever
        // is drawn next.
        EXPECT_EQ(entries[0].kind, ANN_DISP_kind::SetCfw);
        EXPECT_EQ(entries[0].pen.color, 2);
        EXPECT_EQ(entries[1].kind, ANN_DISP_kind::PushRotation);
        // For a rotation the transpose is the inverse, so the pushed matrix takes plane
        // coordinates back to the part.
        const TRIVEX_matrix_t pushed = TRIVEX_transpose_matrix(section->ask_matrix());
        EXPECT_TRUE(std::equal(pushed.m, pushed.m + 9, entries[1].matrix().m));
        EXPECT_EQ(entries.back().kind, ANN_DISP_kind::PopRotation);
        EXPECT_EQ(entries.back().depth, 0);

        const Math::Point3 n = PlaneCorner(section);
        const auto lines = Of(entries, ANN_DISP_kind::Line);
        for (const auto& line : lines) EXPECT_EQ(line.pen.color, 2);  // codes -1 take the section's
        EXPECT_EQ(Segments(lines, n), GridSegments(ys[s], {0, 1, 2.5, 4.5}));

        const auto drawnTexts = Of(entries, ANN_DISP_kind::Text);
        ASSERT_EQ(drawnTexts.size(), texts[s].size());
        for (std::size_t k = 0; k < drawnTexts.size(); ++k) {
            // Each line is drawn with its end mark.
            EXPECT_EQ(drawnTexts[k].text(), std::vector<std::string>{texts[s][k] + '\x03'});
            // Left and top justified: the box's corner is the anchor.
            const TABNOT_row* row = section->ask_ith_row(static_cast<int>(k / 3));
            const TABNOT_cell* cell = row->ask_ith_cell(static_cast<int>(k % 3));
            const auto& position = cell->att_text_position();
            EXPECT_NEAR(drawnTexts[k].points()[0].x, n.x + position[0], kEps) << k;
            EXPECT_NEAR(drawnTexts[k].points()[0].y, n.y + position[1], kEps) << k;
        }
    }
}

// A merge set the split divides (rows 1 and 2, columns 0 and 1; row 2 goes to the second
// section) is drawn in each section as the next update's repair will leave it: merged over the
// parent's part in its section, as cells of no set in the other.
TEST_F(SectionDisplayTest, MergeSetDividedByTheSplitIsDrawnInEachSectionApart) {
    TABNOT* table = SplitTable::Make(ThreeByThree());
    ASSERT_EQ(table->ask_nm_sections(), 2);
    TABNOT_section* first = table->ask_ith_section(0);
    TABNOT_section* second = table->ask_ith_section(1);
    TABNOT_cell* parent = TABNOT_ask_cell_at_row_col(table->ask_ith_row(1), table->ask_ith_col(0));
    std::vector<Tag> children;
    // The children are given empty text, so none of them adds a text entry. That is why the second
    // section is expected to show "r2c2" as its one body text, although three cells of that row
    // are drawn.
    const std::unique_ptr<TEXT_s, decltype(&TEXT_free)> empty(TEXT_create(""), &TEXT_free);
    for (const auto& [i, j] : {std::pair{1, 1}, {2, 0}, {2, 1}}) {
        TABNOT_cell* child =
            TABNOT_ask_cell_at_row_col(table->ask_ith_row(i), table->ask_ith_col(j));
        child->set_cell_text_dont_notify(empty.get());
        children.push_back(child->GetTag());
    }
    parent->assign_merged_cell_children(children);  // stored as the split leaves it: no repair
    ASSERT_EQ(parent->ask_section(), first);

    // Asked with true, the parent answers for the part of the merge set in its own section. Its
    // top is below the header and one row, 0.3 + 0.25 = 0.55. Its height is one row, 0.25, as row
    // 2 lies in the other section, and its width is 1.0 + 1.5 = 2.5.
    Math::Point3 origin;
    parent->ask_origin(true, &origin);
    EXPECT_NEAR(origin.x, 0.0, kEps);
    EXPECT_NEAR(origin.y, -0.55, kEps);
    double height = 0.0;
    double width = 0.0;
    parent->ask_cell_sizes(true, &height, &width);
    EXPECT_NEAR(height, 0.25, kEps);
    EXPECT_NEAR(width, 2.5, kEps);

    // The y values are negative going down, so top is the larger number and bottom the smaller.
    struct Box {
        std::string text;
        double left, top, right, bottom;  // of the cell, from the section's corner
    };
    struct Case {
        TABNOT_section* section;
        std::vector<double> ys;
        std::vector<Segment> missing;  // lines of the plain grid not drawn
        std::vector<Box> texts;
    };
    // In the first section the merged cell loses the one border between its two columns and its
    // text box spans 0 to 2.5. In the second section no line is missing, because the cells there
    // are drawn as if they were in no set.
    const std::vector<Case> cases = {
        {first,
         {0, -0.3, -0.55, -0.8},
         {{1, -0.8, 1, -0.55}},  // between the parent and its child of the same row
         {{"H0", 0, 0, 1, -0.3},
          {"H1", 1, 0, 2.5, -0.3},
          {"H2", 2.5, 0, 4.5, -0.3},
          {"r0c0", 0, -0.3, 1, -0.55},
          {"r0c1", 1, -0.3, 2.5, -0.55},
          {"r0c2", 2.5, -0.3, 4.5, -0.55},
          {"r1c0", 0, -0.55, 2.5, -0.8},
          {"r1c2", 2.5, -0.55, 4.5, -0.8}}},
        {second,
         {0, -0.3, -0.55},
         {},
         {{"H0", 0, 0, 1, -0.3},
          {"H1", 1, 0, 2.5, -0.3},
          {"H2", 2.5, 0, 4.5, -0.3},
          {"r2c2", 2.5, -0.3, 4.5, -0.55}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section == first ? "first section" : "second section");
        const std::vector<ANN_DISP_call_t> entries = Render(c.section);
        const Math::Point3 n = PlaneCorner(c.section);
        std::vector<Segment> expected = GridSegments(c.ys, {0, 1, 2.5, 4.5});
        // Removal is by exact equality, which works because the grid's values are rounded and the
        // literals have few decimals with the smaller end first. A segment written the other way
        // round would match nothing and stay in the expected list.
        for (const Segment& gone : c.missing) std::erase(expected, gone);
        // Every line once, none missing, none drawn twice.
        EXPECT_EQ(Segments(Of(entries, ANN_DISP_kind::Line), n), expected);

        const auto texts = Of(entries, ANN_DISP_kind::Text);
        ASSERT_EQ(texts.size(), c.texts.size());
        for (std::size_t k = 0; k < texts.size(); ++k) {
            const Box& box = c.texts[k];
            SCOPED_TRACE(box.text);
            EXPECT_EQ(texts[k].text(), std::vector<std::string>{box.text + '\x03'});
            // Left and top justified: the text's box hangs from its origin inside the cell.
            const double x = texts[k].points()[0].x - n.x;
            const double y = texts[k].points()[0].y - n.y;
            // Strict comparisons: a text placed on the border of its cell, or hung from a cell of
            // another section, fails here.
            EXPECT_GT(x, box.left);
            EXPECT_LT(x, box.right);
            EXPECT_LT(y, box.top);
            EXPECT_GT(y, box.bottom);
        }
    }
}

// A drawing keeps the ranges of the merge sets it finds; the next drawing finds them again.
TEST_F(SectionDisplayTest, AMergeSetChangedBetweenTwoDrawingsIsDrawnAsItIsEachTime) {
    TABNOT* table = SplitTable::Make(ThreeByThree());
    TABNOT_section* first = table->ask_ith_section(0);
    const TABNOT_row* row = table->ask_ith_row(0);
    TABNOT_cell* parent = TABNOT_ask_cell_at_row_col(row, table->ask_ith_col(0));
    const Tag second = TABNOT_ask_cell_at_row_col(row, table->ask_ith_col(1))->GetTag();
    const Tag third = TABNOT_ask_cell_at_row_col(row, table->ask_ith_col(2))->GetTag();
    // The two inner borders of the first body row, which lies between -0.3 and -0.55. They stand
    // at the right of column 0, x = 1, and at the right of column 1, x = 2.5.
    const Segment afterFirst{1, -0.55, 1, -0.3};
    const Segment afterSecond{2.5, -0.55, 2.5, -0.3};
    // The cases run in order on the same table. The set grows from two cells to three and is then
    // dissolved, so a range left over from the drawing before would hide a border that has to be
    // back, or show one that has to be gone.
    const struct {
        std::vector<Tag> children;
        std::vector<Segment> missing;
    } cases[] = {
        {{second}, {afterFirst}},
        {{second, third}, {afterFirst, afterSecond}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.children.size());
        // The new list replaces the old one; an empty list dissolves the set, and the full grid of
        // 24 lines is expected again.
        parent->assign_merged_cell_children(c.children);
        std::vector<Segment> expected = GridSegments({0, -0.3, -0.55, -0.8}, {0, 1, 2.5, 4.5});
        for (const Segment& gone : c.missing) std::erase(expected, gone);
        EXPECT_EQ(Segments(Of(Render(first), ANN_DISP_kind::Line), PlaneCorner(first)), expected);
    }
}

// A drawing keeps its section's corner while it draws the cells, and for that drawing only: a
// section moved between two drawings draws its texts where it stands each time.
TEST_F(SectionDisplayTest, ASectionMovedBetweenTwoDrawingsDrawsItsTextsWhereItStands) {
    TABNOT* table = SplitTable::Make(ThreeByThree());
    TABNOT_section* section = table->ask_first_section();
    for (const Math::Point3& origin : {Math::Point3{1, 2, 0}, Math::Point3{3, 4, 0}}) {
        SCOPED_TRACE(origin.x);
        section->set_origin(origin);
        const Math::Point3 n = PlaneCorner(section);
        const auto texts = Of(Render(section), ANN_DISP_kind::Text);
        ASSERT_FALSE(texts.empty());
        // The text position is relative to the section's corner, so moving the section leaves it
        // as it is and the whole move has to come from the corner.
        const auto& position = section->ask_ith_row(0)->ask_ith_cell(0)->att_text_position();
        EXPECT_NEAR(texts[0].points()[0].x, n.x + position[0], kEps);
        EXPECT_NEAR(texts[0].points()[0].y, n.y + position[1], kEps);
    }
}

TEST_F(SectionDisplayTest, DoubleBorderIsDrawnOutsideTheGrid) {
    SplitTable::Layout layout = ThreeByThree();
    layout.maxHeight = 0;
    TABNOT* table = SplitTable::Make(layout);
    TABNOT_section* section = table->ask_first_section();
    TABNOT_section_prefs_t prefs{};
    // The preferences are read, changed, written back and then released, in that order. Starting
    // from the current values keeps the settings this test does not touch, and the release comes
    // last because set_prefs still reads the structure.
    section->ask_prefs(&prefs);
    prefs.use_double_width_border = true;
    prefs.border_width = 0.05f;
    section->set_prefs(&prefs);
    section->free_prefs(&prefs);
    const auto lines = Of(Render(section), ANN_DISP_kind::Line);
    ASSERT_GE(lines.size(), 4u);
    const Math::Point3 n = PlaneCorner(section);
    // The grid's height is 0.3 + 3 * 0.25 = 1.05 and its width is 1 + 1.5 + 2 = 4.5. The second
    // border lies d outside it on all four sides.
    const double d = 0.05, h = 1.05, w = 4.5;
    const std::vector<std::vector<double>> expected = {{-d, d, -d, -(d + h)},
                                                       {-d, -(d + h), d + w, -(d + h)},
                                                       {d + w, -(d + h), d + w, d},
                                                       {d + w, d, -d, d}};
    // The border's four lines come before the grid's. They run down the left side, along the
    // bottom, up the right side and back along the top, each starting where the one before ended.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(lines[i].points()[0].x - n.x, expected[i][0], kEps) << i;
        EXPECT_NEAR(lines[i].points()[0].y - n.y, expected[i][1], kEps) << i;
        EXPECT_NEAR(lines[i].points()[1].x - n.x, expected[i][2], kEps) << i;
        EXPECT_NEAR(lines[i].points()[1].y - n.y, expected[i][3], kEps) << i;
    }
}

TEST_F(SectionDisplayTest, RenderGateOfPlainTables) {
    struct Case {
        const char* name;
        bool subclass;
        bool blankHeader;
        bool draws;
    };
    const std::vector<Case> cases = {
        {"plain, header row shown", false, false, true},
        {"plain, every row blanked", false, true, false},
        {"other table class, every row blanked", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh session for each case, so blanked rows and notes of one case cannot reach the
        // next.
        Host::ResetSession();
        SplitTable::Layout layout = ThreeByThree();
        if (c.subclass) layout.tableClass = RowColTest::SubTableClassId;
        TABNOT* table = SplitTable::Make(layout);
        TABNOT_section* section = table->ask_first_section();
        // The note is given a text and switched on, so it would be due if the section drew. The
        // missing note in the blanked case therefore shows that the gate stops the drawing before
        // the note is made.
        section->SetContinuationNoteString(UString("continued"));
        section->SetDisplayContinuationNote(1);
        for (int i = 0; i < section->ask_nm_rows(); ++i) {
            TABNOT_row* row = section->ask_ith_row(i);
            // The shadow row of the header counts like any other row.
            if (!row->is_header_row() || c.blankHeader) row->SetBlanked(true);
        }
        const auto entries = Render(section);
        EXPECT_EQ(!entries.empty(), c.draws);
        if (!c.draws) {
            EXPECT_EQ(section->att_m_continuationNote(), NULL_TAG);
        }
    }
}

// For an occurrence a section older than version 51 turns its own plane by the occurrence's
// rotation; from 51 on it draws in the occurrence's own plane. A tag that is no occurrence is
// not one.
TEST_F(SectionDisplayTest, PlaneOfAnOccurrenceByTheSectionsVersion) {
    TABNOT* table = SplitTable::Make(ThreeByThree());
    TABNOT_section* section = table->ask_first_section();
    const TRIVEX_matrix_t own = section->ask_matrix();
    const TRIVEX_matrix_t identity = TRIVEX_identity_matrix();
    // With the section's own plane at identity, the quarter turn is the whole of what version 50
    // should push. A turned section would mix its own rotation into that expected matrix.
    ASSERT_TRUE(std::equal(own.m, own.m + 9, identity.m)) << "the plane turns only by the cases";
    const TRIVEX_matrix_t quarterTurn{{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    // A quarter turn about x, different from both the turn about z and the identity. The three
    // possible sources of the pushed matrix can thus be told apart.
    const RM_matrix_values_t ownPlane{1, 0, 0, 0, 0, -1, 0, 1, 0};
    const Tag occurrence = OM_create_object(RM_displayable_entityClassId);
    const Tag stranger = OM_create_object(RM_displayable_entityClassId);
    OCC_made_occurrenced(section->GetTag());
    OCC_make_occurrence_for_test(section->GetTag(), occurrence);
    ES_transform_t placement;
    placement.rotation = quarterTurn;
    OCC_set_transform_of_occurrence_for_test(occurrence, placement);
    // The stranger gets the same plane as the occurrence but is not registered as an occurrence of
    // the section. If its plane were used, the last case would show it in place of the identity.
    for (const Tag entity : {occurrence, stranger}) {
        RM_set_entity_matrix(static_cast<RM_displayable_entity*>(TAG_ask_pointer_of_tag(entity)),
                             ownPlane);
    }
    TRIVEX_matrix_t occurrencePlane{};
    std::copy(ownPlane.begin(), ownPlane.end(), occurrencePlane.m);
    // Versions 50 and 51 stand on the two sides of the limit. Version -61 is expected to draw as
    // the later ones do, so a plain signed comparison with 51 would put it on the wrong side.
    const struct {
        int version;
        Tag drawnFor;
        TRIVEX_matrix_t pushed;
    } cases[] = {
        {50, occurrence, quarterTurn},
        {51, occurrence, TRIVEX_transpose_matrix(occurrencePlane)},
        {-61, occurrence, TRIVEX_transpose_matrix(occurrencePlane)},
        {61, stranger, TRIVEX_identity_matrix()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        section->set_algorithm_version(c.version);
        const auto pushes = Of(Render(section, nullptr, c.drawnFor), ANN_DISP_kind::PushRotation);
        ASSERT_EQ(pushes.size(), 1u);
        EXPECT_TRUE(std::equal(c.pushed.m, c.pushed.m + 9, pushes[0].matrix().m));
    }
}

TEST_F(SectionDisplayTest, ContinuationNote) {
    struct Case {
        const char* name;
        int units;
        int display;
        const char* text;
        int section;
        bool shows;
        double gap;  // up the plane, from the corner the note hangs on
        int alignment;
    };
    // Display 2 hangs the note below the section and display 1 puts it above; 0 shows none. The
    // gap depends on the part's units, and its sign on the side. The last section shows no note
    // even when asked to, since no section follows it, and an empty text shows none either.
    const std::vector<Case> cases = {
        {"below, inch part", PART_UNITS_INCH, 2, "continued", 0, true, -0.13, 1},
        {"above, millimetre part", PART_UNITS_MM, 1, "continued", 0, true, 3.5, 7},
        {"the last section", PART_UNITS_INCH, 2, "continued", 1, false, 0, 0},
        {"empty text", PART_UNITS_INCH, 1, "", 0, false, 0, 0},
        {"not displayed", PART_UNITS_INCH, 0, "continued", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host::ResetSession();
        SplitTable::Layout layout = ThreeByThree();
        layout.units = c.units;
        TABNOT* table = SplitTable::Make(layout);
        ASSERT_EQ(table->ask_nm_sections(), 2);
        TABNOT_section* section = table->ask_ith_section(c.section);
        section->SetContinuationNoteString(UString(c.text));
        section->SetDisplayContinuationNote(static_cast<std::uint8_t>(c.display));

        const auto texts = Of(Render(section), ANN_DISP_kind::Text);
        // The note's text is compared without the end mark that cell texts carry, so a cell cannot
        // be taken for the note.
        const bool noteShown = std::any_of(texts.begin(), texts.end(), [&](const auto& t) {
            return t.text() == std::vector<std::string>{c.text};
        });
        EXPECT_EQ(noteShown, c.shows);
        const Tag noteTag = section->att_m_continuationNote();
        // Where no note is shown none may be created either, and the checks after this need one.
        if (!c.shows) {
            EXPECT_EQ(noteTag, NULL_TAG);
            continue;
        }
        // The note is condemned as soon as it is made, yet its tag still leads to a usable object.
        // The second drawing below relies on that.
        auto* note = dynamic_cast<Annot::BasicNote*>(TAG_ask_pointer_of_tag(noteTag));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(RM_is_condemned(noteTag));
        EXPECT_EQ(note->ask_alignment_position(), c.alignment);
        // Four corners of three coordinates each. The note above hangs on the first corner, at
        // index 0, and the note below on the fourth, at index 9.
        double corners[12];
        TABNOT_section_ask_absolute_corners(section, corners);
        const double* corner = c.display == 2 ? corners + 9 : corners;
        EXPECT_NEAR(note->ask_origin().x, corner[0], kEps);
        EXPECT_NEAR(note->ask_origin().y, corner[1] + c.gap, kEps);

        // A second drawing brings the same note up to date.
        section->SetContinuationNoteString(UString("and on"));
        const auto again = Of(Render(section), ANN_DISP_kind::Text);
        // The tag is unchanged and the note itself holds the new text, so the second drawing
        // reused it. The note's text is also the last one drawn, after those of the cells.
        EXPECT_EQ(section->att_m_continuationNote(), noteTag);
        EXPECT_EQ(note->ask_text(), std::vector<std::string>{"and on"});
        EXPECT_EQ(again.back().text(), std::vector<std::string>{"and on"});
        // Two drawings, two regenerations: the note is regenerated again when its text changes,
        // and not more than once for each drawing on average.
        EXPECT_EQ(std::count(ANN_REGEN_regenerated_for_test().begin(),
                             ANN_REGEN_regenerated_for_test().end(), noteTag),
                  2);
    }
}

TEST_F(SectionDisplayTest, EmptyLookingSectionShowsTheSmallSquare) {
    SplitTable::Layout layout = ThreeByThree();
    layout.maxHeight = 0;
    layout.headers = 0;
    TABNOT* table = SplitTable::Make(layout);
    TABNOT_section* section = table->ask_first_section();
    // Colour, font and width, in that order. Font 0 makes a line invisible.
    const int invisible[3] = {1, 0, 1};
    // For the section to look empty, both the header lines and the cell texts have to go: each
    // row's and each column's line is made invisible and each cell's evaluated text is cleared.
    for (int i = 0; i < section->ask_nm_rows(); ++i) {
        section->ask_ith_row(i)->set_header_line_display(invisible);
        for (int j = 0; j < 3; ++j)
            section->ask_ith_row(i)->ask_ith_cell(j)->set_eval_string(nullptr);
    }
    for (int j = 0; j < section->ask_nm_cols(); ++j)
        section->set_col_header_line_display(section->ask_ith_col(j), invisible);

    const auto lines = Of(Render(section), ANN_DISP_kind::Line);
    const Math::Point3 n = PlaneCorner(section);
    const double a = 0.0625;
    // Five points for four lines, with the first point repeated to close the square. It starts at
    // the section's corner, goes down, right, up and back, with sides of 0.0625.
    const double square[5][2] = {{0, 0}, {0, -a}, {a, -a}, {a, 0}, {0, 0}};
    ASSERT_GE(lines.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(lines[i].points()[0].x - n.x, square[i][0], kEps) << i;
        EXPECT_NEAR(lines[i].points()[0].y - n.y, square[i][1], kEps) << i;
        EXPECT_NEAR(lines[i].points()[1].x - n.x, square[i + 1][0], kEps) << i;
        EXPECT_NEAR(lines[i].points()[1].y - n.y, square[i + 1][1], kEps) << i;
    }

    // One visible header line and the square is gone.
    const int visible[3] = {1, 1, 1};
    section->ask_ith_row(0)->set_header_line_display(visible);
    const auto after = Of(Render(section), ANN_DISP_kind::Line);
    // The four lines of the square go and the one line of row 0 comes in. Whatever else was
    // recorded is the same in both drawings, so a count is enough.
    EXPECT_EQ(after.size(), lines.size() - 4 + 1);
}

TEST_F(SectionDisplayTest, FailingCellLeavesTheRotationsBalancedAndTheErrorTravels) {
    TABNOT* table = SplitTable::Make(ThreeByThree());
    TABNOT_section* section = table->ask_first_section();
    // The fault is placed by the running number of the call, so one more than the count so far
    // hits the next measurement, which falls inside this drawing.
    Host::InjectFault(Host::Service::TextMeasurement,
                      Host::CallCount(Host::Service::TextMeasurement) + 1);
    // The log is read directly here because Render would lose its result when the exception passes
    // through it.
    const std::size_t mark = ANN_DISP_recorded_for_test().size();
    bool drawn = false;
    try {
        section->render(nullptr, nullptr, NULL_TAG, false, 0, &drawn);
        // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
        FAIL() << "the failing measurement did not reach the caller";
    } catch (const Error::Exception& error) {
        EXPECT_EQ(error.askCode(), Host::HOST_ERR_INJECTED_FAULT);
    }
    // Switches the fault off before the section is drawn again at the end.
    Host::InjectFault(Host::Service::TextMeasurement, 0);
    const auto& all = ANN_DISP_recorded_for_test();
    ASSERT_GT(all.size(), mark);
    // The pop has to be recorded even though the cell failed halfway. Without it, later drawings
    // would start inside this section's rotation.
    EXPECT_EQ(all.back().kind, ANN_DISP_kind::PopRotation);
    EXPECT_EQ(all.back().depth, 0);
    // The display is usable afterwards: a second drawing pushes and pops once more.
    EXPECT_EQ(Render(section).back().depth, 0);
}

TEST_F(SectionDisplayTest, DisplayLineSkipsInvisibleFontAndOffsetsFromTheCorner) {
    SplitTable::Layout layout = ThreeByThree();
    layout.maxHeight = 0;
    TABNOT* table = SplitTable::Make(layout);
    TABNOT_section* section = table->ask_first_section();
    section->set_origin({3, 4, 0});
    const double p1[3] = {0.5, -0.5, 0};
    const double p2[3] = {1.5, -0.5, 0};
    const std::size_t mark = ANN_DISP_recorded_for_test().size();
    bool drawn = false;
    // The arguments 4, 0 and 1 are colour, font and width. With font 0 nothing is recorded and the
    // drawn flag stays false; the same call with font 2 records the line and sets the flag.
    section->display_line(nullptr, p1, p2, 4, 0, 1, &drawn, NULL_TAG);
    EXPECT_EQ(ANN_DISP_recorded_for_test().size(), mark);
    EXPECT_FALSE(drawn);
    section->display_line(nullptr, p1, p2, 4, 2, 1, &drawn, NULL_TAG);
    EXPECT_TRUE(drawn);
    const auto& line = ANN_DISP_recorded_for_test().back();
    // The section was moved to (3, 4), so points given as offsets have to come out shifted by the
    // corner. Used as plain coordinates they would miss by that move.
    const Math::Point3 n = PlaneCorner(section);
    EXPECT_EQ(line.pen.color, 4);
    EXPECT_EQ(line.pen.font, 2);
    EXPECT_NEAR(line.points()[0].x, n.x + 0.5, kEps);
    EXPECT_NEAR(line.points()[1].x, n.x + 1.5, kEps);
    EXPECT_NEAR(line.points()[1].y, n.y - 0.5, kEps);
}

TEST_F(SectionDisplayTest, DisplayChangesReachCellsColumnsAndHeaderLines) {
    SplitTable::Layout layout = ThreeByThree();
    layout.maxHeight = 0;
    TABNOT* table = SplitTable::Make(layout);
    TABNOT_section* section = table->ask_first_section();
    // Colour and width are set one at a time. The header lines' font has to stay at 8, which would
    // be lost if either call wrote all three values.
    section->set_color(5);
    section->set_line_width(2);
    int display[3];
    for (int i = 0; i < section->ask_nm_rows(); ++i) {
        section->ask_ith_row(i)->ask_header_line_display(display);
        EXPECT_EQ(display[0], 5);
        EXPECT_EQ(display[1], 8);  // untouched
        EXPECT_EQ(display[2], 2);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(RM_ask_display_data(section->ask_ith_row(i)->ask_ith_cell(j)).color, 5);
    }
    for (int j = 0; j < section->ask_nm_cols(); ++j) {
        section->ask_col_header_line_display(section->ask_ith_col(j), display);
        EXPECT_EQ(display[0], 5);
        EXPECT_EQ(RM_ask_display_data(section->ask_ith_col(j)).width, 2);
    }
    RM_display_data_t data{};
    data.color = 7;
    data.font = 3;
    data.width = 1;
    // This call replaces colour, font and width together, in contrast to the single setters above,
    // and the row's header line follows with 7, 3, 1.
    section->set_display_data(data);
    section->ask_ith_row(1)->ask_header_line_display(display);
    EXPECT_EQ(std::vector<int>(display, display + 3), (std::vector<int>{7, 3, 1}));

    // Layer and blanking go up as well as down: the change is made on one section, yet the table
    // above it and the rows and columns below it take the layer, and the table is blanked and
    // unblanked with it.
    section->process_move_layer(12);
    EXPECT_EQ(RM_ask_display_data(table).layer, 12);
    EXPECT_EQ(RM_ask_display_data(section->ask_ith_row(2)).layer, 12);
    EXPECT_EQ(RM_ask_display_data(section->ask_ith_col(0)).layer, 12);
    section->process_blank();
    EXPECT_TRUE(RM_ask_display_data(section).blanked);
    EXPECT_TRUE(RM_ask_display_data(table).blanked);
    section->process_unblank();
    EXPECT_FALSE(RM_ask_display_data(table).blanked);
}

// Stands in for the selection library with a fixed answer. False means that the library has drawn
// the highlight itself; true means that it declines and the section has to highlight in the
// default way.
class Selection : public Mornet::IMornetTabnot {
public:
    explicit Selection(bool answer) : m_answer(answer) {}
    bool DeleteSelectedElements(OM::Object*) override { return false; }
    bool HighlightSection(OM::Object*) override { return m_answer; }

private:
    bool m_answer;
};

TEST_F(SectionDisplayTest, HighlightGoesToTheSelectionLibraryForItsKinds) {
    SplitTable::Layout layout = ThreeByThree();
    layout.maxHeight = 0;
    TABNOT_section* section = SplitTable::Make(layout)->ask_first_section();
    Selection drawsItself(false);
    Selection declines(true);
    struct Case {
        const char* name;
        DSS_highlight_kind kind;
        Selection* installed;
        bool byDefault;
    };
    // The first case has a library installed that would draw, yet expects the default, so the
    // library has no say for an ordinary kind. The default is also the fallback when the library
    // is missing or declines.
    const std::vector<Case> cases = {
        {"ordinary kind", DSS_highlight_kind::Normal, &drawsItself, true},
        {"special kind, library missing", DSS_highlight_kind::CellSelection, nullptr, true},
        {"special kind, library draws", DSS_highlight_kind::GridSelection, &drawsItself, false},
        {"special kind, library declines", DSS_highlight_kind::CellSelection, &declines, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before installed; the case with no library depends on it.
        System::LibraryCallbackRegistrant::RemoveInterface(Mornet::kMornetLibraryName,
                                                           Mornet::kMornetTabnotTypeName);
        if (c.installed)
            System::LibraryCallbackRegistrant::InstallInterface(
                Mornet::kMornetLibraryName, Mornet::kMornetTabnotTypeName, c.installed);
        DSS_highlight_context context(c.kind);
        section->highlight(&context);
        // The section ends up in just one of the two lists: highlighted by default, or marked when
        // the library has drawn it.
        EXPECT_EQ(context.ask_default_highlighted().size(), c.byDefault ? 1u : 0u);
        EXPECT_EQ(context.ask_marked().size(), c.byDefault ? 0u : 1u);
    }
    // The stubs are locals of this test, so they must not stay registered after it ends.
    System::LibraryCallbackRegistrant::RemoveInterface(Mornet::kMornetLibraryName,
                                                       Mornet::kMornetTabnotTypeName);
}

TEST_F(SectionDisplayTest, InformationListing) {
    SplitTable::Layout layout = ThreeByThree();
    TABNOT* table = SplitTable::Make(layout);
    TABNOT_section* section = table->ask_first_section();
    section->SetContinuationNoteString(UString("see next"));
    section->SetDisplayContinuationNote(2);
    // The listing is shared and grows, so its size before the call tells where this section's
    // lines start.
    const std::size_t before = ANNOT_INFO_listing_for_test().size();
    ANNOT_INFO_data_t* data = ANNOT_INFO_allocate_data();
    section->annotation_info(data);
    // The information is first collected into data and reaches the listing in this separate step.
    // Data is released after that.
    ANNOT_INFO_process_to_listing_window(data);
    ANNOT_INFO_free_data(data);
    const auto& listing = ANNOT_INFO_listing_for_test();
    std::vector<std::string> lines;
    for (std::size_t i = before; i < listing.size(); ++i)
        lines.push_back(listing[i].label + "|" + listing[i].value);
    // The whole listing is compared, so order and blank separator lines count. The values follow
    // from the setup: 0.85 is the layout's maximum height, and display 2 reads as "Yes" because
    // the note is switched on.
    const std::vector<std::string> expected = {
        "Object Origin|0, 0, 0",
        "Object Origin|0, 0, 0",
        "|",
        "Section Preferences|",
        "Display Column Header:|Above",
        "Maximum Height:|0.85",
        "Continuation Property:|##31Right",
        "Continuation Spacing:|5",
        "Display Continuation Note:|Yes",
        "Continuation Note:|see next",
        "Attach Point:|Top Left",
        "Use Double Width Border:|##168No",
        "Border Width:|0",
        "|",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(SectionDisplayTest, InformationMarksCellsWithExpressions) {
    SplitTable::Layout layout = ThreeByThree();
    layout.maxHeight = 0;
    TABNOT_section* section = SplitTable::Make(layout)->ask_first_section();
    // Row 2 of the section is the second body row, as the header is row 0. No other cell gets an
    // expression, so one marker in all is expected.
    TABNOT_cell* cell = section->ask_ith_row(2)->ask_ith_cell(1);
    std::unique_ptr<TEXT_s, decltype(&TEXT_free)> text(TEXT_create("$=1+1"), &TEXT_free);
    cell->set_cell_text(text.get());
    ANNOT_INFO_data_t* data = ANNOT_INFO_allocate_data();
    // The markers are placed while the information is collected. Data is released here without
    // going to the listing, and they are there all the same.
    section->annotation_info(data);
    ANNOT_INFO_free_data(data);
    const auto& markers = DSS_TEMP_markers_for_test();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].kind, 8);
    TABNOT_cell_eval_data_t eval;
    cell->ask_eval_data(&eval);
    const Math::Point3 n = PlaneCorner(section);
    EXPECT_NEAR(markers[0].point.x, n.x + eval.text_position[0], kEps);
    EXPECT_NEAR(markers[0].point.y, n.y + eval.text_position[1], kEps);
}

// The evaluated text is handed over to the caller, who has to free it, so it is converted to a
// string first.
std::string Eval(const TABNOT_cell* cell) {
    TEXT_s* text = cell->ask_eval_string();
    const std::string out = TEXT_convert_to_utf8(text);
    TEXT_free(text);
    return out;
}

TEST_F(SectionDisplayTest, RestrictedUpdateBringsOnlyTheShadowCellsUpToDate) {
    TABNOT* table = SplitTable::Make(ThreeByThree());
    TABNOT_section* section = table->ask_ith_section(1);
    // The second section has the shadow of the header as row 0 and one body row, "r2c0", as row 1.
    TABNOT_cell* body = section->ask_ith_row(1)->ask_ith_cell(0);
    TABNOT_cell* shadow = section->ask_ith_row(0)->ask_ith_cell(0);
    std::unique_ptr<TEXT_s, decltype(&TEXT_free)> text(TEXT_create("new"), &TEXT_free);
    body->set_cell_text(text.get());
    // The text is set on the table's real header cell, not on the shadow. The shadow has to pick
    // it up from there during the update.
    table->ask_ith_header_row(0)->ask_ith_cell(0)->set_cell_text(text.get());

    // The restricted update refreshes the shadow and leaves the body cell with its old evaluated
    // text. The section stays logged, so the full update is still due, and do_update then brings
    // the body cell up to date.
    EXPECT_EQ(section->do_restricted_update(false, false, false), 1);
    EXPECT_EQ(Eval(body), "r2c0");
    EXPECT_EQ(Eval(shadow), "new");
    EXPECT_TRUE(UPDATE_is_object_logged(section->GetTag()));

    EXPECT_EQ(section->do_update(), 1);
    EXPECT_EQ(Eval(body), "new");
}

TEST_F(SectionDisplayTest, WhileDraggedOnlyTheBorderLinesShow) {
    SplitTable::Layout layout = ThreeByThree();
    layout.maxHeight = 0;
    TABNOT_section* section = SplitTable::Make(layout)->ask_first_section();
    section->begin_rubberbanding();
    TABNOT_line_t* border = nullptr;
    // Just the number of border lines is needed, so the array the call allocates is freed at once.
    const int count = TABNOT_section_ask_border_lines(section, &border);
    SM_free(border);
    bool drawn = false;
    const auto entries = Render(section, &drawn);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(static_cast<int>(Of(entries, ANN_DISP_kind::Line).size()), count);
    EXPECT_TRUE(Of(entries, ANN_DISP_kind::Text).empty());
    EXPECT_EQ(entries.back().depth, 0);

    // The module root's setting asks for the full drawing.
    ANNOT_module_root_t root;
    root.full_draw_while_dragging = 1;
    ANNOT_set_module_root_for_test(root);
    EXPECT_FALSE(Of(Render(section), ANN_DISP_kind::Text).empty());

    // The section is logged beforehand so that its removal from the log can be seen. The copy of
    // the regeneration list is taken before the drag ends, to compare the whole list afterwards.
    UPDATE_log_object_to_update(section->GetTag());
    std::vector<Tag> regenerated = DSS_REGEN_regenerated_for_test();
    // Ending the drag clears the dragging state, takes the section off the update log and
    // regenerates it directly. The list must grow by that one entry, so a second regeneration
    // would fail too.
    section->end_rubberbanding();
    EXPECT_FALSE(section->ask_in_rubberbanding());
    EXPECT_FALSE(UPDATE_is_object_logged(section->GetTag()));
    regenerated.push_back(section->GetTag());
    EXPECT_EQ(DSS_REGEN_regenerated_for_test(), regenerated);
}

class SectionTransformTest : public HostTest {
protected:
    void SetUp() override {
        // The base set-up runs first, as the table is made in the session it prepares.
        HostTest::SetUp();
        SplitTable::Layout layout = ThreeByThree();
        // The header and one row take 0.3 + 0.25 = 0.55, and a second row would make 0.8, so each
        // of the three body rows gets its own section.
        layout.maxHeight = 0.6;  // the header and one row in each of three sections
        table = SplitTable::Make(layout);
    }
    TABNOT* table = nullptr;
};

struct Sizes {
    std::vector<double> values;
};

// Collects the lengths that a scale has to change, in a fixed order, so two measurements can be
// compared by index. For this table that is 3 rows, 1 header, 3 values for each of 3 columns and 3
// for each of 3 sections, 22 in all. The border width is left out, as it does not scale.
Sizes Measure(const TABNOT* table) {
    Sizes s;
    for (int i = 0; i < table->ask_nm_rows(); ++i)
        s.values.push_back(table->ask_ith_row(i)->ask_height());
    s.values.push_back(table->ask_ith_header_row(0)->ask_height());
    for (int j = 0; j < table->ask_nm_cols(); ++j) {
        s.values.push_back(table->ask_ith_col(j)->ask_width());
        s.values.push_back(table->ask_ith_row(0)->ask_ith_cell(j)->att_text_height());
        s.values.push_back(table->ask_ith_header_row(0)->ask_ith_cell(j)->att_text_height());
    }
    for (int k = 0; k < table->ask_nm_sections(); ++k) {
        const TABNOT_section* section = table->ask_ith_section(k);
        s.values.push_back(section->att_max_height());
        s.values.push_back(section->att_overflow_spacing());
        // Shadow cells draw with their parent's height.
        s.values.push_back(section->ask_ith_row(0)->ask_ith_cell(0)->att_text_height());
    }
    return s;
}

// Columns and the header are shared by all three sections. If each section scaled them in turn,
// column 0 would grow from 1.0 to 8.0 instead of 2.0, so a factor of exactly two shows that each
// object was reached once.
TEST_F(SectionTransformTest, TableScaleReachesEverySharedObjectOnce) {
    ASSERT_EQ(table->ask_nm_sections(), 3);
    for (int k = 0; k < 3; ++k) {
        TABNOT_section_prefs_t prefs{};
        table->ask_ith_section(k)->ask_prefs(&prefs);
        prefs.use_double_width_border = true;
        prefs.border_width = 0.02f;
        table->ask_ith_section(k)->set_prefs(&prefs);
        table->ask_ith_section(k)->free_prefs(&prefs);
    }
    const Sizes before = Measure(table);
    ES_transform_t doubling;
    doubling.scale = 2.0;
    table->transform(doubling);
    const Sizes after = Measure(table);
    ASSERT_EQ(after.values.size(), before.values.size());
    for (std::size_t i = 0; i < before.values.size(); ++i)
        EXPECT_NEAR(after.values[i], 2 * before.values[i], 1e-5) << i;
    // The border width is expected to keep its value while the table doubles, although it is a
    // length too.
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(table->ask_ith_section(k)->att_border_width(), 0.02f);
}

TEST_F(SectionTransformTest, ScaleWithinToleranceOfOneScalesNothingButStillMoves) {
    const Sizes before = Measure(table);
    ES_transform_t nearlyOne;
    // Far enough from one to alter a double such as 1.5 if it were multiplied in. The sizes are
    // therefore compared exactly below, without a tolerance.
    nearlyOne.scale = 1.0 + 1e-11;
    // A quarter turn about z and a move.
    nearlyOne.rotation = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    nearlyOne.translation[0] = 10;
    TABNOT_section* section = table->ask_first_section();
    section->set_origin({1, 2, 0});
    table->transform(nearlyOne);
    EXPECT_EQ(Measure(table).values, before.values);
    // The turn takes (1, 2) to (-2, 1), and the move adds 10 to x, giving (8, 1). Skipping the
    // whole transform because of its scale would leave the origin at (1, 2).
    EXPECT_NEAR(section->ask_origin().x, 10 - 2, 1e-9);
    EXPECT_NEAR(section->ask_origin().y, 1, 1e-9);
    // The plane's x axis turned with the part: it now runs along part y.
    const TRIVEX_matrix_t m = section->ask_matrix();
    EXPECT_NEAR(m.m[0], 0, 1e-9);
    EXPECT_NEAR(m.m[1], 1, 1e-9);
}

}  // namespace
