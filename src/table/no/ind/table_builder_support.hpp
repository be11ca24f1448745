#pragma once
#include "table/no/ind/tabnot_prefs.hpp"
#include "zentrak/property.hpp"
#include "zentrak/text.hpp"

namespace Orvik {
class TABNOT;
class TABNOT_cell;
class TABNOT_section;
class JAX_BASE_BUILDER;
}  // namespace Orvik

// What the table's builders share: the messages they answer, where they start from and how
// they list their values.
namespace Orvik::Table::Builder {

// Host messages: too few rows or columns; a value out of its range.
inline constexpr int MESSAGE_TOO_FEW_ROWS_OR_COLUMNS = 1175025;
inline constexpr int MESSAGE_VALUE_OUT_OF_RANGE = 1175061;
// Where the properties of a builder's list come from.
inline constexpr int PROPERTY_SOURCE_BUILDER = 4;

// The section the tag names, or null for 0 and for any other object.
TABNOT_section* SectionOf(Tag annotation);
// The first cell of the table's first row; null without a table, rows or cells.
TABNOT_cell* FirstCellOf(const TABNOT* table);

// The three records, their texts freed on every path out of the scope holding them.
struct HeldAllPreferences {
    Note::AllPreferences record{};
    HeldAllPreferences() = default;
    HeldAllPreferences(const HeldAllPreferences&) = delete;
    HeldAllPreferences& operator=(const HeldAllPreferences&) = delete;
    ~HeldAllPreferences() {
        TABNOT_section_free_prefs(&record.section_prefs);
        TABNOT_cell_free_prefs(&record.cell_prefs);
    }
};

// Appends a property of the builder: its own class, no display name, no callback.
void AddProperty(Property::List& list, const JAX_BASE_BUILDER* builder, const char* name,
                 Property::Value value);

// A new text of the string (an empty one for the empty string), owned by the caller.
TEXT_s* NewText(const UString& value);
// The builder's form of a record's text: empty for none.
UString FromText(const TEXT_s* text);
// Frees the record's text and puts a copy of the value in its place.
void ReplaceText(TEXT_s** slot, const UString& value);

}  // namespace Orvik::Table::Builder
