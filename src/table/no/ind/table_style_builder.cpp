// The table style builder and the lock tests of styled tables.
#include "table/no/ind/table_style_builder.hpp"

#include <string_view>

#include "table/no/ind/table_builder_support.hpp"
#include "table/no/ind/table_cell_style_builder.hpp"
#include "table/no/ind/table_section_style_builder.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabular_note_style_builder.hpp"
#include "zentrak/memory.hpp"

namespace Orvik::Table {

using Property::Value;

namespace {

// Joins three sub-builders, for the tabular note, the section and the cells, into one table style
// and passes each request on to them. InitCreate makes them and stores their tags; later calls
// look each one up again and skip any that is gone. Data leave as a combined preference record or
// as a nested property list, and both readers start from the defaults so that skipped parts still
// have values. The lock tests at the end go the other way, from a builder to the table styles that
// refer to it.
template <class T>
T* Linked(Tag tag) {
    return tag == NULL_TAG ? nullptr : dynamic_cast<T*>(TAG_ask_pointer_of_tag(tag));
}

}  // namespace

void TableStyleBuilder::InitCreate(Tag part, Tag annotation) {
    init_style_builder(part, annotation);
    // All three sub-builders get the same part and annotation, so the parts of the style describe
    // the same table.
    SetTabularNoteStyleBuilder(TabularNoteStyleBuilderFactory::Create(part, annotation)->GetTag());
    SetTableSectionStyleBuilder(
        TableSectionStyleBuilderFactory::Create(part, annotation)->GetTag());
    SetTableCellStyleBuilder(TableCellStyleBuilderFactory::Create(part, annotation)->GetTag());
}

char* TableStyleBuilder::ask_journal_class_name() {
    return SM_string_copy("Annotations.TableStyleBuilder");
}

TabularNoteStyleBuilder* TableStyleBuilder::ask_tabular_note_style() const {
    return Linked<TabularNoteStyleBuilder>(m_tabularNoteStyleBuilder);
}
TableSectionStyleBuilder* TableStyleBuilder::ask_section_style() const {
    return Linked<TableSectionStyleBuilder>(m_tableSectionStyleBuilder);
}
TableCellStyleBuilder* TableStyleBuilder::ask_cell_style() const {
    return Linked<TableCellStyleBuilder>(m_tableCellStyleBuilder);
}

int TableStyleBuilder::validate_nothrow() {
    // The first message that is not 0 ends the check, in the order tabular note, section, cell. If
    // section and cell both fail, the section's message is returned and the cell is not asked. A
    // missing sub-builder counts as passing.
    if (TabularNoteStyleBuilder* tabular = ask_tabular_note_style())
        if (const int message = tabular->validate_nothrow()) return message;
    if (TableSectionStyleBuilder* section = ask_section_style())
        if (const int message = section->validate_nothrow()) return message;
    if (TableCellStyleBuilder* cell = ask_cell_style())
        if (const int message = cell->validate_nothrow()) return message;
    return 0;
}

void TableStyleBuilder::GetTableStyleData(Note::AllPreferences* prefs) {
    // The defaults are asked for first, so a part whose sub-builder is missing still comes out
    // complete.
    Note::AskTabularNoteDefaultPrefs(&prefs->tabular_note_prefs);
    TABNOT_section_ask_default_prefs(&prefs->section_prefs);
    TABNOT_cell_ask_default_prefs(&prefs->cell_prefs);
    // The sub-builders put new texts in without freeing: the defaults' go first.
    if (TabularNoteStyleBuilder* tabular = ask_tabular_note_style())
        tabular->GetStyleData(&prefs->tabular_note_prefs);
    if (TableSectionStyleBuilder* section = ask_section_style()) {
        // The default texts are freed only when the sub-builder is there to replace them.
        // Otherwise they stay in the record and whoever holds it must free them. Freeing after
        // GetStyleData instead would destroy the new texts.
        TABNOT_section_free_prefs(&prefs->section_prefs);
        section->GetStyleData(&prefs->section_prefs);
    }
    if (TableCellStyleBuilder* cell = ask_cell_style()) {
        // The cell record follows the same order as the section's: release the default texts, then
        // let the sub-builder fill in its own.
        TABNOT_cell_free_prefs(&prefs->cell_prefs);
        cell->GetStyleData(&prefs->cell_prefs);
    }
}

void TableStyleBuilder::SetTableStyleData(const Note::AllPreferences* prefs) {
    // The reverse of GetTableStyleData: each sub-builder takes its own part of the record, and a
    // part without a sub-builder is dropped silently.
    if (TabularNoteStyleBuilder* tabular = ask_tabular_note_style())
        tabular->SetStyleData(&prefs->tabular_note_prefs);
    if (TableSectionStyleBuilder* section = ask_section_style())
        section->SetStyleData(&prefs->section_prefs);
    if (TableCellStyleBuilder* cell = ask_cell_style()) cell->SetStyleData(&prefs->cell_prefs);
}

std::unique_ptr<Property::List> TableStyleBuilder::GetTablePropertyList() {
    auto list = std::make_unique<Property::List>();
    // Each sub-builder's list becomes one nested entry, so equal property names in different parts
    // cannot clash. A missing sub-builder leaves its entry out. The three names are those
    // GetTablePreferencesFromProperty looks for.
    if (TabularNoteStyleBuilder* tabular = ask_tabular_note_style())
        Builder::AddProperty(*list, this, "TabularNote",
                             Value::MakeList(tabular->GetPropertyList()));
    if (TableSectionStyleBuilder* section = ask_section_style())
        Builder::AddProperty(*list, this, "Section", Value::MakeList(section->GetPropertyList()));
    if (TableCellStyleBuilder* cell = ask_cell_style())
        Builder::AddProperty(*list, this, "Cell", Value::MakeList(cell->GetPropertyList()));
    return list;
}

void TableStyleBuilder::GetTablePreferencesFromProperty(const Property::Value& value,
                                                        Note::AllPreferences* prefs) {
    // Nested lists may be partial, since the readers write only what they find. A list with only a
    // Section entry therefore gives default tabular note and cell preferences.
    Note::AskTabularNoteDefaultPrefs(&prefs->tabular_note_prefs);
    TABNOT_section_ask_default_prefs(&prefs->section_prefs);
    TABNOT_cell_ask_default_prefs(&prefs->cell_prefs);
    // The entries may come in any order. Unknown names are passed over.
    for (const Property::Property& property : value.GetList()) {
        const std::string_view name = property.name.utf8_str();
        if (name == "TabularNote") {
            if (TabularNoteStyleBuilder* tabular = ask_tabular_note_style())
                tabular->GetPreferencesFromProperty(property.value, &prefs->tabular_note_prefs);
        } else if (name == "Section") {
            // The sub-builder is needed here only to decode the list into the record. Without it
            // the entry is ignored and the section defaults stand.
            if (TableSectionStyleBuilder* section = ask_section_style())
                section->GetPreferencesFromProperty(property.value, &prefs->section_prefs);
        } else if (name == "Cell") {
            if (TableCellStyleBuilder* cell = ask_cell_style())
                cell->GetPreferencesFromProperty(property.value, &prefs->cell_prefs);
        }
    }
}

}  // namespace Orvik::Table

namespace {

// The answer of the last table style builder referring to the builder that has a tabular-note
// style; false when there is none.
template <class Read>
bool LockFromBuilder(const Orvik::JAX_BASE_BUILDER* builder, Read read) {
    if (!builder) return false;
    // False is also the answer when no table style refers to the builder, so a builder used on its
    // own counts as not locked.
    bool locked = false;
    // A sub-builder keeps no link to its table style here, so the style is found from the other
    // side, among the objects that refer to the builder's tag.
    for (Tag referrer : Orvik::OM::OM_ask_referrers(builder->GetTag())) {
        const Orvik::OM::Object* object = TAG_ask_pointer_of_tag(referrer);
        // The exact class test skips other kinds of referrer and is what makes the static_cast
        // below valid.
        if (!Orvik::OM::IsExactClass(object, Orvik::Table::TableStyleBuilderClassId)) continue;
        const auto* style = static_cast<const Orvik::Table::TableStyleBuilder*>(object);
        // The answer is overwritten, not combined: if a locked style comes first and an unlocked
        // one after it, the result is false. A style without a tabular note sub-builder leaves the
        // earlier answer in place.
        if (const Orvik::Table::TabularNoteStyleBuilder* tabular = style->ask_tabular_note_style())
            locked = read(*tabular);
    }
    return locked;
}

}  // namespace

// The lock setting is stored as a number, and every value but 0 counts as locked. A null builder
// gives false.
bool IsTabularNoteContentLockedFromBuilder(const Orvik::JAX_BASE_BUILDER* builder) {
    return LockFromBuilder(builder, [](const Orvik::Table::TabularNoteStyleBuilder& b) {
        return b.GetLockedTableContents() != 0;
    });
}

// Content and format locks are separate settings, so a table can have its format locked while its
// contents stay open to change. The search for the style is the same for both.
bool IsTabularNoteFormatLockedFromBuilder(const Orvik::JAX_BASE_BUILDER* builder) {
    return LockFromBuilder(builder, [](const Orvik::Table::TabularNoteStyleBuilder& b) {
        return b.GetLockedTableFormat() != 0;
    });
}
