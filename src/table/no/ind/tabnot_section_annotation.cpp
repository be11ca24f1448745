// What the annotation library and the journal ask of a section: leaders, selection, points,
// lettering, texts, what loads with it, and its identity.
#include <cmath>
#include <string>

#include "hostrel/part.hpp"
#include "kandor/naming_context.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_line_codes.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/tag_set.hpp"

namespace Orvik {

namespace {

// The record of ask_leader_infer_data.
struct LeaderInferData {
    // Kept as an offset, not a point, so that infer_leader_side can add it to whatever origin it
    // is given.
    double centre_offset[3];
    // A direction in part space, held as it was when the record was made; a later turn of the
    // section does not change it.
    double x_direction[3];
    double terminator[3];
};

Math::Point3 Midpoint(const double* a, const double* b) {
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

// Into the section's plane: matrix x point.
Math::Point3 IntoPlane(const TRIVEX_matrix_t& m, const Math::Point3& p) {
    // The matrix is stored row by row: m[0..2] is the plane's x axis in part space, m[3..5] its y
    // axis, m[6..8] its normal. Each plane coordinate is the dot product of the point with one
    // row.
    return {m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z, m.m[3] * p.x + m.m[4] * p.y + m.m[5] * p.z,
            m.m[6] * p.x + m.m[7] * p.y + m.m[8] * p.z};
}

// Parts lists are a later class of their own; a table of that class or a subclass is one.
bool IsPartsList(const TABNOT* table) {
    // The class is looked up by name at each call. While it is not registered the lookup gives
    // null and no table counts as a parts list.
    const OM::ClassInfo* partsList = OM::Registry::FindByName("Orvik::PLIST");
    return table && partsList && OM::IsSubClass(table->GetClassId(), partsList->id);
}

// Goes to the table's first row, not the section's, so every section of one table gives the same
// cell. Null without a table, a row or a cell in that row; the cell count is checked before index
// 0 is asked for.
const TABNOT_cell* FirstCellOfTable(const TABNOT_section& section) {
    const TABNOT* table = section.ask_tabnote();
    const TABNOT_row* row = table ? table->ask_ith_row(0) : nullptr;
    return row && row->ask_nm_cells() > 0 ? row->ask_ith_cell(0) : nullptr;
}

constexpr int kLayerZeroOccurrenceability = 2;
constexpr int kPartsListValidator = 24;
constexpr int kTableValidator = 36;

}  // namespace

Math::Point3 TABNOT_section::ask_saved_origin_delta() const {
    return {saved_origin_delta[0], saved_origin_delta[1], 0.0};
}

// The z of the delta is dropped; ask_saved_origin_delta gives it back as 0.
void TABNOT_section::set_saved_origin_delta(const Math::Point3& delta) {
    store_saved_origin_delta({delta.x, delta.y});
}

bool TABNOT_section::can_infer_leader_side() const { return GetNumLeaders() > 0 && !is_retained(); }

// Fills the record that infer_leader_side reads later, so the layout of LeaderInferData must stay
// the same for both. All three parts are in part space. The block is the caller's until it is
// handed to free_leader_infer_data.
void* TABNOT_section::ask_leader_infer_data() const {
    auto* data = static_cast<LeaderInferData*>(SM_alloc_persistent(sizeof(LeaderInferData)));
    const TRIVEX_matrix_t matrix = ask_matrix();
    const Math::Point3 origin = ask_origin();
    const Math::Point3 centre =
        ANNOT_translate_point(origin, ask_width() / 2, -ask_height() / 2, matrix);
    const Math::Point3 offset{centre.x - origin.x, centre.y - origin.y, centre.z - origin.z};
    // The matrix's first row is transpose(matrix) x (1, 0, 0), the plane's x axis seen in part
    // space.
    const Math::Point3 xAxis{matrix.m[0], matrix.m[1], matrix.m[2]};
    Math::Point3 sum{};
    const int count = GetNumLeaders();
    for (int i = 0; i < count; ++i) {
        const Math::Point3 end = ask_leader(i).terminator;
        sum = {sum.x + end.x, sum.y + end.y, sum.z + end.z};
    }
    // Without leaders the divisor is 1, which keeps the average at zero instead of dividing 0 by
    // 0. Two terminators at x 2 and 6 sum to 8 and average to 4.
    const double n = count > 0 ? count : 1;
    *data = {{offset.x, offset.y, offset.z},
             {xAxis.x, xAxis.y, xAxis.z},
             {sum.x / n, sum.y / n, sum.z / n}};
    return data;
}

// Takes the centre, the x direction and the average terminator into the section's present plane
// and looks at the sign of the terminator's distance from the centre along x. With an identity
// matrix, origin x 10 and offset x 2 the centre is at 12: a terminator at x 15 gives 3 and answer
// 2, one at x 9 gives -3 and answer 1.
int TABNOT_section::infer_leader_side(const Math::Point3& origin, const void* record) const {
    const auto* data = static_cast<const LeaderInferData*>(record);
    const TRIVEX_matrix_t matrix = ask_matrix();
    const Math::Point3 c =
        IntoPlane(matrix, {origin.x + data->centre_offset[0], origin.y + data->centre_offset[1],
                           origin.z + data->centre_offset[2]});
    const Math::Point3 x =
        IntoPlane(matrix, {data->x_direction[0], data->x_direction[1], data->x_direction[2]});
    const Math::Point3 end =
        IntoPlane(matrix, {data->terminator[0], data->terminator[1], data->terminator[2]});
    // Only the in-plane x and y count; a difference in depth does not change the side. A
    // terminator level with the centre gives 0 and so answer 2.
    const double dot = x.x * (end.x - c.x) + x.y * (end.y - c.y);
    return dot >= 0 ? 2 : 1;
}

void TABNOT_section::free_leader_infer_data(void* data) const { SM_free(data); }

// Each corner takes three doubles, so offsets 3 and 6 are the ends of the right edge, 0 and 9
// those of the left edge.
Math::Point3 TABNOT_section::ComputePlainLeaderAttachPoint(const ANNOT_leader_t& leader) const {
    double corners[12];
    TABNOT_section_ask_absolute_corners(this, corners);
    // Corners: top left, top right, bottom right, bottom left.
    return leader.stub_side != 0 ? Midpoint(corners + 3, corners + 6)
                                 : Midpoint(corners + 0, corners + 9);
}

int TABNOT_section::ask_in_selection_area(const ANNOT_selection_area_t& area) const {
    double corners[12];
    TABNOT_section_ask_absolute_corners(this, corners);
    for (int k = 0; k < 4; ++k) {
        // An answer of 0 leaves the question open and the next corner is tried; any other value is
        // returned at once, leaving the remaining corners untested.
        const int answer = ANNOT_SEL_test_point(area, corners + 3 * k);
        if (answer != 0) return answer;
    }
    return area.answer;
}

Math::Point3 TABNOT_section::ask_point_on_annotation(const Math::Point3& pick) const {
    const double size[2] = {ask_width(), ask_height()};
    // The box is given by its top-left corner, not by the stored origin, which names a different
    // corner when the attach point changes.
    return ANNOT_ask_point_on_box(size, ask_matrix(), ask_normalized_origin(), 0.0, pick);
}

// The base fills the whole record first, then the cell's values replace the fields set below. When
// the table has no first cell, the base's values stand.
void TABNOT_section::ask_text_preferences(ANN_GBL_lettering_t* lettering) const {
    ANNOT_annotation::ask_text_preferences(lettering);
    const TABNOT_cell* cell = FirstCellOfTable(*this);
    if (!cell) return;
    lettering->font = cell->att_text_font();
    lettering->color = cell->att_text_color();
    lettering->char_size = cell->att_text_height();
    lettering->aspect_ratio = cell->att_text_aspect_ratio();
    lettering->text_angle = cell->att_text_angle();
    lettering->char_space_factor = cell->att_char_space_factor();
    lettering->line_space_factor = cell->att_line_space_factor();
    // The cell holds its text density as a table line width code, which has to be mapped to the
    // annotation library's own before it is stored here.
    lettering->density = TABNOT_cell_map_cell_width_to_ann(cell->att_text_density(), this);
}

void TABNOT_section::set_line_arrow_preferences(const ANNOT_line_arrow_prefs_t& prefs) {
    // The change is made on a copy, so the caller's record keeps its stub length.
    ANNOT_line_arrow_prefs_t own = prefs;
    own.stub_length = 0.0;
    ANNOT_annotation::set_line_arrow_preferences(own);
}

void TABNOT_section::GetTextComponents(std::vector<ANNOT_text_component_t>* components) const {
    for (int i = 0; i < ask_nm_rows(); ++i) {
        const TABNOT_row* row = ask_ith_row(i);
        for (int j = 0; j < row->ask_nm_cells(); ++j) {
            const TABNOT_cell* cell = row->ask_ith_cell(j);
            // A row can have an empty cell slot; it is skipped and adds no component, so a
            // component's index need not match row and column.
            if (!cell) continue;
            Math::Point3 origin;
            cell->ask_origin(false, &origin);
            components->push_back({TEXT_owned_t(cell->ask_cell_text()), origin});
        }
    }
}

// The table's own tag goes in besides what the table itself adds to the set; a section without a
// table adds nothing beyond the base's references.
void TABNOT_section::ask_pmi_refs_to_load(OM::TagSet* refs) const {
    ANNOT_annotation::ask_pmi_refs_to_load(refs);
    if (const TABNOT* table = ask_tabnote()) {
        refs->Insert(table->GetTag());
        table->AskPmiRefsToLoad(refs);
    }
}

int TABNOT_section::GetAutotestValidator() const {
    // A section without a table takes the plain table's number, since IsPartsList answers false
    // for null.
    return IsPartsList(ask_tabnote()) ? kPartsListValidator : kTableValidator;
}

int TABNOT_section::ask_occurrenceability_type() {
    if (RM_ask_display_data(this).layer == 0) return kLayerZeroOccurrenceability;
    return ANNOT_annotation::ask_occurrenceability_type();
}

bool TABNOT_section::is_displayable_in_part_nav(Tag node) { return node == NULL_TAG; }

char* TABNOT_section::ask_journal_class_name() {
    return SM_string_copy("Annotations.TableSection");
}

JAM_naming_context_t* TABNOT_section::ask_sid_context() {
    return JAM_create_naming_context(PART_ask_part_of_object_p(this), ".Annotations.TableSections");
}

}  // namespace Orvik
