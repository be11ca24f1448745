// The cell style builder: cell preferences in automation form.
#include "table/no/ind/table_cell_style_builder.hpp"

#include <algorithm>
#include <string_view>

#include "table/no/ind/table_builder_support.hpp"
#include "table/no/ind/table_enum_maps.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/memory.hpp"

namespace Orvik::Table {

using namespace Builder;
using Property::Value;

namespace {

// Limits a fit method count to the record's slots: -1 becomes 0, 9 becomes 8, and 0 to 8 stay.
// Each loop over the record's array takes its bound from here.
int Bounded(int count) { return std::clamp(count, 0, TABNOT_MAX_FIT_METHODS); }

}  // namespace

// Fills a new builder in two steps: a cell preference record is read from the first cell or the
// defaults, then SetStyleData turns it into the automation values. The annotation is used as a
// source and is not kept here.
void TableCellStyleBuilder::InitCreate(Tag part, Tag annotation) {
    init_object(part);
    Note::HeldCellPrefs prefs;
    const TABNOT_section* section = SectionOf(annotation);
    // SectionOf gives null for tag 0 and for an object that is no section, so both end at the
    // defaults below.
    const TABNOT_cell* first = section ? FirstCellOf(section->ask_tabnote()) : nullptr;
    // A table without rows or columns has no first cell: its builder starts from the defaults.
    if (first)
        first->ask_prefs(&prefs.record);
    else
        TABNOT_cell_ask_default_prefs(&prefs.record);
    SetStyleData(&prefs.record);
}

char* TableCellStyleBuilder::ask_journal_class_name() {
    return SM_string_copy("Annotations.TableCellStyleBuilder");
}

// Checks the raw count first, then builds a record as GetStyleData would hand it out and tests the
// fit methods in that. With methods 3, 1, 3 the third one finds its mark already set and is
// refused.
int TableCellStyleBuilder::validate_nothrow() {
    // Tested on the member itself, because GetStyleData clamps the count: 9 would arrive in the
    // record as 8 and go unnoticed.
    if (m_numberOfFitMethods < 0 || m_numberOfFitMethods > TABNOT_MAX_FIT_METHODS)
        return MESSAGE_VALUE_OUT_OF_RANGE;
    Note::HeldCellPrefs prefs;
    GetStyleData(&prefs.record);
    // One slot more than the highest method, so a method number serves as its own index and slot 0
    // stays unused.
    bool seen[TABNOT_MAX_FIT_METHODS + 1] = {};
    for (int i = 0; i < prefs.record.nm_fit_methods; ++i) {
        const int method = prefs.record.fit_methods[i];
        // The range tests stand before the lookup, so seen is indexed within its bounds. A slot
        // that GetStyleData filled with 0 for want of a stored method is refused here as well.
        if (method < 1 || method > TABNOT_MAX_FIT_METHODS || seen[method])
            return MESSAGE_VALUE_OUT_OF_RANGE;
        seen[method] = true;
    }
    return 0;
}

// Writes the builder's values into a record, turning automation enumerations into the table's
// through the maps. The record must be initialised beforehand: its formula suffix may be freed and
// its old fit method count is read.
void TableCellStyleBuilder::GetStyleData(TABNOT_cell_prefs_t* prefs) {
    prefs->format = JAX_TABLE_CELL_map_from_JA_format(
        static_cast<JA_TABLE_CELL_STYLE_BUILDER_format_type>(m_format));
    prefs->precision = m_precision;
    // One automation value becomes two justifications: alignment 6 gives horizontal 3 and vertical
    // 2.
    TABNOT_just_t horizontal{}, vertical{};
    JAX_TABLE_CELL_map_from_JA_text_alignment(
        static_cast<JA_TABLE_CELL_STYLE_BUILDER_text_alignment_type>(m_textAlignment), &horizontal,
        &vertical);
    prefs->horiz_just = horizontal;
    prefs->vert_just = vertical;
    prefs->zero_display = JAX_TABLE_CELL_map_from_JA_zero_display(
        static_cast<JA_TABLE_CELL_STYLE_BUILDER_zero_display_type>(m_zeroDisplay));
    prefs->border_location = JAX_TABLE_CELL_map_from_JA_border_location(
        static_cast<JA_TABLE_CELL_STYLE_BUILDER_border_location_type>(m_borderLocation));
    // Sets the formula flag and the suffix together. The map frees the suffix it replaces, so the
    // record must own that text.
    JAX_TABLE_CELL_map_from_JA_increment_value_and_is_percentage(
        m_incrementValue, m_incrementIsPercentage, m_isAFormula, prefs);
    prefs->prefix = NewText(UString(m_prefix));
    prefs->suffix = NewText(UString(m_suffix));
    prefs->url = NewText(UString(m_url));
    prefs->border_color = m_borderColor;
    prefs->border_font = m_borderFont;
    prefs->border_width = m_borderWidth;
    // The record holds eight slots: a count outside them (refused by validation) fills none
    // past the last.
    std::fill_n(prefs->fit_methods, Bounded(prefs->nm_fit_methods), 0);
    // The slots under the old count were zeroed above, so a shorter list leaves no stale methods:
    // going from 5 to 2 writes slots 0 and 1 and leaves 2 to 4 at zero.
    const int count = Bounded(m_numberOfFitMethods);
    prefs->nm_fit_methods = count;
    // The count and the stored array can differ in length. A slot without a stored method gets 0,
    // which validation refuses.
    for (int i = 0; i < count; ++i)
        prefs->fit_methods[i] = static_cast<std::size_t>(i) < m_fitMethods.size()
                                    ? m_fitMethods[static_cast<std::size_t>(i)]
                                    : 0;
}

// The reverse of GetStyleData, going through the setters. The record is only read; its texts are
// turned into strings, so it keeps ownership of them.
void TableCellStyleBuilder::SetStyleData(const TABNOT_cell_prefs_t* prefs) {
    SetFormat(JAX_TABLE_CELL_map_to_JA_format(prefs->format));
    SetPrecision(prefs->precision);
    SetTextAlignment(
        JAX_TABLE_CELL_map_to_JA_text_alignment(static_cast<TABNOT_just_t>(prefs->horiz_just),
                                                static_cast<TABNOT_just_t>(prefs->vert_just)));
    SetPrefix(FromText(prefs->prefix));
    SetSuffix(FromText(prefs->suffix));
    SetZeroDisplay(JAX_TABLE_CELL_map_to_JA_zero_display(
        static_cast<TABNOT_zero_display_t>(prefs->zero_display)));
    // These starting values count: for a cell that is no formula the map sets the formula flag
    // alone, and the builder then receives 0 and false.
    double increment = 0.0;
    bool isPercentage = false, isAFormula = false;
    JAX_TABLE_CELL_map_to_JA_increment_value_and_is_percentage(prefs, &increment, &isPercentage,
                                                               &isAFormula);
    SetIsAFormula(isAFormula);
    SetIncrementValue(increment);
    SetIncrementIsPercentage(isPercentage);
    SetUrl(FromText(prefs->url));
    SetBorderLocation(JAX_TABLE_CELL_map_to_JA_border_location(
        static_cast<Note::TableCellBorderLocation>(prefs->border_location)));
    SetBorderColor(prefs->border_color);
    SetBorderFont(prefs->border_font);
    SetBorderWidth(prefs->border_width);
    const int count = Bounded(prefs->nm_fit_methods);
    SetNumberOfFitMethods(count);
    // The array gets its length before the loop below writes to it by index.
    SetLengthFitMethods(count);
    for (int i = 0; i < count; ++i) SetFitMethods(i, prefs->fit_methods[i]);
}

// Lists the values as the builder holds them, enumerations in automation numbering. The order
// matters to GetPreferencesFromProperty, which reads the three formula entries as neighbours and
// needs the fit method count before the methods.
std::unique_ptr<Property::List> TableCellStyleBuilder::GetPropertyList() {
    auto list = std::make_unique<Property::List>();
    AddProperty(*list, this, "Format", Value::MakeInteger(m_format));
    AddProperty(*list, this, "Precision", Value::MakeInteger(m_precision));
    AddProperty(*list, this, "TextAlignment", Value::MakeInteger(m_textAlignment));
    AddProperty(*list, this, "Suffix", Value::MakeTextString(UString(m_suffix)));
    AddProperty(*list, this, "Prefix", Value::MakeTextString(UString(m_prefix)));
    AddProperty(*list, this, "ZeroDisplay", Value::MakeInteger(m_zeroDisplay));
    // Keep this entry and the next two together and in this order; the reader looks for them at
    // the two positions after this one.
    AddProperty(*list, this, "IsAFormula", Value::MakeLogical(m_isAFormula));
    AddProperty(*list, this, "IncrementValue", Value::MakeDouble(m_incrementValue));
    AddProperty(*list, this, "IncrementIsPercentage", Value::MakeLogical(m_incrementIsPercentage));
    AddProperty(*list, this, "Url", Value::MakeTextString(UString(m_url)));
    AddProperty(*list, this, "BorderLocation", Value::MakeInteger(m_borderLocation));
    AddProperty(*list, this, "BorderColor", Value::MakeInteger(m_borderColor));
    AddProperty(*list, this, "BorderFont", Value::MakeInteger(m_borderFont));
    AddProperty(*list, this, "BorderWidth", Value::MakeInteger(m_borderWidth));
    // The count goes out unclamped, while the vector below is cut to what is stored.
    AddProperty(*list, this, "NumFitMethods", Value::MakeInteger(m_numberOfFitMethods));
    // Bounded by the stored size so the iterator range stays inside the vector: a count of 5 with
    // three stored methods lists three, and a negative count lists none.
    const auto listed = static_cast<std::size_t>(
        std::clamp<int>(m_numberOfFitMethods, 0, static_cast<int>(m_fitMethods.size())));
    AddProperty(
        *list, this, "FitMethods",
        Value::MakeIntegerVector(std::vector<int>(
            m_fitMethods.begin(), m_fitMethods.begin() + static_cast<std::ptrdiff_t>(listed))));
    return list;
}

// Overlays a property list on a record: a field whose name does not occur keeps its value, and an
// unknown name is passed over. Entries are handled in list order, which matters for the formula
// and the fit methods.
void TableCellStyleBuilder::GetPreferencesFromProperty(const Property::Value& value,
                                                       TABNOT_cell_prefs_t* prefs) {
    const Property::List& list = value.GetList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Property::Property& property = list[i];
        const std::string_view name = property.name.utf8_str();
        const Value& v = property.value;
        if (name == "Format") {
            prefs->format = JAX_TABLE_CELL_map_from_JA_format(
                static_cast<JA_TABLE_CELL_STYLE_BUILDER_format_type>(v.GetInteger()));
        } else if (name == "ZeroDisplay") {
            prefs->zero_display = JAX_TABLE_CELL_map_from_JA_zero_display(
                static_cast<JA_TABLE_CELL_STYLE_BUILDER_zero_display_type>(v.GetInteger()));
        } else if (name == "BorderLocation") {
            prefs->border_location = JAX_TABLE_CELL_map_from_JA_border_location(
                static_cast<JA_TABLE_CELL_STYLE_BUILDER_border_location_type>(v.GetInteger()));
        } else if (name == "TextAlignment") {
            TABNOT_just_t horizontal{}, vertical{};
            JAX_TABLE_CELL_map_from_JA_text_alignment(
                static_cast<JA_TABLE_CELL_STYLE_BUILDER_text_alignment_type>(v.GetInteger()),
                &horizontal, &vertical);
            prefs->horiz_just = horizontal;
            prefs->vert_just = vertical;
        } else if (name == "Precision") {
            prefs->precision = v.GetInteger();
        } else if (name == "BorderColor") {
            prefs->border_color = v.GetInteger();
        } else if (name == "BorderFont") {
            prefs->border_font = v.GetInteger();
        } else if (name == "BorderWidth") {
            prefs->border_width = v.GetInteger();
        } else if (name == "NumFitMethods") {
            // A count the record's eight slots cannot hold is left out.
            if (const int count = v.GetInteger(); count >= 0 && count <= TABNOT_MAX_FIT_METHODS)
                prefs->nm_fit_methods = count;
        } else if (name == "Prefix") {
            // Frees the text it replaces, unlike GetStyleData, so the record must own its texts.
            ReplaceText(&prefs->prefix, v.GetTextString());
        } else if (name == "Suffix") {
            ReplaceText(&prefs->suffix, v.GetTextString());
        } else if (name == "Url") {
            ReplaceText(&prefs->url, v.GetTextString());
        } else if (name == "IsAFormula") {
            prefs->is_a_formula = v.GetLogical();
            // The size test keeps the two lookahead reads inside the list. Without both neighbours
            // the flag alone is taken and the suffix stays as it was.
            if (i + 2 < list.size() &&
                std::string_view(list[i + 1].name.utf8_str()) == "IncrementValue" &&
                std::string_view(list[i + 2].name.utf8_str()) == "IncrementIsPercentage") {
                // With the flag false this drops the suffix; with it true a nonzero increment is
                // written as a new one.
                JAX_TABLE_CELL_map_from_JA_increment_value_and_is_percentage(
                    list[i + 1].value.GetDouble(), list[i + 2].value.GetLogical(),
                    prefs->is_a_formula, prefs);
                // Skips the two entries just used; the loop's own step then moves on. In the list
                // built above, index 6 becomes 8 and the next entry read is Url at 9. Found
                // anywhere else, those two names match no branch.
                i += 2;
            }
        } else if (name == "FitMethods") {
            // The count comes from the record, so NumFitMethods has to stand earlier in the list
            // to take effect. With a count of 3 and methods 2 and 5 the slots become 2, 5, 0; a
            // longer vector is cut at the count.
            const int count = Bounded(prefs->nm_fit_methods);
            std::fill_n(prefs->fit_methods, count, 0);
            const std::vector<int>& methods = v.GetIntegerVector();
            const int copied = std::min(count, static_cast<int>(methods.size()));
            std::copy_n(methods.begin(), copied, prefs->fit_methods);
        }
    }
}

}  // namespace Orvik::Table
