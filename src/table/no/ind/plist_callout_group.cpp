// Callout groups: the lookups between symbols, members, views and groups, the stacking layout
// and the edits of a group's parent when it is made or dissolved.
#include "table/no/ind/plist_callout_group.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "hostrel/entity.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "orlith/annotation_text.hpp"
#include "peldrin/assembly.hpp"
#include "peldrin/entity_occurrence.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/plist_symbols.hpp"
#include "table/no/ind/referrers_of_class.hpp"
#include "trivex/math.hpp"
#include "yarrowby/curve_group.hpp"
#include "zentrak/om_attribute.hpp"
#include "zentrak/om_query.hpp"

namespace Orvik::Table::PartsList {
namespace {

// The length tolerance grouping gives a stub-less parent; a stub within this of it was set by
// grouping, not by the user.
constexpr double kToleranceMatch = 1e-10;
// Shares of half a symbol's size that TermsFor uses for types 3 to 8. For size 10 the half is 5,
// and the three sines turn it into 2.5, about 3.54 and about 4.33.
const double kSin30 = std::sin(std::numbers::pi / 6);
const double kSin45 = std::sin(std::numbers::pi / 4);
const double kSin60 = std::sin(std::numbers::pi / 3);

CalloutObj* AskCallout(const CalloutGroupInfo* group, int index) {
    return CalloutObj::TaggedObjectFromTag(group->GetNthCallout(index));
}

// The first callout of the group with the component; -1 for none.
int FindCallout(const CalloutGroupInfo* group, Tag component) {
    for (int k = 0; k < group->GetNumCallouts(); ++k)
        if (AskCallout(group, k)->GetComponentTag() == component) return k;
    return -1;
}

// One entry's possible shares of a stacking offset. GetOriginAssociateScaleForGroup takes parent
// from the first entry, self from the last and between from the entries in the middle, so one
// entry contributes one of the three.
struct OffsetTerms {
    double parent, between, self;
};

// The parent's, an in-between entry's and the symbol's own share of the offset, for an entry of
// the given size and character size, by the type of the symbol being stacked.
OffsetTerms TermsFor(int type, int layout, double size, double charSize) {
    const double half = size / 2;
    // Types below 5 and above 11 use the same terms in every layout, so an unknown layout still
    // gives them an offset. Types 5 to 11 get zeros there: type 3 with layout 2 is stacked as
    // usual, type 9 with layout 2 adds nothing.
    const bool anyLayout = type < 5 || type > 11;
    if (!anyLayout && layout != kGroupHorizontal && layout != kGroupVertical) return {0, 0, 0};
    const bool vertical = layout == kGroupVertical;
    switch (type) {
        case 3:
        case 4: return {kSin45 * half, 2 * kSin45 * half, kSin45 * half};
        case 5:
        case 6:
            if (vertical) return {kSin60 * half, 2 * kSin60 * half, kSin60 * half};
            return {half, size, half};
        case 7:
            // The vertical terms are lopsided because the parent's and the symbol's shares face
            // each other with different extents; between is their sum. Size 10 gives 5, 7.5 and
            // 2.5 here, and type 8 swaps the two ends to 2.5, 7.5 and 5.
            if (vertical) return {half, (1 + kSin30) * half, kSin30 * half};
            return {kSin60 * half, 2 * kSin60 * half, kSin60 * half};
        case 8:
            if (vertical) return {kSin30 * half, (1 + kSin30) * half, half};
            return {kSin60 * half, 2 * kSin60 * half, kSin60 * half};
        case 10: {
            if (vertical) return {charSize, 2 * charSize, charSize};
            // This is the size itself when that exceeds two characters, else four characters less
            // the size, so the width does not fall below two characters. With charSize 3, size 10
            // gives 6 + 4 = 10 and size 4 gives 6 + 2 = 8.
            const double w = 2 * charSize + std::abs(2 * charSize - size);
            return {w / 2, w, w / 2};
        }
        case 11:
            if (vertical) return {0.8 * half, 0.8 * size, 0.8 * half};
            return {half, size, half};
        default: return {half, size, half};
    }
}

// Guards the division by the parent's size and the stacking in GroupSymbols. NaN and infinity fail
// as well as zero and negative sizes.
bool PositiveSize(double size) { return std::isfinite(size) && size > 0; }

// The host's kind of parents asked of a grouped curve.
constexpr int kCurveParents = 8;

// The part occurrence a leader's end stands in: an occurrence's own, or for a curve of a curve
// group the one its first parent stands in; 0 for anything else.
Tag PartOccurrenceOf(Tag end) {
    const auto isOccurrence = [](Tag object) {
        return OCC_is_occurrence(object) || OCC_is_part_occurrence(object);
    };
    if (isOccurrence(end)) return OCC_ask_part_occurrence(end);
    // Parents are asked for grouped curves alone; any other object that is no occurrence ends here
    // with 0.
    if (CRVGRP_ask_group_of_curve(end) == NULL_TAG) return NULL_TAG;
    std::vector<Tag> parents;
    // The slots are joined in order, so the first parent is the first entry of the first slot that
    // isn't empty. If that one is no occurrence the answer is 0, even when a later parent is one.
    for (const std::vector<Tag>& slot : SO_ask_parents(end, kCurveParents))
        parents.insert(parents.end(), slot.begin(), slot.end());
    if (parents.empty() || !isOccurrence(parents.front())) return NULL_TAG;
    return OCC_ask_part_occurrence(parents.front());
}

}  // namespace

// The lookups here go through this test, so a tag of 0 or of another class gives them null to
// check instead of an object to misread.
Annot::IdSymbol* AskGroupedSymbol(Tag symbol) {
    return symbol == NULL_TAG ? nullptr : Annot::ANN_IDSYM_ask(symbol);
}

// The attribute belongs to IdSymbol, so the tag is first checked to be one; for other tags the
// call does nothing.
void DeleteGroupSymbolData(Tag symbol) {
    if (AskGroupedSymbol(symbol))
        OM_delete_referenced_object(symbol, Annot::IdSymbol::m_applicationDataAttId);
}

// The tag must be that of an ID symbol: a reference is taken without a null test, unlike in the
// neighbouring functions.
void SetGroupSymbolData(Tag symbol, const GroupSymbolInfo& info) {
    Annot::IdSymbol& idSymbol = Annot::ANN_IDSYM_ask_live(symbol);
    // The scope lasts to the end of the function, so the data is both created and attached while
    // the symbol's own part is the creation part.
    const OM::CreationPartScope inPart(idSymbol.GetOwningPart());
    GroupSymbolData* data = GroupSymbolDataFactory::object(idSymbol.GetOwningPart());
    // AssociativeComponentOf relies on the stored component while this flag is set, so the flag
    // and the component have to be written together.
    data->SetIsSymbolInGroup(true);
    data->SetGroupStyle(info.style);
    data->SetGroupParent(info.parent);
    data->SetSymbolViewTag(info.view);
    data->SetComponentTag(info.component);
    data->SetIsParentInGroup(info.isParent);
    data->SetIsLastSymbolInGroup(info.isLast);
    idSymbol.SetApplicationData(data);
}

void InferLeaderSide(Annot::IdSymbol& symbol) {
    if (!symbol.can_infer_leader_side()) return;
    // The destructor gives the inference data back on leaving the function, also when
    // infer_leader_side throws.
    struct InferData {
        const Annot::IdSymbol& symbol;
        void* data;
        ~InferData() { symbol.free_leader_infer_data(data); }
    } infer{symbol, symbol.ask_leader_infer_data()};
    // The side follows from the origin at this moment. Callers that move the symbol must therefore
    // set its origin first and call this afterwards.
    symbol.set_leader_orientation(symbol.infer_leader_side(symbol.ask_origin(), infer.data));
}

void AskGroupIdentity(const PLIST* plist, Tag symbol, Tag* view, Tag* component) {
    *view = NULL_TAG;
    *component = NULL_TAG;
    if (const GroupSymbolData* data = GroupSymbolData_ask(symbol)) {
        *view = data->GetSymbolViewTag();
        *component = data->GetComponentTag();
    }
    // The stored pair counts only as a whole. If either half is 0, both are asked again: the
    // component through the symbol's row, or 0 without a parts list, and the view through the
    // symbol lookup.
    if (*view != NULL_TAG && *component != NULL_TAG) return;
    *component = plist ? plist->GetMemberFromSymbolInPlist(symbol) : NULL_TAG;
    *view = CalloutGroup::GetSymbolAssociativeViewForGroup(symbol);
}

// Lookups ------------------------------------------------------------------------------------

namespace {

// The two look-ups below, given the symbol and its group data (null for none), so that a caller
// asking both of one symbol finds the symbol and its data once.
Tag AssociativeViewOf(const Annot::IdSymbol& idSymbol, const GroupSymbolData* data) {
    // Group data decides alone: a view of 0 in it is returned as it is, without a look at the
    // leader, and the in-group flag is not asked.
    if (data) return data->GetSymbolViewTag();
    if (idSymbol.GetNumLeaders() > 0) return idSymbol.GetNthLeader(0).GetTerminatorView();
    return NULL_TAG;
}

Tag AssociativeComponentOf(const PLIST* plist, const Annot::IdSymbol& idSymbol,
                           const GroupSymbolData* data) {
    // Unlike the view, the stored component needs the in-group flag. Data with the flag off falls
    // through to the leader.
    if (data && data->GetIsSymbolInGroup()) return data->GetComponentTag();
    if (idSymbol.GetNumLeaders() == 0) return NULL_TAG;
    // A shadow stands for the real occurrence the parts list lists.
    Tag occurrence =
        OCC_ask_real_part_occ(PartOccurrenceOf(idSymbol.GetNthLeader(0).GetTerminatorObject()));
    if (occurrence == NULL_TAG) return NULL_TAG;
    // Up the assembly until a member of the parts list, or the top.
    while (plist && !plist->is_member(occurrence) && es6312(occurrence)) {
        // Reaching 0 ends the climb and keeps the last real occurrence, so the top is returned
        // rather than nothing. Without a parts list there is no climb, and the occurrence at the
        // leader's end is the answer.
        const Tag parent = es6313(occurrence);
        if (parent == NULL_TAG) break;
        occurrence = parent;
    }
    return occurrence;
}

}  // namespace

Tag CalloutGroup::GetSymbolAssociativeViewForGroup(Tag symbol) {
    const Annot::IdSymbol* idSymbol = AskGroupedSymbol(symbol);
    return idSymbol ? AssociativeViewOf(*idSymbol, GroupSymbolData_of(*idSymbol)) : NULL_TAG;
}

Tag CalloutGroup::GetAssociativeComponentForCallout(const PLIST* plist, Tag symbol) {
    const Annot::IdSymbol* idSymbol = AskGroupedSymbol(symbol);
    return idSymbol ? AssociativeComponentOf(plist, *idSymbol, GroupSymbolData_of(*idSymbol))
                    : NULL_TAG;
}

// The parent flag is written whenever group data exists, even if the result is false, and left
// untouched when there is none. Callers should initialise it.
bool CalloutGroup::IsInBalloonGroup(Tag symbol, bool* isParent) {
    const GroupSymbolData* data = GroupSymbolData_ask(symbol);
    if (!data) return false;
    if (isParent) *isParent = data->GetIsParentInGroup();
    return data->GetIsSymbolInGroup();
}

int CalloutGroup::GetGroupOrienatationForNonStubLeader(Tag symbol) {
    const Annot::IdSymbol* idSymbol = AskGroupedSymbol(symbol);
    if (!idSymbol || idSymbol->GetNumLeaders() == 0) return -1;
    const Math::Point3 end = idSymbol->GetNthLeader(0).GetTerminatorPointOnDrawing();
    // Origin x 50 with the leader's end at x 30 gives 1; the reverse gives 2, and so do equal
    // values. GroupSymbols stacks with a positive offset for 1 and a negative one for 2.
    return idSymbol->ask_origin().x > end.x ? 1 : 2;
}

// Reads the direction off the existing layout by comparing the symbol's x with that of the group's
// second symbol. A vertical group, a missing parts list or fewer than two symbols found gives 1.
int CalloutGroup::GetOrientationForNonLeaderParent(const PLIST* plist, Tag symbol) {
    const GroupSymbolData* data = GroupSymbolData_ask(symbol);
    if (!data || data->GetGroupStyle() == kGroupVertical || !plist) return 1;
    std::vector<Tag> symbols;
    // Two symbols settle the question, so the search stops there instead of resolving the whole
    // group.
    plist->GetAllSymbolsInOneGroup(symbol, &symbols, 2);
    if (symbols.size() < 2) return 1;
    const Annot::IdSymbol* second = AskGroupedSymbol(symbols[1]);
    const Annot::IdSymbol* self = AskGroupedSymbol(symbol);
    // A parent at x 40 with the second symbol at x 30 gives 2, which matches the negative offset
    // of orientation 2 in GroupSymbols.
    return second && self->ask_origin().x > second->ask_origin().x ? 2 : 1;
}

// Stacking -----------------------------------------------------------------------------------

double CalloutGroup::GetOriginAssociateScaleForGroup(Tag symbol, int layout,
                                                     const std::vector<Tag>& symbols) {
    // With fewer than two entries there is no distance to measure, and a parent without a usable
    // size can't serve as the unit; both give 0.
    if (!AskGroupedSymbol(symbol) || symbols.size() < 2) return 0;
    const double parentSize = ANN_IDSYM_ask_size(symbols.front());
    if (!PositiveSize(parentSize)) return 0;
    const int type = ANN_IDSYM_ask_type(symbol);
    // Each entry is measured by its own size but with the type of the symbol being stacked, so
    // mixed types in a group follow the formula of the one being placed.
    const auto terms = [&](Tag entry) {
        const double size = ANN_IDSYM_ask_size(entry);
        // Only type 10 measures by the text; for the others the character size is asked only
        // where asking raises (a symbol without text), so its block stays unread.
        const bool ask = type == 10 || Annot::ANN_IDSYM_ask_live(entry).ask_text_block_count() < 1;
        return TermsFor(type, layout, size, ask ? ANN_TEXT_ask_char_size(entry, 1) : 0.0);
    };
    // For a type 1 symbol and sizes 10, 8 and 6 the sum is 5 + 8 + 3 = 16, and dividing by the
    // parent's 10 gives 1.6.
    double sum = terms(symbols.front()).parent + terms(symbols.back()).self;
    for (std::size_t k = 1; k + 1 < symbols.size(); ++k) sum += terms(symbols[k]).between;
    return sum / parentSize;
}

bool CalloutGroup::GroupSymbols(const std::vector<Tag>& symbols, int layout) {
    if (symbols.empty()) return false;
    Annot::IdSymbol* parent = AskGroupedSymbol(symbols.front());
    if (!parent) return false;
    // The parent gets the same alignment position as the rest, and it is the 5 passed to
    // StackBalloon below. Tags that are no ID symbols are passed over.
    for (Tag symbol : symbols)
        if (Annot::IdSymbol* idSymbol = AskGroupedSymbol(symbol))
            idSymbol->set_alignment_position(5);
    int orientation;
    if (parent->GetNumLeaders() > 0 &&
        parent->GetNthLeader(0).GetLeaderType() == kLeaderWithoutStub) {
        orientation = GetGroupOrienatationForNonStubLeader(parent->GetTag());
    } else {
        orientation = parent->ask_leader_orientation();
        // Any other side becomes -1, which leaves a horizontal group unstacked. A vertical group
        // doesn't use the side and is stacked regardless.
        if (orientation != 1 && orientation != 2) orientation = -1;
    }
    // A parent without a size has nothing to stack against.
    const bool stackable = PositiveSize(ANN_IDSYM_ask_size(parent->GetTag()));
    // The list grows by one symbol per turn, so each scale covers the parent up to the symbol
    // being placed. Three type 1 symbols of size 10 get 1 for the second and 2 for the third.
    std::vector<Tag> working{parent->GetTag()};
    for (std::size_t k = 1; k < symbols.size(); ++k) {
        if (!AskGroupedSymbol(symbols[k])) continue;
        working.push_back(symbols[k]);
        const double s = GetOriginAssociateScaleForGroup(symbols[k], layout, working);
        if (!stackable) continue;
        // The offset goes into the first of the two scale arguments here and into the second for a
        // vertical group. The sign carries the side.
        if (layout == kGroupHorizontal && (orientation == 1 || orientation == 2))
            Annot::StackedBalloonOrigin::StackBalloon(symbols[k], parent->GetTag(), 5,
                                                      orientation == 1 ? s : -s, 0, true);
        else if (layout == kGroupVertical)
            Annot::StackedBalloonOrigin::StackBalloon(symbols[k], parent->GetTag(), 5, 0, s, true);
    }
    // True means the list was accepted, not that symbols moved: a parent without a size or without
    // a usable side still ends here.
    return true;
}

// The parent's edits ---------------------------------------------------------------------------

bool CalloutGroup::EditParentSymbolForGroup(PLIST* plist, Tag symbol, int groupIndex) {
    Annot::IdSymbol* idSymbol = AskGroupedSymbol(symbol);
    if (!idSymbol) return false;
    bool changed = false;
    if (idSymbol->GetNumLeaders() > 0) {
        // A working copy: changes reach the symbol through EditNthLeader below, which runs only if
        // something was changed. A parent without leaders skips the block and keeps its origin.
        Annot::LeaderDefinition leader = idSymbol->GetNthLeader(0);
        // With -1 there is no group to copy from, and just the underline and constraint steps
        // apply.
        if (groupIndex != -1) {
            const CalloutGroupInfo* group = plist->ask_callout_group(groupIndex);
            leader.SetLeaderType(group->GetGroupLeaderType());
            leader.SetArrowheadType(group->GetGroupArrowheadType());
            leader.SetStubSize(group->GetGroupLeaderStubSize());
            idSymbol->set_origin(group->GetGroupOrigin());
            changed = true;
        }
        // This must follow the group's values, as it overrides their stub size and leader type.
        // The tolerance-long stub is also the mark by which EditParentSymbolForUngroup knows that
        // grouping set it.
        if (ANN_IDSYM_ask_type(symbol) == kUnderlineSymbol) {
            leader.SetStubSize(EQ_ask_length_tolerance());
            leader.SetLeaderType(0);
            changed = true;
        }
        // A mask of 1 stands for a perpendicular leader; it is lifted while grouped, and
        // ungrouping sets it again from the callout's flag.
        if (leader.GetConstraintMask() == 1) {
            leader.SetConstraintMask(0);
            changed = true;
        }
        if (changed) idSymbol->EditNthLeader(0, leader);
    }
    InferLeaderSide(*idSymbol);
    return changed;
}

// Puts the parent back to what its callout recorded: leader, origin and constraint. The result is
// true on every path, also when there was nothing to restore.
bool CalloutGroup::EditParentSymbolForUngroup(PLIST* plist, Tag symbol) {
    Annot::IdSymbol* idSymbol = AskGroupedSymbol(symbol);
    if (!idSymbol) return true;
    Tag view, component;
    AskGroupIdentity(plist, symbol, &view, &component);
    // The group is the one of this view holding this component: a view may hold several.
    const int index = plist->find_callout_group(view, component);
    // Without a group there are no recorded values, so the leader and origin stay and just the
    // side is inferred.
    if (index != -1) {
        const CalloutGroupInfo* group = plist->ask_callout_group(index);
        const CalloutObj* callout = AskCallout(group, FindCallout(group, component));
        if (idSymbol->GetNumLeaders() > 0) {
            Annot::LeaderDefinition leader = idSymbol->GetNthLeader(0);
            // Type and size come back only if the stub still has the length grouping gave it. With
            // a tolerance of 0.001, a stub of 0.001 is restored, while one of 5 is the user's and
            // stays.
            if (std::abs(leader.GetStubSize() - EQ_ask_length_tolerance()) <= kToleranceMatch) {
                leader.SetLeaderType(callout->GetLeaderType());
                leader.SetStubSize(callout->GetLeaderStubSize());
            }
            if (callout->GetIsLeaderPerpendicular()) leader.SetConstraintMask(1);
            idSymbol->set_origin(callout->GetSymbolOriginalOrigin());
            idSymbol->EditNthLeader(0, leader);
        } else {
            // A parent without leaders was moved or stacked like any other, so its recorded origin
            // is restored too.
            idSymbol->set_origin(callout->GetSymbolOriginalOrigin());
        }
    }
    InferLeaderSide(*idSymbol);
    return true;
}

}  // namespace Orvik::Table::PartsList

// Parts-list lookups -------------------------------------------------------------------------

namespace Orvik {

using Table::PartsList::CalloutGroup;
using Table::PartsList::CalloutGroupInfo;
using Table::PartsList::CalloutObj;

// The callers here test for -1, the answer of find_callout_group for no group, before they pass an
// index.
CalloutGroupInfo* PLIST::ask_callout_group(int index) const {
    return CalloutGroupInfo::TaggedObjectFromTag(att_m_calloutGroup(index));
}

// Looks the group up in a cached map from tag to index. A cached index counts only if that slot
// still holds the group; otherwise the map is rebuilt from the list. If the map says 3 but a
// removal moved the group to 2, slot 3 fails the test and the rebuild gives 2.
int PLIST::ask_callout_group_index(Tag group) const {
    const auto valid = [&](int index) {
        return index >= 0 && index < ask_nm_callout_groups() &&
               m_calloutGroup[static_cast<std::size_t>(index)] == group;
    };
    if (const auto found = m_calloutGroupIndex.find(group);
        found != m_calloutGroupIndex.end() && valid(found->second))
        return found->second;
    m_calloutGroupIndex.clear();
    // emplace keeps an existing entry, so a group listed twice keeps its lowest index.
    for (int i = 0; i < ask_nm_callout_groups(); ++i)
        m_calloutGroupIndex.emplace(m_calloutGroup[static_cast<std::size_t>(i)], i);
    const auto found = m_calloutGroupIndex.find(group);
    return found == m_calloutGroupIndex.end() ? -1 : found->second;
}

// Works backwards from the component, through the callouts that refer to it and the group holding
// each, instead of scanning every group of the parts list.
int PLIST::find_callout_group(Tag view, Tag component) const {
    if (component == NULL_TAG) return -1;
    int first = -1;
    Table::ForEachReferrerOfClass(
        component, Table::PartsList::CalloutObjClassId, [&](Tag referrer) {
            const auto* callout = CalloutObj::TaggedObjectFromTag(referrer);
            // Being a referrer isn't enough: the callout has to name the tag as its component.
            if (callout->GetComponentTag() != component) return;
            const Tag holder = OM::OM_ask_first_referrer_of_class(
                referrer, Table::PartsList::CalloutGroupInfoClassId);
            const auto* group =
                static_cast<const CalloutGroupInfo*>(TAG_ask_pointer_of_tag(holder));
            if (!group || group->GetGroupRelatedViewTag() != view) return;
            const int index = ask_callout_group_index(holder);
            // A group that isn't in this parts list has index -1 and is ignored. The lowest index
            // wins whatever the order of the referrers: matches at 4, 1 and 2 give 1.
            if (index >= 0 && (first < 0 || index < first)) first = index;
        });
    return first;
}

bool PLIST::IsSymbolPrimaryCallout(Tag symbol) const {
    const PLIST_row* row = PLIST_ask_row_of_symbol(symbol);
    if (!row) return false;
    // Asks for the main symbols without the reference symbols, so a reference symbol of the row
    // gives false.
    const std::vector<Tag> mains = row->ask_symbols(true, false);
    return std::find(mains.begin(), mains.end(), symbol) != mains.end();
}

Tag PLIST::GetMemberFromSymbolInPlist(Tag symbol) const {
    // A row refers to its members as well as to its symbols.
    if (!Table::PartsList::AskGroupedSymbol(symbol)) return NULL_TAG;
    const PLIST_row* row = PLIST_ask_row_of_symbol(symbol);
    if (!row || row->ask_nm_members() == 0) return NULL_TAG;
    // A single member needs no look at the symbol's leader. With several, the group data or the
    // leader decides, and that answer isn't checked against the row's members.
    if (row->ask_nm_members() == 1) return row->ask_members().front();
    return CalloutGroup::GetAssociativeComponentForCallout(this, symbol);
}

// The reverse of GetMemberFromSymbolInPlist, narrowed to one view. Main symbols are read before
// reference symbols, so a main symbol wins when both match.
Tag PLIST::GetSymbolFromMemberInPlist(Tag member, Tag view) const {
    const PLIST_row* row = ask_row_of_member(member);
    if (!row) return NULL_TAG;
    // ask_symbols(true, true)'s order, read in place: the tests change no row.
    for (const OM::RefVla* list : {&row->att_main_symbols(), &row->att_reference_symbols()}) {
        for (const Tag symbol : *list) {
            const Annot::IdSymbol* idSymbol = Table::PartsList::AskGroupedSymbol(symbol);
            if (!idSymbol) continue;  // both look-ups answer 0, and no member is 0
            const Table::GroupSymbolData* data = Table::GroupSymbolData_of(*idSymbol);
            // Both must match, since a row can hold symbols of other members and of the same
            // member in other views.
            if (Table::PartsList::AssociativeViewOf(*idSymbol, data) == view &&
                Table::PartsList::AssociativeComponentOf(this, *idSymbol, data) == member)
                return symbol;
        }
    }
    return NULL_TAG;
}

// Appends to the list without clearing it and returns the group's index, or -1 when the symbol has
// no group. For symbol 0 it returns 0 and adds nothing.
int PLIST::GetAllSymbolsInOneGroup(Tag symbol, std::vector<Tag>* symbols,
                                   std::size_t enough) const {
    if (symbol == NULL_TAG) return 0;
    int index = -1;
    // The stored identity is tried first; if it is missing or finds no group, the symbol's view
    // and its member in the row are tried.
    if (const auto* data = Table::GroupSymbolData_ask(symbol))
        index = find_callout_group(data->GetSymbolViewTag(), data->GetComponentTag());
    if (index == -1)
        index = find_callout_group(CalloutGroup::GetSymbolAssociativeViewForGroup(symbol),
                                   GetMemberFromSymbolInPlist(symbol));
    if (index == -1) return -1;
    const CalloutGroupInfo* group = ask_callout_group(index);
    std::size_t count = 0;
    // Symbols come in callout order, and callouts without a symbol don't count towards the limit.
    // With enough at 2 and no symbol for the first callout, the second and third are returned.
    for (int k = 0; k < group->GetNumCallouts() && count < enough; ++k) {
        const Tag found = GetSymbolFromMemberInPlist(
            CalloutObj::TaggedObjectFromTag(group->GetNthCallout(k))->GetComponentTag(),
            group->GetGroupRelatedViewTag());
        if (found != NULL_TAG) {
            symbols->push_back(found);
            ++count;
        }
    }
    return index;
}

// Gives a symbol back the leader, origin and text angle recorded in its callout.
bool PLIST::CreateLeaderForSymbolInPlist(Tag symbol, Tag view, Tag component) {
    if (symbol == NULL_TAG) return false;
    Annot::IdSymbol* idSymbol = Table::PartsList::AskGroupedSymbol(symbol);
    const int index = find_callout_group(view, component);
    if (idSymbol && index != -1) {
        const CalloutGroupInfo* group = ask_callout_group(index);
        const CalloutObj* callout =
            Table::PartsList::AskCallout(group, Table::PartsList::FindCallout(group, component));
        // An existing leader is left alone; the recorded one is rebuilt only for a symbol that has
        // none, and the symbol is then logged for the update below.
        if (idSymbol->GetNumLeaders() == 0) {
            Annot::LeaderDefinition leader;
            leader.SetTerminatorObject(callout->GetLeaderTerminatorObject());
            leader.SetTerminatorView(callout->GetLeaderTerminatorView());
            leader.SetStubSide(callout->GetLeaderSide());
            leader.SetTerminatorPoint(callout->GetLeaderTerminatorPoint());
            leader.SetStubSize(callout->GetLeaderStubSize());
            leader.SetLeaderType(callout->GetLeaderType());
            leader.SetArrowheadType(callout->GetArrowheadType());
            leader.SetConstraintMask(callout->GetIsLeaderPerpendicular() ? 1 : 0);
            idSymbol->AddLeader(leader);
            UPDATE_log_object_to_update(symbol);
        }
        // The associative origin has to go before the recorded point is set, so that the position
        // no longer depends on another object.
        idSymbol->remove_associative_origin();
        idSymbol->set_origin(callout->GetSymbolOriginalOrigin());
        idSymbol->set_text_angle(callout->GetSymbolTextAngle());
        Table::PartsList::InferLeaderSide(*idSymbol);
    }
    // The update runs and true is returned even when no symbol or group was found; only symbol 0
    // leaves earlier, with false.
    UPDATE_do_update_no_delete();
    return true;
}

}  // namespace Orvik
