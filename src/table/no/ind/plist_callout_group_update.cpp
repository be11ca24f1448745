// Keeping callout groups in shape: the refresh after a parts-list update, a parent's own edit, a
// new size, deleted callouts and views, ungrouping all, moving group data between symbols.
#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <unordered_set>

#include "hostrel/update.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_group.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/referrers_of_class.hpp"
#include "table/no/ind/session_reset.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/session.hpp"

namespace Orvik::Table::PartsList {
namespace {

// Parents whose restack logged them for an update that has not come yet: that update is the
// restack's own and must not restack again, or a parent whose check stays true after
// restacking would restack for ever.
std::unordered_set<Tag>& ParentsUnderRestack() {
    // A tag is added by UpdateCalloutGroupForParentEdited and taken out by GroupParentRestack when
    // the expected update arrives, so one mark swallows one update.
    static std::unordered_set<Tag> parents;
    return parents;
}
// The registration runs at load. A mark that outlived a session reset would make
// GroupParentRestack ignore the first real edit of a parent with the same tag.
const bool resetRegistered =
    Orvik::Table::AddLibrarySessionReset([] { ParentsUnderRestack().clear(); });

bool IsLive(Tag tag) { return tag != NULL_TAG && TAG_ask_pointer_of_tag(tag) != nullptr; }

// The first group of the view whose first callout is the component's, found through the
// component's callouts in the reverse index: a walk over every group for each edited parent made
// the refresh quadratic in the groups.
int GroupLedBy(const PLIST* plist, Tag view, Tag component) {
    int first = -1;
    ForEachReferrerOfClass(component, CalloutObjClassId, [&](Tag referrer) {
        // Being a referrer does not tell which field refers, so the callout's own component tag is
        // compared as well.
        if (CalloutObj::TaggedObjectFromTag(referrer)->GetComponentTag() != component) return;
        const Tag holder = OM::OM_ask_first_referrer_of_class(referrer, CalloutGroupInfoClassId);
        const auto* group = static_cast<const CalloutGroupInfo*>(TAG_ask_pointer_of_tag(holder));
        if (!group || group->GetGroupRelatedViewTag() != view || group->GetNumCallouts() == 0 ||
            group->GetNthCallout(0) != referrer)
            return;
        // The lowest index wins whatever order the referrers come in: holders at 4 and then 2 give
        // 2. A holder this parts list does not know has a negative index and is passed over.
        const int index = plist->ask_callout_group_index(holder);
        if (index >= 0 && (first < 0 || index < first)) first = index;
    });
    return first;
}

// Every leader goes, the last first, so that the host's shifting of later leaders cannot skip
// one; each removal is logged.
void RemoveAllLeaders(Annot::IdSymbol& symbol) {
    for (int k = symbol.GetNumLeaders() - 1; k >= 0; --k) {
        symbol.RemoveNthLeader(k);
        UPDATE_log_object_to_update(symbol.GetTag());
    }
}

// Pairs a symbol with its component, because the component has to be known before the symbol's
// group data is deleted and written anew.
struct Member {
    Tag symbol;
    Tag component;
};

// The stack, fresh group data on every symbol, the parent prepared and the others without
// leaders: what a group of two or more symbols looks like.
void Restack(PLIST* plist, int groupIndex, const std::vector<Member>& members, int style,
             Tag view) {
    // The list must hold at least one member, since the first is taken as the parent. The order of
    // the members is the order of the stack.
    std::vector<Tag> symbols;
    for (const Member& member : members) symbols.push_back(member.symbol);
    CalloutGroup::GroupSymbols(symbols, style);
    // The parent flag goes to the first member and the last flag to the final one: of three
    // symbols they read true/false, false/false and false/true. The data is written after the
    // stack is laid and before the parent is edited.
    for (std::size_t k = 0; k < members.size(); ++k)
        SetGroupSymbolData(members[k].symbol, {style, symbols.front(), view, members[k].component,
                                               k == 0, k + 1 == members.size()});
    // A groupIndex of -1 comes from the size edit, which knows no record index. The parent is
    // logged only when the edit answers true.
    if (CalloutGroup::EditParentSymbolForGroup(plist, symbols.front(), groupIndex))
        UPDATE_log_object_to_update(symbols.front());
    // Counting starts at 1 so that the parent keeps the leader that serves the whole group.
    for (std::size_t k = 1; k < symbols.size(); ++k)
        RemoveAllLeaders(Annot::ANN_IDSYM_ask_live(symbols[k]));
}

// The component stored in the group data comes first; the symbol's association is asked only when
// there is no data or it holds no component. Callers that delete group data must therefore call
// this beforehand.
Tag MemberOf(const PLIST* plist, Tag symbol) {
    if (const GroupSymbolData* data = GroupSymbolData_ask(symbol))
        if (data->GetComponentTag() != NULL_TAG) return data->GetComponentTag();
    return CalloutGroup::GetAssociativeComponentForCallout(plist, symbol);
}

}  // namespace

// Nothing changes when the source has no group data or the target is no symbol that can be
// grouped.
void CalloutGroup::MoveSymbolInfoForCalloutGroup(Tag source, Tag target) {
    const GroupSymbolData* data = GroupSymbolData_ask(source);
    if (!data || !AskGroupedSymbol(target)) return;
    // The values are copied out first, because data points into the record that is deleted before
    // the target gets its own.
    const GroupSymbolInfo info{
        data->GetGroupStyle(),           data->GetGroupParent(),
        data->GetSymbolViewTag(),        data->GetComponentTag(),
        data->GetIsParentInGroup() != 0, data->GetIsLastSymbolInGroup() != 0};
    // GroupSymbolInfo has no field for this flag, so it is carried separately and set again once
    // the target's data exists.
    const bool inGroup = data->GetIsSymbolInGroup();
    // Both symbols change or neither.
    const OM::RollbackScope rollback;
    DeleteGroupSymbolData(source);
    SetGroupSymbolData(target, info);
    GroupSymbolData_ask(target)->SetIsSymbolInGroup(inGroup);
}

// Answers whether the second symbol lies on the side of the parent where the leader runs, so that
// the stack has to be turned round. Only x positions count, and equal x for both symbols gives
// false.
bool CalloutGroup::CheckIsNeededToUpdateGroup(PLIST* plist, Tag symbol, bool* stub) {
    const Annot::IdSymbol* idSymbol = AskGroupedSymbol(symbol);
    // A parent without a leader has no side to keep.
    if (!idSymbol || idSymbol->GetNumLeaders() == 0) return false;
    // Only the second symbol is read.
    std::vector<Tag> symbols;
    plist->GetAllSymbolsInOneGroup(symbol, &symbols, 2);
    if (symbols.size() < 2) return false;
    const Annot::IdSymbol* second = AskGroupedSymbol(symbols[1]);
    if (!second) return false;
    const Annot::LeaderDefinition leader = idSymbol->GetNthLeader(0);
    const double o = idSymbol->ask_origin().x;
    const double s = second->ask_origin().x;
    // Without a stub, the terminator shows the leader's side. With o = 10 and t = 2 the leader
    // runs to lower x: a second symbol at s = 6 is in its way and gives true, one at s = 14 gives
    // false. The flag behind stub is written in this branch only, so the caller must set it
    // beforehand.
    if (leader.GetLeaderType() == kLeaderWithoutStub) {
        if (stub) *stub = true;
        const double t = leader.GetTerminatorPointOnDrawing().x;
        return (o > t && o > s) || (o <= t && o < s);
    }
    // Side 0 asks for a restack when the second symbol is at lower x than the parent, side 1 when
    // it is at higher x. Any other side leaves the group alone.
    switch (leader.GetStubSide()) {
        case 0: return o > s;
        case 1: return o < s;
        default: return false;
    }
}

// Lays the stack again around an edited parent and runs the update at once. The group data stays
// as it is, unlike in Restack, because neither the members nor their order change.
void CalloutGroup::UpdateCalloutGroupForParentEdited(PLIST* plist, Tag symbol) {
    const GroupSymbolData* data = GroupSymbolData_ask(symbol);
    if (!data) return;
    const OM::RollbackScope rollback;
    std::vector<Tag> symbols;
    plist->GetAllSymbolsInOneGroup(symbol, &symbols);
    // The old associative origins go from the members before GroupSymbols places them again, so no
    // earlier tie remains beside the new placement.
    for (Tag member : symbols)
        if (Annot::IdSymbol* idSymbol = AskGroupedSymbol(member))
            idSymbol->remove_associative_origin();
    GroupSymbols(symbols, data->GetGroupStyle());
    for (Tag member : symbols) UPDATE_log_object_to_update(member);
    // The mark has to be in place before the update starts, because the parent's update may reach
    // GroupParentRestack during that run.
    ParentsUnderRestack().insert(symbol);
    // A failed run takes the restack back, so no update of it is to come.
    struct ForgetOnFailure {
        Tag parent;
        // The count at entry is compared with the count at exit, so an exception already in flight
        // when this began is not taken for a failure here: 1 before and 1 after is a normal end, 0
        // before and 1 after is a failure.
        int uncaught = std::uncaught_exceptions();
        ~ForgetOnFailure() {
            if (std::uncaught_exceptions() > uncaught) ParentsUnderRestack().erase(parent);
        }
    } forget{symbol};
    UPDATE_do_update_no_message();
    // Run at once (not inside a running update): the parent's own update has come and gone.
    if (!UPDATE_is_object_logged(symbol)) ParentsUnderRestack().erase(symbol);
}

// Copies the edited parent's origin and leader data into the group record that it leads, found by
// view and component. A symbol that leads no group changes nothing.
void CalloutGroup::UpdateGroupInfoForParentEdited(PLIST* plist, Tag symbol) {
    const Annot::IdSymbol* idSymbol = AskGroupedSymbol(symbol);
    if (!idSymbol) return;
    Tag view, component;
    AskGroupIdentity(plist, symbol, &view, &component);
    const int index = GroupLedBy(plist, view, component);
    if (index < 0) return;
    CalloutGroupInfo* group = plist->ask_callout_group(index);
    group->SetGroupOrigin(idSymbol->ask_origin());
    // With no leader on the parent, the record keeps the leader type, arrowhead and stub size it
    // had.
    if (idSymbol->GetNumLeaders() > 0) {
        const Annot::LeaderDefinition leader = idSymbol->GetNthLeader(0);
        group->SetGroupLeaderType(leader.GetLeaderType());
        group->SetGroupArrowheadType(leader.GetArrowheadType());
        group->SetGroupLeaderStubSize(leader.GetStubSize());
    }
}

// Rebuilds a group from the symbols given, the first of which becomes the parent. A single symbol
// is turned back into an ungrouped one, and an empty list does nothing. The group record itself is
// not shortened here; UpdateCalloutGroupInfoForDeleteCallouts does that.
void CalloutGroup::UpdateCalloutGroupForGroupSymbols(PLIST* plist, int groupIndex,
                                                     const std::vector<Tag>& symbols) {
    if (symbols.empty()) return;
    const OM::RollbackScope rollback;
    Annot::IdSymbol* parent = AskGroupedSymbol(symbols.front());
    const GroupSymbolData* data = GroupSymbolData_ask(symbols.front());
    if (!parent || !data) return;
    // Style and view are read now because the group data they come from is deleted below.
    const int style = data->GetGroupStyle();
    const Tag view = data->GetSymbolViewTag();
    // Restack strips the leaders of all but the parent, so a symbol that moves up to first place
    // has none. If A is deleted from A, B, C, then B leads and gets a new leader here, unless it
    // is being rubberbanded.
    if (!parent->ask_in_rubberbanding() && parent->GetNumLeaders() == 0)
        plist->CreateLeaderForSymbolInPlist(parent->GetTag(), view, data->GetComponentTag());
    if (symbols.size() == 1) {
        DeleteGroupSymbolData(symbols.front());
    } else {
        std::vector<Member> members;
        for (Tag symbol : symbols) {
            Annot::IdSymbol* idSymbol = AskGroupedSymbol(symbol);
            if (!idSymbol) continue;
            // The component is looked up before the next line deletes the data that may hold it.
            members.push_back({symbol, MemberOf(plist, symbol)});
            DeleteGroupSymbolData(symbol);
            idSymbol->remove_associative_origin();
        }
        // The first symbol was checked above, so members is not empty and begins with the parent.
        Restack(plist, groupIndex, members, style, view);
    }
    for (Tag symbol : symbols)
        if (IsLive(symbol)) UPDATE_log_object_to_update(symbol);
}

// The finite test is needed beside the sign test, since a NaN is not <= 0 and would pass. The
// error is raised before any symbol is touched.
void CalloutGroup::UpdateCalloutGroupForEditSymbolSize(PLIST* plist, Tag symbol, double size) {
    if (!std::isfinite(size) || size <= 0)
        GM_RAISE(Error::OM_ERR_ATTRIBUTE_OUT_OF_RANGE,
                 "a callout group's symbol size must be finite and positive");
    const OM::RollbackScope rollback;
    std::vector<Tag> symbols;
    plist->GetAllSymbolsInOneGroup(symbol, &symbols);
    // All sizes are set before the group is rebuilt, so that the stack is laid with the new size
    // throughout.
    for (Tag member : symbols) ANN_IDSYM_set_size(member, size);
    UpdateCalloutGroupForGroupSymbols(plist, -1, symbols);
}

// Works in three passes: collect the grouped symbols with their views, work out what remains of
// each group, then rebuild the groups and trim their records. The groups are read before any of
// them is changed.
void CalloutGroup::UpdateCalloutGroupForDeleteCallouts(PLIST* plist,
                                                       const std::vector<Tag>& deleted) {
    const OM::RollbackScope rollback;
    struct Affected {
        Tag view;
        std::vector<Tag> remaining;
    };
    std::vector<Tag> pending;
    std::vector<Tag> views;
    for (Tag symbol : deleted) {
        Annot::IdSymbol* idSymbol = AskGroupedSymbol(symbol);
        if (!idSymbol || !GroupSymbolData_ask(symbol)) continue;
        Tag view, component;
        AskGroupIdentity(plist, symbol, &view, &component);
        idSymbol->remove_associative_origin();
        // pending and views run in parallel, entry d of one belonging to entry d of the other.
        pending.push_back(symbol);
        views.push_back(view);
    }
    // Each group once, by its index: a record removed later cannot shift one still to come.
    std::map<int, Affected> groups;
    // Marks the deleted symbols already accounted for by a group, so that their group is not
    // gathered again.
    std::vector<bool> struck(pending.size(), false);
    for (std::size_t d = 0; d < pending.size(); ++d) {
        if (struck[d] || !IsLive(views[d])) continue;
        std::vector<Tag> members;
        const int index = plist->GetAllSymbolsInOneGroup(pending[d], &members);
        if (index < 0 || groups.count(index)) continue;
        Affected affected{views[d], {}};
        // If A and C are deleted from A, B, C, D, the remaining list is B, D in the old order, and
        // C is struck while A is handled. The inner loop runs to its end so that a symbol listed
        // twice is struck in both places.
        for (Tag member : members) {
            bool gone = false;
            for (std::size_t e = 0; e < pending.size(); ++e)
                if (pending[e] == member) gone = struck[e] = true;
            if (!gone) affected.remaining.push_back(member);
        }
        groups.emplace(index, std::move(affected));
    }
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        // The symbols are rebuilt while the index still names their record; the next call may
        // remove that record. With nothing remaining, this call returns at once and only the
        // record goes.
        UpdateCalloutGroupForGroupSymbols(plist, it->first, it->second.remaining);
        plist->UpdateCalloutGroupInfoForDeleteCallouts(it->second.remaining, it->first,
                                                       it->second.view);
    }
}

// GroupSymbolData::Update's restack, with the guard against answering its own update.
bool GroupParentRestack(PLIST* plist, Tag symbol) {
    // The erase both tests and uses up the mark, so the next edit of the same parent is checked
    // again.
    if (ParentsUnderRestack().erase(symbol)) return false;
    bool stub = false;
    if (!CalloutGroup::CheckIsNeededToUpdateGroup(plist, symbol, &stub)) return false;
    CalloutGroup::UpdateCalloutGroupForParentEdited(plist, symbol);
    return true;
}

}  // namespace Orvik::Table::PartsList

namespace Orvik {

using Table::PartsList::CalloutGroup;
using Table::PartsList::CalloutGroupInfo;
using Table::PartsList::CalloutObj;

// Brings the symbols in line with the group records. Without a key column the first row's symbols
// are released from grouping; with one, each group that has a live view is built again from its
// callouts. The closing update handles what was logged on the way.
void PLIST::UpdateCalloutGroup() {
    // A failure part way leaves every group as it was.
    const OM::RollbackScope rollback;
    bool keyed = false;
    for (int c = 0; c < ask_nm_cols() && !keyed; ++c) {
        const auto* col = dynamic_cast<const PLIST_col*>(ask_ith_col(c));
        keyed = col && col->is_key_column();
    }
    if (!keyed) {
        const std::vector<PLIST_row*> rows = ask_plist_rows();
        // With no rows the function ends here and runs no update.
        if (rows.empty()) return;
        for (Tag symbol : rows.front()->ask_symbols(true, true)) {
            Annot::IdSymbol* idSymbol = Table::PartsList::AskGroupedSymbol(symbol);
            if (!idSymbol) continue;
            idSymbol->remove_associative_origin();
            const Table::GroupSymbolData* data = Table::GroupSymbolData_ask(symbol);
            // A symbol that was grouped gets a leader of its own if it has none or is of the
            // underline type. View and component come from the group data, so this must precede
            // its deletion.
            if (data && (idSymbol->GetNumLeaders() == 0 ||
                         ANN_IDSYM_ask_type(symbol) == Table::PartsList::kUnderlineSymbol))
                CreateLeaderForSymbolInPlist(symbol, data->GetSymbolViewTag(),
                                             data->GetComponentTag());
            Table::PartsList::DeleteGroupSymbolData(symbol);
        }
    } else {
        for (int i = 0; i < ask_nm_callout_groups(); ++i) {
            const CalloutGroupInfo* group = ask_callout_group(i);
            const Tag view = group->GetGroupRelatedViewTag();
            if (!Table::PartsList::IsLive(view)) continue;
            std::vector<Table::PartsList::Member> members;
            for (int k = 0; k < group->GetNumCallouts(); ++k) {
                const Tag component =
                    CalloutObj::TaggedObjectFromTag(group->GetNthCallout(k))->GetComponentTag();
                // The record holds components, not symbols, so the symbol is looked up for this
                // view. A component without a symbol is left out, and a symbol shared by two
                // components enters the stack once, with the first of them.
                const Tag symbol = GetSymbolFromMemberInPlist(component, view);
                if (symbol == NULL_TAG ||
                    std::any_of(members.begin(), members.end(),
                                [&](const auto& m) { return m.symbol == symbol; }))
                    continue;
                members.push_back({symbol, component});
            }
            if (members.empty()) continue;
            // The parent is the first symbol found, which is the second callout's if the first
            // callout has none in this view.
            Annot::IdSymbol& parent = Annot::ANN_IDSYM_ask_live(members.front().symbol);
            if (parent.GetNumLeaders() == 0)
                CreateLeaderForSymbolInPlist(parent.GetTag(), view, members.front().component);
            if (members.size() == 1) {
                Table::PartsList::DeleteGroupSymbolData(parent.GetTag());
                continue;
            }
            // Each member loses its group data, text angle and associative origin before Restack,
            // which writes fresh data on all of them. The style can no longer come from the
            // symbols and is taken from the record.
            for (const auto& member : members) {
                Annot::IdSymbol& idSymbol = Annot::ANN_IDSYM_ask_live(member.symbol);
                Table::PartsList::DeleteGroupSymbolData(member.symbol);
                idSymbol.set_text_angle(0.0);
                idSymbol.remove_associative_origin();
            }
            Table::PartsList::Restack(this, i, members, group->GetCalloutGroupStyle(), view);
        }
    }
    UPDATE_do_update_no_message();
}

// Gives the grouped symbols their independence: the first callout's symbol is edited back from its
// role as parent, the others get their own leaders. The group records are not removed.
void PLIST::MakeAllCalloutsUngroup() {
    const OM::RollbackScope rollback;
    for (int i = 0; i < ask_nm_callout_groups(); ++i) {
        const CalloutGroupInfo* group = ask_callout_group(i);
        const Tag view = group->GetGroupRelatedViewTag();
        for (int k = 0; k < group->GetNumCallouts(); ++k) {
            const Tag component =
                CalloutObj::TaggedObjectFromTag(group->GetNthCallout(k))->GetComponentTag();
            const Tag symbol = GetSymbolFromMemberInPlist(component, view);
            Annot::IdSymbol* idSymbol = Table::PartsList::AskGroupedSymbol(symbol);
            if (!idSymbol) continue;  // the callout's symbol is gone
            if (k == 0)
                CalloutGroup::EditParentSymbolForUngroup(this, symbol);
            else
                CreateLeaderForSymbolInPlist(symbol, view, component);
            idSymbol->remove_associative_origin();
            Table::PartsList::DeleteGroupSymbolData(symbol);
        }
    }
}

// Logs the symbols of the view's groups for deletion and removes the records. The symbols must be
// found first, because the callouts that name them go with the records.
void PLIST::UpdateCalloutGroupForDeleteView(Tag view) {
    const OM::RollbackScope rollback;
    std::vector<int> indexes;
    for (int i = 0; i < ask_nm_callout_groups(); ++i) {
        const CalloutGroupInfo* group = ask_callout_group(i);
        if (group->GetGroupRelatedViewTag() != view) continue;
        indexes.push_back(i);
        for (int k = 0; k < group->GetNumCallouts(); ++k) {
            const Tag symbol = GetSymbolFromMemberInPlist(
                CalloutObj::TaggedObjectFromTag(group->GetNthCallout(k))->GetComponentTag(), view);
            if (symbol != NULL_TAG) UPDATE_log_object_to_delete(symbol);
        }
    }
    // Removal runs from the highest index down. With groups 1 and 3, removing 1 first would move 3
    // to place 2.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) remove_callout_group(*it);
}

void PLIST::UpdateCalloutGroupInfoForDeleteCallouts(const std::vector<Tag>& remaining,
                                                    int groupIndex, Tag /*view*/) {
    // An index of -1 means that there is no record to adjust.
    if (groupIndex == -1) return;
    // Fewer than two symbols are no group, so the whole record goes.
    if (remaining.size() < 2) {
        remove_callout_group(groupIndex);
        return;
    }
    std::vector<Tag> components;
    for (Tag symbol : remaining)
        if (const Tag component = Table::PartsList::MemberOf(this, symbol); component != NULL_TAG)
            components.push_back(component);
    CalloutGroupInfo* group = ask_callout_group(groupIndex);
    // Running backwards keeps the places still to be visited unchanged. With components A, B, C, D
    // and B, D remaining, C goes at k = 2 and A at k = 0; B is then first and so leads the group.
    for (int k = group->GetNumCallouts() - 1; k >= 0; --k) {
        const Tag component =
            CalloutObj::TaggedObjectFromTag(group->GetNthCallout(k))->GetComponentTag();
        if (std::find(components.begin(), components.end(), component) == components.end())
            group->RemoveNthCallout(k);
    }
}

}  // namespace Orvik
