// ID symbols already on the drawing move to the parts-list row whose member their geometry
// belongs to.
#include <exception>
#include <span>

#include "hostrel/entity_type.hpp"
#include "molvane/drafting_curve.hpp"
#include "orlith/annotation_text.hpp"
#include "orlith/callout.hpp"
#include "orlith/id_symbol.hpp"
#include "orlith/retain.hpp"
#include "peldrin/assembly.hpp"
#include "peldrin/entity_occurrence.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/plist_symbols.hpp"
#include "table/no/ind/referrers_of_class.hpp"
#include "yarrowby/solid.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om_query.hpp"

namespace {

using Orvik::PLIST;
using Orvik::PLIST_row;

// The first row (in tag order) of this parts list that refers to the object, 0 for none: one
// reverse-index look-up. `known` is a row already known to be the parts list's (or 0), so that
// its table is not looked up again. Rows go by tag, so that none is read to find it.
Tag RowReferencing(PLIST* plist, Tag object, Tag known = NULL_TAG) {
    return Orvik::Table::LowestReferrerOfClass(object, Orvik::PLIST_rowClassId, [&](Tag referrer) {
        return referrer == known || PLIST_row::ask_plist_of(referrer) == plist;
    });
}

PLIST_row* RowOf(Tag row) { return static_cast<PLIST_row*>(TAG_ask_pointer_of_tag(row)); }

bool IsType(Tag object, int type, int subtype) {
    const RM_type_subtype_t pair = RM_ask_type_and_subtype(TAG_ask_pointer_of_tag(object));
    return pair.type == type && pair.subtype == subtype;
}

bool PrototypeIsStub(Tag occurrence) {
    const Orvik::OM::Object* prototype = TAG_ask_pointer_of_tag(OCC_ask_prototype(occurrence));
    return !prototype || OM_is_stub(prototype);
}

Tag BodyOf(Tag solid) {
    try {
        return ES_solid_ask_body(solid);
    } catch (...) {
        // The pass goes on without a body; the failure is reported as the host's severe error.
        Orvik::Error::Severe error = Orvik::Error::Severe::Convert(std::current_exception());
        error.addLocation("plist", __LINE__);
        ERROR_note("plist", __LINE__, error.askCode(), "ES_solid_ask_body failed!");
        return NULL_TAG;
    }
}

// The row of the body or of the part occurrences behind the geometry no row references.
Tag RowBehind(PLIST* plist, Tag geometry) {
    bool solid = IsType(geometry, 70, 3);
    if (!solid) {
        if (SL_is_curve_a_sil(geometry) || SXE_is_curve_a_sxedge(geometry)) {
            geometry = SL_is_curve_a_sil(geometry) ? SL_ask_face(geometry) : SXE_ask_face(geometry);
            solid = true;
        } else if (const Tag edge = DROP_ask_edge(geometry); edge != NULL_TAG) {
            geometry = edge;
            solid = IsType(edge, 70, 3);
        } else {
            geometry = OCC_ask_real_part_occ(geometry);
        }
    }
    Tag partOccurrence = NULL_TAG;
    if (OCC_is_part_occurrence(geometry)) {
        partOccurrence = OCC_ask_real_part_occ(geometry);
    } else if (OCC_is_occurrence(geometry)) {
        if (OCC_is_lw_occurrence(geometry) || PrototypeIsStub(geometry)) solid = false;
        partOccurrence = OCC_ask_real_part_occ(OCC_ask_part_occ_of_entity_occ(geometry));
    }
    if (solid) {
        if (const Tag row = RowReferencing(plist, BodyOf(geometry)); row != NULL_TAG) return row;
    }
    const Tag root = OCC_ask_root_part_occ(plist->GetOwningPart());
    for (Tag occurrence = partOccurrence; occurrence != NULL_TAG && occurrence != root;
         occurrence = OCC_ask_parent_part_occ(occurrence)) {
        if (const Tag row = RowReferencing(plist, occurrence); row != NULL_TAG) return row;
    }
    return NULL_TAG;
}

// The symbol of class symbolClass at tag, or null: its class from the store's table, so that
// its header is not read. Every class of symbol a parts list attaches is an ID symbol's.
const Orvik::Annot::IdSymbol* SymbolOf(Tag tag, Orvik::OM::ClassId symbolClass) {
    return Orvik::OM::OM_ask_class_of_tag(tag) == symbolClass
               ? static_cast<const Orvik::Annot::IdSymbol*>(TAG_ask_pointer_of_tag(tag))
               : nullptr;
}

void AttachSymbol(PLIST* plist, Tag entity, Orvik::OM::ClassId symbolClass) {
    const Tag symbol = OCC_is_occurrence(entity) ? OCC_ask_prototype(entity) : entity;
    const Orvik::Annot::IdSymbol* live = SymbolOf(symbol, symbolClass);
    if (!live) return;
    // A symbol without text is left alone. Its text blocks lie a line beyond its retained flag
    // and its geometry (held inline), and a symbol already on its geometry's row needs nothing
    // more: so they are asked only before what may report or change something, the look-ups
    // before that being reads only.
    const auto hasText = [live] { return live->ask_text_block_count() >= 1; };
    // A symbol the parts list made keeps its row, kind, place and text: it is not found again
    // from its geometry, and detaching it would blank it on every pass.
    if (CALLOUT_ask_callout_of_annotation(symbol) != NULL_TAG) return;
    Tag newRow = NULL_TAG;
    // Read in place: nothing below changes the symbol before the geometry has been used.
    if (const std::span<const Tag> geometry = live->ask_associated_geometry(); !geometry.empty()) {
        newRow = RowReferencing(plist, geometry.front());
        if (newRow == NULL_TAG) {
            if (!hasText()) return;
            newRow = RowBehind(plist, geometry.front());
        }
    }
    // Mostly the symbol's row is the geometry's: the new row's table was checked already.
    const Tag oldRow = RowReferencing(plist, symbol, newRow);
    if (newRow == oldRow || !hasText()) return;
    if (oldRow != NULL_TAG) RowOf(oldRow)->remove_symbol(symbol);
    if (newRow != NULL_TAG) {
        RowOf(newRow)->add_symbol(true, symbol);
    } else {
        const ANN_TEXT_block_t block = ANN_TEXT_ask_ith_text_block(symbol, 1);
        ANN_TEXT_replace_text(block, {std::string(1, '\x03')}, ANN_TEXT_ask_text_parms(block));
    }
}

}  // namespace

void PLIST_attach_to_id_symbols(Orvik::PLIST* plist) {
    if (!plist) return;
    const int symbolClass = PLIST_symbol_class_of_type(plist->att_symbol_type());
    if (symbolClass == 0 || !Orvik::OM::IsSubClass(symbolClass, Orvik::Annot::IdSymbolClassId))
        return;
    RM_cycle_t cycle;
    RM_cycle_entities_by_type(plist->GetOwningPart(), 25, &cycle);
    Tag entity = NULL_TAG;
    for (int value = RM_next_entity_of_type(&cycle, &entity); value != 0;
         value = RM_next_entity_of_type(&cycle, &entity)) {
        if (value != 3 || ANN_RETAIN_is_object_retained(entity) ||
            RM_ask_entity_subtype(entity) != 3)
            continue;
        AttachSymbol(plist, entity, symbolClass);
    }
}
