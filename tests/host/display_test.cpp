/*
 * Checks the recorder behind the annotation display calls, and with it the information listing,
 * the drafting versions and the lettering settings. Each display call adds an entry to one
 * session-wide list, which the tests read back for kind, pen, rotation depth, matrix, points and
 * text. Rotations nest, and an entry is read in the frame in effect when it was recorded. Taking
 * back shortens the list to a given length but leaves the rotations in effect, so later calls must
 * find their frame and their own text again.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host_fixture.hpp"
#include "orlith/display.hpp"
#include "orlith/info.hpp"
#include "orlith/lettering.hpp"
#include "orlith/version.hpp"
#include "zentrak/error.hpp"

namespace {

// A quarter turn about z, written row by row: it carries (x, y, z) to (-y, x, z), so (1, 0, 0)
// becomes (0, 1, 0).
constexpr TRIVEX_matrix_t kTurnZ = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};

class AnnotationDisplayTest : public HostTest {};

TEST_F(AnnotationDisplayTest, RecordsCallsInOrderWithPenAndRotation) {
    // Only the address matters: it is passed along with the calls and must come back unchanged in
    // every entry.
    int drawing = 0;
    const double a[3] = {1, 0, 0};
    const double b[3] = {2, 0, 0};
    ANN_DISP_set_cfw({3, 1, 2}, &drawing);
    ANN_DISP_push_rotation_matrix(kTurnZ, &drawing);
    ANN_DISP_push_rotation_matrix(kTurnZ, &drawing);
    EXPECT_EQ(ANN_DISP_render_3d_line(a, b, &drawing), 1);
    ANN_DISP_pop_rotation_matrix(&drawing);
    TC_DRAFT_settings_t settings;
    TC_DRAFT_text_data_t text;
    text.height = 0.25;
    // Text is refused with settings that were not initialised, so this has to come before the text
    // is rendered.
    TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, text, &settings);
    EXPECT_EQ(ANN_DISP_render_text({"QTY"}, b, settings, &drawing), 1);
    ANN_DISP_pop_rotation_matrix(&drawing);

    const ANN_DISP_list_t& list = ANN_DISP_recorded_for_test();
    const std::vector<ANN_DISP_kind> kinds = {
        ANN_DISP_kind::SetCfw,     ANN_DISP_kind::PushRotation, ANN_DISP_kind::PushRotation,
        ANN_DISP_kind::Line,       ANN_DISP_kind::PopRotation,  ANN_DISP_kind::Text,
        ANN_DISP_kind::PopRotation};
    ASSERT_EQ(list.size(), kinds.size());
    // An entry holds the depth after its own call: the two pushes read 1 and 2, and the pops 1 and
    // 0.
    const std::vector<int> depths = {0, 1, 2, 2, 1, 1, 0};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].kind, kinds[i]) << i;
        EXPECT_EQ(list[i].depth, depths[i]) << i;
        EXPECT_EQ(list[i].pen.color, 3) << i;
        EXPECT_EQ(list[i].drawingData, &drawing) << i;
    }
    // Two quarter turns carry the line's start to (-1, 0, 0), one turn the text's origin to y.
    const ANN_DISP_call_t line = list[3];
    ASSERT_EQ(line.points().size(), 2u);
    EXPECT_NEAR(TRIVEX_apply_matrix(line.matrix(), line.points()[0]).x, -1.0, 1e-12);
    EXPECT_TRUE(line.text().empty());
    const ANN_DISP_call_t label = list[5];
    ASSERT_EQ(label.points().size(), 1u);
    EXPECT_EQ(label.text(), std::vector<std::string>{"QTY"});
    EXPECT_EQ(label.settings().text.height, 0.25);
    EXPECT_NEAR(TRIVEX_apply_matrix(label.matrix(), label.points()[0]).y, 2.0, 1e-12);
    // A push holds its own matrix, a pen setting no points.
    EXPECT_TRUE(std::equal(kTurnZ.m, kTurnZ.m + 9, list[2].matrix().m));
    EXPECT_TRUE(list[0].points().empty());
    EXPECT_FALSE(list[0].settings().initialised);
    EXPECT_EQ(ANN_DISP_ask_last_cfw().width, 2);
}

// Calls taken back go with their texts, lines and matrices: the calls recorded in their place
// read their own, not what stood there, and rotations still in effect keep their frames.
TEST_F(AnnotationDisplayTest, CallsTakenBackGoWithTheirParts) {
    TC_DRAFT_settings_t settings;
    TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, TC_DRAFT_text_data_t{}, &settings);
    const double p[3] = {1, 2, 3};
    const double q[3] = {4, 5, 6};
    ANN_DISP_push_rotation_matrix(kTurnZ, nullptr);
    // Each round adds four entries and leaves the depth at 1, so with the first push 1 + 300 x 4 =
    // 1201 calls are recorded before the take-back.
    for (int i = 0; i < 300; ++i) {
        ANN_DISP_render_text({"T" + std::to_string(i)}, p, settings, nullptr);
        ANN_DISP_render_3d_line(p, p, nullptr);
        ANN_DISP_push_rotation_matrix(kTurnZ, nullptr);
        ANN_DISP_pop_rotation_matrix(nullptr);
    }
    ANN_DISP_take_back_recorded(11);  // the push, then 2 x (text, line, push, pop) and a text
    for (int i = 0; i < 300; ++i) ANN_DISP_render_3d_line(q, q, nullptr);
    ANN_DISP_render_text({"U"}, q, settings, nullptr);
    ANN_DISP_pop_rotation_matrix(nullptr);

    const ANN_DISP_list_t& list = ANN_DISP_recorded_for_test();
    // 11 entries kept, 300 lines, one text and one pop.
    ASSERT_EQ(list.size(), 313u);
    // Each round starts at 1 + 4i, so the text of round 2 is at 9 and its line at 10, the last
    // entry kept.
    EXPECT_EQ(list[9].text(), std::vector<std::string>{"T2"});
    EXPECT_EQ(list[10].points()[0].x, 1);
    // The first, a middle and the last of the new lines. The turn carries their point (4, 5, 6) to
    // (-5, 4, 6).
    for (const std::size_t i : {std::size_t{11}, std::size_t{200}, std::size_t{310}}) {
        EXPECT_EQ(list[i].kind, ANN_DISP_kind::Line) << i;
        EXPECT_EQ(list[i].points()[0].x, 4) << i;
        // Still in the frame of the first push, a quarter turn.
        EXPECT_NEAR(TRIVEX_apply_matrix(list[i].matrix(), list[i].points()[0]).x, -5, 1e-12) << i;
    }
    EXPECT_EQ(list[311].text(), std::vector<std::string>{"U"});
    EXPECT_EQ(list[311].points()[0].z, 6);
    EXPECT_EQ(list[312].depth, 0);
    TC_DRAFT_free_settings(&settings);
}

// A text recorded where texts were taken back reads its own lines, whichever way they are
// handed over, however many and long the lines of the texts taken back were.
TEST_F(AnnotationDisplayTest, TextsRecordedAfterATakeBackReadTheirOwnLines) {
    TC_DRAFT_settings_t settings;
    TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, TC_DRAFT_text_data_t{}, &settings);
    const TC_DRAFT_settings_owner_t owner(&settings);
    const double p[3] = {1, 2, 3};
    const std::vector<std::string> taken = {"a line taken back, longer than a short string", "b",
                                            "c"};
    // Three ways to hand over lines: by copy, by move, or by exchange, where the caller's vector
    // may come back holding other lines.
    enum class Way { Copied, Moved, Exchanged };
    const struct {
        Way way;
        std::vector<std::string> lines;
    } cases[] = {
        {Way::Copied, {"x"}},
        {Way::Moved, {"y", "a second line, longer than a short string"}},
        {Way::Exchanged, {}},
        {Way::Exchanged, {"z"}},
        {Way::Copied, {"a line longer than the one taken back from this place, by far"}},
    };
    // These leave behind ten texts of three lines, so each case below is recorded where a text
    // with more lines stood, and some of those lines were long.
    for (int i = 0; i < 10; ++i) ANN_DISP_render_text(taken, p, settings, nullptr);
    ANN_DISP_take_back_recorded(0);
    std::vector<std::string> handedBack;
    for (const auto& c : cases) {
        // A copy, because moving empties its source and the case's own lines are needed for the
        // comparison at the end.
        std::vector<std::string> lines = c.lines;
        switch (c.way) {
            case Way::Copied: ANN_DISP_render_text(lines, p, settings, nullptr); break;
            case Way::Moved: ANN_DISP_render_text(std::move(lines), p, settings, nullptr); break;
            case Way::Exchanged:
                // The vector outlives the loop, so what the last exchange gave back has to be
                // overwritten before it is handed over again.
                handedBack = c.lines;
                ANN_DISP_render_text_exchanged(handedBack, p, settings, nullptr);
                break;
        }
    }
    const ANN_DISP_list_t& list = ANN_DISP_recorded_for_test();
    ASSERT_EQ(list.size(), std::size(cases));
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].text(), cases[i].lines) << i;

    // Refused settings record nothing and leave the caller's lines as they were.
    std::vector<std::string> kept = {"k"};
    // The settings must be checked before the exchange takes place, otherwise the caller would
    // already have lost its lines when the exception arrives.
    EXPECT_THROW(ANN_DISP_render_text_exchanged(kept, p, TC_DRAFT_settings_t{}, nullptr),
                 Orvik::Error::Exception);
    EXPECT_EQ(kept, std::vector<std::string>{"k"});
    EXPECT_EQ(list.size(), std::size(cases));
}

// Drawn again and again, as a cell's display draws a table's texts, a long text's room is not
// handed on from text to text: each drawing, the texts after it get back no more room than texts
// like theirs took.
TEST_F(AnnotationDisplayTest, ALongTextsRoomIsNotHandedOnFromTextToText) {
    TC_DRAFT_settings_t settings;
    TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, TC_DRAFT_text_data_t{}, &settings);
    const TC_DRAFT_settings_owner_t owner(&settings);
    const double p[3] = {0, 0, 0};
    const std::string longText(4096, 'L');
    constexpr int kLong = 1;
    std::vector<std::string> lines;
    for (int drawing = 0; drawing < 4; ++drawing) {
        for (int i = 0; i < 6; ++i) {
            // The exchange may return any number of lines. Resizing and then assigning reuses the
            // room that came back, which is how a large buffer could travel on.
            lines.resize(1);
            lines.front().assign(i == kLong ? std::string_view(longText) : "a short text");
            // From the second drawing on, the long text gets its old buffer back, and the next
            // short text is then written into it. If that buffer simply stayed with text 2, the
            // following drawing would hand more than 4096 characters of room back there, and the
            // check below would fail.
            ANN_DISP_render_text_exchanged(lines, p, settings, nullptr);
            if (i == kLong) continue;  // its own room comes back to it
            for (const std::string& line : lines)
                EXPECT_LT(line.capacity(), longText.size())
                    << "drawing " << drawing << ", text " << i;
        }
        const ANN_DISP_list_t& list = ANN_DISP_recorded_for_test();
        ASSERT_EQ(list.size(), 6u);
        EXPECT_EQ(list[kLong].text(), std::vector<std::string>{longText});
        EXPECT_EQ(list[kLong + 1].text(), std::vector<std::string>{"a short text"});
        // Emptying the list makes the next drawing record at the same six places, so each text
        // meets what its predecessor left.
        ANN_DISP_take_back_recorded(0);
    }
}

// Taking back calls recorded since a rotation was pushed keeps that rotation's frame for the
// calls that follow it.
TEST_F(AnnotationDisplayTest, TakingBackInsideARotationKeepsItsFrame) {
    const double p[3] = {1, 0, 0};
    ANN_DISP_push_rotation_matrix(kTurnZ, nullptr);
    ANN_DISP_push_rotation_matrix(kTurnZ, nullptr);
    // Both pushes leave the list but stay in effect, so the next line is entry 0 and still has
    // depth 2.
    ANN_DISP_take_back_recorded(0);
    ANN_DISP_render_3d_line(p, p, nullptr);
    // The pop has to work although the push it belongs to is no longer in the list.
    ANN_DISP_pop_rotation_matrix(nullptr);
    ANN_DISP_render_3d_line(p, p, nullptr);
    ANN_DISP_push_rotation_matrix(kTurnZ, nullptr);
    ANN_DISP_render_3d_line(p, p, nullptr);

    const ANN_DISP_list_t& list = ANN_DISP_recorded_for_test();
    ASSERT_EQ(list.size(), 5u);
    const struct {
        std::size_t at;
        int depth;
        double x, y;
    } cases[] = {{0, 2, -1, 0}, {2, 1, 0, 1}, {4, 2, -1, 0}};
    for (const auto& c : cases) {
        const ANN_DISP_call_t line = list[c.at];
        EXPECT_EQ(line.depth, c.depth) << c.at;
        const Orvik::Math::Point3 drawn = TRIVEX_apply_matrix(line.matrix(), line.points()[0]);
        EXPECT_NEAR(drawn.x, c.x, 1e-12) << c.at;
        EXPECT_NEAR(drawn.y, c.y, 1e-12) << c.at;
    }
}

TEST_F(AnnotationDisplayTest, StatusPopAndReset) {
    const double p[3] = {0, 0, 0};
    // The status set here is what the render calls return; without it they return 1, as they do
    // again after the reset.
    ANN_DISP_set_render_status_for_test(0);
    EXPECT_EQ(ANN_DISP_render_3d_line(p, p, nullptr), 0);
    // No rotation is in effect, so there is nothing to pop.
    EXPECT_THROW(ANN_DISP_pop_rotation_matrix(nullptr), Orvik::Error::Exception);
    EXPECT_THROW(ANN_DISP_render_text({"A"}, p, TC_DRAFT_settings_t{}, nullptr),
                 Orvik::Error::Exception);

    Orvik::Host::ResetSession();
    EXPECT_TRUE(ANN_DISP_recorded_for_test().empty());
    EXPECT_EQ(ANN_DISP_render_3d_line(p, p, nullptr), 1);
}

TEST_F(AnnotationDisplayTest, InformationListingKeepsLinesInOrder) {
    ANNOT_INFO_data_t* data = ANNOT_INFO_allocate_data();
    ANNOT_INFO_add_info_string(data, 3, "Display Column Header:", "##709None");
    ANNOT_INFO_add_blank_line(data);
    ANNOT_INFO_add_title(data, 3, "Section Preferences");
    ANNOT_INFO_add_info_integer(data, 3, "Number of Places", -2);
    ANNOT_INFO_add_info_double(data, 3, "Maximum Height:", 0.0625);
    ANNOT_INFO_add_info_point(data, 3, "Object Origin", {1.5, -2, 0});
    // Lines are gathered in the data block and reach the listing only when the block is processed.
    EXPECT_TRUE(ANNOT_INFO_listing_for_test().empty());
    ANNOT_INFO_process_to_listing_window(data);
    // The listing is read after this, so it must hold lines of its own and not refer to the freed
    // block. Freeing null is allowed.
    ANNOT_INFO_free_data(data);
    ANNOT_INFO_free_data(nullptr);

    using K = ANNOT_INFO_line_kind;
    // Numbers are listed as short text without trailing zeros, and a point as its three
    // coordinates separated by commas. A blank line has level 0, whatever came before it.
    const std::vector<ANNOT_INFO_line_t> expected = {
        {K::Value, 3, "Display Column Header:", "##709None"},
        {K::Blank, 0, "", ""},
        {K::Title, 3, "Section Preferences", ""},
        {K::Value, 3, "Number of Places", "-2"},
        {K::Value, 3, "Maximum Height:", "0.0625"},
        {K::Value, 3, "Object Origin", "1.5, -2, 0"},
    };
    const std::vector<ANNOT_INFO_line_t>& listed = ANNOT_INFO_listing_for_test();
    ASSERT_EQ(listed.size(), expected.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].kind, expected[i].kind) << i;
        EXPECT_EQ(listed[i].level, expected[i].level) << i;
        EXPECT_EQ(listed[i].label, expected[i].label) << i;
        EXPECT_EQ(listed[i].value, expected[i].value) << i;
    }
    EXPECT_THROW(ANNOT_INFO_add_info_integer(nullptr, 3, "x", 1), Orvik::Error::Exception);
}

TEST_F(AnnotationDisplayTest, DraftingVersions) {
    const struct {
        int version, base;
        // A negative number marks a drosset version, but the base is not always its absolute
        // value: -61 gives 61, while -50 stays -50.
        bool drosset;
    } cases[] = {
        {61, 61, false}, {-61, 61, true}, {-50, -50, true}, {32, 32, false}, {0, 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(DRAFT_VERSION_ask_qj_base_version(c.version), c.base) << c.version;
        EXPECT_EQ(DRAFT_VERSION_is_drosset_version(c.version), c.drosset) << c.version;
    }
}

TEST_F(AnnotationDisplayTest, LetteringRecordsAreSeparateSessionSettings) {
    ANN_GBL_lettering_t lettering;
    lettering.char_size = 3.5;
    lettering.font = 4;
    ANN_GBL_set_lettering_preferences_for_test(lettering);
    ANN_GBL_lettering_t asked{};
    ANN_GBL_ask_lettering_preferences(&asked);
    EXPECT_EQ(asked.char_size, 3.5);
    EXPECT_EQ(asked.font, 4);
    // The same record is filled again, now from the customer defaults. They still say 0.125, so
    // setting the preferences did not reach them.
    ANN_GBL_ask_lettering_customer_defaults(&asked);
    EXPECT_EQ(asked.char_size, 0.125);

    Orvik::Host::ResetSession();
    ANN_GBL_ask_lettering_preferences(&asked);
    EXPECT_EQ(asked.char_size, 0.125);
    EXPECT_EQ(asked.font, 1);
}

}  // namespace
