/*
 * Checks that copying a cell or section preference record gives the destination its own texts,
 * releases the ones it held before and carries the plain fields over. The records own their texts
 * through raw pointers, so a test must free each record that still holds some when it ends. The
 * fixture enforces this by comparing the number of live texts before and after each test. Copies
 * are also made from records without texts and from a record onto itself, and freeing is repeated
 * on records already emptied.
 */
#include <string>

#include "host_fixture.hpp"
#include "table/no/ind/tabnot_prefs.hpp"

namespace {

namespace Note = Orvik::Table::Note;

class TablePrefsCopyTest : public HostTest {
protected:
    std::size_t m_liveTexts = 0;
    void SetUp() override {
        // The host is set up before the count is taken, and the count is compared before the host
        // is torn down, so texts belonging to the host itself do not disturb the balance.
        HostTest::SetUp();
        m_liveTexts = TEXT_ask_nm_live_texts();
    }
    void TearDown() override {
        EXPECT_EQ(TEXT_ask_nm_live_texts(), m_liveTexts) << "texts leaked or freed twice";
        HostTest::TearDown();
    }
};

std::string Utf8(const TEXT_s* text) { return TEXT_convert_to_utf8(text); }

// A record with every field away from its zero.
TABNOT_cell_prefs_t FilledCellPrefs(Orvik::OM::Object* spreadsheet) {
    // Fields not set below keep the values the record type gives itself, since no initializer is
    // written here.
    TABNOT_cell_prefs_t prefs;
    prefs.format = 5;
    prefs.precision = 2;
    prefs.is_a_formula = true;
    prefs.zero_display = TABNOT_ZERO_DISPLAY_EMPTY;
    prefs.text_font = 3;
    prefs.text_height = 0.18;
    prefs.is_vertical = true;
    prefs.ss_font_style_flag = true;
    prefs.text_color = 6;
    prefs.bottom_line_cfw[TABNOT_CFW_FONT] = TABNOT_FONT_DASHED;
    prefs.right_line_cfw[TABNOT_CFW_WIDTH] = TABNOT_WIDTH_HEAVY;
    prefs.nm_fit_methods = 2;
    prefs.fit_methods[0] = 3;
    prefs.fit_methods[1] = 8;
    prefs.referenced_spreadsheet = spreadsheet;
    prefs.ss_sheet = 1;
    prefs.ss_row = 4;
    prefs.ss_col = 7;
    // The four texts belong to the returned record. A plain struct assignment would share the
    // pointers, so the caller must free exactly one holder of them.
    prefs.prefix = TEXT_create("$");
    prefs.suffix = TEXT_create(" kg");
    prefs.formula_suffix = TEXT_create("+%f");
    prefs.url = TEXT_create("http://example.invalid/part");
    prefs.is_protected = true;
    prefs.border_location = Note::TableCellBorderLocationCenter;
    prefs.border_color = 11;
    prefs.border_font = TABNOT_FONT_PHANTOM;
    prefs.border_width = TABNOT_WIDTH_THIN;
    return prefs;
}

void ExpectCellTexts(const TABNOT_cell_prefs_t& prefs) {
    EXPECT_EQ(Utf8(prefs.prefix), "$");
    EXPECT_EQ(Utf8(prefs.suffix), " kg");
    EXPECT_EQ(Utf8(prefs.formula_suffix), "+%f");
    EXPECT_EQ(Utf8(prefs.url), "http://example.invalid/part");
}

TEST_F(TablePrefsCopyTest, CellCopyReplacesTextsAndCarriesEveryField) {
    // Only the pointer travels; it is never followed.
    int spreadsheetStandIn = 0;
    auto* spreadsheet = reinterpret_cast<Orvik::OM::Object*>(&spreadsheetStandIn);
    TABNOT_cell_prefs_t source = FilledCellPrefs(spreadsheet);
    TABNOT_cell_prefs_t destination;
    destination.prefix = TEXT_create("old prefix");
    destination.url = TEXT_create("old url");

    Note::CopyTabularNoteCellPrefs(&source, &destination);
    // Four texts in the source and four in the destination make 8. If the two old ones had not
    // been released, the count would be 10.
    EXPECT_EQ(TEXT_ask_nm_live_texts(), m_liveTexts + 8);  // the old texts are gone
    EXPECT_NE(destination.prefix, source.prefix);
    EXPECT_EQ(destination.format, 5);
    EXPECT_TRUE(destination.is_a_formula);
    EXPECT_EQ(destination.zero_display, TABNOT_ZERO_DISPLAY_EMPTY);
    EXPECT_TRUE(destination.ss_font_style_flag);
    EXPECT_EQ(destination.bottom_line_cfw[TABNOT_CFW_FONT], TABNOT_FONT_DASHED);
    EXPECT_EQ(destination.right_line_cfw[TABNOT_CFW_WIDTH], TABNOT_WIDTH_HEAVY);
    EXPECT_EQ(destination.nm_fit_methods, 2);
    EXPECT_EQ(destination.fit_methods[1], 8);
    EXPECT_EQ(destination.referenced_spreadsheet, spreadsheet);
    EXPECT_EQ(destination.ss_col, 7);
    EXPECT_TRUE(destination.is_protected);
    EXPECT_EQ(destination.border_location, Note::TableCellBorderLocationCenter);
    EXPECT_EQ(destination.border_color, 11);
    EXPECT_EQ(destination.border_font, TABNOT_FONT_PHANTOM);
    EXPECT_EQ(destination.border_width, TABNOT_WIDTH_THIN);

    // Separate copies: freeing the source leaves the destination's texts intact.
    TABNOT_cell_free_prefs(&source);
    // Freeing also nulls the pointers, which is what makes a second free of the same record
    // harmless.
    EXPECT_EQ(source.prefix, nullptr);
    EXPECT_EQ(source.url, nullptr);
    ExpectCellTexts(destination);
    TABNOT_cell_free_prefs(&destination);
}

TEST_F(TablePrefsCopyTest, CellCopyOfNullTextsClearsTheDestination) {
    TABNOT_cell_prefs_t source;
    TABNOT_cell_prefs_t destination = FilledCellPrefs(nullptr);
    // The source has no texts, so the copy must free the destination's four and null the pointers.
    // Neither record needs freeing afterwards, and a text merely dropped would show in the count
    // at teardown.
    Note::CopyTabularNoteCellPrefs(&source, &destination);
    EXPECT_EQ(destination.prefix, nullptr);
    EXPECT_EQ(destination.suffix, nullptr);
    EXPECT_EQ(destination.formula_suffix, nullptr);
    EXPECT_EQ(destination.url, nullptr);
    EXPECT_EQ(destination.border_color, 0);
}

TEST_F(TablePrefsCopyTest, CopyOntoItselfKeepsTheTexts) {
    TABNOT_cell_prefs_t cell = FilledCellPrefs(nullptr);
    // With source and destination the same, releasing the old texts before duplicating the new
    // ones would read freed memory, so the copy has to cope with equal pointers.
    Note::CopyTabularNoteCellPrefs(&cell, &cell);
    ExpectCellTexts(cell);
    EXPECT_EQ(cell.border_color, 11);
    TABNOT_cell_free_prefs(&cell);

    TABNOT_section_prefs_t section;
    section.max_height = 12.0;
    section.continuation_note = TEXT_create("CONTINUED");
    Note::CopyTabularNoteSectionPrefs(&section, &section);
    EXPECT_EQ(Utf8(section.continuation_note), "CONTINUED");
    EXPECT_EQ(section.max_height, 12.0);
    TABNOT_section_free_prefs(&section);
}

TEST_F(TablePrefsCopyTest, SectionCopyReplacesTheNote) {
    TABNOT_section_prefs_t source;
    source.header_location = TABNOT_HEADER_LOCATION_ABOVE;
    source.max_height = 8.5;
    source.overflow_direction = TABNOT_OVERFLOW_NEXT_SHEET;
    source.overflow_spacing = 0.5;
    source.attach_point = TABNOT_ATTACH_TOP_RIGHT;
    source.use_double_width_border = true;
    source.border_width = 0.1;
    source.display_continuation_note = Note::DisplayContinuationNoteAbove;
    source.continuation_note = TEXT_create("CONT.");
    TABNOT_section_prefs_t destination;
    // This text must be released by the first copy; the test holds no other pointer to it.
    destination.continuation_note = TEXT_create("old");

    Note::CopyTabularNoteSectionPrefs(&source, &destination);
    EXPECT_EQ(destination.header_location, TABNOT_HEADER_LOCATION_ABOVE);
    EXPECT_EQ(destination.max_height, 8.5);
    EXPECT_EQ(destination.overflow_direction, TABNOT_OVERFLOW_NEXT_SHEET);
    EXPECT_EQ(destination.overflow_spacing, 0.5);
    EXPECT_EQ(destination.attach_point, TABNOT_ATTACH_TOP_RIGHT);
    EXPECT_TRUE(destination.use_double_width_border);
    EXPECT_EQ(destination.border_width, 0.1);
    EXPECT_EQ(destination.display_continuation_note, Note::DisplayContinuationNoteAbove);
    TABNOT_section_free_prefs(&source);
    EXPECT_EQ(source.continuation_note, nullptr);
    EXPECT_EQ(Utf8(destination.continuation_note), "CONT.");

    // A source without a note leaves the destination without one.
    Note::CopyTabularNoteSectionPrefs(&source, &destination);
    EXPECT_EQ(destination.continuation_note, nullptr);
}

TEST_F(TablePrefsCopyTest, FreeingAZeroRecordOrTwiceIsHarmless) {
    TABNOT_cell_prefs_t cell = FilledCellPrefs(nullptr);
    TABNOT_cell_free_prefs(&cell);
    TABNOT_cell_free_prefs(&cell);
    EXPECT_EQ(cell.format, 5);  // only the texts go
    // A section record that has not been filled has a null note, which the free function must
    // accept.
    TABNOT_section_prefs_t section;
    TABNOT_section_free_prefs(&section);
    EXPECT_EQ(section.continuation_note, nullptr);
}

}  // namespace
