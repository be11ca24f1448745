#include "bench_tables.hpp"

#include <string>

#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "zentrak/session.hpp"

namespace Bench {

Orvik::TABNOT* MakeTable(int cells) {
    using namespace Orvik;
    Host::ResetSession();
    TABNOT_init_module();
    const Tag part = PART_create_part("bench", 0);
    CONTEXT_set_work_part(part);
    constexpr int kColumns = 10;
    const Table::TabularNoteData data(8.0, 30.0, cells / kColumns, kColumns, {0, 0, 0});
    TABNOT_section_prefs_t prefs{};
    prefs.attach_point = 1;
    prefs.overflow_direction = 2;
    prefs.max_height = 1e9f;
    TABNOT* table = TABNOTFactory::FromDataAndPreferences(part, &data, &prefs);
    static const char* const kWords[] = {"Bolt M6x20", "Washer", "Bracket, left", "Nut M6", "Cover plate"};
    for (int i = 0; i < table->ask_nm_rows(); ++i) {
        TABNOT_row* row = table->ask_ith_row(i);
        for (int j = 0; j < kColumns; ++j) {
            const std::string text = j % 3 == 0 ? std::to_string(i * 7 + j) + ".25"
                                   : j % 3 == 1 ? kWords[(i + j) % 5]
                                                : std::to_string((i % 97) * 13);
            TEXT_s* value = TEXT_create(text.c_str());
            row->ask_ith_cell(j)->set_cell_text_dont_notify(value);
            TEXT_free(value);
        }
    }
    UPDATE_do_update();
    return table;
}

}  // namespace Bench
