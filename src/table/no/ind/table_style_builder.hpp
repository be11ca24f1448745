#pragma once
#include <memory>

#include "orlith/glue_builder.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "zentrak/property.hpp"

namespace Orvik::Table {

class TabularNoteStyleBuilder;
class TableSectionStyleBuilder;
class TableCellStyleBuilder;

// A whole table's look: one tabular-note, one section and one cell style builder, moving the
// three preference records at once.
class TableStyleBuilder : public Annot::StyleBuilder {
#include "table/no/ind/tablestylebuilder_om.inc"

public:
    // Makes the sub-builders from the annotation (a section, or none) in the order tabular note,
    // section, cell.
    void InitCreate(Tag part, Tag annotation);
    char* ask_journal_class_name() override;
    // The first non-zero answer of the tabular-note, section and cell sub-builders.
    int validate_nothrow() override;
    // The work part's defaults, each part replaced by its sub-builder's record.
    virtual void GetTableStyleData(Note::AllPreferences* prefs);
    virtual void SetTableStyleData(const Note::AllPreferences* prefs);
    // "TabularNote", "Section" and "Cell", each holding its sub-builder's list.
    virtual std::unique_ptr<Property::List> GetTablePropertyList();
    // The work part's defaults, then what the value's "TabularNote", "Section" and "Cell" hold.
    virtual void GetTablePreferencesFromProperty(const Property::Value& value,
                                                 Note::AllPreferences* prefs);

    TabularNoteStyleBuilder* ask_tabular_note_style() const;
    TableSectionStyleBuilder* ask_section_style() const;
    TableCellStyleBuilder* ask_cell_style() const;
};

}  // namespace Orvik::Table

// Whether the table that the builder's style belongs to is locked: the tabular-note style of the
// last table style builder referring to the builder decides; false for none.
bool IsTabularNoteContentLockedFromBuilder(const Orvik::JAX_BASE_BUILDER* builder);
bool IsTabularNoteFormatLockedFromBuilder(const Orvik::JAX_BASE_BUILDER* builder);
