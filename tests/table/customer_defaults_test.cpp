/*
 * Plants values in the cdUI, PMAN and lettering stores and checks the records that the section,
 * cell and table-wide readers fill from them. A test opens a work part first where it needs one,
 * since its units choose the index for lengths and its font table resolves the font name, then
 * sets the keys and calls the reader. Some records are given leftovers beforehand, to show that
 * the reader overwrites them. The keys live in the session, so loops over cases reset it on each
 * pass.
 */
#include <optional>
#include <string>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "lusmere/pman.hpp"
#include "orlith/lettering.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/tabnot_customer_defaults.hpp"
#include "yarrowby/font.hpp"

namespace {

namespace Note = Orvik::Table::Note;

class TableCustomerDefaultsTest : public HostTest {
protected:
    // No units: no work part.
    Tag OpenWorkPart(std::optional<int> units) {
        // Nothing is cleared here, so the case without a part counts on a session that has no work
        // part yet.
        if (!units) return NULL_TAG;
        const Tag part = PART_create_part("sheet_metal", *units);
        CONTEXT_set_work_part(part);
        return part;
    }

    // A distinct value under every unit index, so the index read shows in the result.
    static void SetLengthForEveryUnit(const char* key, double base) {
        // Base 100 gives 100 under index 0, 101 under 1 and 102 under 2, so the last digit of a
        // result names the index that was read.
        for (int unitIndex = 0; unitIndex < CDUI_NM_UNIT_INDICES; ++unitIndex) {
            cdUI_set_length_default_for_test(key, unitIndex, base + unitIndex);
        }
    }
};

struct UnitCase {
    const char* name;
    std::optional<int> units;
    int unitIndex;
};

const UnitCase kUnitCases[] = {
    {"inch part", PART_UNITS_INCH, 2},
    {"millimetre part", PART_UNITS_MM, 1},
    {"no work part", std::nullopt, 0},
};

TEST_F(TableCustomerDefaultsTest, SectionLengthsFollowTheWorkPartUnits) {
    for (const UnitCase& c : kUnitCases) {
        SCOPED_TRACE(c.name);
        // Drops the part and the keys of the pass before; the last case has no work part only
        // because of this.
        Orvik::Host::ResetSession();
        OpenWorkPart(c.units);
        // The bases lie 100 apart, so a result tells its key as well as its index: 202 can only be
        // the border width read under index 2.
        SetLengthForEveryUnit("Drafting_tabnoteSectionMaxHeight", 100);
        SetLengthForEveryUnit("Drafting_tabnoteSectionBorderWidth", 200);
        SetLengthForEveryUnit("Drafting_tabnoteSectionOverflowSpacing", 300);

        TABNOT_section_prefs_t prefs;
        TABNOT_section_ask_customer_defaults(&prefs);
        EXPECT_EQ(prefs.max_height, 100 + c.unitIndex);
        EXPECT_EQ(prefs.border_width, 200 + c.unitIndex);
        EXPECT_EQ(prefs.overflow_spacing, 300 + c.unitIndex);
        TABNOT_section_free_prefs(&prefs);
    }
}

TEST_F(TableCustomerDefaultsTest, SectionReadsEveryKey) {
    OpenWorkPart(PART_UNITS_MM);
    // Option numbers that the checks below meet as named values: 1 becomes true, 2 is below for
    // the header, 5 is down and 4 is bottom right.
    cdUI_set_default_for_test("Drafting_tabnoteSectionUseDoubleWidthBorder", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_tabnoteSectionHeaderLocation", CDUI_OPTION, 2);
    // The trailing true is the shipped flag, as in the font cases further down; a shipped value
    // has to be taken like one that was set.
    cdUI_set_default_for_test("Drafting_tabnoteSectionOverflowDirection", CDUI_OPTION, 5, true);
    cdUI_set_default_for_test("Drafting_tabnoteSectionAttachPoint", CDUI_OPTION, 4);
    // The continuation note and its display come from PMAN rather than cdUI, so they are planted
    // through its own setters.
    PMAN_set_int_for_test("Drafting_tabnoteSectionDisplayContinuationNote", 2);
    PMAN_set_string_for_test("Drafting_tabnoteSectionContinuationNote", "SEE NEXT SHEET");

    TABNOT_section_prefs_t prefs;
    TABNOT_section_ask_customer_defaults(&prefs);
    EXPECT_TRUE(prefs.use_double_width_border);
    EXPECT_EQ(prefs.header_location, TABNOT_HEADER_LOCATION_BELOW);
    EXPECT_EQ(prefs.overflow_direction, TABNOT_OVERFLOW_DOWN);
    EXPECT_EQ(prefs.attach_point, TABNOT_ATTACH_BOTTOM_RIGHT);
    EXPECT_EQ(prefs.display_continuation_note, Note::DisplayContinuationNoteBelow);
    EXPECT_EQ(TEXT_convert_to_utf8(prefs.continuation_note), "SEE NEXT SHEET");
    TABNOT_section_free_prefs(&prefs);
}

TEST_F(TableCustomerDefaultsTest, SectionWithoutKeysIsZeroExceptProductDefaults) {
    OpenWorkPart(PART_UNITS_INCH);
    // Only the millimetre length is set: an inch part finds no value.
    cdUI_set_length_default_for_test("Drafting_tabnoteSectionMaxHeight", 1, 250.0);
    // Only an option value of 1 turns the double border on.
    cdUI_set_default_for_test("Drafting_tabnoteSectionUseDoubleWidthBorder", CDUI_OPTION, 2);

    TABNOT_section_prefs_t prefs;
    prefs.max_height = 9.0;  // leftovers must not survive the zero-fill
    prefs.attach_point = 3;
    TABNOT_section_ask_customer_defaults(&prefs);
    EXPECT_EQ(prefs.max_height, 0.0);
    EXPECT_EQ(prefs.border_width, 0.0);
    EXPECT_EQ(prefs.overflow_spacing, 0.0);
    EXPECT_EQ(prefs.header_location, 0);
    EXPECT_EQ(prefs.overflow_direction, 0);
    EXPECT_EQ(prefs.attach_point, 0);
    EXPECT_FALSE(prefs.use_double_width_border);
    EXPECT_EQ(prefs.display_continuation_note, Note::DisplayContinuationNoteNone);
    // The text is not null although no key was planted: PMAN answers with the product default.
    EXPECT_EQ(TEXT_convert_to_utf8(prefs.continuation_note), "CONTINUED");
    TABNOT_section_free_prefs(&prefs);
}

TEST_F(TableCustomerDefaultsTest, CellReadsEveryKeyAndFixedValues) {
    OpenWorkPart(PART_UNITS_INCH);
    cdUI_set_default_for_test("Drafting_tabnoteCellFormat", CDUI_OPTION, 7);
    cdUI_set_default_for_test("Drafting_tabnoteCellPrecision", CDUI_INTEGER, 3);
    cdUI_set_default_for_test("Drafting_tabnoteCellZeroDisplay", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_tabnoteCellHorizJust", CDUI_OPTION, 3);
    cdUI_set_default_for_test("Drafting_tabnoteCellVertJust", CDUI_OPTION, 2);
    // The slant is read under index 0 even in an inch part.
    cdUI_set_length_default_for_test("Drafting_tabnoteCellTextSlant", 0, 0.25);
    // A decoy: lengths of an inch part are read under index 2, so a slant of 9.0 would show that
    // it was treated as a length.
    cdUI_set_length_default_for_test("Drafting_tabnoteCellTextSlant", 2, 9.0);
    cdUI_set_default_for_test("Drafting_tabnoteCellTextIsVertical", CDUI_OPTION, 1);
    // Keywords are turned into method numbers in the order given: wrap is 3 and auto_size_row is
    // 6.
    cdUI_set_default_for_test("Drafting_tabnoteCellFitMethods", "wrap auto_size_row");
    ANN_GBL_lettering_t lettering;
    lettering.char_size = 0.2;
    lettering.aspect_ratio = 0.8;
    lettering.text_angle = 0.5;
    lettering.line_space_factor = 1.5;
    lettering.char_space_factor = 0.9;
    ANN_GBL_set_lettering_customer_defaults_for_test(lettering);
    // The current preferences are not the customer defaults.
    ANN_GBL_set_lettering_preferences_for_test(ANN_GBL_lettering_t{.char_size = 7.0});

    TABNOT_cell_prefs_t prefs;
    TABNOT_cell_ask_customer_defaults(&prefs);
    EXPECT_EQ(prefs.format, 7);
    EXPECT_EQ(prefs.precision, 3);
    // No key is planted for this field; like strikethru, the hidden flag, the colours and the line
    // settings below, it has to come out with a fixed value.
    EXPECT_FALSE(prefs.is_a_formula);
    EXPECT_EQ(prefs.zero_display, TABNOT_ZERO_DISPLAY_DASH);
    EXPECT_EQ(prefs.text_height, 0.2);
    EXPECT_EQ(prefs.text_aspect_ratio, 0.8);
    EXPECT_EQ(prefs.text_angle, 0.5);
    EXPECT_EQ(prefs.line_space_factor, 1.5);
    EXPECT_EQ(prefs.char_space_factor, 0.9);
    EXPECT_EQ(prefs.horiz_just, TABNOT_JUST_RIGHT);
    EXPECT_EQ(prefs.vert_just, TABNOT_JUST_MIDDLE);
    EXPECT_EQ(prefs.text_slant, 0.25);
    EXPECT_TRUE(prefs.is_vertical);
    EXPECT_FALSE(prefs.strikethru);
    EXPECT_FALSE(prefs.is_hidden);
    EXPECT_EQ(prefs.text_color, TABNOT_COLOR_OF_ENTITY);
    EXPECT_EQ(prefs.text_density, TABNOT_WIDTH_OF_ENTITY);
    for (const int* line : {prefs.bottom_line_cfw, prefs.right_line_cfw}) {
        EXPECT_EQ(line[TABNOT_CFW_COLOR], TABNOT_COLOR_OF_ENTITY);
        EXPECT_EQ(line[TABNOT_CFW_FONT], TABNOT_FONT_OF_ENTITY);
        EXPECT_EQ(line[TABNOT_CFW_WIDTH], TABNOT_WIDTH_OF_ENTITY);
    }
    ASSERT_EQ(prefs.nm_fit_methods, 2);
    EXPECT_EQ(prefs.fit_methods[0], 3);
    EXPECT_EQ(prefs.fit_methods[1], 6);
    EXPECT_EQ(prefs.prefix, nullptr);
    EXPECT_EQ(prefs.url, nullptr);
    EXPECT_FALSE(prefs.is_protected);
    EXPECT_EQ(prefs.border_location, 0);
    EXPECT_EQ(prefs.referenced_spreadsheet, nullptr);
}

TEST_F(TableCustomerDefaultsTest, CellWithoutKeysKeepsZeroFill) {
    OpenWorkPart(PART_UNITS_MM);
    TABNOT_cell_prefs_t prefs;
    prefs.precision = 5;
    prefs.fit_methods[0] = 4;
    TABNOT_cell_ask_customer_defaults(&prefs);
    EXPECT_EQ(prefs.format, 0);
    EXPECT_EQ(prefs.precision, 0);
    EXPECT_EQ(prefs.zero_display, 0);
    EXPECT_EQ(prefs.horiz_just, 0);
    EXPECT_EQ(prefs.vert_just, 0);
    EXPECT_EQ(prefs.text_slant, 0.0);
    EXPECT_FALSE(prefs.is_vertical);
    EXPECT_EQ(prefs.nm_fit_methods, 0);
    EXPECT_EQ(prefs.fit_methods[0], 0);
    // Lettering and the first font come from the host even without keys.
    EXPECT_EQ(prefs.text_height, 0.125);
    EXPECT_EQ(prefs.text_font, 1);
}

TEST_F(TableCustomerDefaultsTest, CellFontComesFromTheWorkPartFontTable) {
    struct Case {
        const char* name;
        std::optional<std::string> key;  // no value: the key is absent
        bool shipped;
        // False takes the work part away after the fonts were added, so the fonts exist but no
        // work part leads to them.
        bool workPart;
        // The expected number in the part's font table, 0 where there is no table to look in.
        int font;
    };
    // The work part's table holds blockfont (1), leroy (2) and an overlong name (3).
    const std::string longName(140, 'k');
    const Case cases[] = {
        {"named font", "leroy", false, true, 2},
        {"shipped value counts as found", "leroy", true, true, 2},
        {"name cut to 132 characters", longName, false, true, 3},
        {"unknown name takes the first font", "nosuchfont", false, true, 1},
        {"empty name takes the first font", "", false, true, 1},
        {"absent key takes the first font", std::nullopt, false, true, 1},
        {"no work part has no fonts", "leroy", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orvik::Host::ResetSession();
        // The new part's table already holds blockfont as 1, so the order of the two additions
        // makes leroy 2 and the cut name 3.
        const Tag fontTable = ZTFONT_ask_fte_tag_of_part(OpenWorkPart(PART_UNITS_INCH));
        int number = 0;
        ZTFONT_add_font("leroy", 1, fontTable, &number);
        // The table gets 132 characters while the key holds all 140, so the names match only if
        // the reader cuts its value first.
        ZTFONT_add_font(longName.substr(0, 132).c_str(), 1, fontTable, &number);
        if (!c.workPart) CONTEXT_set_work_part(NULL_TAG);
        // An absent key plants nothing, whereas an empty name is planted as an empty string; both
        // end at font 1.
        if (c.key) cdUI_set_default_for_test("Drafting_draftTextFont", c.key->c_str(), c.shipped);

        TABNOT_cell_prefs_t prefs;
        TABNOT_cell_ask_customer_defaults(&prefs);
        EXPECT_EQ(prefs.text_font, c.font);
    }
}

TEST_F(TableCustomerDefaultsTest, TableWideDefaultsComeFromProductDefaults) {
    Note::TabularNotePreferences prefs;
    Note::AskTabularNoteCustomerDefaults(&prefs);
    EXPECT_FALSE(prefs.lock_contents);
    EXPECT_FALSE(prefs.lock_format);
    EXPECT_EQ(prefs.locked_deleted_row_method, Note::LockedDeletedRowMethodStrikeThrough);
    EXPECT_TRUE(prefs.automatic_update);

    // Each key gets a value other than its product default, with 3 standing for removal of locked
    // deleted rows, so a key that is not read fails its check.
    PMAN_set_logical_for_test("Drafting_tabnoteLockContents", true);
    PMAN_set_logical_for_test("Drafting_tabnoteLockFormat", true);
    PMAN_set_int_for_test("Drafting_tabnoteShowLockedDeletedRowsMethod", 3);
    PMAN_set_logical_for_test("Drafting_tabnoteAutoUpdate", false);
    Note::AskTabularNoteCustomerDefaults(&prefs);
    EXPECT_TRUE(prefs.lock_contents);
    EXPECT_TRUE(prefs.lock_format);
    EXPECT_EQ(prefs.locked_deleted_row_method, Note::LockedDeletedRowMethodRemove);
    EXPECT_FALSE(prefs.automatic_update);
}

}  // namespace
