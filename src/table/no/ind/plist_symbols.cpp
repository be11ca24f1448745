// ID symbols of parts-list rows: the shape and leader maps, creating a symbol on a member's
// visible edge, and finding and listing symbols.
#include "table/no/ind/plist_symbols.hpp"

#include <algorithm>
#include <array>

#include "hostrel/entity_type.hpp"
#include "hostrel/update.hpp"
#include "hostrel/wcs.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view_dependency.hpp"
#include "molvane/view_model.hpp"
#include "orlith/basic_note.hpp"
#include "orlith/callout.hpp"
#include "orlith/id_symbol.hpp"
#include "spindrel/evaluator.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_prefs.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/plist_row_placement.hpp"
#include "tressik/display_state.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/om_query.hpp"

namespace {

// Indexed by the parts-list symbol type minus 1: type 3 maps to 8 and type 5 to 3. Each host type
// from 1 to 11 occurs once, so no two shapes fall together.
constexpr std::array<int, 11> kHostSymbolTypes = {1, 2, 8, 7, 3, 4, 5, 6, 9, 10, 11};
// Indexed by the stored leader type itself: 2 maps to 11 and 3 to 4.
constexpr std::array<int, 4> kHostLeaderTypes = {0, 1, 11, 4};

// The work coordinate system sits at the absolute origin while a symbol is made in a model view,
// and is back where it was on every way out.
class WcsAtOrigin {
public:
    explicit WcsAtOrigin(bool active) : m_active(active) {
        if (!m_active) return;
        // The origin has to be saved before it is overwritten, as the destructor restores it from
        // here.
        WCS_ask_origin(m_saved);
        const double zero[3] = {0, 0, 0};
        WCS_set_origin(zero);
    }
    // A copy would restore the origin a second time, at the end of its own life, so copying is
    // ruled out.
    WcsAtOrigin(const WcsAtOrigin&) = delete;
    WcsAtOrigin& operator=(const WcsAtOrigin&) = delete;
    ~WcsAtOrigin() {
        if (m_active) WCS_set_origin(m_saved);
    }

private:
    bool m_active;
    double m_saved[3] = {0, 0, 0};
};

// Raised inside the creation's rollback scope when no symbol results, so that what the search
// made on the way (a point on a facet) goes again.
struct NoSymbol {};

// The candidate is evaluated at parameter 0.0, with no search for a visible stretch. The owned
// evaluator is released on return.
Orvik::Math::Point3 PointOnFacetCandidate(Tag object) {
    const EVC_owned_t evaluator(EVC_initialize(object));
    double point[3];
    EVC_evaluate(evaluator.get(), 0.0, point);
    return {point[0], point[1], point[2]};
}

}  // namespace

// Types outside 1 to 11 give 0, which keeps the index inside the table.
int PLIST_host_symbol_type(int symbolType) {
    return symbolType >= 1 && symbolType <= 11 ? kHostSymbolTypes[symbolType - 1] : 0;
}

int PLIST_host_leader_type(int symbolType, int leaderType) {
    // The stored placement is a byte the validity check reports but nothing else refuses: a
    // value outside the table is the plain leader rather than a read beyond it.
    if (leaderType < 0 || leaderType > 3) return 0;
    // The one exception to the table: an underline symbol with this leader gets the plain one.
    if (symbolType == PLIST_SYMBOL_UNDERLINE && leaderType == PLIST_SYMBOL_LEADER_2) return 0;
    return kHostLeaderTypes[static_cast<std::size_t>(leaderType)];
}

int PLIST_symbol_class_of_type(int symbolType) {
    return Orvik::Annot::ANN_IDSYM_class_of_type(PLIST_host_symbol_type(symbolType));
}

// Creates the symbol with blank texts, its leader ending on the object at the point, and then puts
// it in the wanted view. The caller fills in the real text afterwards. associativeView is the view
// the leader end is tied to, and view is the one the symbol becomes dependent in; on a drawing the
// two can differ.
Tag PLIST_row__create_symbol_on_edge(Orvik::PLIST_row*, Tag view, Tag associativeView, Tag object,
                                     int symbolType, int leaderType,
                                     const Orvik::Math::Point3& point) {
    // Refused before anything is created, since the type map would turn such a value into 0.
    if (symbolType < 1 || symbolType > 11) return NULL_TAG;
    ANN_LEADER_terminator_t terminator;
    terminator.object = object;
    terminator.view = associativeView;
    terminator.terminator_kind = 6;
    terminator.attach_kind = 1;
    terminator.flags = 0;
    const double at[3] = {point.x, point.y, point.z};
    const TEXT_owned_t blank(TEXT_create(" "));
    const Tag symbol = ANN_CREATE_id_symbol(PLIST_host_symbol_type(symbolType),
                                            PLIST_host_leader_type(symbolType, leaderType),
                                            blank.get(), blank.get(), at, 2, 1, terminator, at);
    if (symbol == NULL_TAG) return NULL_TAG;
    // A new symbol may already depend on a view. With none the dependency is made, with a
    // different one it is moved, and with the right one, or when no view is wanted, the symbol is
    // just logged for update.
    const Tag current = ES_VDG_ask_first_view(symbol);
    if (view != NULL_TAG && current != view) {
        if (current == NULL_TAG)
            ES_VDG_make_dependent_in_view(symbol, view);
        else
            ES_VDG_move_view_dependency(symbol, current, view);
        // Added only when the creation has not already given the symbol an associated view.
        if (associativeView != NULL_TAG && ANN_ASSOC_ask_num_assoc_views(symbol) == 0)
            ANN_ASSOC_add_assoc_view(symbol, associativeView);
        if (dynamic_cast<Orvik::ANNOT_annotation*>(TAG_ask_pointer_of_tag(symbol)))
            ANN_REGEN_regenerate_annotation(symbol);
    } else {
        UPDATE_log_object_to_update(symbol);
    }
    return symbol;
}

namespace Orvik {

// Finds the member's best object in the view and a point on it, creates the symbol there, adds it
// to the row, sets its text and makes the callout object for it. Returns 0 when an argument is 0,
// the row has no parts list, or no object, point or symbol results.
Tag PLIST_row::create_callout(bool main, Tag member, Tag view) {
    PLIST* plist = ask_plist();
    if (!plist || member == NULL_TAG || view == NULL_TAG) return NULL_TAG;
    const Tag drawing = DMV_ask_drawing_of_view(view);
    // Declared outside the try block, so the origin is put back after the rollback scope has
    // ended. A view without a drawing is a model view.
    const WcsAtOrigin wcs(drawing == NULL_TAG && DSS_is_display_okay());
    try {
        // Nothing stays of a creation that makes no symbol or fails half way.
        const OM::RollbackScope rollback;
        const PLIST_placement_candidates_t candidates = PLIST_row_gather_candidates(member, view);
        const Tag object = PLIST_row_choose_object(candidates, drawing, view);
        if (object == NULL_TAG) throw NoSymbol{};
        Math::Point3 point;
        if (candidates.facet) {
            point = PointOnFacetCandidate(object);
        } else {
            double found[3];
            if (!PLIST_row_visible_point(object, found, view)) throw NoSymbol{};
            point = {found[0], found[1], found[2]};
        }
        Table::PartsList::HeldPrefs prefs;
        plist->ask_prefs(&prefs.record);
        // On a drafting member view the symbol goes into the drawing's own view while its leader
        // stays tied to the member view. In a model view the symbol goes into that view and has no
        // associated view.
        const Tag symbolView = drawing != NULL_TAG && VIEW_is_drafting_member(view)
                                   ? DWG_ask_drawing_view(drawing)
                                   : view;
        const Tag associativeView = drawing != NULL_TAG ? view : NULL_TAG;
        const Tag symbol = PLIST_row__create_symbol_on_edge(this, symbolView, associativeView,
                                                            object, prefs.record.symbol_type,
                                                            prefs.record.symbol_leader_type, point);
        if (symbol == NULL_TAG) throw NoSymbol{};
        // The symbol joins the row before its text is set, so a callback fired by the text update
        // can already find it there.
        add_symbol(main, symbol);
        PLIST_update_one_symbol(this, symbol, main);
        const double at[3] = {point.x, point.y, point.z};
        CALLOUT* callout = CALLOUTFactory::object(symbol, at);
        if (symbolView != NULL_TAG) {
            // The callout object has a view dependency of its own, brought to the symbol's view in
            // the same way.
            const Tag current = ES_VDG_ask_first_view(callout->GetTag());
            if (current == NULL_TAG)
                ES_VDG_make_dependent_in_view(callout->GetTag(), symbolView);
            else if (current != symbolView)
                ES_VDG_move_view_dependency(callout->GetTag(), current, symbolView);
        }
        // Other exceptions are not caught here: they pass to the caller after the rollback scope
        // and the origin have been unwound.
        return symbol;
    } catch (const NoSymbol&) {
        return NULL_TAG;
    }
}

}  // namespace Orvik

// When several rows reference the object, the first one reported is taken; with none the answer is
// null.
Orvik::PLIST_row* PLIST_ask_row_of_symbol(Tag object) {
    if (object == NULL_TAG) return nullptr;
    const std::vector<Tag> rows = OM_ask_referencing_top_objects(object, Orvik::PLIST_rowClassId);
    return rows.empty() ? nullptr
                        : dynamic_cast<Orvik::PLIST_row*>(TAG_ask_pointer_of_tag(rows.front()));
}

// Appends the ID symbols found in the part that owns the parts list to the caller's array and
// returns the new total: 2 given and 3 found make 5, with the first 2 unchanged. The list serves
// to name the part, so symbols that belong to no row are included.
int PlistAskIDSymbols(Orvik::PLIST* plist, int count, Tag** symbols) {
    // An empty start, with count 0 and a null array, passes this check.
    if (count < 0 || !symbols || (count > 0 && !*symbols))
        GM_RAISE(Orvik::Error::ERR_INTERNAL, "PlistAskIDSymbols: %d symbols in no array", count);
    if (!plist) return count;
    std::vector<Tag> found;
    RM_cycle_t cycle;
    RM_cycle_entities_by_type(plist->GetOwningPart(), 25, &cycle);
    Tag entity = NULL_TAG;
    for (int value = RM_next_entity_of_type(&cycle, &entity); value != 0;
         value = RM_next_entity_of_type(&cycle, &entity)) {
        if (value == 3 && RM_ask_entity_subtype(entity) == 3) found.push_back(entity);
    }
    // With nothing to append the caller's array is neither reallocated nor changed.
    if (found.empty()) return count;
    // One allocation for all of them: the array grows by what was found, not a step per symbol.
    const std::size_t total = static_cast<std::size_t>(count) + found.size();
    // The block may move, so the caller must go on with the pointer written back and drop any copy
    // of the old one.
    auto* grown = static_cast<Tag*>(SM_realloc(*symbols, total * sizeof(Tag)));
    std::copy(found.begin(), found.end(), grown + count);
    *symbols = grown;
    return static_cast<int>(total);
}
