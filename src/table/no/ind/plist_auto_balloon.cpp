// Auto-ballooning: during the row pass each row gets ID symbols for its members in the parts
// list's views that lack one; the symbols made go to the views' annotation placement at the end.
#include <algorithm>
#include <cctype>
#include <string>

#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/routing_root.hpp"
#include "hostrel/update.hpp"
#include "molvane/drafting_curve.hpp"
#include "molvane/view_dependency.hpp"
#include "molvane/view_model.hpp"
#include "orlith/annotation_text.hpp"
#include "orlith/callout.hpp"
#include "orlith/id_symbol.hpp"
#include "peldrin/assembly.hpp"
#include "peldrin/entity_occurrence.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/group_symbol_data.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/plist_symbols.hpp"

namespace Orvik {

namespace {

// False for a symbol without group data and for one whose data says it is ungrouped, whatever view
// that data names.
bool GroupedInView(Tag symbol, Tag view) {
    const Table::GroupSymbolData* data = Table::GroupSymbolData_ask(symbol);
    return data && data->GetIsSymbolInGroup() && data->GetSymbolViewTag() == view;
}

// Folds byte by byte. The cast through unsigned char is needed because std::tolower is undefined
// for negative char values, which UTF-8 bytes above 127 can be.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The symbol's text: its first block's lines, one line break between them.
std::string SymbolText(Tag symbol) {
    // Text blocks count from 1. Anything that is not an ID symbol, or has no block, yields an
    // empty text, which the callers read as showing nothing.
    if (!Annot::ANN_IDSYM_ask(symbol) || ANN_TEXT_ask_text_block_count(symbol) < 1) return {};
    std::string text;
    for (const std::string& line :
         ANN_TEXT_ask_text(ANN_TEXT_ask_ith_text_block(symbol, 1), "10.10")) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

// Compares whole texts without regard to case. A symbol without text never matches, even when the
// wanted text is empty.
bool ShowsText(const std::vector<Tag>& symbols, const TEXT_s* wanted) {
    const std::string text = Lower(TEXT_convert_to_utf8(wanted));
    for (const Tag symbol : symbols) {
        const std::string shown = SymbolText(symbol);
        if (!shown.empty() && Lower(shown) == text) return true;
    }
    return false;
}

// A symbol lies in a view when it is associated with it or dependent in it.
bool LiesInView(Tag symbol, Tag view) {
    const std::vector<Tag> views = ANNOT_ask_associated_views(symbol);
    return std::find(views.begin(), views.end(), view) != views.end() ||
           ES_VDG_ask_first_view(symbol) == view;
}

// Whether the geometry is the member or an occurrence in the member's occurrence or below it.
bool BelongsToMember(Tag geometry, Tag member) {
    if (geometry == member) return true;
    if (!OCC_is_occurrence(geometry)) return false;
    // Climbs from the part occurrence that holds the geometry through its parents, so geometry
    // deep inside a subassembly still counts for a member higher up.
    for (Tag occurrence = OCC_ask_real_part_occ(OCC_ask_part_occ_of_entity_occ(geometry));
         occurrence != NULL_TAG; occurrence = OCC_ask_parent_part_occ(occurrence)) {
        if (occurrence == member) return true;
    }
    return false;
}

}  // namespace

// Walks view by view and, within a view, member by member. Each pair starts as needing a symbol,
// and the row's existing symbols may cancel that. The first symbol made becomes the main one where
// the rules below allow it, later ones are references. New symbols are recorded per view for
// place_balloons, so balloons.made needs an entry for each view.
void PLIST::auto_balloon_row(PLIST_row* row, Table::PartsList::BalloonViews& balloons) {
    if (!row) return;
    Table::PartsList::HeldPrefs prefs;
    ask_prefs(&prefs.record);
    if (prefs.record.symbol_type == 0) return;
    const bool wantReference =
        prefs.record.ref_symbol_text && !TEXT_is_empty(prefs.record.ref_symbol_text);
    bool hasMain = !row->ask_symbols(true, false).empty();
    const TEXT_owned_t mainText(PlistGetPrimarySymbolText(row));
    // Main and reference symbols are both searched, once before the loops, so symbols made below
    // do not change the answer.
    const bool mainShown = mainText && ShowsText(row->ask_symbols(true, true), mainText.get());
    const TEXT_owned_t referenceText(PlistGetReferenceSymbolText(row));
    const bool noReferenceText = !referenceText || TEXT_is_empty(referenceText.get());
    const Tag primary = ask_primary_autoballoon_view();
    Part::RoutingModuleRoot* routing = Part::AskRoutingModuleRoot(GetOwningPart());

    for (std::size_t i = 0; i < balloons.views.size(); ++i) {
        const Tag view = balloons.views[i];
        if (!row->should_annotate_in_view(view)) continue;
        for (Tag member : row->ask_members()) {
            // In a shadow view the member is replaced by its shadow occurrence if it has one. The
            // loop variable is a copy, so the row's member list is untouched.
            if (ES_SHADOW_is_shadow_for_view(view)) {
                if (const Tag shadow = OCC_ask_shadow_part_occ(member); shadow != NULL_TAG)
                    member = shadow;
            }
            // Leaves the whole row, not just this view: without a reference text one main symbol
            // is enough. With two members in two views, the symbol made for the first member ends
            // the work at the second.
            if (hasMain && !wantReference) return;
            // A suppressed component shows nothing to point at.
            if (OCC_is_part_occurrence_p(member) && OCC_is_loaded(member) &&
                OCC_is_suppressed(member))
                continue;
            bool create = true;
            // The symbols are asked anew for each member, so those made for earlier members in
            // this pass are examined too.
            for (const Tag symbol : row->ask_symbols(true, true)) {
                if (ANN_ASSOC_ask_num_assoc_views(symbol) == 0) {
                    // A grouped symbol keeps its view in its group data, not as an association.
                    if (GroupedInView(symbol, view)) create = false;
                    continue;
                }
                // A symbol without text does not count as the member's symbol and cannot stop a
                // new one.
                if (SymbolText(symbol).empty()) continue;
                const std::vector<Tag> geometry = ANN_ASSOC_ask_assoc_geometry(symbol);
                if (geometry.empty()) continue;
                Tag g = geometry.front();
                // Drafting curves are traced back to the model edge or face they show, because
                // BelongsToMember climbs from occurrences.
                if (const Tag edge = DROP_ask_edge(g); edge != NULL_TAG) {
                    g = edge;
                } else if (SL_is_curve_a_sil(g)) {
                    g = SL_ask_face(g);
                } else if (SXE_is_curve_a_sxedge(g)) {
                    g = SXE_ask_face(g);
                }
                const bool attached = CALLOUT_ask_callout_of_annotation(symbol) != NULL_TAG;
                const bool routed =
                    routing &&
                    (routing->IsRoutingOccurrence(member) ||
                     RM_ask_type_and_subtype(TAG_ask_pointer_of_tag(member)).type == 168);
                // For a routed member the routing module names the geometry, which replaces the
                // symbol's own in the tests below. If it names none, no symbol is made for this
                // member.
                if (routed) {
                    g = routing->AskSymbolGeometry(member);
                    if (g == NULL_TAG) {
                        create = false;
                        continue;
                    }
                    if (attached) UPDATE_log_object_to_delete(symbol);
                }
                const bool inView = LiesInView(symbol, view);
                // A symbol pointing at something else normally says nothing about this member. The
                // exception is geometry of type 2 in this view, which stops a new symbol.
                if (!BelongsToMember(g, member)) {
                    if (RM_ask_type_and_subtype(TAG_ask_pointer_of_tag(g)).type == 2 && inView)
                        create = false;
                    continue;
                }
                if (inView) {
                    // In the primary view a row without a main symbol still has to get one, so a
                    // symbol found here does not stop creation. One that belongs to a callout is
                    // logged for deletion to make room.
                    if (!hasMain && view == primary) {
                        if (attached) UPDATE_log_object_to_delete(symbol);
                    } else {
                        create = false;
                    }
                }
            }
            // The main text is already on the drawing and there is no reference text to add.
            if (mainShown && noReferenceText) create = false;
            if (!create) continue;
            // Outside the primary view, a row that already has symbols gets only a reference.
            // hasMain is then left as it was, so a row holding just one reference symbol can still
            // receive its main symbol when the loop reaches the primary view.
            const bool forcedReference =
                primary != NULL_TAG && primary != view && !row->ask_symbols(true, true).empty();
            const bool main = !hasMain && !mainShown && !forcedReference;
            const Tag symbol = row->create_callout(main, member, view);
            // Nothing is recorded when no symbol came back, and hasMain stays unset, so the next
            // member may still get the main symbol.
            if (symbol == NULL_TAG) continue;
            balloons.made[i].push_back(symbol);
            if (!forcedReference) hasMain = true;
        }
    }
}

void PLIST::place_balloons(Table::PartsList::BalloonViews& balloons) {
    const Tag primary = ask_primary_autoballoon_view();
    const auto found = std::find(balloons.views.begin(), balloons.views.end(), primary);
    if (primary != NULL_TAG && found != balloons.views.end()) {
        const auto at = static_cast<std::size_t>(found - balloons.views.begin());
        // Both lists are swapped alike, as they are matched by index. Views A, B, C with primary C
        // become C, B, A, so the primary view is placed first.
        std::swap(balloons.views[0], balloons.views[at]);
        std::swap(balloons.made[0], balloons.made[at]);
    }
    // Symbols in views of other types stay where they were made.
    static constexpr int kPlacedTypes[] = {0, 1, 2, 3, 4, 5, 6, 10, 12, 14, 15, 18};
    for (std::size_t i = 0; i < balloons.views.size(); ++i) {
        if (balloons.made[i].empty()) continue;
        const int type = VIEW_ask_type(balloons.views[i]);
        if (std::find(std::begin(kPlacedTypes), std::end(kPlacedTypes), type) !=
            std::end(kPlacedTypes))
            ANN_INH_move_annotation(balloons.made[i], balloons.views[i]);
    }
    // The views stay but their symbol lists are gone, so made must be filled again before
    // auto_balloon_row uses this record.
    balloons.made.clear();
}

}  // namespace Orvik
