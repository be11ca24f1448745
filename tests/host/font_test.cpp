/*
 * Checks the font tables that parts keep: numbering, lookup by name, number and type, and the
 * answers for a missing table. Font numbers start at 1, and 0 stands for no font. Most tests fetch
 * a part's table, add fonts to it and read them back through the same table tag. Lookups without a
 * table give empty answers, while adding a font to none throws.
 */
#include "yarrowby/font.hpp"

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"

namespace {

class FontTableTest : public HostTest {};

// No part is created under this tag; asking for its font table works all the same.
constexpr Tag kPart = 42;

TEST_F(FontTableTest, FontsAreNumberedInTheOrderAdded) {
    const Tag table = ZTFONT_ask_fte_tag_of_part(kPart);
    // Nothing has been added yet: a new table already holds "blockfont" as its first font, which
    // is why added fonts start at 2.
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
    // Of the fonts that fit, the lowest number is returned. Type 2 passes over font 1 and finds
    // "leroy", and a type that no font has gives 0.
    EXPECT_EQ(ZTFONT_ask_first_valid_font(table, ZTFONT_ANY_TYPE), 1);
    EXPECT_EQ(ZTFONT_ask_first_valid_font(table, 2), 2);
    EXPECT_EQ(ZTFONT_ask_first_valid_font(table, 5), 0);
}

TEST_F(FontTableTest, NamesAndValidityFollowTheFontNumbers) {
    const Tag table = ZTFONT_ask_fte_tag_of_part(kPart);
    int number = 0;
    ZTFONT_add_font("leroy", 2, table, &number);
    struct Case {
        int font;
        bool valid;
        const char* name;
    };
    // Two fonts exist, so 0 and 3 lie just outside the valid numbers. A bad number gives an empty
    // name and does not throw.
    const Case cases[] = {{1, true, "blockfont"},
                          {2, true, "leroy"},
                          {0, false, ""},
                          {-1, false, ""},
                          {3, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        EXPECT_EQ(ZTFONT_is_font(c.font, table), c.valid);
        EXPECT_EQ(ZTFONT_ask_font_name(c.font, table), c.name);
    }
    EXPECT_FALSE(ZTFONT_is_font(1, NULL_TAG));
    EXPECT_EQ(ZTFONT_ask_font_name(1, NULL_TAG), "");
}

TEST_F(FontTableTest, AnObjectUsesTheFontTableOfItsPart) {
    const Tag part = PART_create_part("bracket", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    const Tag inPart = OM_create_object(Orvik::RM_displayable_entityClassId);
    // An object belongs to the work part in force when it is created, so clearing the work part
    // first makes one that belongs to no part and has no font table.
    CONTEXT_set_work_part(NULL_TAG);
    const Tag loose = OM_create_object(Orvik::RM_displayable_entityClassId);
    EXPECT_EQ(ZTFONT_ask_fte_of_object(inPart), ZTFONT_ask_fte_tag_of_part(part));
    EXPECT_EQ(ZTFONT_ask_fte_of_object(loose), NULL_TAG);
    EXPECT_EQ(ZTFONT_ask_fte_of_object(NULL_TAG), NULL_TAG);
}

TEST_F(FontTableTest, NoTableHasNoFontsAndTakesNone) {
    EXPECT_EQ(ZTFONT_ask_fte_tag_of_part(NULL_TAG), NULL_TAG);
    EXPECT_EQ(ZTFONT_ask_font_number("blockfont", NULL_TAG), 0);
    EXPECT_EQ(ZTFONT_ask_first_valid_font(NULL_TAG, ZTFONT_ANY_TYPE), 0);
    int number = 0;
    // Queries can answer 0 for a missing table, but an added font would have nowhere to go, so
    // this call throws.
    EXPECT_THROW(ZTFONT_add_font("leroy", 0, NULL_TAG, &number), Orvik::Error::Exception);
}

TEST_F(FontTableTest, SessionResetForgetsAddedFonts) {
    int number = 0;
    ZTFONT_add_font("leroy", 0, kPart, &number);
    Orvik::Host::ResetSession();
    EXPECT_EQ(ZTFONT_ask_font_number("leroy", kPart), 0);
}

}  // namespace
