#pragma once
#include <memory>
#include <string>

#include "hostrel/builder.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "zentrak/property.hpp"

namespace Orvik::Table {

// A section's look in automation form.
class TableSectionStyleBuilder : public JAX_BASE_BUILDER {
#include "table/no/ind/tablesectionstylebuilder_om.inc"

public:
    // From the section's own preferences, or the work part's defaults.
    void InitCreate(Tag part, Tag annotation);
    char* ask_journal_class_name() override;
    // 1175061 for a maximum height or spacing below -1e-10 or not finite.
    int validate_nothrow() override;
    // A maximum height or spacing within the tolerance below 0 is given as 0. The continuation
    // note is a new text put in without freeing what was there.
    virtual void GetStyleData(TABNOT_section_prefs_t* prefs);
    virtual void SetStyleData(const TABNOT_section_prefs_t* prefs);
    virtual std::unique_ptr<Property::List> GetPropertyList();
    virtual void GetPreferencesFromProperty(const Property::Value& value,
                                            TABNOT_section_prefs_t* prefs);
};

}  // namespace Orvik::Table
