// The tabular-note style builder: the table-wide preferences in automation form.
#include "table/no/ind/tabular_note_style_builder.hpp"

#include <string_view>

#include "table/no/ind/table_builder_support.hpp"
#include "table/no/ind/table_enum_maps.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/memory.hpp"

namespace Orvik::Table {

using namespace Builder;
using Property::Value;

// Fills the builder with starting values: those of the table that owns the annotation's section,
// or the defaults when the annotation gives no section or the section has no table. Both ways end
// in SetStyleData, so the values enter through the setters.
void TabularNoteStyleBuilder::InitCreate(Tag part, Tag annotation) {
    init_object(part);
    Note::TabularNotePreferences prefs{};
    const TABNOT_section* section = SectionOf(annotation);
    if (const TABNOT* table = section ? section->ask_tabnote() : nullptr)
        table->AskPreferences(&prefs);
    else
        Note::AskTabularNoteDefaultPrefs(&prefs);
    SetStyleData(&prefs);
}

char* TabularNoteStyleBuilder::ask_journal_class_name() {
    // A fresh copy is returned because the result is a plain writable pointer, which a literal
    // could not serve.
    return SM_string_copy("Annotations.TabularNoteStyleBuilder");
}

// Writes four fields and leaves the rest of the record alone, so the caller can lay the builder's
// values over a filled record. The row method is mapped because the two sides number it
// differently: automation 0 is table 1.
void TabularNoteStyleBuilder::GetStyleData(Note::TabularNotePreferences* prefs) {
    prefs->lock_contents = m_lockedTableContents;
    prefs->lock_format = m_lockedTableFormat;
    prefs->locked_deleted_row_method = JAX_TABULAR_NOTE_map_from_JA_show_locked_deleted_row_method(
        static_cast<JA_TABULAR_NOTE_STYLE_BUILDER_show_locked_deleted_row_method>(
            m_showLockedDeletedContent));
    prefs->automatic_update = m_automaticUpdate;
}

// The reverse of GetStyleData. The row method is mapped back, so table 1 becomes automation 0; a
// value outside 1 to 4 makes the map raise after the two locks have already been set.
void TabularNoteStyleBuilder::SetStyleData(const Note::TabularNotePreferences* prefs) {
    SetLockedTableContents(prefs->lock_contents);
    SetLockedTableFormat(prefs->lock_format);
    SetShowLockedDeletedContent(JAX_TABULAR_NOTE_map_to_JA_show_locked_deleted_row_method(
        static_cast<Note::LockedDeletedRowMethod>(prefs->locked_deleted_row_method)));
    SetAutomaticUpdate(prefs->automatic_update);
}

// The names must stay the same as those GetPreferencesFromProperty compares with, or a value
// written here would be passed over there. The row method goes out as its automation number, not
// the table's.
std::unique_ptr<Property::List> TabularNoteStyleBuilder::GetPropertyList() {
    auto list = std::make_unique<Property::List>();
    AddProperty(*list, this, "LockedTableFormat", Value::MakeLogical(m_lockedTableFormat));
    AddProperty(*list, this, "LockedTableContents", Value::MakeLogical(m_lockedTableContents));
    AddProperty(*list, this, "ShowLockedDeletedContent",
                Value::MakeInteger(m_showLockedDeletedContent));
    AddProperty(*list, this, "AutomaticUpdate", Value::MakeLogical(m_automaticUpdate));
    return list;
}

void TabularNoteStyleBuilder::GetPreferencesFromProperty(const Property::Value& value,
                                                         Note::TabularNotePreferences* prefs) {
    // Names that match none of the four are ignored, and fields without a property keep their
    // value, so a partial list changes only what it names. If a name occurs twice, the later one
    // wins.
    for (const Property::Property& property : value.GetList()) {
        const std::string_view name = property.name.utf8_str();
        if (name == "LockedTableFormat")
            prefs->lock_format = property.value.GetLogical();
        else if (name == "LockedTableContents")
            prefs->lock_contents = property.value.GetLogical();
        else if (name == "AutomaticUpdate")
            prefs->automatic_update = property.value.GetLogical();
        else if (name == "ShowLockedDeletedContent")
            prefs->locked_deleted_row_method =
                JAX_TABULAR_NOTE_map_from_JA_show_locked_deleted_row_method(
                    static_cast<JA_TABULAR_NOTE_STYLE_BUILDER_show_locked_deleted_row_method>(
                        property.value.GetInteger()));
    }
}

}  // namespace Orvik::Table
