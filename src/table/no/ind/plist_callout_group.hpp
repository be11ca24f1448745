#pragma once
#include <vector>

#include "orlith/id_symbol.hpp"
#include "table/no/ind/group_symbol_data.hpp"
#include "table/no/ind/plist_callout_group_info.hpp"
#include "table/no/ind/plist_callout_obj.hpp"

namespace Orvik {
class PLIST;
class PLIST_row;
}  // namespace Orvik

namespace Orvik::Table::PartsList {

// Layouts of a callout group.
inline constexpr int kGroupHorizontal = 0;
inline constexpr int kGroupVertical = 1;
// Leader and host symbol type that group code treats apart: a leader without stub, the
// underline symbol.
inline constexpr int kLeaderWithoutStub = 11;
inline constexpr int kUnderlineSymbol = 11;

// Lookups, stacking and the parent's edits of the parts list's callout groups.
class CalloutGroup {
public:
    // The view a symbol's group belongs to: its group data's, else its first leader's end view.
    static Tag GetSymbolAssociativeViewForGroup(Tag symbol);
    // The member component a symbol annotates: its group data's while grouped, else the part
    // occurrence its first leader ends in (through a grouped curve's first parent, a shadow
    // taken for its real occurrence), climbed up to a member of the parts list or the top.
    static Tag GetAssociativeComponentForCallout(const PLIST* plist, Tag symbol);
    static bool IsInBalloonGroup(Tag symbol, bool* isParent);
    // 1 when the symbol lies right of its first leader's end on the drawing, else 2; -1 for no
    // ID symbol or no leader.
    static int GetGroupOrienatationForNonStubLeader(Tag symbol);
    // The side a leaderless parent's group grows to; 1 for a symbol without group data.
    static int GetOrientationForNonLeaderParent(const PLIST* plist, Tag symbol);
    // The symbol's offset from the parent in parent sizes; the list runs from the parent to it.
    static double GetOriginAssociateScaleForGroup(Tag symbol, int layout,
                                                  const std::vector<Tag>& symbols);
    // Stacks the symbols on the first one; false, nothing changed, for an empty list or a first
    // tag that is no ID symbol.
    static bool GroupSymbols(const std::vector<Tag>& symbols, int layout);
    // Whether the parent's leader was changed.
    static bool EditParentSymbolForGroup(PLIST* plist, Tag symbol, int groupIndex);
    static bool EditParentSymbolForUngroup(PLIST* plist, Tag symbol);

    // Keeping groups in shape.
    static void MoveSymbolInfoForCalloutGroup(Tag source, Tag target);
    static void UpdateGroupInfoForParentEdited(PLIST* plist, Tag symbol);
    static bool CheckIsNeededToUpdateGroup(PLIST* plist, Tag symbol, bool* stub);
    static void UpdateCalloutGroupForParentEdited(PLIST* plist, Tag symbol);
    static void UpdateCalloutGroupForGroupSymbols(PLIST* plist, int groupIndex,
                                                  const std::vector<Tag>& symbols);
    static void UpdateCalloutGroupForEditSymbolSize(PLIST* plist, Tag symbol, double size);
    static void UpdateCalloutGroupForDeleteCallouts(PLIST* plist, const std::vector<Tag>& deleted);
};

// A group parent's reaction to its own update: restacks when its side asks for it, except in
// the update its own restack logged. Whether it restacked.
bool GroupParentRestack(PLIST* plist, Tag symbol);

// What a grouped symbol's data says.
struct GroupSymbolInfo {
    int style = 0;
    Tag parent = NULL_TAG;
    Tag view = NULL_TAG;
    Tag component = NULL_TAG;
    bool isParent = false;
    bool isLast = false;
};
// New group data for the symbol (in group), replacing what it had.
void SetGroupSymbolData(Tag symbol, const GroupSymbolInfo& info);
void DeleteGroupSymbolData(Tag symbol);
// The live ID symbol of a tag; null for 0 and for anything else.
Annot::IdSymbol* AskGroupedSymbol(Tag symbol);
// The side of the symbol's leaders, inferred from where it stands, when it can be.
void InferLeaderSide(Annot::IdSymbol& symbol);
// The view and component that identify the symbol's group: its group data's, or, when either
// is 0, the symbol's own view and member.
void AskGroupIdentity(const PLIST* plist, Tag symbol, Tag* view, Tag* component);

}  // namespace Orvik::Table::PartsList
