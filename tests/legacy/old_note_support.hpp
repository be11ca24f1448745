#pragma once
// Old tabular notes made in memory, as loading a part of the oldest releases leaves them.
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/tabnot_entity.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_pre_qj2_cell.hpp"
#include "table/no/ind/tabnot_xess_client_object.hpp"
#include "zentrak/om.hpp"
#include "zentrak/om_attribute.hpp"

namespace LegacyTest {

inline Orvik::TABNOT_xess_client_object* MakeClient(int format, int places, bool formula,
                                                    const char* eval = "") {
    auto* client = Orvik::TABNOT_xess_client_object::TaggedObjectFromTag(
        OM_create_object(Orvik::TABNOT_xess_client_objectClassId));
    client->set_format(format);
    client->set_eval_dec_places(places);
    client->set_is_a_formula(formula);
    client->store_eval_string(eval);
    return client;
}

inline Orvik::TABNOT_pre_qj2_cell* MakeCell(const char* text, Orvik::OM::Object* client = nullptr) {
    auto* cell = Orvik::TABNOT_pre_qj2_cell::TaggedObjectFromTag(
        OM_create_object(Orvik::TABNOT_pre_qj2_cellClassId));
    TEXT_s* raw = TEXT_create(text);
    OM_set_text(cell->GetTag(), Orvik::PMTEXT::pm_stringAttId, raw);
    TEXT_free(raw);
    if (client) cell->store_client_object(client->GetTag());
    cell->store_zt_font(1);
    cell->store_zt_text_height(3.5);
    return cell;
}

inline std::string TextOf(const Orvik::TABNOT_pre_qj2_cell* cell) {
    TEXT_s* raw = cell->ask_raw_string();
    std::string text = TEXT_convert_to_utf8(raw);
    TEXT_free(raw);
    return text;
}

// A note of rows x cols cells, row by row; a null entry leaves no cell there.
inline Orvik::TABNOT_entity* MakeNote(int rows, int cols, const std::vector<Tag>& cells) {
    auto* note =
        Orvik::TABNOT_entity::TaggedObjectFromTag(OM_create_object(Orvik::TABNOT_entityClassId));
    note->store_start_row(1);
    note->store_start_col(1);
    note->store_nm_rows(rows);
    note->store_nm_cols(cols);
    note->store_nm_alloc_rows(rows);
    note->store_nm_alloc_cols(cols);
    note->store_tabnote_range({-1, -1, -2, -2});
    note->store_title_cell({-3, -3});
    note->store_aspect_ratio(1.0);
    note->store_table_border_type(2);
    note->assign_cells(cells);
    for (int i = 0; i < rows; ++i) note->store_row_heights(i, 8.0);
    for (int j = 0; j < cols; ++j) note->store_col_widths(j, 30.0);
    return note;
}

// A work part with both modules started, as the host has it when it runs the upgrades.
class OldNoteTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
        PLIST_init_module();
        part = PART_create_part("old", 0);
        CONTEXT_set_work_part(part);
        Orvik::OM::OM_set_creation_part(part);
    }
    Tag part = NULL_TAG;
};

}  // namespace LegacyTest
