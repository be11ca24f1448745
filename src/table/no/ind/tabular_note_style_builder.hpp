#pragma once
#include <memory>

#include "hostrel/builder.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "zentrak/property.hpp"

namespace Orvik::Table {

// A table's locks, locked/deleted-row method and automatic update in automation form.
class TabularNoteStyleBuilder : public JAX_BASE_BUILDER {
#include "table/no/ind/tabularnotestylebuilder_om.inc"

public:
    // From the section's table, or the work part's defaults.
    void InitCreate(Tag part, Tag annotation);
    char* ask_journal_class_name() override;
    int validate_nothrow() override { return 0; }
    virtual void GetStyleData(Note::TabularNotePreferences* prefs);
    virtual void SetStyleData(const Note::TabularNotePreferences* prefs);
    virtual std::unique_ptr<Property::List> GetPropertyList();
    virtual void GetPreferencesFromProperty(const Property::Value& value,
                                            Note::TabularNotePreferences* prefs);
};

}  // namespace Orvik::Table
