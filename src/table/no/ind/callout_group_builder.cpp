// The callout-group builder: checks a selection, groups its symbols into one stacked group with
// its records, or dissolves the groups it touches.
#include "table/no/ind/callout_group_builder.hpp"
#include "table/no/ind/session_reset.hpp"

#include <algorithm>
#include <unordered_set>

#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "orlith/callout.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_group.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/plist_symbols.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/session.hpp"

namespace Orvik::Table {

using PartsList::AskGroupedSymbol;
using PartsList::CalloutGroup;
using PartsList::CalloutGroupInfo;
using PartsList::CalloutObj;

namespace {

// Filled by UpdateCalloutGroupInfo and kept until its next run or a session reset, so
// CalloutGroupBuilder_saved_records shows what the latest run took over.
std::vector<SavedCalloutRecord>& SavedRecords() {
    static std::vector<SavedCalloutRecord> records;
    return records;
}
const bool resetRegistered = Orvik::Table::AddLibrarySessionReset([] { SavedRecords().clear(); });

// The pointer leads into the vector and is good until the records change. Null means that the
// symbol was in no group taken over.
const SavedCalloutRecord* FindSaved(Tag symbol) {
    for (const SavedCalloutRecord& record : SavedRecords())
        if (record.symbol == symbol) return &record;
    return nullptr;
}

// The builder's symbols that are ID symbols, in order.
std::vector<Tag> LiveSymbols(std::span<const Tag> tags) {
    // The order matters: the first symbol kept becomes the parent of the group.
    std::vector<Tag> symbols;
    for (Tag tag : tags)
        if (AskGroupedSymbol(tag)) symbols.push_back(tag);
    return symbols;
}

bool Contains(const std::vector<Tag>& tags, Tag tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace

const std::vector<SavedCalloutRecord>& CalloutGroupBuilder_saved_records() {
    return SavedRecords();
}

PLIST* CalloutGroupBuilder_plist_of_symbol(Tag symbol) {
    // Rows refer to their members too: only a symbol has a symbol's parts list.
    if (!AskGroupedSymbol(symbol)) return nullptr;
    // A symbol that no row refers to has no parts list, which callers must expect as null.
    PLIST_row* row = PLIST_ask_row_of_symbol(symbol);
    return row ? row->ask_plist() : nullptr;
}

void CalloutGroupBuilder::InitCreate(unsigned int part) {
    // The class is checked before initialisation, so a tag that is not a part's is refused while
    // the builder is still untouched.
    OM_check_tag_class(part, PART_partClassId);
    init_object(part);
    SetSelectCallout(SELECT_OBJECT_list_create(GetOwningPart())->GetTag());
}

char* CalloutGroupBuilder::ask_journal_class_name() {
    return SM_string_copy("Annotations.CalloutGroupBuilder");
}

int CalloutGroupBuilder::get_group_symbols(int* count, Tag** symbols) {
    // Gives back every stored tag as it is, without the filtering that CheckGroupSymbols and
    // commit apply. The array is a new allocation handed over to the caller.
    const int n = GetSymbolGroupTagCount();
    auto* tags = static_cast<Tag*>(SM_alloc_persistent(sizeof(Tag) * static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i) tags[i] = GetSymbolGroupTag(i);
    *count = n;
    *symbols = tags;
    return 0;
}

int CalloutGroupBuilder_get_group_symbols(CalloutGroupBuilder* builder, std::int32_t* count,
                                          Tag** symbols) {
    return builder->get_group_symbols(count, symbols);
}

int CalloutGroupBuilder_set_group_symbols(CalloutGroupBuilder* builder, std::int32_t count,
                                          const Tag* symbols) {
    return builder->set_group_symbols(count, symbols);
}

// Replaces the whole list. A count of 0 empties it and then allows a null pointer; both arguments
// are checked before the stored list is touched.
int CalloutGroupBuilder::set_group_symbols(int count, const Tag* symbols) {
    if (count < 0)
        GM_RAISE(Error::OM_ERR_INDEX_OUT_OF_RANGE, "a symbol count of %d is refused", count);
    if (count > 0 && !symbols)
        GM_RAISE(Error::OM_ERR_BAD_OBJECT, "%d symbols given without their tags", count);
    // The count and the tags are written under one scope, since a new count with old tags would be
    // a half-made selection.
    const OM::RollbackScope rollback;
    SetSymbolGroupTagCount(count);
    for (int i = 0; i < count; ++i) SetSymbolGroupTag(i, symbols[i]);
    return 0;
}

// Selection ----------------------------------------------------------------------------------

int CalloutGroupBuilder::GetGroupSymbolTagsFromSelectedCallouts(const Tag* selected, int count,
                                                                std::vector<Tag>* symbols) {
    // Seeded with what the caller already has, so new symbols are checked against the earlier ones
    // as well as each other, and existing entries keep their places.
    std::unordered_set<Tag> present(symbols->begin(), symbols->end());
    const auto add = [&](Tag symbol) {
        if (present.insert(symbol).second) symbols->push_back(symbol);
    };
    for (int i = 0; i < count; ++i) {
        const OM::Object* object = TAG_ask_pointer_of_tag(selected[i]);
        // Dead tags and objects that are not callouts are passed over silently; the selection may
        // be mixed.
        if (!object || !OM::IsSubClass(object->GetClassId(), CALLOUTClassId)) continue;
        const Tag symbol = static_cast<const CALLOUT*>(object)->ask_annotation();
        if (!AskGroupedSymbol(symbol)) continue;
        const PLIST* plist = CalloutGroupBuilder_plist_of_symbol(symbol);
        bool isParent = false;
        std::vector<Tag> group;
        // Selecting one symbol of a group brings in the whole group. A negative result means that
        // the members could not be had, and then the symbol is added alone.
        if (plist && CalloutGroup::IsInBalloonGroup(symbol, &isParent) &&
            plist->GetAllSymbolsInOneGroup(symbol, &group) >= 0) {
            for (Tag member : group) add(member);
        }
        // Does nothing when the group already brought the symbol in. With a group A, B, C,
        // selecting B adds all three once, and selecting C afterwards adds nothing.
        add(symbol);
    }
    return 0;
}

// Fails for a symbol with more than one associated view or more than one leader; having none of
// either passes.
bool CalloutGroupBuilder::CheckAssociateToOneView(const std::vector<Tag>& symbols) {
    for (Tag symbol : symbols) {
        const Annot::IdSymbol* idSymbol = AskGroupedSymbol(symbol);
        if (ANNOT_ask_associated_views(symbol).size() > 1 ||
            (idSymbol && idSymbol->GetNumLeaders() > 1))
            return false;
    }
    return true;
}

// A symbol's view is the one its first leader ends in. Grouping removes the leaders of all symbols
// but the first, so for those the view stored with the group data is used instead.
bool CalloutGroupBuilder::CheckIsInOneView(const std::vector<Tag>& symbols) {
    const auto viewOf = [](Tag symbol) {
        const Annot::IdSymbol* idSymbol = AskGroupedSymbol(symbol);
        if (idSymbol && idSymbol->GetNumLeaders() > 0)
            return idSymbol->GetNthLeader(0).GetTerminatorView();
        const GroupSymbolData* data = GroupSymbolData_ask(symbol);
        return data ? data->GetSymbolViewTag() : NULL_TAG;
    };
    // Each view is compared with the first symbol's. Symbols without any view give NULL_TAG and
    // therefore agree with each other, but not with a symbol that has one.
    for (Tag symbol : symbols)
        if (viewOf(symbol) != viewOf(symbols.front())) return false;
    return true;
}

// Passes when each symbol comes from a different row: rows A, B pass, while A, B, A fail at the
// third symbol. Needs at least one symbol, like the two checks below. Without a parts list there
// are no rows to compare, and the check passes.
bool CalloutGroupBuilder::CheckReferenceToOneRow(const std::vector<Tag>& symbols) {
    const PLIST* plist = CalloutGroupBuilder_plist_of_symbol(symbols.front());
    if (!plist) return true;
    // Rows by identity; symbols of no row count as sharing one.
    std::unordered_set<const PLIST_row*> rows;
    for (Tag symbol : symbols)
        if (!rows.insert(plist->ask_row_of_member(plist->GetMemberFromSymbolInPlist(symbol)))
                 .second)
            return false;
    return true;
}

// The symbols must be all primary callouts or all not; the first one sets the kind. Unlike the row
// check, this one fails without a parts list.
bool CalloutGroupBuilder::CheckCalloutsType(const std::vector<Tag>& symbols) {
    const PLIST* plist = CalloutGroupBuilder_plist_of_symbol(symbols.front());
    if (!plist) return false;
    const bool main = plist->IsSymbolPrimaryCallout(symbols.front());
    return std::all_of(symbols.begin(), symbols.end(),
                       [&](Tag symbol) { return plist->IsSymbolPrimaryCallout(symbol) == main; });
}

bool CalloutGroupBuilder::CheckAssociativeWithPartList(const std::vector<Tag>& symbols) {
    const PLIST* plist = CalloutGroupBuilder_plist_of_symbol(symbols.front());
    if (!plist) return false;
    for (Tag symbol : symbols) {
        const Annot::IdSymbol* idSymbol = AskGroupedSymbol(symbol);
        // Symbols without a leader and symbols already in a group are not tested, so a selection
        // made up of these passes.
        if (!idSymbol || idSymbol->GetNumLeaders() == 0 ||
            CalloutGroup::IsInBalloonGroup(symbol, nullptr))
            continue;
        const PLIST_row* row = PLIST_ask_row_of_symbol(symbol);
        // The component that the callout is associated with must be a member of the row its symbol
        // belongs to.
        if (!row ||
            !row->contains_member(CalloutGroup::GetAssociativeComponentForCallout(plist, symbol)))
            return false;
    }
    return true;
}

// Tests the selection without changing it and returns 0 or the code of the first check that fails:
// one that fails on both view and type gives 102, not 104. commit does not consult this result.
int CalloutGroupBuilder::CheckGroupSymbols() {
    std::vector<Tag> symbols;
    for (Tag tag : m_symbolGroupTags)
        if (tag != NULL_TAG) symbols.push_back(tag);
    // Must come first, because the later checks read the front of the list.
    if (symbols.empty()) return 100;
    if (!CheckAssociateToOneView(symbols)) return 101;
    if (!CheckIsInOneView(symbols)) return 102;
    if (!CheckReferenceToOneRow(symbols)) return 103;
    if (!CheckCalloutsType(symbols)) return 104;
    if (!CheckAssociativeWithPartList(symbols)) return 105;
    return 0;
}

// Commit -------------------------------------------------------------------------------------

Tag CalloutGroupBuilder::commit() {
    // Every path returns NULL_TAG, so the result does not tell whether anything was grouped or
    // ungrouped.
    if (m_calloutBuilderMode == JA_CALLOUT_GROUP_BUILDER_mode_ungroup) {
        UngroupCallouts();
        return NULL_TAG;
    }
    if (m_calloutBuilderMode != JA_CALLOUT_GROUP_BUILDER_mode_group) return NULL_TAG;
    const std::vector<Tag> symbols = LiveSymbols(m_symbolGroupTags.Get());
    if (symbols.empty()) return NULL_TAG;
    // Checked before anything changes: a selection that cannot be grouped is left as it is.
    if (m_symbolGroupTags[0] == NULL_TAG) return NULL_TAG;
    // Slot 0 has to be a symbol itself, or this gives null. Past this point it is therefore also
    // the front of symbols, and the parts list used is that of the future parent.
    PLIST* plist = CalloutGroupBuilder_plist_of_symbol(m_symbolGroupTags[0]);
    if (!plist) return NULL_TAG;
    if (m_calloutGroupStyle != PartsList::kGroupHorizontal &&
        m_calloutGroupStyle != PartsList::kGroupVertical)
        GM_RAISE(Error::OM_ERR_ATTRIBUTE_OUT_OF_RANGE,
                 "The parameter m_calloutGroupStyle is invalid!");
    const OM::RollbackScope rollback;
    // The symbol and its callout object both lose their associative origin. When the lookup leads
    // to no CALLOUT the cast gives null, and just the symbol is changed.
    for (Tag symbol : symbols) {
        AskGroupedSymbol(symbol)->remove_associative_origin();
        if (auto* callout = dynamic_cast<CALLOUT*>(
                TAG_ask_pointer_of_tag(CALLOUT_ask_callout_of_annotation(symbol))))
            callout->remove_associative_origin();
    }
    // The records and each symbol's group data are written first; GroupSymbols then works on the
    // same symbols with the same style.
    UpdateCalloutGroupInfo(plist->GetTag());
    CalloutGroup::GroupSymbols(symbols, m_calloutGroupStyle);
    // All symbols are logged before the one update below, so they are updated together.
    for (Tag symbol : symbols) UPDATE_log_object_to_update(symbol);
    UPDATE_do_update();
    return NULL_TAG;
}

// Rebuilds the records for the selection in steps: find the groups it touches, save their
// callouts, remove them, then write one new group with a callout for each symbol. The first symbol
// becomes the parent. Does nothing without a parts list or a symbol.
void CalloutGroupBuilder::UpdateCalloutGroupInfo(Tag plistTag) {
    PLIST* plist = PLIST::TaggedObjectFromTag(plistTag);
    const std::vector<Tag> symbols = LiveSymbols(m_symbolGroupTags.Get());
    if (!plist || symbols.empty()) return;
    const OM::RollbackScope rollback;
    const Tag first = symbols.front();
    const Tag parentComponent = plist->GetMemberFromSymbolInPlist(first);
    // Members before any group data goes: a grouped symbol's own says which it annotates.
    std::vector<Tag> members;
    for (Tag symbol : symbols) members.push_back(plist->GetMemberFromSymbolInPlist(symbol));

    // The groups the selection takes over.
    std::vector<int> indexes;
    int firstGroup = -1;
    // A group is found by its view and the symbol's member. With symbols from groups 2, 0 and 2,
    // firstGroup is 2 and indexes holds 2 and 0.
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        if (!CalloutGroup::IsInBalloonGroup(symbols[k], nullptr)) continue;
        const int index = plist->find_callout_group(
            CalloutGroup::GetSymbolAssociativeViewForGroup(symbols[k]), members[k]);
        if (index < 0) continue;
        if (k == 0) firstGroup = index;
        if (!std::count(indexes.begin(), indexes.end(), index)) indexes.push_back(index);
    }
    // The new group takes its look from an old one just when the first symbol came from a recorded
    // group; groups of the other symbols do not count.
    const bool fromGroup = firstGroup >= 0;
    Math::Point3 rememberedOrigin;
    int rememberedLeaderType = 0, rememberedArrowhead = 0;
    double rememberedStub = 0;
    if (fromGroup) {
        // Copied now, because the record is removed further down before the values are used.
        const CalloutGroupInfo* group = plist->ask_callout_group(firstGroup);
        rememberedOrigin = group->GetGroupOrigin();
        rememberedLeaderType = group->GetGroupLeaderType();
        rememberedArrowhead = group->GetGroupArrowheadType();
        rememberedStub = group->GetGroupLeaderStubSize();
    }

    // FindSaved must not meet records of an earlier run, whose symbols may have changed since.
    SavedRecords().clear();
    std::sort(indexes.begin(), indexes.end());
    // Runs from the highest index down, so that removing a group does not shift the ones still to
    // come: 2 goes before 0.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        const CalloutGroupInfo* group = plist->ask_callout_group(*it);
        const Tag view = group->GetGroupRelatedViewTag();
        // Callouts whose symbols are not in the selection are saved too, but get no callout in the
        // new group.
        for (int k = 0; k < group->GetNumCallouts(); ++k) {
            const CalloutObj* callout = CalloutObj::TaggedObjectFromTag(group->GetNthCallout(k));
            const Tag symbol = plist->GetSymbolFromMemberInPlist(callout->GetComponentTag(), view);
            // A symbol that was not its old group's parent has lost its leader, and as the new
            // parent it needs one again. The comparison comes first, so the symbol is known to be
            // live when its leaders are counted.
            if (symbol == first && AskGroupedSymbol(symbol)->GetNumLeaders() == 0)
                plist->CreateLeaderForSymbolInPlist(symbol, view, callout->GetComponentTag());
            SavedRecords().push_back(
                {symbol, callout->GetComponentTag(), callout->GetLeaderTerminatorObject(),
                 callout->GetLeaderTerminatorView(), callout->GetLeaderSide(),
                 callout->GetLeaderType(), callout->GetArrowheadType(),
                 callout->GetLeaderTerminatorPoint(), callout->GetLeaderStubSize(),
                 callout->GetSymbolOriginalOrigin(), callout->GetSymbolTextAngle(),
                 callout->GetIsLeaderPerpendicular() != 0});
        }
        // Comes after the loop that reads the group's callouts, since group points to the record
        // removed here.
        plist->remove_callout_group(*it);
    }

    Annot::IdSymbol& parent = Annot::ANN_IDSYM_ask_live(first);
    // The parent's leader is where the group hangs; without one there is no group to make.
    if (parent.GetNumLeaders() == 0)
        GM_RAISE(Error::ERR_SEVERE, "the first symbol of a callout group has no leader");
    // Taken before the parent is edited below. Its view becomes the view of the whole group.
    const Annot::LeaderDefinition parentLeader = parent.GetNthLeader(0);
    const Tag view = parentLeader.GetTerminatorView();

    for (std::size_t k = 0; k < symbols.size(); ++k) {
        AskGroupedSymbol(symbols[k])->remove_associative_origin();
        // The last two values mark the first and the last symbol. Of three symbols the first gets
        // true, false, the second false, false and the third false, true; a single symbol gets
        // true, true.
        PartsList::SetGroupSymbolData(symbols[k], {m_calloutGroupStyle, first, view, members[k],
                                                   k == 0, k + 1 == symbols.size()});
    }

    // The new records are created in the work part, not in the part that owns the builder.
    const Tag workPart = CONTEXT_ask_work_part();
    const OM::CreationPartScope inPart(workPart);
    CalloutGroupInfo* group = PartsList::CalloutGroupInfoFactory::object(workPart);
    // A group that is taken over keeps its origin and leader style; a new one copies them from the
    // parent symbol and its leader.
    if (fromGroup) {
        group->SetGroupOrigin(rememberedOrigin);
        group->SetGroupLeaderType(rememberedLeaderType);
        group->SetGroupArrowheadType(rememberedArrowhead);
        group->SetGroupLeaderStubSize(rememberedStub);
    } else {
        group->SetGroupOrigin(parent.ask_origin());
        group->SetGroupLeaderType(parentLeader.GetLeaderType());
        group->SetGroupArrowheadType(parentLeader.GetArrowheadType());
        group->SetGroupLeaderStubSize(parentLeader.GetStubSize());
    }
    group->SetCalloutGroupStyle(m_calloutGroupStyle);
    group->SetParentComponentTag(parentComponent);
    group->SetGroupRelatedViewTag(view);

    for (std::size_t k = 0; k < symbols.size(); ++k) {
        Annot::IdSymbol& symbol = Annot::ANN_IDSYM_ask_live(symbols[k]);
        CalloutObj* callout = PartsList::CalloutObjFactory::object(group->GetTag());
        callout->SetGroupOrder(static_cast<int>(k));
        // A symbol from an old group is described by its saved record. Its present state is
        // already that of a grouped symbol, with the text angle at 0 and, unless it was the
        // parent, no leader, so reading it would lose the values from before grouping.
        if (const SavedCalloutRecord* saved = FindSaved(symbols[k])) {
            callout->SetComponentTag(saved->component);
            callout->SetLeaderTerminatorObject(saved->terminatorObject);
            callout->SetLeaderTerminatorView(saved->view);
            callout->SetLeaderSide(saved->leaderSide);
            callout->SetLeaderTerminatorPoint(saved->terminatorPoint);
            callout->SetLeaderStubSize(saved->stubSize);
            callout->SetSymbolOriginalOrigin(saved->originalOrigin);
            callout->SetLeaderType(saved->leaderType);
            callout->SetArrowheadType(saved->arrowheadType);
            callout->SetSymbolTextAngle(saved->textAngle);
            callout->SetIsLeaderPerpendicular(saved->perpendicular);
        } else {
            callout->SetComponentTag(members[k]);
            // A symbol without a leader leaves the leader fields at whatever a new callout starts
            // with.
            if (symbol.GetNumLeaders() > 0) {
                const Annot::LeaderDefinition leader = symbol.GetNthLeader(0);
                callout->SetLeaderTerminatorObject(leader.GetTerminatorObject());
                callout->SetLeaderTerminatorView(leader.GetTerminatorView());
                callout->SetLeaderSide(leader.GetStubSide());
                callout->SetLeaderTerminatorPoint(leader.GetTerminatorPoint());
                callout->SetLeaderStubSize(leader.GetStubSize());
                callout->SetLeaderType(leader.GetLeaderType());
                callout->SetArrowheadType(leader.GetArrowheadType());
                callout->SetIsLeaderPerpendicular(leader.GetConstraintMask() == 1);
            }
            callout->SetSymbolOriginalOrigin(symbol.ask_origin());
            callout->SetSymbolTextAngle(symbol.ask_text_angle());
        }
        // Straightened after the angle has been recorded above; the other order would record 0.
        symbol.set_text_angle(0.0);
        if (k == 0) {
            if (fromGroup) {
                // This is a local copy: the symbol's leader changes when EditNthLeader writes it
                // back.
                Annot::LeaderDefinition leader = symbol.GetNthLeader(0);
                leader.SetLeaderType(rememberedLeaderType);
                leader.SetArrowheadType(rememberedArrowhead);
                leader.SetStubSize(rememberedStub);
                symbol.set_origin(rememberedOrigin);
                symbol.EditNthLeader(0, leader);
            }
            // The edit stands on the left so that it always runs; with fromGroup first, it would
            // be skipped for a group that is taken over.
            if (CalloutGroup::EditParentSymbolForGroup(plist, symbols[k], -1) || fromGroup)
                UPDATE_log_object_to_update(symbols[k]);
        } else {
            // The last leader first: removing one shifts those after it.
            for (int n = symbol.GetNumLeaders() - 1; n >= 0; --n) {
                // Each removal is followed by an update before the next index is used, and the
                // symbol is then logged again for the update after that.
                symbol.RemoveNthLeader(n);
                UPDATE_do_update_no_message();
                UPDATE_log_object_to_update(symbols[k]);
            }
        }
        // Appended in the order of the symbols, so the place in the group agrees with the group
        // order set above.
        group->AppendCallout(callout->GetTag());
    }
    // The group joins the parts list once all its callouts are in it.
    plist->append_callout_group(group->GetTag());
    UPDATE_do_update_no_message();
}

// Returns 1, with nothing changed, when no live symbol is listed or the first one has no parts
// list, and 0 after ungrouping. commit ignores the value.
int CalloutGroupBuilder::UngroupCallouts() {
    const std::vector<Tag> listed = LiveSymbols(m_symbolGroupTags.Get());
    if (listed.empty()) return 1;
    PLIST* plist = CalloutGroupBuilder_plist_of_symbol(listed.front());
    if (!plist) return 1;
    const OM::RollbackScope rollback;
    // Every group a listed symbol is in goes whole: its unlisted symbols are ungrouped too, or
    // the next refresh would regroup them from a record that no longer matches.
    std::vector<int> indexes;
    // Starts with the listed symbols, so the first listed one stays at position 0, which the loop
    // further down relies on.
    std::vector<Tag> symbols = listed;
    for (Tag symbol : listed) {
        Tag view, component;
        PartsList::AskGroupIdentity(plist, symbol, &view, &component);
        const int index = plist->find_callout_group(view, component);
        // A symbol without a recorded group adds no index but stays in the list and is still
        // treated below. A group already noted is not walked again.
        if (index < 0 || std::count(indexes.begin(), indexes.end(), index)) continue;
        indexes.push_back(index);
        const CalloutGroupInfo* group = plist->ask_callout_group(index);
        for (int k = 0; k < group->GetNumCallouts(); ++k) {
            const Tag member = plist->GetSymbolFromMemberInPlist(
                CalloutObj::TaggedObjectFromTag(group->GetNthCallout(k))->GetComponentTag(),
                group->GetGroupRelatedViewTag());
            // A callout whose component has no symbol in that view gives NULL_TAG and is left out;
            // listed symbols are not added twice.
            if (member != NULL_TAG && !Contains(symbols, member)) symbols.push_back(member);
        }
    }
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        Annot::IdSymbol& symbol = Annot::ANN_IDSYM_ask_live(symbols[k]);
        Tag view, component;
        // Identity and parenthood are asked before DeleteGroupSymbolData removes this symbol's
        // group data at the end of the round.
        PartsList::AskGroupIdentity(plist, symbols[k], &view, &component);
        bool isParent = false;
        const bool grouped = CalloutGroup::IsInBalloonGroup(symbols[k], &isParent);
        // Grouping took the leaders of all symbols but the parent, so each gets one back to its
        // own component in the group's view.
        if (symbol.GetNumLeaders() == 0)
            plist->CreateLeaderForSymbolInPlist(symbols[k], view, component);
        // In a group, the parent is edited; among symbols in no group, just the one at position 0.
        // With D ungrouped and B from a group whose parent is A, listing D and B gives D, B, A: D
        // and A are edited, B is not.
        if (grouped ? isParent : k == 0)
            CalloutGroup::EditParentSymbolForUngroup(plist, symbols[k]);
        symbol.remove_associative_origin();
        PartsList::DeleteGroupSymbolData(symbols[k]);
    }
    // The records go last, after the loop above is done with them, and from the highest index down
    // so that the remaining indexes stay right.
    std::sort(indexes.begin(), indexes.end());
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) plist->remove_callout_group(*it);
    // Covers the unlisted members as well, since they were changed along with the listed ones.
    for (Tag symbol : symbols) UPDATE_log_object_to_update(symbol);
    UPDATE_do_update();
    return 0;
}

}  // namespace Orvik::Table
