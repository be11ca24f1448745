#pragma once
// Cell-module functions shared by commands and other modules: ordering corner cells, merging a
// set from a command, spreadsheet formulas as parametric text, complex texts, the information
// listing of cell preferences.
#include "table/no/ind/tabnot_prefs.hpp"
#include "zentrak/tag.hpp"
#include "zentrak/text.hpp"

namespace Orvik {
class TABNOT_cell;
}
struct ANNOT_INFO_data_t;

// The two cells become the top-left and bottom-right cells of the rectangle they span. Cells
// without a row or column, or of two tables, are left as they are.
void TABNOT_cell_order_cells(Orvik::TABNOT_cell** first, Orvik::TABNOT_cell** second);

// Answers of a merge command.
enum TABNOT_cell_merge_status_t : int {
    TABNOT_CELL_MERGE_OK = 0,
    TABNOT_CELL_MERGE_NOT_RECTANGLE = 1,
    TABNOT_CELL_MERGE_OTHER_SECTION = 2,
    TABNOT_CELL_MERGE_HEADER_MIX = 16,
    TABNOT_CELL_MERGE_FAILED = 32,
    TABNOT_CELL_MERGE_TOO_FEW = 64,
    TABNOT_CELL_MERGE_KEY_COLUMN = 128,
    TABNOT_CELL_MERGE_PARTS_LIST_KEY = 256,
};
// Merges the cells under the first that has text (else the first); on success the table is
// updated and displayed. A null entry or cells of two tables change nothing and answer 32.
int TABNOT_cell_merge_cells(Orvik::TABNOT_cell* const* cells, int count);

// "=EXPRVAL(\"name\")" as "<Xp.p@name>" (a name "a::b" as "\"a\"::b"),
// "=ZTATTR(\"object\",\"title\")" as "<Wobject@title>" (the object PART as none). A new text, or
// null for any other text and for a name, object or title that is not closed or holds "<", ">" or
// "@".
TEXT_s* TABNOT_cell_convert_ss_text_to_pmtext(const TEXT_s* text, int places);

// One reference alone, blanks aside, is never complex; otherwise only the numeric test makes a
// text complex: any character but digits and ".".
bool TABNOT_cell_is_string_complex(const TEXT_s* text, bool numericTest);

// The cell preferences as lines of an information listing, at level 3.
void TABNOT_cell_output_info(ANNOT_INFO_data_t* info, const TABNOT_cell_prefs_t* prefs,
                             Tag fontTable);
