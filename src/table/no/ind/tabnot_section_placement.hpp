#pragma once
// Where continuation sections stand: beside, above or below the section before them, or on the
// next drawing sheet, found by name or made.
#include <string>

#include "trivex/math.hpp"
#include "zentrak/tag.hpp"

namespace Orvik {
class TABNOT;
class TABNOT_section;
}  // namespace Orvik

// The place of section index (>= 1) relative to section index - 1. With newSection the section
// does not exist yet and the predecessor's border is counted twice. Origin and delta (the
// predecessor's origin minus the origin) are written; the answer is the sheet the section is to
// stand on, 0 when the predecessor lies on none or nothing can be placed.
Tag TABNOT_update_section_position(const Orvik::TABNOT* table, int index, bool newSection,
                                   Orvik::Math::Point3* origin, Orvik::Math::Point3* delta);
// status[i] for each of the count entries: whether section i stands where automatic placement
// put it; status[0] and entries beyond the sections are false.
void TABNOT_determine_section_position_update_status(const Orvik::TABNOT* table, bool* status,
                                                     int count);
// Re-places, in order, each section whose status is true; entries missing from the count of
// status entries count as false.
void TABNOT_update_section_position_full_update(Orvik::TABNOT* table, const bool* status,
                                                int count);
// The section is dependent in the sheet's own view only.
void TABNOT_put_section_on_drawing(Orvik::TABNOT_section* section, Tag drawing);
// Ties the section's origin to the previous section's side its overflow direction names; for
// the next-sheet direction nothing is tied.
void TABNOT_tie_section_origin(const Orvik::TABNOT* table, Orvik::TABNOT_section* previous,
                               Orvik::TABNOT_section* section);

// The name of the sheet after a sheet of this name: a trailing run of digits counts up in
// decimal keeping its width (SH09 SH10, SH99 SH100), a last letter other than Z or z steps to
// the next, after Z or z an A or a is appended, after anything else a 1.
std::string TABNOT_ask_next_sheet_name(const std::string& name);
// The sheet after this one in its part, made like it when there is none of that name; 0 when the
// sheet has no name. Errors of the making reach the caller after the displayed part is restored.
Tag TABNOT_find_or_create_next_sheet(Tag sheet);
