// Sections: their rows and columns, preferences, geometry in their own plane, and validity.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/session.hpp"

using namespace Orvik;

namespace {

// The plane's x axis along part y, its y axis along part -x: a plane vector (dx, dy) is the
// part vector (-dy, dx). Its transpose turns the other way, so a transposed use shows.
constexpr TRIVEX_matrix_t kQuarterTurn{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
constexpr TRIVEX_matrix_t kIdentity = TRIVEX_identity_matrix();

// Fields not set here stay zero or null, so there is no continuation note. The maximum height of
// 100 is also what RefusedPrefsChangeNothing expects to find untouched.
TABNOT_section_prefs_t Prefs(int attachPoint, bool doubleBorder = false, double borderWidth = 0) {
    TABNOT_section_prefs_t prefs{};
    prefs.header_location = TABNOT_HEADER_LOCATION_ABOVE;
    prefs.max_height = 100;
    prefs.overflow_direction = TABNOT_OVERFLOW_RIGHT;
    prefs.overflow_spacing = 5;
    prefs.attach_point = attachPoint;
    prefs.use_double_width_border = doubleBorder;
    prefs.border_width = borderWidth;
    return prefs;
}

// Asks each row for the index it holds itself, whether or not it still stands in a section. A row
// that has been taken out answers -2.
std::vector<int> LocalIndexes(const std::vector<TABNOT_row*>& rows) {
    std::vector<int> indexes;
    for (const TABNOT_row* row : rows) indexes.push_back(row->ask_local_index());
    return indexes;
}

std::vector<Tag> Tags(const OM::RefVla& list) { return list.ToVector(); }

struct Point2 {
    double x;
    double y;
};

// The z is held to zero as well, since the sections compared here lie in the plane z = 0,
// whichever way they are turned.
void ExpectNear(const Math::Point3& actual, Point2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, 0.0, 1e-9) << what;
}

void ExpectCorners(const double corners[12], const std::array<Point2, 4>& expected,
                   const std::string& what) {
    static const char* names[] = {"top left", "top right", "bottom right", "bottom left"};
    // Corner i takes the values 3 * i to 3 * i + 2, so the bottom right corner, i = 2, is at 6, 7
    // and 8.
    for (int i = 0; i < 4; ++i) {
        ExpectNear({corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]}, expected[i],
                   what + ", " + names[i]);
    }
}

// Collects the texts in the order they were reported, for the one object only, so that what a
// check says of other objects does not disturb the comparison. Each message must also have
// severity 5.
std::vector<std::string> MessagesOf(Tag object) {
    std::vector<std::string> texts;
    for (const auto& message : Host::Recorded().checkMessages) {
        if (message.object == object) {
            EXPECT_EQ(message.severity, 5) << message.text;
            texts.push_back(message.text);
        }
    }
    return texts;
}

}  // namespace

class SectionTest : public HostTest {
protected:
    // The loops over cases in the derived fixtures call their SetUp again, which comes through
    // here, so each case gets a new part.
    void SetUp() override {
        HostTest::SetUp();
        part = PART_create_part("sheet", PART_UNITS_MM);
        CONTEXT_set_work_part(part);
    }

    // A section of its own, in no table.
    TABNOT_section* MakeSection(const TABNOT_section_prefs_t& prefs, Math::Point3 origin = {}) {
        return TABNOT_sectionFactory::object(part, origin, &prefs);
    }
    TABNOT_row* MakeRow(double height = 1) { return TABNOT_rowFactory::object(part, height); }
    TABNOT_col* MakeCol(double width = 1) { return TABNOT_colFactory::object(part, width); }

    // Rows of 4 and 6, columns of 10 and 20: 30 wide, 10 high.
    void Fill(TABNOT_section* section) {
        // Position -1 appends.
        section->add_row(-1, MakeRow(4));
        section->add_row(-1, MakeRow(6));
        for (double width : {10.0, 20.0}) {
            TABNOT_col* col = MakeCol(width);
            // The index is the slot the column is about to take, 0 and then 1. The section uses a
            // column's index to find its slot and its header line triple.
            col->set_index(section->ask_nm_cols());
            section->add_col(-1, col);
        }
    }

    // Returns the rows in the order they were added, so that a test can follow them after the
    // section has moved or dropped them.
    std::vector<TABNOT_row*> AddRows(TABNOT_section* section, int count) {
        std::vector<TABNOT_row*> rows;
        for (int i = 0; i < count; ++i) {
            rows.push_back(MakeRow());
            section->add_row(-1, rows.back());
        }
        return rows;
    }

    Tag part = NULL_TAG;
};

// --- creation ---

TEST_F(SectionTest, CreationTakesTheWorkCoordinateSystemAndTheCommonSetUp) {
    // Both settings must be in place before the section is made. The matrix is to be taken over,
    // while the part's creation display data is not: the section still gets 0, 0, 0 and layer 1.
    TRIVEX_set_wcs_matrix_for_test(kQuarterTurn);
    PART_set_creation_display_data(part, {4, 2, 1, 9, false});
    TABNOT_section* section = MakeSection(Prefs(TABNOT_ATTACH_TOP_RIGHT), {1, 2, 3});

    const TRIVEX_matrix_t matrix = section->ask_matrix();
    // Compared exactly, as the matrix is copied and not computed.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(matrix.m[i], kQuarterTurn.m[i]) << "m" << i;
    const RM_display_data_t display = RM_ask_display_data(section);
    EXPECT_EQ((std::array<int, 4>{display.color, display.font, display.width, display.layer}),
              (std::array<int, 4>{0, 0, 0, 1}));
    EXPECT_EQ(section->ask_algorithm_version(), 61);
    const Math::Point3 origin = section->ask_origin();
    EXPECT_EQ((std::array<double, 3>{origin.x, origin.y, origin.z}),
              (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(section->att_attach_point(), TABNOT_ATTACH_TOP_RIGHT);
    EXPECT_EQ(ES_VDG_ask_first_view(section->GetTag()), NULL_TAG);
}

TEST_F(SectionTest, FromRegionIsMadeDependentInTheGivenView) {
    const Tag view = VIEW_create_for_test(part, "FRONT");
    const TABNOT_section_prefs_t prefs = Prefs(TABNOT_ATTACH_TOP_LEFT);
    // Even with null as the first argument the section ends up in the work part. Unlike one from
    // the plain factory call, it depends on a view from the start.
    TABNOT_section* section = TABNOT_sectionFactory::FromRegion(nullptr, {5, 6, 0}, &prefs, view);
    EXPECT_TRUE(ES_VDG_is_dependent_in_view(section->GetTag(), view));
    EXPECT_EQ(ES_VDG_ask_first_view(section->GetTag()), view);
    EXPECT_EQ(section->ask_algorithm_version(), 61);
    EXPECT_EQ(section->GetOwningPart(), part);
}

// --- preferences ---

TEST_F(SectionTest, PrefsRoundTripWithLengthsAsTheirNearestFloat) {
    // The values differ from what Prefs gives by default, and the lengths 0.1, 0.7 and 1/3 have no
    // exact binary form, so that their rounding to float shows.
    TABNOT_section_prefs_t prefs = Prefs(TABNOT_ATTACH_BOTTOM_RIGHT, true, 0.7);
    prefs.header_location = TABNOT_HEADER_LOCATION_BELOW;
    prefs.max_height = 0.1;
    prefs.overflow_direction = TABNOT_OVERFLOW_DOWN;
    prefs.overflow_spacing = 1.0 / 3.0;
    prefs.display_continuation_note = Table::Note::DisplayContinuationNoteBelow;
    prefs.continuation_note = TEXT_create("continued");
    TABNOT_section* section = MakeSection(prefs);
    // Freed before the section is read back, so the section must have kept the note's text for
    // itself.
    TABNOT_section_free_prefs(&prefs);

    TABNOT_section_prefs_t back{};
    section->ask_prefs(&back);
    EXPECT_EQ(back.header_location, TABNOT_HEADER_LOCATION_BELOW);
    EXPECT_EQ(back.max_height, static_cast<double>(0.1f));
    // The nearest float to 0.1 widened to double is not the double 0.1. Code that compares a
    // length read back with the one it set has to round to float first.
    EXPECT_NE(back.max_height, 0.1);
    EXPECT_EQ(back.overflow_direction, TABNOT_OVERFLOW_DOWN);
    EXPECT_EQ(back.overflow_spacing, static_cast<double>(static_cast<float>(1.0 / 3.0)));
    EXPECT_EQ(back.attach_point, TABNOT_ATTACH_BOTTOM_RIGHT);
    EXPECT_TRUE(back.use_double_width_border);
    EXPECT_EQ(back.border_width, static_cast<double>(0.7f));
    EXPECT_EQ(back.display_continuation_note, Table::Note::DisplayContinuationNoteBelow);
    EXPECT_STREQ(TEXT_ask_utf8(back.continuation_note), "continued");
    section->free_prefs(&back);
    // The pointer is cleared as well as freed, so the struct holds no dangling note.
    EXPECT_EQ(back.continuation_note, nullptr);
}

// set_prefs has to check all the values before it writes the first one. Each case spoils one
// field, and the other fields must not get through either.
TEST_F(SectionTest, RefusedPrefsChangeNothing) {
    TABNOT_section* section = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT));
    struct Case {
        const char* what;
        void (*spoil)(TABNOT_section_prefs_t&);
    };
    const Case cases[] = {
        {"display note 3", [](TABNOT_section_prefs_t& p) { p.display_continuation_note = 3; }},
        {"display note -1", [](TABNOT_section_prefs_t& p) { p.display_continuation_note = -1; }},
        // 256 would pass as 0 if narrowed to a byte before the check.
        {"display note 256", [](TABNOT_section_prefs_t& p) { p.display_continuation_note = 256; }},
        {"negative max height", [](TABNOT_section_prefs_t& p) { p.max_height = -1; }},
        {"negative spacing", [](TABNOT_section_prefs_t& p) { p.overflow_spacing = -0.5; }},
        {"negative border", [](TABNOT_section_prefs_t& p) { p.border_width = -2; }},
    };
    for (const Case& c : cases) {
        // Attach point, border and maximum height all differ from what the section holds, so a
        // partial write would show in the checks after the catch.
        TABNOT_section_prefs_t prefs = Prefs(TABNOT_ATTACH_BOTTOM_LEFT, true, 3);
        prefs.max_height = 42;
        c.spoil(prefs);
        try {
            section->set_prefs(&prefs);
            // Reached only if no exception came. The failure is recorded and the loop goes on to
            // the next case.
            ADD_FAILURE() << c.what << " accepted";
        } catch (const Error::Exception& error) {
            EXPECT_EQ(error.askCode(), Error::OM_ERR_ATTRIBUTE_OUT_OF_RANGE) << c.what;
        }
        EXPECT_EQ(section->att_attach_point(), TABNOT_ATTACH_TOP_LEFT) << c.what;
        EXPECT_EQ(section->att_max_height(), 100.0f) << c.what;
        EXPECT_FALSE(section->att_use_double_width_border()) << c.what;
    }
}

TEST_F(SectionTest, NoPrefsWriteTheWorkPartsDefaults) {
    // Starts from values unlike the defaults, so that a call doing nothing on null would be
    // noticed; the assertion below makes sure of it for the attach point.
    TABNOT_section* section = MakeSection(Prefs(TABNOT_ATTACH_BOTTOM_RIGHT, true, 3));
    section->set_prefs(nullptr);
    TABNOT_section_prefs_t expected{};
    TABNOT_section_ask_default_prefs(&expected);
    ASSERT_NE(expected.attach_point, TABNOT_ATTACH_BOTTOM_RIGHT) << "defaults must differ to show";
    TABNOT_section_prefs_t actual{};
    section->ask_prefs(&actual);
    EXPECT_EQ(actual.attach_point, expected.attach_point);
    EXPECT_EQ(actual.use_double_width_border, expected.use_double_width_border);
    // The section keeps lengths as float, so the expected default goes through the same rounding.
    EXPECT_EQ(actual.border_width, static_cast<double>(static_cast<float>(expected.border_width)));
    EXPECT_EQ(actual.max_height, static_cast<double>(static_cast<float>(expected.max_height)));
    EXPECT_TRUE(TEXT_equal(actual.continuation_note, expected.continuation_note));
    TABNOT_section_free_prefs(&expected);
    TABNOT_section_free_prefs(&actual);
}

// The alignments 1, 3, 7 and 9 stand for the four corners and map to attach points 1 to 4. The
// others tried, 5, 2 and 0, fall back to top left and so read back as 1.
TEST_F(SectionTest, AlignmentPositionsMapToAttachPointsAndBack) {
    TABNOT_section* section = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT));
    const struct {
        int alignment;
        int attachPoint;
        int alignmentBack;
    } cases[] = {{1, 1, 1}, {3, 2, 3}, {7, 3, 7}, {9, 4, 9}, {5, 1, 1}, {2, 1, 1}, {0, 1, 1}};
    for (const auto& c : cases) {
        // Sets bottom right first. Otherwise an ignored call could pass for a fallback to top
        // left, left over from the case before.
        section->set_alignment_position(9);
        section->set_alignment_position(c.alignment);
        EXPECT_EQ(section->att_attach_point(), c.attachPoint) << c.alignment;
        EXPECT_EQ(section->ask_alignment_position(), c.alignmentBack) << c.alignment;
    }
    TABNOT_section_prefs_t prefs = Prefs(7);
    // An attach point of 7 is accepted here and is reported only by check_validity; until then the
    // alignment reads as top left.
    section->set_prefs(&prefs);
    EXPECT_EQ(section->ask_alignment_position(), 1) << "attach point out of range";
}

// --- rows ---

TEST_F(SectionTest, AddRowNumbersTheRowsAndPutsThemOnTheSectionsLayer) {
    TABNOT_section* section = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT));
    EXPECT_EQ(section->ask_first_row(), nullptr);
    EXPECT_EQ(section->ask_last_row(), nullptr);
    std::vector<TABNOT_row*> rows = AddRows(section, 3);
    EXPECT_EQ(LocalIndexes(rows), (std::vector<int>{0, 1, 2}));

    // The section moves before the row is added: a row takes the layer its section has at that
    // moment.
    section->process_move_layer(7);
    TABNOT_row* last = MakeRow();
    section->add_row(-1, last);
    EXPECT_EQ(last->ask_local_index(), 3);
    EXPECT_EQ(RM_ask_display_data(last).layer, 7);

    TABNOT_row* first = MakeRow();
    // An insertion at the front pushes every row one on: the first three go from 0, 1, 2 to 1, 2,
    // 3 and the last from 3 to 4.
    section->add_row(0, first);
    EXPECT_EQ(first->ask_local_index(), 0);
    EXPECT_EQ(LocalIndexes(rows), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(last->ask_local_index(), 4);
    EXPECT_EQ(section->ask_first_row(), first);
    EXPECT_EQ(section->ask_last_row(), last);
    // Slot 0 holds the new row and slot 1 holds rows[0], so rows[1] is in slot 2.
    EXPECT_EQ(section->ask_ith_row(2), rows[1]);
    EXPECT_EQ(section->ask_nm_rows(), 5);
}

TEST_F(SectionTest, BadPositionsAndIndexesRaiseAndChangeNothing) {
    TABNOT_section* section = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT));
    AddRows(section, 2);
    const std::vector<Tag> before = Tags(section->att_rows());
    // With two rows, -1 and 0 to 2 are positions a row can go to, so -2 and 3 are the nearest ones
    // outside.
    for (int position : {-2, 3}) {
        TABNOT_row* row = MakeRow();
        try {
            section->add_row(position, row);
            ADD_FAILURE() << "position " << position << " accepted";
        } catch (const Error::Exception& error) {
            EXPECT_EQ(error.askCode(), Error::OM_ERR_INDEX_OUT_OF_RANGE);
        }
        EXPECT_EQ(Tags(section->att_rows()), before);
    }
    // For reading, -1 does not mean the end, and 2 is one past the last row. The section has no
    // columns, so both are out of range there too.
    for (int index : {-1, 2}) {
        EXPECT_THROW(section->ask_ith_row(index), Error::Exception) << index;
        EXPECT_THROW(section->ask_ith_col(index), Error::Exception) << index;
    }
}

TEST_F(SectionTest, RemoveRowCompactsAndRenumbers) {
    TABNOT_section* section = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT));
    std::vector<TABNOT_row*> rows = AddRows(section, 3);
    EXPECT_EQ(section->remove_row(rows[1]), rows[1]);
    // The removed row is marked with -2, and the row after it moves up from 2 to 1.
    EXPECT_EQ(LocalIndexes(rows), (std::vector<int>{0, -2, 1}));
    EXPECT_EQ(Tags(section->att_rows()), (std::vector<Tag>{rows[0]->GetTag(), rows[2]->GetTag()}));

    // Not in the section: a row in no section, and a row of another section whose local index
    // points at a slot here.
    TABNOT_section* other = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT));
    std::vector<TABNOT_row*> foreign = AddRows(other, 2);
    EXPECT_EQ(section->remove_row(rows[1]), nullptr);
    // The foreign row's local index is 1, and slot 1 here holds rows[2]. The index is only a hint:
    // the row in the slot has to be the one asked for, or a neighbour would be removed.
    EXPECT_EQ(section->remove_row(foreign[1]), nullptr);
    // A refused removal must not mark the row, which still stands in its own section.
    EXPECT_EQ(foreign[1]->ask_local_index(), 1);
    EXPECT_EQ(LocalIndexes(rows), (std::vector<int>{0, -2, 1}));
    EXPECT_EQ(section->ask_nm_rows(), 2);
}

TEST_F(SectionTest, RemoveRowsActsOncePerRowStandingHere) {
    TABNOT_section* section = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT));
    std::vector<TABNOT_row*> rows = AddRows(section, 5);
    TABNOT_section* other = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT));
    TABNOT_row* foreign = AddRows(other, 2)[1];

    // The list holds a row twice, a row of another section whose index fits a slot here, and a
    // null. Only rows[1] and rows[3] may go. If the rows were renumbered after each removal,
    // indexes noted beforehand would point at the wrong rows.
    TABNOT_row* const gone[] = {rows[1], rows[3], rows[1], foreign, nullptr};
    section->remove_rows(5, gone);
    EXPECT_EQ(Tags(section->att_rows()),
              (std::vector<Tag>{rows[0]->GetTag(), rows[2]->GetTag(), rows[4]->GetTag()}));
    EXPECT_EQ(LocalIndexes(rows), (std::vector<int>{0, -2, 1, -2, 2}));
    EXPECT_EQ(foreign->ask_local_index(), 1);
    EXPECT_EQ(Tags(other->att_rows()).size(), 2u);

    // With a count of zero the array may be null.
    section->remove_rows(0, nullptr);
    EXPECT_EQ(section->ask_nm_rows(), 3);
}

TEST_F(SectionTest, ReplaceRowTakesTheSlotAndTheOldRowLeaves) {
    TABNOT_section* section = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT));
    std::vector<TABNOT_row*> rows = AddRows(section, 3);
    TABNOT_row* replacement = MakeRow();
    section->replace_row(rows[1], replacement);
    EXPECT_EQ(section->ask_ith_row(1), replacement);
    EXPECT_EQ(replacement->ask_local_index(), 1);
    // The old row is marked as removed, just as by remove_row.
    EXPECT_EQ(rows[1]->ask_local_index(), -2);

    TABNOT_row* stranger = MakeRow();
    // The stranger claims slot 0, which belongs to rows[0]. Nothing may be put in that slot, yet
    // the stranger itself still comes out marked -2.
    stranger->set_local_index(0);
    TABNOT_row* unused = MakeRow();
    section->replace_row(stranger, unused);
    EXPECT_EQ(section->ask_ith_row(0), rows[0]);
    EXPECT_EQ(stranger->ask_local_index(), -2);
}

TEST_F(SectionTest, DeletedRowsAndColumnsLeaveTheSection) {
    TABNOT_section* section = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT));
    Fill(section);
    TABNOT_row* first = section->ask_ith_row(0);
    // The tags are taken before anything is deleted, because the slots shift afterwards.
    const Tag second = section->ask_ith_row(1)->GetTag();
    const Tag firstCol = section->ask_ith_col(0)->GetTag();
    // The object is deleted directly and not through remove_row, so the section has to close the
    // gap and renumber when it learns of the deletion.
    OM_delete_object(first->GetTag());
    ASSERT_EQ(section->ask_nm_rows(), 1);
    EXPECT_EQ(section->ask_ith_row(0)->GetTag(), second);
    EXPECT_EQ(section->ask_ith_row(0)->ask_local_index(), 0);
    OM_delete_object(firstCol);
    EXPECT_EQ(section->ask_nm_cols(), 1);
    // The column's triple goes with it: two columns had six values, and one has three.
    EXPECT_EQ(section->att_col_header_line_display().size(), 3u);
    int actions = 0;
    for (const auto& deletion : Host::Recorded().referenceDeletions) {
        if (deletion.referrer != section->GetTag()) continue;
        EXPECT_EQ(deletion.action, OM::REFERENCE_ACTION_REMOVED);
        ++actions;
    }
    // One action for the row and one for the column, both answering that the reference was
    // removed. Deletions recorded for other referrers are passed over.
    EXPECT_EQ(actions, 2);
}

// --- columns ---

class SectionColumnTest : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        // SetUp can run more than once in a test, and columns of an earlier run must not stay in
        // the list.
        cols.clear();
        section = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT));
        for (int i = 0; i < 3; ++i) {
            cols.push_back(MakeCol());
            // The index has to be right before the triple is set, because
            // set_col_header_line_display finds the place by it.
            cols.back()->set_index(i);
            section->add_col(-1, cols.back());
            const int display[3] = {i + 1, i + 2, i + 3};
            section->set_col_header_line_display(cols.back(), display);
        }
    }
    std::vector<int> Triples() const { return section->att_col_header_line_display(); }

    TABNOT_section* section = nullptr;
    std::vector<TABNOT_col*> cols;
};

TEST_F(SectionColumnTest, RemoveColTakesTheColumnAtItsIndexAndItsTriple) {
    EXPECT_EQ(section->remove_col(cols[1]), cols[1]);
    EXPECT_EQ(Tags(section->att_cols()), (std::vector<Tag>{cols[0]->GetTag(), cols[2]->GetTag()}));
    // The middle triple, 2 3 4, is cut out whole, so the list stays three times as long as the
    // columns.
    EXPECT_EQ(Triples(), (std::vector<int>{1, 2, 3, 3, 4, 5}));
}

TEST_F(SectionColumnTest, RemoveColSearchesWhenItsIndexDoesNotHoldIt) {
    // The index can be wrong in three ways: marked as removed, pointing at another column's slot,
    // or past the end. In each case the column still stands in slot 1 and has to be found there.
    const struct {
        const char* what;
        int index;
    } cases[] = {{"index -2", -2}, {"stale index of another column", 0}, {"index beyond", 7}};
    for (const auto& c : cases) {
        // A fresh section for each case, since the case before removed its column.
        SetUp();
        cols[1]->set_index(c.index);
        EXPECT_EQ(section->remove_col(cols[1]), cols[1]) << c.what;
        EXPECT_EQ(Tags(section->att_cols()),
                  (std::vector<Tag>{cols[0]->GetTag(), cols[2]->GetTag()}))
            << c.what;
        // The triple must go by the slot where the column was found. With the stale index 0, going
        // by the index would leave 2 3 4 3 4 5.
        EXPECT_EQ(Triples(), (std::vector<int>{1, 2, 3, 3, 4, 5})) << c.what;
    }
}

TEST_F(SectionColumnTest, RemoveColOfAColumnNotHereAnswersNull) {
    TABNOT_col* stranger = MakeCol();
    // The index fits the slot of cols[1], but the column there is another one, and the search does
    // not find the stranger either. Both columns and triples must stay as they are.
    stranger->set_index(1);
    EXPECT_EQ(section->remove_col(stranger), nullptr);
    EXPECT_EQ(section->ask_nm_cols(), 3);
    EXPECT_EQ(Triples().size(), 9u);
}

TEST_F(SectionColumnTest, HeaderLineTriplesFollowTheColumnsIndex) {
    int display[3] = {};
    // Column 2 has its triple at 3 * 2 = 6, so elements 6 to 8 are read.
    section->ask_col_header_line_display(cols[2], display);
    EXPECT_EQ((std::array<int, 3>{display[0], display[1], display[2]}),
              (std::array<int, 3>{3, 4, 5}));
    TABNOT_col* outside = MakeCol();
    // Index 3 would start at element 9, just past the end of the list, and -2 would start before
    // it.
    for (int index : {-2, 3}) {
        outside->set_index(index);
        EXPECT_THROW(section->ask_col_header_line_display(outside, display), Error::Exception);
        EXPECT_THROW(section->set_col_header_line_display(outside, display), Error::Exception)
            << "a triple past the end must not grow the list";
    }
    EXPECT_EQ(Triples().size(), 9u);
}

TEST_F(SectionColumnTest, ReplaceColTakesTheSlotAtTheIndexOrTheFirstWhenRemoved) {
    TABNOT_col* replacement = MakeCol();
    section->replace_col(cols[1], replacement);
    EXPECT_EQ(section->ask_ith_col(1), replacement);

    TABNOT_col* second = MakeCol();
    // The index no longer tells where the column is, but it still stands in slot 2 and is replaced
    // there.
    cols[2]->set_index(-2);
    section->replace_col(cols[2], second);
    EXPECT_EQ(section->ask_ith_col(2), second);
    // Replacing a column neither adds nor drops a triple.
    EXPECT_EQ(Triples().size(), 9u);
}

// --- geometry ---

TEST_F(SectionTest, EmptySectionHasNoSize) {
    TABNOT_section* section = MakeSection(Prefs(TABNOT_ATTACH_BOTTOM_RIGHT), {3, 4, 0});
    EXPECT_EQ(section->ask_height(), 0.0);
    EXPECT_EQ(section->ask_width(), 0.0);
    ExpectNear(section->ask_normalized_origin(), {3, 4}, "normalized origin");
}

// The normalized origin is the top left corner of the grid, found from the attach point by steps
// along the plane's own axes. Under the quarter turn, a top right attach point at (100, 50) steps
// by (-30, 0) in the plane, which is (0, -30) in the part, and gives (100, 20). The corners follow
// from there.
TEST_F(SectionTest, NormalizedOriginAndCornersPerAttachPointAndMatrix) {
    // A 30 x 10 section at (100, 50).
    const struct {
        const char* what;
        TRIVEX_matrix_t matrix;
        int attachPoint;
        double border;
        // The border does not move this point: with a double border of 2 it stays at (100, 50),
        // while the corners go out by 2 on each side.
        Point2 normalized;
        std::array<Point2, 4> corners;
    } cases[] = {
        // clang-format off
        {"identity, top left", kIdentity, 1, 0, {100, 50},
         {{{100, 50}, {130, 50}, {130, 40}, {100, 40}}}},
        {"identity, top right", kIdentity, 2, 0, {70, 50},
         {{{70, 50}, {100, 50}, {100, 40}, {70, 40}}}},
        {"identity, bottom left", kIdentity, 3, 0, {100, 60},
         {{{100, 60}, {130, 60}, {130, 50}, {100, 50}}}},
        {"identity, bottom right", kIdentity, 4, 0, {70, 60},
         {{{70, 60}, {100, 60}, {100, 50}, {70, 50}}}},
        {"identity, attach 0 as top left", kIdentity, 0, 0, {100, 50},
         {{{100, 50}, {130, 50}, {130, 40}, {100, 40}}}},
        {"identity, double border", kIdentity, 1, 2, {100, 50},
         {{{98, 52}, {132, 52}, {132, 38}, {98, 38}}}},
        {"quarter turn, top left", kQuarterTurn, 1, 0, {100, 50},
         {{{100, 50}, {100, 80}, {110, 80}, {110, 50}}}},
        {"quarter turn, top right", kQuarterTurn, 2, 0, {100, 20},
         {{{100, 20}, {100, 50}, {110, 50}, {110, 20}}}},
        {"quarter turn, bottom left", kQuarterTurn, 3, 0, {90, 50},
         {{{90, 50}, {90, 80}, {100, 80}, {100, 50}}}},
        {"quarter turn, bottom right", kQuarterTurn, 4, 0, {90, 20},
         {{{90, 20}, {90, 50}, {100, 50}, {100, 20}}}},
        {"quarter turn, double border", kQuarterTurn, 1, 2, {100, 50},
         {{{98, 48}, {98, 82}, {112, 82}, {112, 48}}}},
        // clang-format on
    };
    for (const auto& c : cases) {
        // The matrix is set through the work coordinate system, which a section takes at its
        // creation, so this must come before MakeSection.
        TRIVEX_set_wcs_matrix_for_test(c.matrix);
        TABNOT_section* section =
            MakeSection(Prefs(c.attachPoint, c.border > 0, c.border), {100, 50, 0});
        Fill(section);
        // Width and height are those of the grid alone: the sums 10 + 20 and 4 + 6, also in the
        // cases with a double border.
        EXPECT_EQ(section->ask_width(), 30.0) << c.what;
        EXPECT_EQ(section->ask_height(), 10.0) << c.what;
        ExpectNear(section->ask_normalized_origin(), c.normalized,
                   std::string(c.what) + ", normalized origin");
        double corners[12];
        TABNOT_section_ask_absolute_corners(section, corners);
        ExpectCorners(corners, c.corners, c.what);
        double box[12];
        // The box is filled in even though the answer is false, which here says only that the
        // section is in no table.
        EXPECT_FALSE(section->ask_box(box)) << c.what << ": in no table";
        ExpectCorners(box, c.corners, std::string(c.what) + ", box");
    }
}

// The corners are moved out from a normalized origin of (0, 0), so the top left is (-2, 2) and the
// bottom right is (30 + 2, -10 - 2).
TEST_F(SectionTest, DoubleBorderOffsetsTheCornersAroundANormalizedOriginAtZero) {
    TABNOT_section* section = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT, true, 2));
    Fill(section);
    double corners[12];
    TABNOT_section_ask_absolute_corners(section, corners);
    ExpectCorners(corners, {{{-2, 2}, {32, 2}, {32, -12}, {-2, -12}}}, "double border");

    // The width of 2 stays in the preferences, but without the border flag it must not count.
    TABNOT_section_prefs_t prefs = Prefs(TABNOT_ATTACH_TOP_LEFT, false, 2);
    section->set_prefs(&prefs);
    TABNOT_section_ask_absolute_corners(section, corners);
    ExpectCorners(corners, {{{0, 0}, {30, 0}, {30, -10}, {0, -10}}},
                  "border width without the border");
}

TEST_F(SectionTest, AnOccurrenceAnswersTheCornersOfItsPrototype) {
    TABNOT_section* prototype = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT), {10, 20, 0});
    Fill(prototype);
    // The occurrence has no rows or columns and lies far away at (500, 500), so the corners
    // expected below can only come from the prototype.
    TABNOT_section* occurrence = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT), {500, 500, 0});
    OCC_made_occurrenced(prototype->GetTag());
    OCC_make_occurrence_for_test(prototype->GetTag(), occurrence->GetTag());
    double corners[12];
    TABNOT_section_ask_absolute_corners(occurrence, corners);
    ExpectCorners(corners, {{{10, 20}, {40, 20}, {40, 10}, {10, 10}}}, "occurrence");
}

// The lines are in the section's own grid, with the top left corner at (0, 0) and y going down.
// The origin (7, 7) and the bottom right attach point must not show in them.
TEST_F(SectionTest, BorderLinesAreTheHeaderLinesThenTheDoubleBorder) {
    using Line = std::array<double, 6>;
    const auto flat = [](const TABNOT_line_t& l) {
        return Line{l.start[0], l.start[1], l.start[2], l.end[0], l.end[1], l.end[2]};
    };
    for (bool doubleBorder : {false, true}) {
        TABNOT_section* section =
            MakeSection(Prefs(TABNOT_ATTACH_BOTTOM_RIGHT, doubleBorder, 2), {7, 7, 0});
        Fill(section);
        // The grid y is that of a row's lower edge. The values are set by hand to fit the heights:
        // 4 down, then 6 more to -10.
        section->ask_ith_row(0)->set_grid_y(-4);
        section->ask_ith_row(1)->set_grid_y(-10);
        TABNOT_line_t* lines = nullptr;
        const int count = TABNOT_section_ask_border_lines(section, &lines);
        // Fatal, because the lines after it index the array. The double border adds its four lines
        // behind the others, at 4 to 7.
        ASSERT_EQ(count, doubleBorder ? 8 : 4);
        // The header lines run down the left edge, one piece per row: from 0 to -4, then from -4
        // to -10.
        EXPECT_EQ(flat(lines[0]), (Line{0, 0, 0, 0, -4, 0}));
        EXPECT_EQ(flat(lines[1]), (Line{0, -4, 0, 0, -10, 0}));
        if (doubleBorder) {
            // The border is drawn as one closed path, down the left side, along the bottom, up the
            // right side and back along the top, with each line starting where the one before it
            // ended.
            EXPECT_EQ(flat(lines[4]), (Line{-2, 2, 0, -2, -12, 0})) << "left";
            EXPECT_EQ(flat(lines[5]), (Line{-2, -12, 0, 32, -12, 0})) << "bottom";
            EXPECT_EQ(flat(lines[6]), (Line{32, -12, 0, 32, 2, 0})) << "right";
            EXPECT_EQ(flat(lines[7]), (Line{32, 2, 0, -2, 2, 0})) << "top";
        }
        // The array is allocated by the call and belongs to the caller.
        SM_free(lines);
    }
}

// --- in a table ---

class SectionInTableTest : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        // A new table comes with a first section of its own, which the tests use. ValidityMessages
        // calls SetUp again to get a new table for each case.
        const TABNOT_section_prefs_t prefs = Prefs(TABNOT_ATTACH_TOP_LEFT);
        table = TABNOTFactory::object(part, {0, 0, 0}, &prefs);
        section = table->ask_first_section();
    }
    TABNOT* table = nullptr;
    TABNOT_section* section = nullptr;
};

TEST_F(SectionInTableTest, TableAndNextSection) {
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->ask_tabnote(), table);
    EXPECT_EQ(section->ask_next(), nullptr);
    TABNOT_section* second = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT));
    // Until it is added to a table, a section has neither a table nor a next section; the question
    // is answered with null and not with an error.
    EXPECT_EQ(second->ask_tabnote(), nullptr);
    EXPECT_EQ(second->ask_next(), nullptr);
    table->add_section(second, -1);
    EXPECT_EQ(section->ask_next(), second);
    EXPECT_EQ(second->ask_next(), nullptr);
    double box[12];
    // The same call answers false for a section in no table.
    EXPECT_TRUE(section->ask_box(box));
}

TEST_F(SectionInTableTest, NewColumnsCopyThePreviousColumnsTripleElseTheCellDefaults) {
    TABNOT_cell_prefs_t cellDefaults{};
    TABNOT_cell_ask_default_prefs(&cellDefaults);
    // A new column with none before it gets the colour, font and width of the default cell's
    // bottom line.
    const std::vector<int> defaults(std::begin(cellDefaults.bottom_line_cfw),
                                    std::end(cellDefaults.bottom_line_cfw));
    TABNOT_cell_free_prefs(&cellDefaults);
    const auto triple = [this](const TABNOT_col* col) {
        int display[3] = {};
        section->ask_col_header_line_display(col, display);
        return std::vector<int>(display, display + 3);
    };

    TABNOT_col* first = MakeCol();
    table->add_col(-1, first);
    EXPECT_EQ(triple(first), defaults);
    // Marks the triple with values of its own, so that a copy can be told from the defaults.
    const int marked[3] = {5, 6, 7};
    section->set_col_header_line_display(first, marked);

    TABNOT_col* second = MakeCol();
    table->add_col(-1, second);
    EXPECT_EQ(triple(second), (std::vector<int>{5, 6, 7})) << "copied from the previous column";

    TABNOT_col* front = MakeCol();
    // At position 0 there is no column before the new one, so it gets the defaults although other
    // columns exist. The marked triple must move from slot 0 to slot 1 with its column.
    table->add_col(0, front);
    EXPECT_EQ(triple(front), defaults) << "no previous column";
    EXPECT_EQ(triple(first), (std::vector<int>{5, 6, 7})) << "moved with its column";
    EXPECT_EQ(section->att_col_header_line_display().size(), 9u);
    EXPECT_EQ(Tags(section->att_cols()), Tags(table->att_cols()));

    // In the middle: the triples after it move whole, each with its own column.
    const int own[3] = {8, 9, 10};
    // Until now second carries the copy 5 6 7, the same as first. Values of its own show whether
    // its triple moves when a column goes in before it.
    section->set_col_header_line_display(second, own);
    TABNOT_col* middle = MakeCol();
    // Position 2 lies between first, in slot 1, and second, which moves on to slot 3. The list
    // then reads: defaults, 5 6 7, the new copy 5 6 7, and 8 9 10.
    table->add_col(2, middle);
    std::vector<int> expected = defaults;
    for (int value : {5, 6, 7, 5, 6, 7, 8, 9, 10}) expected.push_back(value);
    EXPECT_EQ(section->att_col_header_line_display(), expected);
    EXPECT_EQ(triple(middle), (std::vector<int>{5, 6, 7})) << "copied from the previous column";
    EXPECT_EQ(Tags(section->att_cols()), Tags(table->att_cols()));
}

// Each case spoils a filled section in one way, and the list of messages must match exactly, in
// order. This also shows that one fault does not bring messages about others.
TEST_F(SectionInTableTest, ValidityMessages) {
    const std::string empty =
        "Sections on entity layer 1 must have at least one row or at least one column.";
    const std::string triples =
        "col_header_line_display must have be three times the length of cols.";
    const struct {
        const char* what;
        void (*spoil)(TABNOT_section*);
        std::vector<std::string> expected;
    } cases[] = {
        {"a sound section", [](TABNOT_section*) {}, {}},
        {"no rows nor columns on layer 1",
         [](TABNOT_section* s) {
             while (s->ask_nm_rows() > 0) s->remove_row(s->ask_ith_row(0));
             while (s->ask_nm_cols() > 0) s->remove_col(s->ask_ith_col(0));
         },
         {empty}},
        {"no rows nor columns on layer 0",
         [](TABNOT_section* s) {
             // Being empty is reported on layer 1 and not on layer 0, so the same emptying gives
             // no message here.
             s->process_move_layer(0);
             while (s->ask_nm_rows() > 0) s->remove_row(s->ask_ith_row(0));
             while (s->ask_nm_cols() > 0) s->remove_col(s->ask_ith_col(0));
         },
         {}},
        {"triples too short",
         [](TABNOT_section* s) {
             // Two columns call for six values, so five is one short.
             OM_vset_array_length(s, TABNOT_section::col_header_line_displayAttId, 5);
         },
         {triples}},
        {"header location 3",
         [](TABNOT_section* s) {
             TABNOT_section_prefs_t p = Prefs(1);
             p.header_location = 3;
             // set_prefs lets these numbers through, unlike a negative length or a bad display
             // note; they come to light only in the validity check.
             s->set_prefs(&p);
         },
         {"Header location out of range."}},
        {"attach point 0, overflow 6",
         [](TABNOT_section* s) {
             // Attach points run from 1 to 4, so this case takes the value just below and the next
             // one the value just above. The overflow direction goes the other way, 6 here and 0
             // there, so the two cases try both ends of both ranges.
             TABNOT_section_prefs_t p = Prefs(0);
             p.overflow_direction = 6;
             s->set_prefs(&p);
         },
         {"Attach point out of range.", "Overflow direction out of range."}},
        {"attach point 5, overflow 0",
         [](TABNOT_section* s) {
             TABNOT_section_prefs_t p = Prefs(5);
             p.overflow_direction = 0;
             s->set_prefs(&p);
         },
         {"Attach point out of range.", "Overflow direction out of range."}},
        {"view-dependency bit on layer 0",
         [](TABNOT_section* s) {
             // The bit is a fault on layer 0 only. The next case sets the same bit on layer 1,
             // where it is allowed.
             s->process_move_layer(0);
             ES_VDG_set_display_bit(s->GetTag(), true);
         },
         {"Tabular note section's view dependency bit must not be set."}},
        {"view-dependency bit on layer 1",
         [](TABNOT_section* s) { ES_VDG_set_display_bit(s->GetTag(), true); },
         {}},
    };
    for (const auto& c : cases) {
        SetUp();
        Fill(section);
        c.spoil(section);
        section->check_validity();
        // Messages are picked by the tag of the current section, which is a new one in each round.
        EXPECT_EQ(MessagesOf(section->GetTag()), c.expected) << c.what;
    }
}

TEST_F(SectionTest, ValidityOfASectionInNoTable) {
    TABNOT_section* section = MakeSection(Prefs(TABNOT_ATTACH_TOP_LEFT));
    Fill(section);
    section->check_validity();
    EXPECT_EQ(MessagesOf(section->GetTag()),
              std::vector<std::string>{"Parent tabnote must be non null."});

    // Drops the message from the first check. The section still has no table, so an empty list now
    // means that the check was not made.
    Host::Recorded().checkMessages.clear();
    PART_set_fully_loaded(part, false);
    section->check_validity();
    EXPECT_TRUE(MessagesOf(section->GetTag()).empty()) << "only fully loaded parts are checked";
}
