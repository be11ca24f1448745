#pragma once
// Tables and sections keep the section preferences in attributes of the same names; one reading
// and one writing of the record serve both.
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "zentrak/om.hpp"

namespace Orvik::Table::Note {

template <class Holder>
void AskSectionPrefsOf(const Holder& holder, TABNOT_section_prefs_t* prefs) {
    *prefs = TABNOT_section_prefs_t{};
    prefs->header_location = holder.att_header_location();
    prefs->max_height = holder.att_max_height();
    prefs->overflow_direction = holder.att_overflow_direction();
    prefs->overflow_spacing = holder.att_overflow_spacing();
    prefs->attach_point = holder.att_attach_point();
    prefs->use_double_width_border = holder.att_use_double_width_border();
    prefs->border_width = holder.att_border_width();
    prefs->display_continuation_note = holder.att_m_displayContinuationNote();
    prefs->continuation_note = TEXT_create(holder.att_m_continuationNoteString().c_str());
}

// No record stores the work part's defaults. Every value is checked as it will be stored (after
// narrowing) before the first store, so a refused record changes nothing.
template <class Holder>
void StoreSectionPrefsOf(Holder& holder, const TABNOT_section_prefs_t* prefs) {
    const OM::RollbackScope rollback;
    HeldSectionPrefs defaults;
    if (!prefs) {
        TABNOT_section_ask_default_prefs(&defaults.record);
        prefs = &defaults.record;
    }
    const std::pair<const OM::AttributeId*, double> checked[] = {
        {&Holder::max_heightAttId, static_cast<float>(prefs->max_height)},
        {&Holder::overflow_spacingAttId, static_cast<float>(prefs->overflow_spacing)},
        {&Holder::border_widthAttId, static_cast<float>(prefs->border_width)},
        {&Holder::m_displayContinuationNoteAttId,
         static_cast<double>(prefs->display_continuation_note)},
    };
    for (const auto& [id, value] : checked)
        if (!holder.CheckAttributeValue(*id, value)) holder.ThrowAttributeOutOfRange(*id);
    // Byte fields would wrap when narrowed.
    const std::pair<const OM::AttributeId*, int> bytes[] = {
        {&Holder::overflow_directionAttId, prefs->overflow_direction},
        {&Holder::attach_pointAttId, prefs->attach_point},
    };
    for (const auto& [id, value] : bytes)
        if (value < 0 || value > 255) holder.ThrowAttributeOutOfRange(*id);

    holder.store_header_location(prefs->header_location);
    holder.store_max_height(static_cast<float>(prefs->max_height));
    holder.store_overflow_direction(static_cast<std::uint8_t>(prefs->overflow_direction));
    holder.store_overflow_spacing(static_cast<float>(prefs->overflow_spacing));
    holder.store_attach_point(static_cast<std::uint8_t>(prefs->attach_point));
    holder.store_use_double_width_border(prefs->use_double_width_border);
    holder.store_border_width(static_cast<float>(prefs->border_width));
    holder.store_m_displayContinuationNote(
        static_cast<std::uint8_t>(prefs->display_continuation_note));
    holder.store_m_continuationNoteString(TEXT_convert_to_utf8(prefs->continuation_note));
}

}  // namespace Orvik::Table::Note
