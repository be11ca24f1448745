#include "yarrowby/font.hpp"

#include "host_fixture.hpp"
#include "zentrak/error.hpp"

namespace {

class FontTableTest : public HostTest {};

constexpr Tag kPart = 42;

TEST_F(FontTableTest, FontsAreNumberedInTheOrderAdded) {
    const Tag table = ZTFONT_ask_fte_tag_of_part(kPart);
    EXPECT_EQ(ZTFONT_ask_font_number("blockfont", table), 1);
    int number = 0;
    ZTFONT_add_font("leroy", 2, table, &number);
    EXPECT_EQ(number, 2);
    ZTFONT_add_font("leroy", 2, table, &number);  // already there: same number, no new font
    EXPECT_EQ(number, 2);
    ZTFONT_add_font("ideas", 2, table, &number);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(ZTFONT_ask_font_number("ideas", table), 3);
    EXPECT_EQ(ZTFONT_ask_font_number("nosuch", table), 0);
    // Another part's table is its own.
    EXPECT_EQ(ZTFONT_ask_font_number("leroy", ZTFONT_ask_fte_tag_of_part(kPart + 1)), 0);
}

TEST_F(FontTableTest, FirstValidFontHonoursTheFontType) {
    const Tag table = ZTFONT_ask_fte_tag_of_part(kPart);
    int number = 0;
    ZTFONT_add_font("leroy", 2, table, &number);
    EXPECT_EQ(ZTFONT_ask_first_valid_font(table, ZTFONT_ANY_TYPE), 1);
    EXPECT_EQ(ZTFONT_ask_first_valid_font(table, 2), 2);
    EXPECT_EQ(ZTFONT_ask_first_valid_font(table, 5), 0);
}

TEST_F(FontTableTest, NoTableHasNoFontsAndTakesNone) {
    EXPECT_EQ(ZTFONT_ask_fte_tag_of_part(NULL_TAG), NULL_TAG);
    EXPECT_EQ(ZTFONT_ask_font_number("blockfont", NULL_TAG), 0);
    EXPECT_EQ(ZTFONT_ask_first_valid_font(NULL_TAG, ZTFONT_ANY_TYPE), 0);
    int number = 0;
    EXPECT_THROW(ZTFONT_add_font("leroy", 0, NULL_TAG, &number), Orvik::Error::Exception);
}

TEST_F(FontTableTest, SessionResetForgetsAddedFonts) {
    int number = 0;
    ZTFONT_add_font("leroy", 0, kPart, &number);
    Orvik::Host::ResetSession();
    EXPECT_EQ(ZTFONT_ask_font_number("leroy", kPart), 0);
}

}  // namespace
