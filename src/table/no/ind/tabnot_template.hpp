#pragma once
// Whole tables copied between parts, and template parts: part files holding a ready-made table.
#include <string>

#include "table/no/ind/TABNOT_class_ids.hpp"
#include "trivex/math.hpp"

namespace Orvik {
class TABNOT;
}

// A copy of the table in the owner's part, its references rebuilt there, dependent in the view
// of the source's first section (same part) or in the work view (another part), its fonts
// those of the target part.
Orvik::TABNOT* TABNOT_copy(Orvik::TABNOT* table, Tag owner);
// The copy's cell fonts (and its parts-list columns' fonts) by name in the target part's font
// table; each font mapped once.
void TABNOT_fixup_fonts(const Orvik::TABNOT* source, Orvik::TABNOT* copy);
// Where a template of that name is looked for: unchanged under the PDM manager; else in the
// folder KVEL_TABLE_TEMPLATES names ("." when unset) unless the name is absolute, a name on no
// drive taking the folder's drive or the current one, with ".prt" added.
std::string TABNOT_ask_template_file_name(const std::string& name);
// The template part of that name, loaded when it is not yet; 0 for the work part, a missing or
// unreadable file or an empty name. *loaded tells whether this call loaded it.
Tag TABNOT_load_table_part(const char* name, bool* loaded = nullptr);
// A copy of the template part's table of the type and subtype (on a non-zero layer unless any
// layer will do) with its first section only; null when the part has none. Only objects of the
// class (or a subclass; 0: any table) count.
Orvik::TABNOT* TABNOT_copy_object_from_template_part(Tag part, Tag owner, int type, int subtype,
                                                     bool anyLayer, ClassId cls = 0);
// A new table of the work part from the template part's table, its first section at the origin.
Orvik::TABNOT* TABNOT_create_from_template(Tag part, Tag owner, const Orvik::Math::Point3& origin);
// Saves a copy of the table as a new template part of that name; the part is unloaded on every
// path. True when the save reported no failure; the first failure's code goes to *status.
bool TABNOT_create_template_part(Orvik::TABNOT* table, const char* fileName, int* status);

namespace Orvik::Table::Note {
// Marks the locks of every plain table of the part as the template's.
void ProcessTemplateTables(Tag part);
}  // namespace Orvik::Table::Note
