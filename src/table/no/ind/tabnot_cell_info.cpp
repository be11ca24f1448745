// The information listing of a cell.
#include "orlith/info.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_module.hpp"
#include "yarrowby/font.hpp"

namespace Orvik {

// Writes a cell's listing in order: what the base class reports, a blank line, the raw text
// followed by its evaluated form, then the preferences. Both texts stay in local holders while the
// UTF-8 taken from them is passed on.
void TABNOT_cell::annotation_info(ANNOT_INFO_data_t* data) {
    PMTEXT::annotation_info(data);
    ANNOT_INFO_add_blank_line(data);
    const TEXT_owned_t raw(ask_raw_string());
    const TEXT_owned_t eval(ask_eval_string());
    ANNOT_INFO_add_info_string(data, 3, "Cell Text", TEXT_ask_utf8(raw.get()));
    ANNOT_INFO_add_info_string(data, 3, "Evaluated Text", TEXT_ask_utf8(eval.get()));
    ANNOT_INFO_add_info_string(data, 3, "Cell Preferences", "");
    Table::Note::HeldCellPrefs prefs;
    ask_prefs(&prefs.record);
    TABNOT_cell_output_info(data, &prefs.record, ZTFONT_ask_fte_of_object(GetTag()));
}

}  // namespace Orvik
