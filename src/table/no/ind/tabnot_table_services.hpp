#pragma once
#include <unordered_set>

#include "table/no/ind/tabnot_creation_data.hpp"
#include "zentrak/tag.hpp"

struct TRELLWIN_selected_object_t;
struct TRELLWIN_snap_support_t;

namespace Orvik {
class TABNOT;
class TABNOT_row;
}  // namespace Orvik

namespace Orvik::Table::Note {

// The algorithm version of the table's first section; -1 for no table or one without sections.
int TabnotGetAlgorithmVersion(const TABNOT* table);

// Locks of a plain table (not a parts list) that is not a hole table; false for null.
bool IsTabularNoteContentLocked(const TABNOT* table);
bool IsTabularNoteFormatLocked(const TABNOT* table);
// Whether a user-defined object of class "HOLE_REPORT_TABLE_UDO" has the table as a top object.
bool IsHoleTable(const TABNOT* table);

// Whether every other body row and every header row of the row's table waits for deletion.
bool IsLastRowBeingDeleted(const TABNOT_row* row);
// The set is cleared, then holds every section of the section's table; its size (0 for a tag
// that is no section).
int GetAllTabNoteSectionsFromSingleTabNoteSection(Tag section, std::unordered_set<Tag>& sections);
// The table's UpdateSections, when the tag is a table.
void UpdateTableSections(Tag table, int count, const TableSectionData* data);

// Repairs of parametric cell texts, for example after a transfer between parts. Tags that are 0,
// dead or of another class are passed over.
void TabnotFixupCellAttributeReferences(int count, const Tag* tags);
void TabnotFixupPmtextReferences(int count, const Tag* tags);
void TabnotLogAutomaticTextReferences(int count, const Tag* tags);
// Every cell of the part whose text refers to an attribute or an expression, logged as an edit.
void LogParametricCellsInRmPart(Tag part);

// With *(bool*)data set: every corner point of every section of the root part goes.
void DeleteUnreferencedTablePoints(int reason, void* data, void* userData);
// The snap hook: the corners of a picked section as snap points (made once, all four or none).
void DeriveTableSnapPoints(const void* pick, const void* selection,
                           const TRELLWIN_selected_object_t* selected, int* count,
                           TRELLWIN_selected_object_t** derived,
                           const TRELLWIN_snap_support_t* support);

}  // namespace Orvik::Table::Note

// Information listings written to the listing window.
void TABNOT_info(Tag table);
void TABNOT_array_info(Tag array);
void TABNOT_cell_info(Tag cell);
void TabnotSectionInfo(Tag section);
