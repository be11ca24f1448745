/*
 * Small helpers the table's builders use to find a starting cell, list properties and convert
 * texts between host records and strings.
 */
#include "table/no/ind/table_builder_support.hpp"

#include "hostrel/builder.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"

namespace Orvik::Table::Builder {

TABNOT_section* SectionOf(Tag annotation) {
    if (annotation == NULL_TAG) return nullptr;
    // The cast gives null for an object of another class, so callers need one test.
    return dynamic_cast<TABNOT_section*>(TAG_ask_pointer_of_tag(annotation));
}

TABNOT_cell* FirstCellOf(const TABNOT* table) {
    if (!table || table->ask_nm_rows() == 0 || table->ask_nm_cols() == 0) return nullptr;
    // The row is tested again for itself, as it may be missing or hold no cells.
    const TABNOT_row* row = table->ask_first_row();
    return row && row->ask_nm_cells() > 0 ? row->ask_ith_cell(0) : nullptr;
}

void AddProperty(Property::List& list, const JAX_BASE_BUILDER* builder, const char* name,
                 Property::Value value) {
    list.Append(builder->GetTag(), builder->GetClassId(), name, UString(), std::move(value),
                PROPERTY_SOURCE_BUILDER, nullptr);
}

TEXT_s* NewText(const UString& value) { return value.ToText(); }
UString FromText(const TEXT_s* text) { return text ? UString(text) : UString(); }

void ReplaceText(TEXT_s** slot, const UString& value) {
    // Copied before the old text is freed, so a conversion that throws leaves the slot unchanged.
    TEXT_s* made = value.ToText();
    TEXT_free(*slot);
    *slot = made;
}

}  // namespace Orvik::Table::Builder
