#pragma once
#include <memory>
#include <string>
#include <vector>

#include "hostrel/builder.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "zentrak/property.hpp"

namespace Orvik::Table {

// A cell's look in automation form: enumerations as the automation values.
class TableCellStyleBuilder : public JAX_BASE_BUILDER {
#include "table/no/ind/tablecellstylebuilder_om.inc"

public:
    // From the first cell of the section's table, or the work part's defaults.
    void InitCreate(Tag part, Tag annotation);
    char* ask_journal_class_name() override;
    // 1175061 unless the count lies in 0..8 and the fit methods are 1..8, each once.
    int validate_nothrow() override;
    // Fields the builder does not hold stay as given; texts are new copies put in without
    // freeing what was there (only the formula suffix is replaced through its map).
    virtual void GetStyleData(TABNOT_cell_prefs_t* prefs);
    virtual void SetStyleData(const TABNOT_cell_prefs_t* prefs);
    virtual std::unique_ptr<Property::List> GetPropertyList();
    // Reads the properties of the value's list into the record by their exact names.
    virtual void GetPreferencesFromProperty(const Property::Value& value,
                                            TABNOT_cell_prefs_t* prefs);
};

}  // namespace Orvik::Table
