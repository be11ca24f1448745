// What the object manager asks of a parts-list row: deleted references, transfer, destruction
// and the validity check.
#include <string>

#include "calvoro/geometry.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/callout.hpp"
#include "orlith/id_symbol.hpp"
#include "peldrin/assembly.hpp"
#include "table/no/ind/group_symbol_data.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "yarrowby/group.hpp"
#include "zentrak/om_query.hpp"

namespace Orvik {

namespace {

// A tag with no object behind it answers false, so the validity check does not report it as lying
// in another part.
bool InOtherPart(Tag object, Tag part) {
    const OM::Object* target = TAG_ask_pointer_of_tag(object);
    return target && target->GetOwningPart() != part;
}

// The view a symbol stands for the row in. A symbol on a sheet names it by its association, or
// by its group data while grouped.
Tag ViewOfSymbol(Tag symbol) {
    const Tag view = ES_VDG_ask_first_view(symbol);
    if (view == NULL_TAG || DWG_ask_drawing_of_view(view) == NULL_TAG) return view;
    // The association wins over the group data. A symbol on a sheet with neither gives the null
    // tag.
    if (const std::vector<Tag> associated = ANNOT_ask_associated_views(symbol); !associated.empty())
        return associated.front();
    const Table::GroupSymbolData* data = Table::GroupSymbolData_ask(symbol);
    return data && data->GetIsSymbolInGroup() ? data->GetSymbolViewTag() : NULL_TAG;
}

}  // namespace

bool Table::PartsList::IsMemberClass(const OM::Object* object) {
    // Subclasses of these classes pass as well. An object of none of them can still pass by its
    // subtype, whatever its type.
    for (const ClassId cls :
         {OCC_part_occurrenceClassId, OCC_shadow_part_occClassId, OCC_entity_occurrenceClassId,
          POINTClassId, WireFrame::CurveClassId, GROUPClassId}) {
        if (OM::IsSubClass(object->GetClassId(), cls)) return true;
    }
    return RM_ask_type_and_subtype(object).subtype == 0;
}

// The attribute tells which of the row's references is going away, and the returned action tells
// the object manager what to do with it. Deleted members and symbols are dropped from their lists,
// a deleted parent takes the row out of the table, and other attributes get no action.
int PLIST_row::implement_on_reference_deleted(OM::Object* deleted,
                                              const OM::AttributeId& attribute) {
    if (attribute == membersAttId) {
        if (PLIST* plist = ask_plist()) TABNOT_log_with_object(plist, 0x4D5F, deleted);
        return OM::REFERENCE_ACTION_REMOVE_REFERENCE;
    }
    if (attribute == parentAttId) {
        if (PLIST* plist = ask_plist()) {
            // The members leave the parts list before the row does. ask_members returns a copy, so
            // the loop does not depend on the row's list staying unchanged meanwhile.
            for (const Tag member : ask_members()) plist->remove_member(member);
            plist->remove_row(this);
            TABNOT_log_for_edit_operation(plist);
            // Out of the table it would only keep linking its members.
            UPDATE_log_object_to_delete(GetTag());
        }
        return OM::REFERENCE_ACTION_UPDATE;
    }
    if (attribute == main_symbolsAttId || attribute == reference_symbolsAttId) {
        // Deleting a symbol is remembered as a wish for no symbol in that view. The view has to be
        // worked out here, from the deleted symbol itself, before the reference is dropped.
        add_unannotated_view(ViewOfSymbol(deleted->GetTag()));
        return OM::REFERENCE_ACTION_REMOVE_REFERENCE;
    }
    if (attribute == unannotated_viewsAttId) return OM::REFERENCE_ACTION_REMOVE_REFERENCE;
    return OM::REFERENCE_ACTION_NONE;
}

// A transferred row keeps neither its members nor its symbols; the rest of its state is not
// touched here.
void PLIST_row::implement_fixup_xfered_object() {
    if (!members.empty()) set_length_members(0);
    remove_all_symbols(true, true);
}

void PLIST_row::implement_destroy() {
    // Symbols the parts list made go with the row; hand-placed ones stay.
    for (const Tag symbol : ask_symbols(true, true))
        if (CALLOUT_ask_callout_of_annotation(symbol) != NULL_TAG)
            UPDATE_log_object_to_delete(symbol);
}

void PLIST_row::implement_check_validity() {
    const Tag part = GetOwningPart();
    // In a part that is not fully loaded the references cannot be judged, so nothing is checked.
    if (!PART_is_part_fully_loaded(part)) return;
    // A negative index is printed as unsigned: -1 shows as 4294967295.
    if (ask_local_index() < 0)
        check_message("Vla_local_index(%u) must be greater than or equal to zero.",
                      static_cast<unsigned>(ask_local_index()));
    for (const Tag member : members) {
        const OM::Object* object = TAG_ask_pointer_of_tag(member);
        // Members that are missing, stubs or the tombstone have no class worth testing and are
        // passed over, not reported.
        if (!object || OM_is_stub(object) || object == OM_ask_tombstone()) continue;
        if (!Table::PartsList::IsMemberClass(object))
            check_message("Members class type is not valid.");
    }
    // A row without a parent is valid. Otherwise the parent must be another row or a table, the
    // two kinds attach_to_parent is meant for.
    if (const OM::Object* up = ask_attached_parent();
        up && !dynamic_cast<const TABNOT_row*>(up) && !dynamic_cast<const TABNOT*>(up))
        check_message("Parent class type is not valid.");
    // A row on layer zero must have no symbols at all, so both lists are tested against this flag
    // further down.
    const bool layerZero = ES_ask_entity_layer(GetTag()) == 0;
    for (const Tag symbol : main_symbols) {
        if (InOtherPart(symbol, part))
            check_message("Main symbol must be in the same part as row.");
    }
    for (const Tag symbol : reference_symbols) {
        if (InOtherPart(symbol, part))
            check_message("Reference symbol must be in the same part as row.");
    }
    if (layerZero && !main_symbols.empty())
        check_message("If row is on layer zero, main symbol must be NULL.");
    if (layerZero && !reference_symbols.empty())
        check_message("If row is on layer zero, reference symbol must be NULL.");
    for (const Tag view : unannotated_views) {
        if (InOtherPart(view, part))
            check_message("Unannotated views must be in the same part as row.");
    }
}

}  // namespace Orvik
