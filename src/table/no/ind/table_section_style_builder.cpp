// The section style builder: section preferences in automation form.
#include "table/no/ind/table_section_style_builder.hpp"

#include <cmath>
#include <string_view>

#include "table/no/ind/table_builder_support.hpp"
#include "table/no/ind/table_enum_maps.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/memory.hpp"

namespace Orvik::Table {

using namespace Builder;
using Property::Value;

namespace {

// Holds a section's preferences as automation values and converts them to and from the table's own
// record. InitCreate loads them through SetStyleData, and GetStyleData writes them back with the
// enumerations mapped the other way. GetPropertyList and GetPreferencesFromProperty do the same
// exchange through named properties, so the names in those two must match. The second of them
// decodes straight into the caller's record and leaves the builder's members alone.
constexpr double kTolerance = 1e-10;

// There is no upper limit, and 0 is allowed. Rounding noise such as -5e-11 passes, while -0.5, NaN
// and infinity fail.
bool InRange(double length) { return std::isfinite(length) && length >= -kTolerance; }
// The section's minimum is 0: what validation lets through within the tolerance is stored as 0.
double NotNegative(double length) { return length < 0.0 && length >= -kTolerance ? 0.0 : length; }

}  // namespace

void TableSectionStyleBuilder::InitCreate(Tag part, Tag annotation) {
    init_object(part);
    Note::HeldSectionPrefs prefs;
    // An annotation that does not lead to a section, as when a new table is being made, falls back
    // to the defaults.
    if (const TABNOT_section* section = SectionOf(annotation))
        section->ask_prefs(&prefs.record);
    else
        TABNOT_section_ask_default_prefs(&prefs.record);
    // Going through SetStyleData applies the same enumeration mapping to a section's preferences
    // and to the defaults.
    SetStyleData(&prefs.record);
}

char* TableSectionStyleBuilder::ask_journal_class_name() {
    return SM_string_copy("Annotations.TableSectionStyleBuilder");
}

int TableSectionStyleBuilder::validate_nothrow() {
    Note::HeldSectionPrefs prefs;
    GetStyleData(&prefs.record);
    // The members are tested as they were entered, not the converted record, in which a tiny
    // negative length has already become 0.
    return InRange(m_maximumHeight) && InRange(m_continuationSpacing) ? 0
                                                                      : MESSAGE_VALUE_OUT_OF_RANGE;
}

void TableSectionStyleBuilder::GetStyleData(TABNOT_section_prefs_t* prefs) {
    // The members hold automation codes, which need not equal the table's own codes, so each
    // enumeration goes through its map instead of a plain cast.
    prefs->header_location = JAX_TABLE_SECTION_map_from_JA_header_location(
        static_cast<JA_TABLE_SECTION_STYLE_BUILDER_location_of_header>(m_headerLocation));
    prefs->overflow_direction = JAX_TABLE_SECTION_map_from_JA_continuation_property(
        static_cast<JA_TABLE_SECTION_STYLE_BUILDER_continuation_property_type>(
            m_continuationProperty));
    prefs->attach_point = JAX_TABLE_SECTION_map_from_JA_alignment_position(
        static_cast<JA_TABLE_SECTION_STYLE_BUILDER_alignment_position_type>(m_alignmentPosition));
    prefs->display_continuation_note = JAX_TABLE_SECTION_map_from_JA_display_continuation_note(
        static_cast<JA_TABLE_SECTION_STYLE_BUILDER_display_continuation_note_type>(
            m_displayContinuationNote));
    // A length of -5e-11 is stored as 0, while -0.5 goes through unchanged and is left for
    // validation to refuse.
    prefs->max_height = NotNegative(m_maximumHeight);
    prefs->overflow_spacing = NotNegative(m_continuationSpacing);
    prefs->use_double_width_border = m_doubleBorder;
    // The record's border_width is what automation calls BorderOffset. The same pairing holds in
    // the other three conversions, so a change here must be made in all of them.
    prefs->border_width = m_borderOffset;
    // The old pointer is overwritten, so a caller whose record already holds a note must free it
    // first, as TableStyleBuilder does. The new text then belongs to the record.
    prefs->continuation_note = NewText(UString(m_continuationNote));
}

void TableSectionStyleBuilder::SetStyleData(const TABNOT_section_prefs_t* prefs) {
    // Each mapping here is the inverse of the one in GetStyleData. A new enumeration value must be
    // added in both directions, or a section would not come back with the setting it was loaded
    // with.
    SetHeaderLocation(JAX_TABLE_SECTION_map_to_JA_header_location(
        static_cast<TABNOT_header_location_t>(prefs->header_location)));
    SetContinuationProperty(JAX_TABLE_SECTION_map_to_JA_continuation_property(
        static_cast<TABNOT_overflow_direction_t>(prefs->overflow_direction)));
    SetAlignmentPosition(JAX_TABLE_SECTION_map_to_JA_alignment_position(
        static_cast<TABNOT_attach_point_t>(prefs->attach_point)));
    SetDisplayContinuationNote(JAX_TABLE_SECTION_map_to_JA_display_continuation_note(
        static_cast<Note::DisplayContinuationNote>(prefs->display_continuation_note)));
    // Lengths are taken over unadjusted; the clamp to 0 is applied only on the way out, in
    // GetStyleData.
    SetMaximumHeight(prefs->max_height);
    SetContinuationSpacing(prefs->overflow_spacing);
    SetDoubleBorder(prefs->use_double_width_border);
    SetBorderOffset(prefs->border_width);
    SetContinuationNote(FromText(prefs->continuation_note));
}

std::unique_ptr<Property::List> TableSectionStyleBuilder::GetPropertyList() {
    auto list = std::make_unique<Property::List>();
    // Enumerations are listed with their automation codes, not the table's own;
    // GetPreferencesFromProperty maps them back when it reads the list.
    AddProperty(*list, this, "HeaderLocation", Value::MakeInteger(m_headerLocation));
    AddProperty(*list, this, "MaximumHeight", Value::MakeDouble(m_maximumHeight));
    AddProperty(*list, this, "ContinuationProperty", Value::MakeInteger(m_continuationProperty));
    AddProperty(*list, this, "ContinuationSpacing", Value::MakeDouble(m_continuationSpacing));
    AddProperty(*list, this, "AlignmentPosition", Value::MakeInteger(m_alignmentPosition));
    AddProperty(*list, this, "DoubleBorder", Value::MakeLogical(m_doubleBorder));
    AddProperty(*list, this, "BorderOffset", Value::MakeDouble(m_borderOffset));
    AddProperty(*list, this, "DisplayContinuationNote",
                Value::MakeInteger(m_displayContinuationNote));
    // The name ties the note to the branch in GetPreferencesFromProperty that reads it as a text
    // string; a different name would be skipped there without an error.
    AddProperty(*list, this, "ContinuationNote",
                Value::MakeTextString(UString(m_continuationNote)));
    return list;
}

void TableSectionStyleBuilder::GetPreferencesFromProperty(const Property::Value& value,
                                                          TABNOT_section_prefs_t* prefs) {
    // Only fields named in the list are written, so the caller must fill the record beforehand. A
    // list with just MaximumHeight changes that one field. Unknown names are skipped, and if a
    // name occurs twice the later value wins.
    for (const Property::Property& property : value.GetList()) {
        const std::string_view name = property.name.utf8_str();
        const Value& v = property.value;
        // Names are compared exactly, including upper and lower case. Lengths further down are
        // stored as given, without the tolerance clamp of GetStyleData. The note goes through
        // ReplaceText because the record may already hold a text, such as the default one.
        if (name == "HeaderLocation")
            prefs->header_location = JAX_TABLE_SECTION_map_from_JA_header_location(
                static_cast<JA_TABLE_SECTION_STYLE_BUILDER_location_of_header>(v.GetInteger()));
        else if (name == "ContinuationProperty")
            prefs->overflow_direction = JAX_TABLE_SECTION_map_from_JA_continuation_property(
                static_cast<JA_TABLE_SECTION_STYLE_BUILDER_continuation_property_type>(
                    v.GetInteger()));
        else if (name == "AlignmentPosition")
            prefs->attach_point = JAX_TABLE_SECTION_map_from_JA_alignment_position(
                static_cast<JA_TABLE_SECTION_STYLE_BUILDER_alignment_position_type>(
                    v.GetInteger()));
        else if (name == "DisplayContinuationNote")
            prefs->display_continuation_note =
                JAX_TABLE_SECTION_map_from_JA_display_continuation_note(
                    static_cast<JA_TABLE_SECTION_STYLE_BUILDER_display_continuation_note_type>(
                        v.GetInteger()));
        else if (name == "MaximumHeight")
            prefs->max_height = v.GetDouble();
        else if (name == "ContinuationSpacing")
            prefs->overflow_spacing = v.GetDouble();
        else if (name == "BorderOffset")
            prefs->border_width = v.GetDouble();
        else if (name == "DoubleBorder")
            prefs->use_double_width_border = v.GetLogical();
        else if (name == "ContinuationNote")
            ReplaceText(&prefs->continuation_note, v.GetTextString());
    }
}

}  // namespace Orvik::Table
