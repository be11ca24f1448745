// The work part's default preferences of sections and cells.
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "orlith/lettering.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "yarrowby/font.hpp"
#include "zentrak/text.hpp"

namespace {

// Plants the customer defaults but opens no part, so each test decides whether a work part exists
// when the defaults are asked for.
class TableDefaultPrefsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Index 1 gets 101 and index 2 gets 102, the heights expected of a millimetre and an inch
        // part.
        for (int unitIndex = 0; unitIndex < CDUI_NM_UNIT_INDICES; ++unitIndex) {
            cdUI_set_length_default_for_test("Drafting_tabnoteSectionMaxHeight", unitIndex,
                                             100 + unitIndex);
        }
        cdUI_set_default_for_test("Drafting_tabnoteSectionAttachPoint", CDUI_OPTION, 4);
        cdUI_set_default_for_test("Drafting_tabnoteCellHorizJust", CDUI_OPTION, 3);
    }
};

// The planted keys are not zero, so a zero-filled record proves that they were not consulted
// without a work part.
TEST_F(TableDefaultPrefsTest, WithoutAWorkPartTheRecordsAreZeroFilled) {
    // Whatever the record held before is overwritten.
    TABNOT_section_prefs_t section;
    section.max_height = 7;
    section.attach_point = 2;
    TABNOT_section_ask_default_prefs(&section);
    EXPECT_EQ(section.max_height, 0);
    EXPECT_EQ(section.attach_point, 0);
    // With a work part this would be the text CONTINUED; here there is no text at all.
    EXPECT_EQ(section.continuation_note, nullptr);

    TABNOT_cell_prefs_t cell;
    cell.text_height = 3;
    cell.nm_fit_methods = 2;
    TABNOT_cell_ask_default_prefs(&cell);
    EXPECT_EQ(cell.text_height, 0);
    EXPECT_EQ(cell.nm_fit_methods, 0);
    EXPECT_EQ(cell.horiz_just, 0);
    EXPECT_EQ(cell.text_color, 0) << "not even the fixed customer values";
    EXPECT_EQ(cell.text_font, 0);
}

TEST_F(TableDefaultPrefsTest, AWorkPartTakesTheCustomerDefaultsInItsUnits) {
    struct Case {
        const char* name;
        int units;
        double maxHeight;
    };
    const Case cases[] = {{"inch part", PART_UNITS_INCH, 102},
                          {"millimetre part", PART_UNITS_MM, 101}};
    ANN_GBL_lettering_t lettering;
    lettering.char_size = 0.2;
    lettering.color = 7;
    lettering.density = 2;
    // These are the current lettering preferences, which the part's defaults follow, while the
    // customer default reader ignores them.
    ANN_GBL_set_lettering_preferences_for_test(lettering);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case makes a fresh part without resetting the session, as the planted keys and the
        // lettering have to stay.
        const Tag part = PART_create_part(c.name, c.units);
        CONTEXT_set_work_part(part);

        TABNOT_section_prefs_t section;
        TABNOT_section_ask_default_prefs(&section);
        EXPECT_EQ(section.max_height, c.maxHeight);
        EXPECT_EQ(section.attach_point, TABNOT_ATTACH_BOTTOM_RIGHT);
        EXPECT_EQ(TEXT_convert_to_utf8(section.continuation_note), "CONTINUED");
        TABNOT_section_free_prefs(&section);

        // The global lettering takes the place of the customer defaults' text values.
        TABNOT_cell_prefs_t cell;
        TABNOT_cell_ask_default_prefs(&cell);
        EXPECT_EQ(cell.horiz_just, TABNOT_JUST_RIGHT);
        EXPECT_EQ(cell.text_height, 0.2);
        EXPECT_EQ(cell.text_color, 7);
        EXPECT_EQ(cell.text_density, 1) << "the lettering's density less one";
        // Only the text values give way to the lettering; the line settings keep the fixed
        // customer value.
        EXPECT_EQ(cell.bottom_line_cfw[0], TABNOT_COLOR_OF_ENTITY);
        EXPECT_EQ(cell.text_font, lettering.font);
        TABNOT_cell_free_prefs(&cell);
    }
}

TEST_F(TableDefaultPrefsTest, ThePartKeepsItsDefaultsInItsRootUntilTheyAreSet) {
    const Tag part = PART_create_part("kept", PART_UNITS_MM);
    const Tag other = PART_create_part("other", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    const auto read = [] {
        TABNOT_cell_prefs_t cell;
        TABNOT_cell_ask_default_prefs(&cell);
        return cell;
    };
    // This first read has to come before the key changes: it is what makes the part store its
    // defaults.
    EXPECT_EQ(read().horiz_just, TABNOT_JUST_RIGHT);

    cdUI_set_default_for_test("Drafting_tabnoteCellHorizJust", CDUI_OPTION, 2);
    EXPECT_EQ(read().horiz_just, TABNOT_JUST_RIGHT) << "the part's defaults are its own";
    CONTEXT_set_work_part(other);
    // The part was created before the key changed to 2 and still gets centre, so defaults are
    // taken at the first request, not at creation.
    EXPECT_EQ(read().horiz_just, TABNOT_JUST_CENTER) << "a new part reads the customer defaults";

    CONTEXT_set_work_part(part);
    TABNOT_cell_prefs_t set = read();
    // Left is neither the old nor the new customer default, so only the stored record can give it
    // back.
    set.horiz_just = TABNOT_JUST_LEFT;
    set.prefix = TEXT_create("P-");
    TABNOT_cell_set_default_prefs(&set);
    // Freeing the caller's record right after the set shows that the part keeps its own copy of
    // the prefix, which is read back below.
    TABNOT_cell_free_prefs(&set);
    TABNOT_cell_prefs_t after = read();
    EXPECT_EQ(after.horiz_just, TABNOT_JUST_LEFT);
    EXPECT_EQ(TEXT_convert_to_utf8(after.prefix), "P-");
    TABNOT_cell_free_prefs(&after);

    TABNOT_section_prefs_t section;
    TABNOT_section_ask_default_prefs(&section);
    section.max_height = 42;
    TABNOT_section_set_default_prefs(&section);
    TABNOT_section_free_prefs(&section);
    TABNOT_section_ask_default_prefs(&section);
    EXPECT_EQ(section.max_height, 42);
    TABNOT_section_free_prefs(&section);

    CONTEXT_set_work_part(NULL_TAG);
    EXPECT_EQ(read().horiz_just, 0) << "no work part";
    section.max_height = 7;
    TABNOT_section_set_default_prefs(&section);  // nothing to store it in
}

}  // namespace
