// Upgrades of parts lists stored by earlier releases of the current class.
#include "table/no/ind/plist_upgrades.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/view.hpp"
#include "orlith/pmtext_resolve.hpp"
#include "oskaline/rtenv.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/plist_prefs.hpp"
#include "table/no/ind/plist_qty_col.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "zentrak/om_attribute.hpp"
#include "zentrak/om_link_list.hpp"
#include "zentrak/text.hpp"

namespace {

using Orvik::PLIST;
using Orvik::PLIST_col;
using Orvik::PLIST_row;
using Orvik::OM::AttributeId;
using Orvik::Table::PartsList::HeldColPrefs;

constexpr int kTableEntityType = 165;
constexpr int kPartsListSubtype = 11;
constexpr std::string_view kOldPartNameToken = "$=";
constexpr const char* kPartNameReference = "<W$=@$PART_NAME>";
constexpr std::string_view kQuantityToken = "$~Q";

// The whole text must match, so a longer text that merely contains the token is left alone. A null
// text matches nothing.
bool TextIs(const TEXT_s* text, std::string_view value) {
    return text && std::string_view(TEXT_ask_utf8(text)) == value;
}

// The parts lists of the work part, gathered before any is changed.
std::vector<PLIST*> WorkPartsLists() {
    // The list is complete before a conversion starts, so logging an entity for deletion cannot
    // disturb the cycle.
    std::vector<PLIST*> lists;
    RM_cycle_t cycle;
    RM_cycle_entities_by_type(CONTEXT_ask_work_part(), kTableEntityType, &cycle);
    Tag entity = NULL_TAG;
    while (RM_next_entity_of_type(&cycle, &entity) != 0)
        if (RM_ask_entity_subtype(entity) == kPartsListSubtype)
            if (auto* plist = dynamic_cast<PLIST*>(TAG_ask_pointer_of_tag(entity)))
                lists.push_back(plist);
    return lists;
}

// The next row is asked of the current one after visit returns, so visit must not remove the row
// it is given. Rows of other classes are skipped.
template <class Visit>
void ForEachBodyRow(const PLIST& plist, Visit visit) {
    for (Orvik::TABNOT_row* row = plist.ask_first_row(); row; row = row->ask_next())
        if (auto* plistRow = dynamic_cast<PLIST_row*>(row)) visit(*plistRow);
}

// Follows the same rule as the row walk: visit must leave the column in the table.
template <class Visit>
void ForEachColumn(const PLIST& plist, Visit visit) {
    for (Orvik::TABNOT_col* col = plist.ask_first_col(); col; col = col->ask_next())
        if (auto* plistCol = dynamic_cast<PLIST_col*>(col)) visit(*plistCol);
}

// The links of an optional link list in order; none when it is absent.
std::vector<Tag> Links(const Orvik::OM::Object& object, const AttributeId& id) {
    // Gives back a copy of the tags, so the caller can take the list apart afterwards.
    std::vector<Tag> links;
    if (!Orvik::OM::OM_is_opt_att_present(&object, id)) return links;
    links.reserve(static_cast<std::size_t>(Orvik::OM::OM_ask_link_count(&object, id)));
    int cursor = 0;
    Tag link = NULL_TAG;
    while (Orvik::OM::OM_next_link(&object, id, &cursor, &link)) links.push_back(link);
    return links;
}

// Empties the list before removing the attribute itself; an absent attribute is no error.
void RemoveOld(Orvik::OM::Object& object, const AttributeId& id) {
    if (!Orvik::OM::OM_is_opt_att_present(&object, id)) return;
    Orvik::OM::OM_remove_all_links(&object, id);
    Orvik::OM::OM_remove_opt_att(&object, id);
}

// The array takes the old list's count as its length and the kept links from position 0; fewer
// kept than linked shortens it to them.
void LinksToArray(Orvik::OM::Object& object, const AttributeId& old, const AttributeId& current,
                  bool (*keep)(Tag)) {
    // With three links of which one is refused, the length is set to 3, positions 0 and 1 are
    // filled, and the length is then cut to 2. An absent or empty old list gives length 0. A null
    // keep takes all links, and their order is preserved.
    const std::vector<Tag> links = Links(object, old);
    std::vector<Tag> kept;
    kept.reserve(links.size());
    for (Tag link : links)
        if (!keep || keep(link)) kept.push_back(link);
    OM_vset_array_length(&object, current, static_cast<int>(links.size()));
    if (!kept.empty())
        OM_set_pointers(object.GetTag(), current, 0, static_cast<int>(kept.size()), kept.data());
    if (kept.size() < links.size())
        OM_vset_array_length(&object, current, static_cast<int>(kept.size()));
    // Comes last, once the kept links stand in the new array.
    RemoveOld(object, old);
}

// Refuses tags without an object as well as objects of other classes, so neither reaches the new
// views array.
bool IsView(Tag link) {
    const Orvik::OM::Object* object = TAG_ask_pointer_of_tag(link);
    return object && Orvik::OM::IsSubClass(object->GetClassId(), Orvik::VIEW_baseClassId);
}

// Moves the symbols of each row and the views of the list into arrays, then replaces the old token
// in cells and in column defaults. Symbols are taken over unfiltered, views only if IsView accepts
// them.
void ConvertToQj3(PLIST& plist) {
    ForEachBodyRow(plist, [](PLIST_row& row) {
        LinksToArray(row, PLIST_row::obsolete_main_symbolsAttId, PLIST_row::main_symbolsAttId,
                     nullptr);
        LinksToArray(row, PLIST_row::obsolete_reference_symbolsAttId,
                     PLIST_row::reference_symbolsAttId, nullptr);
        const TEXT_owned_t replacement(TEXT_create(kPartNameReference));
        for (int i = 0; i < row.ask_nm_cells(); ++i) {
            Orvik::TABNOT_cell* cell = row.ask_ith_cell(i);
            if (!cell) continue;
            // The cell hands out a text that the caller must free, which the owner does at the end
            // of each turn.
            const TEXT_owned_t text(cell->ask_cell_text());
            if (TextIs(text.get(), kOldPartNameToken)) cell->set_cell_text(replacement.get());
        }
    });
    LinksToArray(plist, PLIST::obsolete_viewsAttId, PLIST::viewsAttId, &IsView);
    ForEachColumn(plist, [](PLIST_col& col) {
        HeldColPrefs prefs;
        col.ask_prefs(&prefs.record);
        if (!TextIs(prefs.record.default_text, kOldPartNameToken)) return;
        // The record's old text is freed before its pointer is overwritten, otherwise it would
        // leak. Columns with another default text have returned by now and are not written back.
        TEXT_free(prefs.record.default_text);
        prefs.record.default_text = TEXT_create(kPartNameReference);
        col.set_prefs(&prefs.record);
    });
}

// Relies on PLIST_convert_to_qj3 having run before, since that is the step that carries links from
// the old lists to the arrays.
void ConvertToQj4(PLIST& plist) {
    // Asked once for the whole list, as the layer is that of the parts list and not of a row.
    const bool layerZero = ES_ask_entity_layer(plist.GetTag()) == 0;
    ForEachBodyRow(plist, [&](PLIST_row& row) {
        // Dropped unread: what was not moved to the arrays before is given up.
        if (Orvik::OM::OM_is_opt_att_present(&row, PLIST_row::obsolete_main_symbolsAttId))
            Orvik::OM::OM_remove_opt_att(&row, PLIST_row::obsolete_main_symbolsAttId);
        if (Orvik::OM::OM_is_opt_att_present(&row, PLIST_row::obsolete_reference_symbolsAttId))
            Orvik::OM::OM_remove_opt_att(&row, PLIST_row::obsolete_reference_symbolsAttId);
        if (layerZero) row.remove_all_symbols(true, true);
    });
    if (Orvik::OM::OM_is_opt_att_present(&plist, PLIST::obsolete_viewsAttId))
        Orvik::OM::OM_remove_opt_att(&plist, PLIST::obsolete_viewsAttId);
}

// The text quantity cells of automatic rows take: the column's default text when it is the
// quantity token or an attribute reference, else none.
TEXT_s* AutomaticQuantityText(const TEXT_s* defaultText) {
    // Receives the attribute's title because the call needs a place for it; only the yes or no of
    // the call matters here. The caller owns the text returned.
    std::string title;
    if (TextIs(defaultText, kQuantityToken) ||
        (defaultText && PMTEXT_get_attribute_from_string(defaultText, &title)))
        return TEXT_create(TEXT_ask_utf8(defaultText));
    return nullptr;
}

// A list on layer 0 is only logged for deletion, and its cells are not touched. On other layers
// the quantity cells are reset and the list is marked out of date.
void ConvertToQj6(PLIST& plist) {
    if (ES_ask_entity_layer(plist.GetTag()) == 0) {
        UPDATE_log_entity_to_delete(plist.GetTag());
        return;
    }
    ForEachColumn(plist, [](PLIST_col& col) {
        if (!dynamic_cast<Orvik::PLIST_qty_col*>(&col)) return;
        HeldColPrefs prefs;
        col.ask_prefs(&prefs.record);
        // One text serves all cells of the column. It is null when the default is plain text such
        // as "Qty", and the cells of automatic rows are then given null.
        const TEXT_owned_t text(AutomaticQuantityText(prefs.record.default_text));
        for (int i = 0; i < col.ask_nm_cells(); ++i) {
            Orvik::TABNOT_cell* cell = col.ask_ith_cell(i);
            const auto* row = cell ? dynamic_cast<const PLIST_row*>(cell->ask_row()) : nullptr;
            // Manual rows keep the quantity they hold; cells whose row is not a PLIST_row are left
            // alone too.
            if (row && !row->is_manual()) cell->set_cell_text(text.get());
        }
    });
    // Set even if the list has no quantity column.
    plist.SetOutOfDateStatus(true);
}

// One rollback scope spans all lists, so a failure in the last one also takes back the changes to
// those before it.
template <class Convert>
void ForEachWorkPartsList(Convert convert) {
    const Orvik::OM::RollbackScope rollback;
    for (PLIST* plist : WorkPartsLists()) convert(*plist);
}

}  // namespace

void PLIST_convert_to_qj3() { ForEachWorkPartsList(&ConvertToQj3); }

void PLIST_convert_to_qj4() { ForEachWorkPartsList(&ConvertToQj4); }

void PLIST_convert_to_qj6() {
    // Returns before the rollback scope opens, so without the manager nothing is gathered or
    // changed.
    if (!RTENV_ask_ztmanager_active()) return;
    ForEachWorkPartsList([](PLIST& plist) {
        // Occurrences are passed over, so they are neither logged for deletion nor marked out of
        // date here.
        if (!OCC_is_occurrence(plist.GetTag())) ConvertToQj6(plist);
    });
}
