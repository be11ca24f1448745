// How a section draws itself: its border, rows, columns and cells in its plane, the marker of
// an empty section, the simplified drawing while it is dragged, and its continuation note.
#include "hostrel/entity.hpp"
#include "orlith/basic_note.hpp"
#include "orlith/display.hpp"
#include "orlith/retain.hpp"
#include "orlith/version.hpp"
#include "peldrin/occurrence.hpp"
#include "peldrin/occurrence_transform.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_geometry.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_line_codes.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"

namespace Orvik {

namespace {

// From this base version on, an occurrence draws in its own plane instead of the section's
// composed with the occurrence's placement.
constexpr int kOccurrenceOwnMatrixBaseVersion = 51;
constexpr double kEmptyMarkerSide = 0.0625;

bool IsPlainTable(const TABNOT* table) { return OM::IsExactClass(table, TABNOTClassId); }

// Answers false for a section without rows as well, so implement_render leaves such a section of a
// plain table undrawn, without even the empty marker.
bool HasShownRow(const TABNOT_section& section) {
    for (int i = 0; i < section.ask_nm_rows(); ++i) {
        const TABNOT_row* row = section.ask_ith_row(i);
        if (row && !row->IsBlanked()) return true;
    }
    return false;
}

std::array<int, 3> OwnCfw(const TABNOT_section& section) {
    const RM_display_data_t data = RM_ask_display_data(&section);
    return {data.color, data.font, data.width};
}

// Joins consecutive points, so count points give count - 1 lines: a closed rectangle needs five
// points with the first repeated at the end. The points are offsets from the normalized origin, as
// display_line expects.
void DrawPolyline(TABNOT_section& section, void* draftData, const double (*corners)[3], int count,
                  const int cfw[3], bool* drawn, Tag occurrence) {
    for (int i = 0; i + 1 < count; ++i)
        section.display_line(draftData, corners[i], corners[i + 1], cfw[0], cfw[1], cfw[2], drawn,
                             occurrence);
}

// Without rows or columns, or when no header line and no cell text would show.
bool LooksEmpty(const TABNOT_section& section) {
    // Goes through the row lines, then the column lines, then the cell texts, and stops at the
    // first thing that would show, so one visible header line settles the answer before any text
    // is evaluated. Blanked rows are looked at like the others.
    const int nmRows = section.ask_nm_rows();
    const int nmCols = section.ask_nm_cols();
    if (nmRows == 0 || nmCols == 0) return true;
    int display[3];
    for (int i = 0; i < nmRows; ++i) {
        section.ask_ith_row(i)->ask_header_line_display(display);
        // Element 1 of the display triple is the font; colour and width have no say in whether a
        // line shows.
        if (display[1] != TABNOT_LINE_FONT_INVISIBLE) return false;
    }
    for (int i = 0; i < nmCols; ++i) {
        section.ask_col_header_line_display(section.ask_ith_col(i), display);
        if (display[1] != TABNOT_LINE_FONT_INVISIBLE) return false;
    }
    for (int i = 0; i < nmRows; ++i) {
        const TABNOT_row* row = section.ask_ith_row(i);
        for (int j = 0; j < row->ask_nm_cells(); ++j) {
            const TABNOT_cell* cell = row->ask_ith_cell(j);
            if (!cell) continue;
            // The evaluated text is this loop's to free. The test result is taken first, so that
            // the text is released before either way out of the loop.
            TEXT_s* text = cell->ask_eval_string();
            const bool empty = TEXT_convert_to_utf8(text).empty();
            TEXT_free(text);
            if (!empty) return false;
        }
    }
    return true;
}

// A closed square hanging from the normalized origin: y is negative because rows run downwards in
// the plane.
void DrawEmptyMarker(TABNOT_section& section, void* draftData, const int cfw[3], bool* drawn,
                     Tag occurrence) {
    constexpr double a = kEmptyMarkerSide;
    const double corners[5][3] = {{0, 0, 0}, {0, -a, 0}, {a, -a, 0}, {a, 0, 0}, {0, 0, 0}};
    DrawPolyline(section, draftData, corners, 5, cfw, drawn, occurrence);
}

void DrawDoubleBorder(TABNOT_section& section, void* draftData, const int cfw[3], bool* drawn,
                      Tag occurrence) {
    const double d = section.att_border_width();
    const double h = section.ask_height();
    const double w = section.ask_width();
    const double corners[5][3] = {
        {-d, d, 0}, {-d, -(d + h), 0}, {d + w, -(d + h), 0}, {d + w, d, 0}, {-d, d, 0}};
    DrawPolyline(section, draftData, corners, 5, cfw, drawn, occurrence);
}

// A retained section draws with the part's retained pen.
std::array<int, 3> DrawingCfw(const TABNOT_section& section) {
    if (!section.is_retained()) return OwnCfw(section);
    const ANN_cfw_t retained = ANN_RETAIN_ask_gbl_cfw(section.GetOwningPart());
    return {retained.color, retained.font, retained.width};
}

// The plane the section draws in, for itself or for an occurrence of it.
TRIVEX_matrix_t DrawingMatrix(const TABNOT_section& section, Tag occurrence) {
    const TRIVEX_matrix_t own = section.ask_matrix();
    if (occurrence == NULL_TAG) return own;
    if (DRAFT_VERSION_ask_qj_base_version(section.ask_algorithm_version()) <
        kOccurrenceOwnMatrixBaseVersion) {
        // The occurrence places the section's points by its rotation R: the plane turns with
        // them, matrix x transpose(R).
        ES_transform_t plane;
        // A transform's rotation takes plane vectors to part space, the reverse of the section's
        // matrix, hence the transpose going in and again coming out. With an identity matrix and
        // an occurrence turned 90 degrees about z, R takes (1, 0, 0) to (0, 1, 0); the result's
        // first row is (0, 1, 0), so the plane's x runs along the part's y.
        plane.rotation = TRIVEX_transpose_matrix(own);
        const ES_transform_t composed =
            OCC_compose_transforms(plane, OCC_ask_transform_of_occurrence(occurrence));
        return TRIVEX_transpose_matrix(composed.rotation);
    }
    const auto* entity =
        dynamic_cast<const RM_displayable_entity*>(TAG_ask_pointer_of_tag(occurrence));
    // A tag that does not lead to a displayable entity has no matrix to read; the section's own
    // plane is used then.
    if (!entity) return own;
    const RM_matrix_values_t values = RM_ask_entity_matrix(entity);
    TRIVEX_matrix_t matrix{};
    for (int i = 0; i < 9; ++i) matrix.m[i] = values[static_cast<std::size_t>(i)];
    return matrix;
}

// Draws everything in one pushed plane: the empty marker if needed, the double border, then rows,
// columns and cells. The marker does not replace the rest; rows, columns and cells are still asked
// to draw after it.
void FullDrawing(TABNOT_section& section, void* draftData, Tag occurrence, bool* drawn) {
    const std::array<int, 3> cfw = DrawingCfw(section);
    ANN_DISP_set_cfw({cfw[0], cfw[1], cfw[2]}, draftData);
    TABNOT* table = section.ask_tabnote();
    if (!table || !table->should_display()) return;

    const TRIVEX_matrix_t matrix = DrawingMatrix(section, occurrence);
    try {
        // Transposed because the display needs the turn from the plane to part space. The object
        // must keep its name and its place inside the try block: it lives until all pieces are
        // drawn, and on an exception it is gone before the handler runs.
        const Annot::PushedRotation rotation(TRIVEX_transpose_matrix(matrix), draftData);
        if (LooksEmpty(section)) DrawEmptyMarker(section, draftData, cfw.data(), drawn, occurrence);
        if (section.att_use_double_width_border())
            DrawDoubleBorder(section, draftData, cfw.data(), drawn, occurrence);
        const int nmRows = section.ask_nm_rows();
        const int nmCols = section.ask_nm_cols();
        for (int i = 0; i < nmRows; ++i)
            section.ask_ith_row(i)->display(&section, draftData, matrix, matrix, cfw.data(), drawn,
                                            occurrence);
        for (int i = 0; i < nmCols; ++i)
            section.ask_ith_col(i)->display(&section, draftData, cfw.data(), drawn, occurrence);
        // Spans the whole cell loop. Being declared after the rotation, it ends before the
        // rotation is popped.
        const TABNOT_cell_drawing_pass drawingPass;
        for (int i = 0; i < nmRows; ++i) {
            const TABNOT_row* row = section.ask_ith_row(i);
            for (int j = 0; j < row->ask_nm_cells(); ++j) {
                // Empty cell slots are passed over.
                if (TABNOT_cell* cell = row->ask_ith_cell(j))
                    cell->display(draftData, matrix, matrix, cfw.data(), drawn, occurrence);
            }
        }
    } catch (...) {
        // The failure is passed on to the caller as a severe error that carries this place, never
        // swallowed; the drawing stops at the piece that failed.
        Error::Severe error = Error::Severe::Convert(std::current_exception());
        error.addLocation(__FILE__, __LINE__);
        error.Rethrow();
    }
}

// With the module setting at 1 a dragged section is drawn in full; otherwise only its border lines
// are drawn, in the section's own pen and without any cell text. No occurrence is passed on in
// either case.
void SimplifiedDrawing(TABNOT_section& section, void* draftData, bool* drawn) {
    // Both counts must be 0 to stop here; a section with rows but no columns, or the reverse, goes
    // on.
    if (section.ask_nm_rows() == 0 && section.ask_nm_cols() == 0) return;
    if (ANNOT_ask_module_root()->ask_setting(ANNOT_ROOT_FULL_DRAW_WHILE_DRAGGING) == 1) {
        FullDrawing(section, draftData, NULL_TAG, drawn);
        return;
    }
    const Annot::PushedRotation rotation(TRIVEX_transpose_matrix(section.ask_matrix()), draftData);
    // Owns the array that TABNOT_section_ask_border_lines allocates and frees it on leaving, also
    // when display_line throws.
    Memory::SmBlock<TABNOT_line_t> lines;
    const int count = TABNOT_section_ask_border_lines(&section, lines.Out());
    const std::array<int, 3> cfw = OwnCfw(section);
    for (int i = 0; i < count; ++i)
        section.display_line(draftData, lines[i].start, lines[i].end, cfw[0], cfw[1], cfw[2], drawn,
                             NULL_TAG);
    if (drawn) *drawn = true;
}

}  // namespace

void TABNOT_section::implement_render(void* annotationData, void* draftData, Tag occurrence,
                                      bool rubberBand, int rubberBandMethod, bool* drawn) {
    // The table's class decides two things: a section of exactly the plain class is skipped when
    // it has no row to show, and only such a section draws a continuation note. Subclasses go
    // straight to the drawing and never reach the note.
    TABNOT* table = ask_tabnote();
    const bool plain = IsPlainTable(table);
    if (plain && !HasShownRow(*this)) return;
    // A tag that is not an occurrence is treated as none, so the section then draws in its own
    // plane.
    const Tag drawnFor = OCC_is_occurrence(occurrence) ? occurrence : NULL_TAG;

    if (ask_in_rubberbanding())
        SimplifiedDrawing(*this, draftData, drawn);
    else
        FullDrawing(*this, draftData, drawnFor, drawn);

    // The note needs a following section: the last section of a table has nothing to continue and
    // draws none, even with the display switched on and a text set.
    if (plain && m_displayContinuationNote != 0 && !m_continuationNoteString.empty() &&
        ask_next()) {
        auto* note = dynamic_cast<ANNOT_annotation*>(TAG_ask_pointer_of_tag(GetContinuationNote()));
        if (note)
            note->render(annotationData, draftData, NULL_TAG, rubberBand, rubberBandMethod, drawn);
    }
}

void TABNOT_section::display_line(void* draftData, const double start[3], const double end[3],
                                  int color, int font, int width, bool* drawn, Tag occurrence) {
    // Leaves before the pen is set, so an invisible line does not disturb the pen in use.
    if (font == TABNOT_LINE_FONT_INVISIBLE) return;
    ANN_DISP_set_cfw({color, font, width}, draftData);
    // The normalized origin is taken into the plane so that the offsets can be added to it there;
    // the rotation pushed by the caller turns the sum back to part space. With an identity matrix
    // and the corner at (10, 20, 0), a start of (0, -3, 0) becomes (10, 17, 0).
    const Math::Point3 n = TRIVEX_apply_matrix(ask_matrix(), ask_normalized_origin());
    double p1[3] = {n.x + start[0], n.y + start[1], n.z + start[2]};
    double p2[3] = {n.x + end[0], n.y + end[1], n.z + end[2]};
    if (occurrence != NULL_TAG) {
        const ES_transform_t placement = OCC_ask_transform_of_occurrence(occurrence);
        ES__transform_point(placement, p1, p1);
        ES__transform_point(placement, p2, p2);
    }
    // The flag is only ever set, never cleared, so over many calls it tells whether at least one
    // line showed. The caller may pass null when it does not need to know.
    if (ANN_DISP_render_3d_line(p1, p2, draftData) == 1 && drawn) *drawn = true;
}

}  // namespace Orvik
