// The continuation note a section shows above or below itself while the table goes on in a
// further section.
#include "hostrel/condemn.hpp"
#include "hostrel/part.hpp"
#include "orlith/basic_note.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_line_codes.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"

// Builds and updates the note that says a table continues, placed just off a corner of the section
// and styled after the section's first cell. The note is created once, its tag is stored on the
// section, and later calls change that same note, so position, text and lettering follow the
// section. Line widths are numbered differently in cells and annotations, and a pair of mappings
// translates between them.
int TABNOT_cell_map_cell_width_to_ann(int cellWidth, const Orvik::TABNOT_section* section) {
    // A cell may defer its width to the entity; the section's display width then stands in and
    // goes through the same mapping.
    const int width =
        cellWidth == TABNOT_LINE_WIDTH_ENTITY ? RM_ask_display_data(section).width : cellWidth;
    switch (width) {
        case 1: return 2;
        case 2: return 3;
        default: return 1;
    }
}

// Reverses the mapping for the plain widths: 0, 1 and 2 become 1, 2 and 3 and come back. A width
// deferred to the entity returns as the number it resolved to, so the deferral is lost.
int TABNOT_cell_map_ann_width_to_cell(int annotationWidth) {
    switch (annotationWidth) {
        case 2: return 1;
        case 3: return 2;
        default: return 0;
    }
}

namespace Orvik {

namespace {

constexpr std::uint8_t kNoteBelow = 2;
constexpr int kAlignTopLeft = 1;
constexpr int kAlignBottomLeft = 7;

// The gap is in part units, so inch and millimetre parts each need their own number for a similar
// distance on paper; other units get 1.0.
double NoteGap(Tag part) {
    switch (PART_ask_units(part)) {
        case PART_UNITS_INCH: return 0.13;
        case PART_UNITS_MM: return 3.5;
        default: return 1.0;
    }
}

ANN_GBL_lettering_t NoteLettering(const TABNOT_section& section) {
    ANN_GBL_lettering_t lettering;
    // The preferences fill the whole structure first, so a section with no first row or cell still
    // gets complete lettering and the fields not set below keep their preference.
    ANN_GBL_ask_lettering_preferences(&lettering);
    const TABNOT_row* row = section.ask_first_row();
    const TABNOT_cell* cell = row ? row->ask_ith_cell(0) : nullptr;
    if (cell) {
        lettering.char_size = cell->att_text_height();
        lettering.aspect_ratio = cell->att_text_aspect_ratio();
        // A colour deferred to the entity has to be resolved here to the section's display colour,
        // since the note receives a plain colour.
        lettering.color = cell->att_text_color() == TABNOT_LINE_COLOR_ENTITY
                              ? RM_ask_display_data(&section).color
                              : cell->att_text_color();
        lettering.font = cell->att_text_font();
        lettering.density = TABNOT_cell_map_cell_width_to_ann(cell->att_text_density(), &section);
    }
    return lettering;
}

}  // namespace

// Whether the note should be shown at all is not tested: a setting other than kNoteBelow, zero
// included, places it above.
Tag TABNOT_section::ComputeContinuationNote() {
    double corners[12];
    TABNOT_section_ask_absolute_corners(this, corners);
    const TRIVEX_matrix_t matrix = ask_matrix();
    // The plane's y axis in part space is the matrix's second row.
    const Math::Point3 up{matrix.m[3], matrix.m[4], matrix.m[5]};
    const double gap = NoteGap(GetOwningPart());
    const bool below = m_displayContinuationNote == kNoteBelow;
    // Corners hold three doubles each, so index 9 is the fourth corner, used for a note below; the
    // first is used for one above. In an unrotated millimetre part a corner at (0, 0, 0) gives an
    // origin of (0, -3.5, 0) below or (0, 3.5, 0) above.
    const double* corner = below ? corners + 9 : corners;
    const Math::Point3 origin =
        Math::Point3{corner[0], corner[1], corner[2]} + up * (below ? -gap : gap);
    const std::string text = m_continuationNoteString;

    auto* note = dynamic_cast<Annot::BasicNote*>(TAG_ask_pointer_of_tag(att_m_continuationNote()));
    if (!note) {
        ANN_GBL_user_symbol_t symbols;
        ANN_GBL_ask_user_symbol_preferences(&symbols);
        note = Annot::BasicNoteFactory::FromText(GetTag(), {text}, symbols);
        // The tag is stored at once, so the next call finds this note and does not create a
        // second.
        store_m_continuationNote(note->GetTag());
        RM_condemn_entity(note->GetTag());
    }
    note->set_origin(origin);
    note->set_lettering(NoteLettering(*this));
    note->set_text({text});
    // The note grows away from the section: below, its top left sits at the origin and the text
    // hangs down; above, its bottom left does and the text rises.
    note->set_alignment_position(below ? kAlignTopLeft : kAlignBottomLeft);
    note->set_matrix(matrix);
    ANN_REGEN_regenerate_annotation(note->GetTag());
    return note->GetTag();
}

// Asking for the note also recomputes it, so this is not a plain read: it may create the note, and
// it regenerates it.
Tag TABNOT_section::GetContinuationNote() {
    ComputeContinuationNote();
    return att_m_continuationNote();
}

}  // namespace Orvik
