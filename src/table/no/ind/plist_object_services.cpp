// What the host asks of a parts list as an object: its states, its moves, display setters that
// reach its columns, deleted references, transfer, destruction, listing and validity check.
#include <string>

#include "grelwin/part_navigator.hpp"
#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/xfer.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view_dependency.hpp"
#include "molvane/view_member.hpp"
#include "orlith/info.hpp"
#include "peldrin/assembly.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_list.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/format.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/text.hpp"

namespace Orvik {

namespace {

constexpr int kCheckSeverity = 5;
constexpr int kDraftingEntityType = 25;
constexpr int kNoteSubtype = 1;

const char* YesNo(bool on) { return on ? "Yes" : "No"; }

// Type 3 and anything out of range fall to the default, so the listing has a text even for a value
// that the validity check would report.
const char* LeaderTypeText(int type) {
    switch (type) {
        case 0: return "Identification Symbol Leader/Plain";
        case 1: return "Identification Symbol Leader/All Around";
        case 2: return "Identification Symbol Leader/Without Stub";
        default: return "Identification Symbol Leader/Extension Line";
    }
}

const char* SymbolTypeText(int type) {
    switch (type) {
        case 1: return "Identification Symbol/Circle";
        case 2: return "Identification Symbol/Divided Circle";
        case 3: return "Identification Symbol/Down Triangle";
        case 4: return "Identification Symbol/Up Triangle";
        case 5: return "Identification Symbol/Square";
        case 6: return "Identification Symbol/Divided Square";
        // The plain hexagon has no text of its own; it is listed as the hexagon it draws.
        case 7: return "Identification Symbol/Hexagon";
        case 8: return "Identification Symbol/Divided Hexagon";
        case 9: return "Identification Symbol/Quadrant Circle";
        case 10: return "Identification Symbol/Rounded Box";
        default: return "Identification Symbol/Underline";
    }
}

const char* LdrMethodText(int method) {
    switch (method) {
        case 1: return "Strike Thru";
        case 2: return "Hidden";
        case 3: return "Removed";
        default: return "Ordinary";
    }
}

// A tag that resolves to no object counts as not being in another part. The transfer fixup and the
// validity check rely on this to pass over unset references without a test of their own.
bool InOtherPart(Tag object, Tag part) {
    const OM::Object* target = TAG_ask_pointer_of_tag(object);
    return target && target->GetOwningPart() != part;
}

// Builds a new list in the old order instead of erasing in place, so the caller can assign the
// result to the very list it was read from. Tags that resolve to no object are kept.
std::vector<Tag> InPart(const OM::RefVla& list, Tag part) {
    std::vector<Tag> kept;
    for (const Tag tag : list)
        if (!InOtherPart(tag, part)) kept.push_back(tag);
    return kept;
}

// The column's title: its cell in the last header row, else "(Column n)".
std::string ColumnTitle(const PLIST* plist, int column) {
    std::string title;
    if (const int headers = plist->ask_nm_header_rows(); headers > 0) {
        const TABNOT_row* last = plist->ask_ith_header_row(headers - 1);
        // A header row may hold fewer cells than there are columns; the bounds test keeps such a
        // column from reading past the row's end.
        if (const TABNOT_cell* cell =
                column < last->ask_nm_cells() ? last->ask_ith_cell(column) : nullptr) {
            const TEXT_owned_t shown(cell->ask_eval_string());
            title = TEXT_convert_to_utf8(shown.get());
        }
    }
    // A missing header row, a missing cell and a blank cell all end here. Columns count from 0 in
    // the code and from 1 in the text, so column 0 becomes "(Column 1)".
    if (title.empty()) title = "(Column " + std::to_string(column + 1) + ")";
    const TEXT_owned_t text(TEXT_create(title.c_str()));
    const TEXT_owned_t fixed(TABNOT_fixup_string(text.get()));
    return TEXT_convert_to_utf8(fixed.get());
}

}  // namespace

void PLIST::SetOutOfDateStatus(bool outOfDate) {
    // On layer zero the flag stays as it is, whichever way it is asked to change, and an unchanged
    // flag causes no refresh.
    if (outOfDate == m_outOfDate || RM_ask_display_data(this).layer == 0) return;
    store_m_outOfDate(outOfDate);
    // The flag is stored before these refreshes, so the navigator and the drawing can read the new
    // state. The drawing is found through the first section; a parts list without one, or whose
    // section is on no drawing, refreshes the navigator only.
    const Tag tag = GetTag();
    PN_refresh_for_objects(1, &tag);
    if (const TABNOT_section* first = ask_first_section())
        if (const Tag drawing = DWG_ask_drawing_of_object(first->GetTag()); drawing != NULL_TAG)
            DWG_update_status_display(drawing);
}

void PLIST::transform(const ES_transform_t& transform, bool move, TABNOT** copy) {
    // While every ID symbol follows the parts list, the symbols hold it in place.
    if (move && PLIST_update_symbols_with_plist_state_in_on()) {
        // Only moves are refused; a transform that does not move the parts list still reaches the
        // base class. The caller's pointer is cleared so that it does not read a copy that was not
        // made.
        if (copy) *copy = nullptr;
        return;
    }
    TABNOT::transform(transform, move, copy);
}

// The base setter changes the parts list itself, then the loop hands the same values to each
// column, overwriting any display a column had of its own. The colour, font and width setters
// below follow the same pattern, and a new display setter must do so too, or the columns keep
// their old look.
void PLIST::set_display_data(const RM_display_data_t& data) {
    TABNOT::set_display_data(data);
    for (int j = 0; j < ask_nm_cols(); ++j) ask_ith_col(j)->set_display_data(data);
}

void PLIST::set_color(int color) {
    TABNOT::set_color(color);
    for (int j = 0; j < ask_nm_cols(); ++j) ask_ith_col(j)->set_color(color);
}

void PLIST::set_line_font(int font) {
    TABNOT::set_line_font(font);
    for (int j = 0; j < ask_nm_cols(); ++j) ask_ith_col(j)->set_line_font(font);
}

void PLIST::set_line_width(int width) {
    TABNOT::set_line_width(width);
    for (int j = 0; j < ask_nm_cols(); ++j) ask_ith_col(j)->set_line_width(width);
}

// Says what becomes of this parts list when something it refers to is deleted. A member,
// subassembly or view simply drops out of its list, losing the old note asks for an update, and
// other attributes ask for nothing here.
int PLIST::implement_on_reference_deleted(OM::Object*, const OM::AttributeId& attribute) {
    if (attribute == selected_membersAttId || attribute == deselected_membersAttId ||
        attribute == selected_subassembliesAttId || attribute == deselected_subassembliesAttId ||
        attribute == viewsAttId)
        return OM::REFERENCE_ACTION_REMOVE_REFERENCE;
    if (attribute == pre_qj2_plist_noteAttId) return OM::REFERENCE_ACTION_UPDATE;
    return OM::REFERENCE_ACTION_NONE;
}

// Drops references that did not come along in a transfer. The validity check demands that the
// note, views and callout groups share the parts list's part.
void PLIST::implement_fixup_xfered_object() {
    const Tag part = GetOwningPart();
    if (InOtherPart(pre_qj2_plist_note, part)) store_pre_qj2_plist_note(NULL_TAG);
    assign_selected_members(InPart(selected_members, part));
    assign_deselected_members(InPart(deselected_members, part));
    assign_selected_subassemblies(InPart(selected_subassemblies, part));
    assign_deselected_subassemblies(InPart(deselected_subassemblies, part));
    // A copy is walked because remove_view changes the list. Views are judged by the transfer map
    // and not by owning part: one that the backward lookup does not find is removed.
    const std::vector<Tag> shown = views.ToVector();
    for (auto view = shown.rbegin(); view != shown.rend(); ++view)
        if (OM_lookup_in_bimap_backwards(XFER_ask_map(), *view) == NULL_TAG) remove_view(*view);
    set_length_m_calloutGroup(0);
}

void PLIST::implement_destroy() { PLIST_fire_callback_reason(PLIST_delete_reason, this); }

void PLIST::annotation_info(ANNOT_INFO_data_t* data) {
    TABNOT::annotation_info(data);
    constexpr int level = 3;
    // A label with an empty value serves as a heading or notice, and an empty label with a value
    // as a list entry, as for the column titles at the end.
    const auto line = [data](const char* label, const std::string& value) {
        ANNOT_INFO_add_info_string(data, level, label, value.c_str());
    };
    ANNOT_INFO_add_title(data, level, "Parts List Preferences");
    line("Type of Object used for Callout Symbol Leader:", LeaderTypeText(symbol_leader_type));
    line("Type of Object used for Callout Symbols:", SymbolTypeText(symbol_type));
    line("Create New Rows as Locked:", YesNo(create_new_rows_as_locked));
    line("Allow Manual Rows:", YesNo(m_allowManualRows));
    line("Initial Callout Field:", initial_callout_field);
    ANNOT_INFO_add_info_integer(data, level, "Callout Increment:", callout_increment);
    line("Main Symbol Text:", main_symbol_text);
    line("Reference Symbol Text:", ref_symbol_text);
    line("Characters to Skip:", characters_to_skip);
    line("Grow Direction:", grow_direction == 1 ? "Up" : "Down");
    line("Method to Show Locked and Deleted Rows:", LdrMethodText(ldr_method));
    line("Master Model:", YesNo(master_model));
    line("Top Level Only:", YesNo(top_level_only));
    line("Leaves Only:", YesNo(leaves_only));
    line("Automatic Update:", YesNo(auto_update));
    if (m_outOfDate) {
        line("Parts List is out of date with referenced objects.", "");
        ANNOT_INFO_add_blank_line(data);
    }
    line("Sort on Update:", YesNo(sort_on_update));
    line("Lock Parts List Setup:", YesNo(m_protected));
    ANNOT_INFO_add_blank_line(data);
    const auto count = [&](const char* label, const OM::RefVla& list) {
        ANNOT_INFO_add_info_integer(data, level, label, static_cast<int>(list.size()));
    };
    count("Number of manually selected members:", selected_members);
    count("Number of manually selected subassemblies:", selected_subassemblies);
    count("Number of manually deselected members:", deselected_members);
    count("Number of manually deselected subassemblies:", deselected_subassemblies);
    ANNOT_INFO_add_blank_line(data);
    line("This parts list has the following columns:", "");
    for (int j = 0; j < ask_nm_cols(); ++j) line("", ColumnTitle(this, j));
}

// Each broken rule is reported by itself and checking goes on, so one run can give several
// messages, including one for each bad member or view. Nothing is repaired here.
void PLIST::implement_check_validity() {
    const Tag part = GetOwningPart();
    // The checks follow references into other objects, which needs their data loaded; a partly
    // loaded part is not judged at all.
    if (part == NULL_TAG || !PART_is_part_fully_loaded(part)) return;
    const auto report = [this](const std::string& text) {
        OM_check_message_with_severity(this, kCheckSeverity, text.c_str());
    };
    const auto checkMembers = [&](const OM::RefVla& list, bool subassemblies, const char* text) {
        for (const Tag tag : list) {
            const OM::Object* member = TAG_ask_pointer_of_tag(tag);
            // A reference with no object, or with only a stub in its place, has no real class to
            // judge and passes.
            if (!member || OM_is_stub(member)) continue;
            // Subassemblies must be part occurrences or shadow occurrences, subclasses included;
            // plain members are left to the module's own test of member classes.
            const bool valid =
                subassemblies ? OM::IsSubClass(member->GetClassId(), OCC_part_occurrenceClassId) ||
                                    OM::IsSubClass(member->GetClassId(), OCC_shadow_part_occClassId)
                              : Table::PartsList::IsMemberClass(member);
            if (!valid) report(text);
        }
    };
    checkMembers(selected_members, false, "Selected members class type is not valid.");
    checkMembers(deselected_members, false, "Deselected members class type is not valid.");
    checkMembers(selected_subassemblies, true, "Selected subassemblies class type is not valid.");
    checkMembers(deselected_subassemblies, true,
                 "Deselected subassemblies class type is not valid.");
    for (const Tag view : views)
        if (InOtherPart(view, part)) report("Views must be in the same part as Parts List.");
    if (RM_ask_display_data(this).layer == 0 && !views.empty())
        report("If Parts List is on layer zero, views must be NULL.");
    // The note is optional: without one, both of its rules are skipped.
    if (const OM::Object* note = TAG_ask_pointer_of_tag(pre_qj2_plist_note)) {
        const RM_type_subtype_t type = RM_ask_type_and_subtype(note);
        if (type.type != kDraftingEntityType || type.subtype != kNoteSubtype)
            report(
                "Pre qj2 plist note must be of a drafting entity type, and draft note "
                "subtype.");
        if (note->GetOwningPart() != part)
            report("Pre qj2 plist note must be in the same part as Parts List.");
    }
    if (grow_direction != 1 && grow_direction != 2) report("Grow direction must be up or down.");
    if (ldr_method < 1 || ldr_method > 4)
        report(Text::FormatC("Ldr method(%u) must be between %u and %u.",
                             static_cast<unsigned>(ldr_method), 1u, 4u));
    if (callout_increment < 1) report("Callout increment must be greater than zero.");
    if (symbol_type > 11)
        report(Text::FormatC("Symbol type(%u) must be between %u and %u.",
                             static_cast<unsigned>(symbol_type), 0u, 11u));
    if (symbol_leader_type > 3)
        report(Text::FormatC("Symbol leader type(%u) must be between %u and %u.",
                             static_cast<unsigned>(symbol_leader_type), 0u, 3u));
    // View dependency belongs to the sections and not to the parts list. The report conversion
    // keeps to this by making only the section dependent in the note's views.
    if (ES_VDG_ask_first_view(GetTag()) != NULL_TAG)
        report("Parts list must not have view dependency.");
    if (ES_VDG_ask_display_bit(GetTag()))
        report("Parts list must not have view dependency bit set.");
    if (InOtherPart(configuration, part))
        report("Configuration occurance must be in the same part as parts list.");
    for (const Tag group : m_calloutGroup)
        if (InOtherPart(group, part))
            report("Callout object must be in the same part as parts list.");
}

}  // namespace Orvik
