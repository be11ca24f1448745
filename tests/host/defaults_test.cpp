/*
 * Checks two sources of default settings, one read through cdUIgetDefault and the other through
 * the PMAN calls. The first answers with a status and writes the value through a pointer, so a
 * caller can set its fallback beforehand and ignore an absent key. The second returns the value
 * itself and raises when the key is unknown or of another kind. Values set for a test live in the
 * session, and a reset takes both sources back to their starting state.
 */
#include <string>

#include "host_fixture.hpp"
#include "lusmere/pman.hpp"
#include "quimble/defaults.hpp"
#include "zentrak/error.hpp"

namespace {

using Orvik::Error::Exception;

class CustomerDefaultsTest : public HostTest {};

TEST_F(CustomerDefaultsTest, AbsentKeyLeavesOutputUntouched) {
    int integer = 7;
    double length = 2.5;
    std::string text = "kept";
    EXPECT_EQ(cdUIgetDefault("Drafting_tabnoteCellPrecision", CDUI_INTEGER, 0, &integer),
              CDUI_ABSENT);
    EXPECT_EQ(cdUIgetDefault("Drafting_tabnoteSectionMaxHeight", CDUI_LENGTH, 1, &length),
              CDUI_ABSENT);
    EXPECT_EQ(cdUIgetDefault("Drafting_draftTextFont", CDUI_STRING, 0, &text), CDUI_ABSENT);
    // A null key is treated as an absent one and does not raise.
    EXPECT_EQ(cdUIgetDefault(nullptr, CDUI_OPTION, 0, &integer), CDUI_ABSENT);
    EXPECT_EQ(integer, 7);
    EXPECT_EQ(length, 2.5);
    EXPECT_EQ(text, "kept");
}

TEST_F(CustomerDefaultsTest, FoundKeysAnswerHowTheyWereSet) {
    cdUI_set_default_for_test("Drafting_tabnoteCellPrecision", CDUI_INTEGER, 3);
    // The last argument marks the value as shipped. Reading it then answers CDUI_FOUND_SHIPPED
    // instead of CDUI_FOUND, with the value delivered in the same way.
    cdUI_set_default_for_test("Drafting_tabnoteSectionHeaderLocation", CDUI_OPTION, 2, true);
    cdUI_set_default_for_test("Drafting_plistManualTextHighlightColor", CDUI_COLOR, 186);
    cdUI_set_default_for_test("Drafting_draftTextFont", "blockfont", true);

    int value = 0;
    EXPECT_EQ(cdUIgetDefault("Drafting_tabnoteCellPrecision", CDUI_INTEGER, 0, &value), CDUI_FOUND);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(cdUIgetDefault("Drafting_tabnoteSectionHeaderLocation", CDUI_OPTION, 0, &value),
              CDUI_FOUND_SHIPPED);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(cdUIgetDefault("Drafting_plistManualTextHighlightColor", CDUI_COLOR, 0, &value),
              CDUI_FOUND);
    EXPECT_EQ(value, 186);
    std::string font;
    EXPECT_EQ(cdUIgetDefault("Drafting_draftTextFont", CDUI_STRING, 0, &font), CDUI_FOUND_SHIPPED);
    EXPECT_EQ(font, "blockfont");

    // Nothing set above outlives the session: the key that answered 3 is absent again.
    Orvik::Host::ResetSession();
    EXPECT_EQ(cdUIgetDefault("Drafting_tabnoteCellPrecision", CDUI_INTEGER, 0, &value),
              CDUI_ABSENT);
}

TEST_F(CustomerDefaultsTest, LengthsAreReadPerUnitIndex) {
    cdUI_set_length_default_for_test("Drafting_tabnoteSectionMaxHeight", 1, 250.0);
    cdUI_set_length_default_for_test("Drafting_tabnoteSectionMaxHeight", 2, 10.0);
    // A start value that no stored length equals, so a read that wrote nothing would show.
    double height = -1.0;
    EXPECT_EQ(cdUIgetDefault("Drafting_tabnoteSectionMaxHeight", CDUI_LENGTH, 1, &height),
              CDUI_FOUND);
    EXPECT_EQ(height, 250.0);
    EXPECT_EQ(cdUIgetDefault("Drafting_tabnoteSectionMaxHeight", CDUI_LENGTH, 2, &height),
              CDUI_FOUND);
    EXPECT_EQ(height, 10.0);
    // Lengths are stored separately for each unit index. Index 0 was not set for this key, so it
    // is absent even though 1 and 2 are present, and the output keeps the 10.0 of the read before.
    EXPECT_EQ(cdUIgetDefault("Drafting_tabnoteSectionMaxHeight", CDUI_LENGTH, 0, &height),
              CDUI_ABSENT);
    EXPECT_EQ(height, 10.0);
}

// A key that exists but is read as the wrong kind raises instead of answering CDUI_ABSENT, so the
// mistake cannot pass for a missing setting.
TEST_F(CustomerDefaultsTest, MisreadsAreCallerFaults) {
    cdUI_set_default_for_test("Drafting_tabnoteCellFormat", CDUI_OPTION, 3);
    cdUI_set_length_default_for_test("Drafting_tabnoteSectionBorderWidth", 0, 1.0);
    int integer = 0;
    double length = 0.0;
    EXPECT_THROW(cdUIgetDefault("Drafting_tabnoteCellFormat", CDUI_INTEGER, 0, &integer),
                 Exception);
    // The output here is an int while a length is a double, so the kind has to be refused before
    // anything is written.
    EXPECT_THROW(cdUIgetDefault("Drafting_tabnoteCellFormat", CDUI_LENGTH, 0, &integer), Exception);
    // Index 3 and index -1 are out of range and raise, unlike a valid index with no value, which
    // is merely absent.
    EXPECT_THROW(cdUIgetDefault("Drafting_tabnoteSectionBorderWidth", CDUI_LENGTH, 3, &length),
                 Exception);
    EXPECT_THROW(cdUIgetDefault("Drafting_tabnoteSectionBorderWidth", CDUI_LENGTH, -1, &length),
                 Exception);
    EXPECT_EQ(integer, 0);
}

class ProductDefaultsTest : public HostTest {};

TEST_F(ProductDefaultsTest, BuiltInDefaults) {
    EXPECT_FALSE(PMAN_ask_logical("Drafting_tabnoteLockContents"));
    EXPECT_FALSE(PMAN_ask_logical("Drafting_tabnoteLockFormat"));
    EXPECT_EQ(PMAN_ask_int("Drafting_tabnoteShowLockedDeletedRowsMethod"), 1);
    EXPECT_TRUE(PMAN_ask_logical("Drafting_tabnoteAutoUpdate"));
    EXPECT_EQ(PMAN_ask_int("Drafting_tabnoteSectionDisplayContinuationNote"), 0);
    EXPECT_EQ(PMAN_ask_string("Drafting_tabnoteSectionContinuationNote"), "CONTINUED");
    EXPECT_EQ(PMAN_ask_int("Drafting_plistMasterModel"), 0);
    // This key has no built-in value; the next test uses it to show that an override alone can
    // make a key known.
    EXPECT_FALSE(PMAN_is_known_default("RTE_BomDetailLevel"));
}

TEST_F(ProductDefaultsTest, OverridesLastUntilReset) {
    PMAN_set_logical_for_test("Drafting_tabnoteAutoUpdate", false);
    PMAN_set_int_for_test("RTE_BomDetailLevel", 2);
    PMAN_set_string_for_test("Drafting_tabnoteSectionContinuationNote", "SEE NEXT");
    EXPECT_FALSE(PMAN_ask_logical("Drafting_tabnoteAutoUpdate"));
    EXPECT_TRUE(PMAN_is_known_default("RTE_BomDetailLevel"));
    EXPECT_EQ(PMAN_ask_int("RTE_BomDetailLevel"), 2);
    EXPECT_EQ(PMAN_ask_string("Drafting_tabnoteSectionContinuationNote"), "SEE NEXT");

    // The reset restores the built-in value where there is one and makes a key known only by its
    // override unknown again.
    Orvik::Host::ResetSession();
    EXPECT_TRUE(PMAN_ask_logical("Drafting_tabnoteAutoUpdate"));
    EXPECT_FALSE(PMAN_is_known_default("RTE_BomDetailLevel"));
    EXPECT_EQ(PMAN_ask_string("Drafting_tabnoteSectionContinuationNote"), "CONTINUED");
}

TEST_F(ProductDefaultsTest, UnknownKeyOrWrongKindRaises) {
    try {
        PMAN_ask_int("RTE_BomStockLength");
        // FAIL covers the case where no exception comes. The catch is needed because the error
        // code matters here, not just the type.
        FAIL() << "an unknown default was answered";
    } catch (const Exception& e) {
        EXPECT_EQ(e.askCode(), PMAN_ERR_UNKNOWN_DEFAULT);
    }
    // Both keys are known, one as a logical and the other as an integer, so it is the kind asked
    // for that is refused.
    EXPECT_THROW(PMAN_ask_int("Drafting_tabnoteAutoUpdate"), Exception);
    EXPECT_THROW(PMAN_ask_string("Drafting_tabnoteShowLockedDeletedRowsMethod"), Exception);
}

}  // namespace
