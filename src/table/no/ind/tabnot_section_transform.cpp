// Moving, turning and scaling sections and whole tables.
#include <cmath>

#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_section_placement.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"
#include "table/no/ind/tabnot_template.hpp"

namespace Orvik {

namespace {

constexpr double kScaleTolerance = 1e-10;

// A shadow stands for its parent: scaling either scales the parent's value.
const OM::Object* ScaledObject(const TABNOT_row* row) {
    const TABNOT_row* parent = row->ask_shadow_parent();
    return parent ? parent : row;
}

void ScaleTextHeight(TABNOT_cell* cell, double s, TABNOT_scaled_set_t* scaled) {
    auto* shadow = dynamic_cast<TABNOT_shadow_cell*>(cell);
    TABNOT_cell* parent = shadow ? shadow->ask_shadow_parent() : nullptr;
    TABNOT_cell* owner = parent ? parent : cell;
    if (scaled->insert(owner).second)
        owner->store_text_height(static_cast<float>(owner->att_text_height() * s));
    // The shadow keeps the copy of its parent's height it draws with.
    if (parent) cell->store_text_height(parent->att_text_height());
}

void Scale(TABNOT_section& section, double s, TABNOT_scaled_set_t* scaled) {
    for (int i = 0; i < section.ask_nm_rows(); ++i) {
        TABNOT_row* row = section.ask_ith_row(i);
        if (scaled->insert(ScaledObject(row)).second) row->set_height(row->ask_height() * s);
        for (int j = 0; j < row->ask_nm_cells(); ++j) {
            if (TABNOT_cell* cell = row->ask_ith_cell(j)) ScaleTextHeight(cell, s, scaled);
        }
    }
    if (const TABNOT* table = section.ask_tabnote()) {
        for (int i = 0; i < table->ask_nm_cols(); ++i) {
            TABNOT_col* col = table->ask_ith_col(i);
            if (scaled->insert(col).second) col->set_width(col->ask_width() * s);
        }
    }
    section.store_max_height(static_cast<float>(section.att_max_height() * s));
    section.store_overflow_spacing(static_cast<float>(section.att_overflow_spacing() * s));
}

}  // namespace

void TABNOT_section::transform(const ES_transform_t& transform) {
    TABNOT_scaled_set_t scaled;
    this->transform(transform, &scaled);
}

void TABNOT_section::transform(const ES_transform_t& transform, TABNOT_scaled_set_t* scaled) {
    const double s = std::fabs(transform.scale);
    if (std::fabs(s - 1.0) > kScaleTolerance) Scale(*this, s, scaled);

    // The plane turns with the part: its axes (the matrix's rows) go through the rotation.
    set_matrix(TRIVEX_multiply_matrices(ask_matrix(), TRIVEX_transpose_matrix(transform.rotation)));
    const Math::Point3 origin = ANNOT_annotation::ask_origin();
    const double before[3] = {origin.x, origin.y, origin.z};
    double after[3];
    ES__transform_point(transform, before, after);
    set_origin({after[0], after[1], after[2]});
}

void TABNOT::transform(const ES_transform_t& transform, bool move, TABNOT** copy) {
    if (copy) *copy = nullptr;
    if (move) {
        this->transform(transform);
        return;
    }
    const OM::RollbackScope rollback;
    TABNOT* made = nullptr;
    {
        // The copy's transfer resets the host's record of the move under way.
        const ES_transform_t saved = trnsf;
        struct Restore {
            const ES_transform_t& saved;
            ~Restore() { trnsf = saved; }
        } restore{saved};
        made = TABNOT_copy(this, GetOwningPart());
    }
    made->transform(transform);
    TABNOT_section* previous = made->ask_first_section();
    for (TABNOT_section* section = previous ? previous->ask_next() : nullptr; section;
         previous = section, section = section->ask_next())
        TABNOT_tie_section_origin(made, previous, section);
    if (copy) *copy = made;
}

void TABNOT::transform(const ES_transform_t& transform) {
    // One set for all sections: the columns and header rows they share scale once.
    TABNOT_scaled_set_t scaled;
    for (int i = 0; i < ask_nm_sections(); ++i) {
        if (TABNOT_section* section = ask_ith_section(i)) section->transform(transform, &scaled);
    }
}

}  // namespace Orvik
