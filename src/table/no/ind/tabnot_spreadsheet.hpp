#pragma once
// Table-side spreadsheet services: private spreadsheets, loading a table's cells into one, and
// converting tables between plain and spreadsheet cells.
#include "zentrak/tag.hpp"

namespace Orvik {
class TABNOT;
namespace Halvex {
class IHalvexTabnot;
}
}  // namespace Orvik

// Asked for at each use; null when the spreadsheet library is not there.
Orvik::Halvex::IHalvexTabnot* TABNOT_ask_halvex();

// True for no spreadsheet, and for one whose user name begins with "TABNOT_SPREADSHEET".
bool TABNOT_is_a_private_ss(Tag spreadsheet);
inline constexpr const char* TABNOT_PRIVATE_SS_PREFIX = "TABNOT_SPREADSHEET";

// Set and read by the host; nothing in the library reads it.
void TABNOT_set_sprdsheet_modified(bool modified);
bool TABNOT_is_sprdsheet_modified();

// Puts every spreadsheet cell of the table that shows the private spreadsheet (or none yet, which
// then shows it) into the private spreadsheet the bridge opens. False without the bridge or when
// it did not open one. The bridge is closed on every path, with changes only after success; a
// failure changes no cell. The spreadsheet opened is handed out when asked for.
bool TABNOT_load_cells_into_private_ss(Orvik::TABNOT* table, Tag* spreadsheet = nullptr);

// Every body cell becomes a spreadsheet cell of the private spreadsheet at sheet 1, row index + 1,
// column index, keeping its text; the old cells are deleted. Nothing changes when loading fails.
void TABNOT_convert_to_spreadsheet_tabnote(Orvik::TABNOT* table);
// Every spreadsheet body cell becomes a plain cell keeping its text; the old cells are deleted,
// and so is the private spreadsheet they showed once no other cell shows it.
void TABNOT_convert_to_non_spreadsheet_tabnote(Orvik::TABNOT* table);

inline constexpr const char* TABNOT_MULTIPLE_PRIVATE_SS_NOTE =
    "Tabular note contains multiple private spreadsheets when it should only have one.";

namespace Orvik::Table::Note {

// Every plain table with a cell showing the spreadsheet is marked out of date; none is logged.
void LogTabularNotesReferencingSpreadsheet(Tag spreadsheet);

}  // namespace Orvik::Table::Note
