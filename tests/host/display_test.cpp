#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "orlith/display.hpp"
#include "orlith/info.hpp"
#include "orlith/lettering.hpp"
#include "orlith/version.hpp"
#include "zentrak/error.hpp"

namespace {

constexpr TRIVEX_matrix_t kTurnZ = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};

class AnnotationDisplayTest : public HostTest {};

TEST_F(AnnotationDisplayTest, RecordsCallsInOrderWithPenAndRotation) {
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
    TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, text, &settings);
    EXPECT_EQ(ANN_DISP_render_text({"QTY"}, b, settings, &drawing), 1);
    ANN_DISP_pop_rotation_matrix(&drawing);

    const ANN_DISP_list_t& list = ANN_DISP_recorded_for_test();
    const std::vector<ANN_DISP_kind> kinds = {
        ANN_DISP_kind::SetCfw,     ANN_DISP_kind::PushRotation, ANN_DISP_kind::PushRotation,
        ANN_DISP_kind::Line,       ANN_DISP_kind::PopRotation,  ANN_DISP_kind::Text,
        ANN_DISP_kind::PopRotation};
    ASSERT_EQ(list.size(), kinds.size());
    const std::vector<int> depths = {0, 1, 2, 2, 1, 1, 0};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].kind, kinds[i]) << i;
        EXPECT_EQ(list[i].depth, depths[i]) << i;
        EXPECT_EQ(list[i].pen.color, 3) << i;
        EXPECT_EQ(list[i].drawingData, &drawing) << i;
    }
    // Two quarter turns carry the line's start to (-1, 0, 0), one turn the text's origin to y.
    const ANN_DISP_entry_t& line = list[3];
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_NEAR(TRIVEX_apply_matrix(line.matrix, line.points[0]).x, -1.0, 1e-12);
    const ANN_DISP_entry_t& label = list[5];
    EXPECT_EQ(label.text, std::vector<std::string>{"QTY"});
    EXPECT_EQ(label.settings.text.height, 0.25);
    EXPECT_NEAR(TRIVEX_apply_matrix(label.matrix, label.points[0]).y, 2.0, 1e-12);
    EXPECT_EQ(ANN_DISP_ask_last_cfw().width, 2);
}

// Entries taken back past a block's end are recorded again in the kept blocks as new: nothing of
// a text that stood there is left on a line recorded in its place.
TEST_F(AnnotationDisplayTest, EntriesTakenBackAreRecordedAgainAsNew) {
    TC_DRAFT_settings_t settings;
    TC_DRAFT_init_settings(TC_DRAFT_symbol_data_t{}, TC_DRAFT_text_data_t{}, &settings);
    const double p[3] = {1, 2, 3};
    for (int i = 0; i < 300; ++i)
        ANN_DISP_render_text({"T" + std::to_string(i)}, p, settings, nullptr);
    ANN_DISP_take_back_recorded(10);
    const double q[3] = {4, 5, 6};
    for (int i = 0; i < 300; ++i) ANN_DISP_render_3d_line(q, q, nullptr);

    const ANN_DISP_list_t& list = ANN_DISP_recorded_for_test();
    ASSERT_EQ(list.size(), 310u);
    EXPECT_EQ(list[9].text, std::vector<std::string>{"T9"});
    for (const std::size_t i :
         {std::size_t{10}, std::size_t{255}, std::size_t{256}, std::size_t{309}}) {
        EXPECT_EQ(list[i].kind, ANN_DISP_kind::Line) << i;
        EXPECT_TRUE(list[i].text.empty()) << i;
        EXPECT_FALSE(list[i].settings.initialised) << i;
        EXPECT_EQ(list[i].points[0].x, 4) << i;
    }
}

TEST_F(AnnotationDisplayTest, StatusPopAndReset) {
    const double p[3] = {0, 0, 0};
    ANN_DISP_set_render_status_for_test(0);
    EXPECT_EQ(ANN_DISP_render_3d_line(p, p, nullptr), 0);
    EXPECT_THROW(ANN_DISP_pop_rotation_matrix(nullptr), Orvik::Error::Exception);
    EXPECT_THROW(ANN_DISP_render_text({"A"}, p, TC_DRAFT_settings_t{}, nullptr),
                 Orvik::Error::Exception);
    // An entry holds a line's two points at most.
    EXPECT_THROW((ANN_DISP_points_t{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), Orvik::Error::Exception);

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
    EXPECT_TRUE(ANNOT_INFO_listing_for_test().empty());
    ANNOT_INFO_process_to_listing_window(data);
    ANNOT_INFO_free_data(data);
    ANNOT_INFO_free_data(nullptr);

    using K = ANNOT_INFO_line_kind;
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
    ANN_GBL_ask_lettering_customer_defaults(&asked);
    EXPECT_EQ(asked.char_size, 0.125);

    Orvik::Host::ResetSession();
    ANN_GBL_ask_lettering_preferences(&asked);
    EXPECT_EQ(asked.char_size, 0.125);
    EXPECT_EQ(asked.font, 1);
}

}  // namespace
