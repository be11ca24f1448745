// A first table: a part with a 3 x 4 table, texts set, updated, saved, loaded back and printed.
#include <iostream>

#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/update.hpp"
#include "table/no/ind/gridmark_init.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_format.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/om.hpp"

int main() {
    using namespace Orvik;
    GRIDMARK_init_ztufun();  // the library's start, as a host makes it: once, after load
    const Tag part = PART_create_part("first_table", PART_UNITS_MM);
    CONTEXT_set_work_part(part);
    Table::Note::HeldSectionPrefs prefs;
    TABNOT_section_ask_default_prefs(&prefs.record);
    // Rows 8 high, columns 30 wide, 3 rows, 4 columns, the top-left corner at (20, 200).
    const Table::TabularNoteData grid(8, 30, 3, 4, {20, 200, 0});
    TABNOT* table = TABNOTFactory::FromDataAndPreferences(part, &grid, &prefs.record);
    const char* texts[12] = {"Item", "Part",       "Qty", "Price",  // row by row
                             "1",    "Gear wheel", "2",   "1250",   //
                             "2",    "Nut M8",     "40",  "0.5"};
    for (int i = 0; i < 12; ++i) {
        TABNOT_cell* cell = table->ask_ith_row(i / 4)->ask_ith_cell(i % 4);
        TEXT_s* text = TEXT_create(texts[i]);
        cell->set_cell_text(text);
        TEXT_free(text);
        if (i > 4 && i % 4 == 3) {  // prices with thousands separators and two decimals
            Table::Note::HeldCellPrefs style;
            cell->ask_prefs(&style.record);
            style.record.format = TABNOT_FORMAT_COMMA;
            style.record.precision = 2;
            cell->set_prefs(&style.record);
        }
    }
    TABNOT_log_for_edit_operation(table);
    UPDATE_do_update();  // evaluates, formats and fits every cell

    PART_save(part, "first_table.prt");
    PART_unload(part);
    for (OM::Object* object : OM::OM_ask_objects_of_part(PART_load("first_table.prt")))
        if (auto* loaded = dynamic_cast<TABNOT*>(object))
            for (int i = 0; i < 12; ++i) {
                TEXT_s* shown = loaded->ask_ith_row(i / 4)->ask_ith_cell(i % 4)->ask_eval_string();
                std::cout << TEXT_convert_to_utf8(shown) << (i % 4 < 3 ? " | " : "\n");
                TEXT_free(shown);
            }
}
