/*
 * Fills the section, cell and table-wide preference records from stored defaults. Each reader
 * resets its record and then sets the fields one by one, mostly through small typed helpers.
 * Section lengths share one unit index taken from the work part, and the font is resolved in that
 * part's font table, so the result depends on which part is current at the call. The cell reader
 * also takes text size and spacing from the lettering defaults and leaves the fit-method list to
 * its own parser.
 */
#include "table/no/ind/tabnot_customer_defaults.hpp"

#include <cstddef>
#include <string>

#include "hostrel/part.hpp"
#include "lusmere/pman.hpp"
#include "orlith/lettering.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/tabnot_fit_methods.hpp"
#include "yarrowby/font.hpp"

namespace {

constexpr std::size_t kMaxFontNameLength = 132;

void readOption(const char* key, int* field) { cdUIgetDefault(key, CDUI_OPTION, 0, field); }

// The local starts at 0, so a key that writes nothing reads as false, and so does an option other
// than 1.
bool readOptionIsOne(const char* key) {
    int value = 0;
    readOption(key, &value);
    return value == 1;
}

void readLength(const char* key, int unitIndex, double* field) {
    cdUIgetDefault(key, CDUI_LENGTH, unitIndex, field);
}

// Turns the configured font name into a number of the work part's font table. An absent key, an
// empty name or a lookup answering 0 falls back to the first valid font of any type.
int defaultTextFont() {
    const Tag fontTable = ZTFONT_ask_fte_tag_of_part(CONTEXT_ask_work_part());
    int font = 0;
    std::string name;
    if (cdUIgetDefault("Drafting_draftTextFont", CDUI_STRING, 0, &name) != CDUI_ABSENT &&
        !name.empty()) {
        if (name.size() > kMaxFontNameLength) name.resize(kMaxFontNameLength);
        font = ZTFONT_ask_font_number(name.c_str(), fontTable);
    }
    return font != 0 ? font : ZTFONT_ask_first_valid_font(fontTable, ZTFONT_ANY_TYPE);
}

}  // namespace

// The reset drops whatever pointer the record held, so a record that already carries a
// continuation note has to go through TABNOT_section_free_prefs before it is filled again.
void TABNOT_section_ask_customer_defaults(TABNOT_section_prefs_t* prefs) {
    *prefs = TABNOT_section_prefs_t{};
    const int unitIndex = Orvik::Table::Note::CustomerDefaultsLengthIndex();
    prefs->use_double_width_border = readOptionIsOne("Drafting_tabnoteSectionUseDoubleWidthBorder");
    readLength("Drafting_tabnoteSectionBorderWidth", unitIndex, &prefs->border_width);
    readOption("Drafting_tabnoteSectionHeaderLocation", &prefs->header_location);
    readLength("Drafting_tabnoteSectionMaxHeight", unitIndex, &prefs->max_height);
    readOption("Drafting_tabnoteSectionOverflowDirection", &prefs->overflow_direction);
    readLength("Drafting_tabnoteSectionOverflowSpacing", unitIndex, &prefs->overflow_spacing);
    readOption("Drafting_tabnoteSectionAttachPoint", &prefs->attach_point);
    prefs->display_continuation_note =
        PMAN_ask_int("Drafting_tabnoteSectionDisplayContinuationNote");
    // The temporary string lives until the end of this statement, so its characters are still
    // there while TEXT_create reads them.
    prefs->continuation_note =
        TEXT_create(PMAN_ask_string("Drafting_tabnoteSectionContinuationNote").c_str());
}

void TABNOT_cell_ask_customer_defaults(TABNOT_cell_prefs_t* prefs) {
    *prefs = TABNOT_cell_prefs_t{};
    readOption("Drafting_tabnoteCellFormat", &prefs->format);
    cdUIgetDefault("Drafting_tabnoteCellPrecision", CDUI_INTEGER, 0, &prefs->precision);
    prefs->is_a_formula = false;
    readOption("Drafting_tabnoteCellZeroDisplay", &prefs->zero_display);

    prefs->text_font = defaultTextFont();
    ANN_GBL_lettering_t lettering;
    ANN_GBL_ask_lettering_customer_defaults(&lettering);
    prefs->text_height = lettering.char_size;
    prefs->text_aspect_ratio = lettering.aspect_ratio;
    prefs->line_space_factor = lettering.line_space_factor;
    prefs->char_space_factor = lettering.char_space_factor;
    prefs->text_angle = lettering.text_angle;

    readOption("Drafting_tabnoteCellHorizJust", &prefs->horiz_just);
    readOption("Drafting_tabnoteCellVertJust", &prefs->vert_just);
    // The slant is unitless: it is kept under unit index 0 whatever the part's units.
    readLength("Drafting_tabnoteCellTextSlant", 0, &prefs->text_slant);
    prefs->is_vertical = readOptionIsOne("Drafting_tabnoteCellTextIsVertical");

    // From here to the line codes the values are fixed, with no key behind them: a default cell is
    // visible, not struck through, and leaves its text colour and density to the entity.
    prefs->strikethru = false;
    prefs->is_hidden = false;
    prefs->text_color = TABNOT_COLOR_OF_ENTITY;
    prefs->text_density = TABNOT_WIDTH_OF_ENTITY;
    for (int* line : {prefs->bottom_line_cfw, prefs->right_line_cfw}) {
        line[TABNOT_CFW_COLOR] = TABNOT_COLOR_OF_ENTITY;
        line[TABNOT_CFW_FONT] = TABNOT_FONT_OF_ENTITY;
        line[TABNOT_CFW_WIDTH] = TABNOT_WIDTH_OF_ENTITY;
    }

    // A key that is not set leaves this string empty, which the parser turns into a count of 0.
    std::string fitMethods;
    cdUIgetDefault("Drafting_tabnoteCellFitMethods", CDUI_STRING, 0, &fitMethods);
    TABNOT_cell_read_fit_methods(fitMethods.c_str(), prefs);
}

namespace Orvik::Table::Note {

void AskTabularNoteCustomerDefaults(TabularNotePreferences* prefs) {
    *prefs = TabularNotePreferences{};
    prefs->lock_contents = PMAN_ask_logical("Drafting_tabnoteLockContents");
    prefs->lock_format = PMAN_ask_logical("Drafting_tabnoteLockFormat");
    prefs->locked_deleted_row_method = PMAN_ask_int("Drafting_tabnoteShowLockedDeletedRowsMethod");
    prefs->automatic_update = PMAN_ask_logical("Drafting_tabnoteAutoUpdate");
}

int CustomerDefaultsLengthIndex() {
    const Tag part = CONTEXT_ask_work_part();
    if (part == NULL_TAG) return 0;
    switch (PART_ask_units(part)) {
        case PART_UNITS_INCH: return 2;
        case PART_UNITS_MM: return 1;
        default: return 0;
    }
}

}  // namespace Orvik::Table::Note
