#pragma once
#include <cstdint>
#include <vector>

#include "fulsprit/select_object_list.hpp"
#include "hostrel/builder.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "trivex/math.hpp"

namespace Orvik {
class PLIST;
}

namespace Orvik::Table {

// Modes and layouts the builder is given, stored as these numbers.
enum JA_CALLOUT_GROUP_BUILDER_mode : std::int32_t {
    JA_CALLOUT_GROUP_BUILDER_mode_group = 0,
    JA_CALLOUT_GROUP_BUILDER_mode_ungroup = 1,
};
enum JA_CALLOUT_GROUP_BUILDER_layout : std::int32_t {
    JA_CALLOUT_GROUP_BUILDER_layout_horizontal = 0,
    JA_CALLOUT_GROUP_BUILDER_layout_vertical = 1,
};

// Groups selected ID symbols of a parts list into one stacked callout group, or dissolves
// groups. It keeps nothing itself: what it makes lives in the parts list.
class CalloutGroupBuilder : public JAX_BUILDER {
#include "table/no/ind/calloutgroupbuilder_om.inc"

public:
    // The tag must be a part; the builder gets an empty selection list of its part.
    void InitCreate(unsigned int part);
    char* ask_journal_class_name() override;
    int validate_nothrow() override { return 0; }
    // Groups (mode 0) or ungroups (mode 1); any other mode does nothing. Always 0. A group
    // commit with a layout other than horizontal or vertical is refused, nothing changed.
    Tag commit() override;

    // The symbols of the selected callouts, whole groups for grouped ones, each once. 0.
    int GetGroupSymbolTagsFromSelectedCallouts(const Tag* selected, int count,
                                               std::vector<Tag>* symbols);
    // 0 when the symbols can be grouped, else the first failing check's code (100 to 105).
    int CheckGroupSymbols();
    bool CheckAssociateToOneView(const std::vector<Tag>& symbols);
    bool CheckIsInOneView(const std::vector<Tag>& symbols);
    bool CheckReferenceToOneRow(const std::vector<Tag>& symbols);
    bool CheckCalloutsType(const std::vector<Tag>& symbols);
    bool CheckAssociativeWithPartList(const std::vector<Tag>& symbols);
    // 1 without symbols or a parts list, else 0.
    int UngroupCallouts();
    // Writes the new group's records and takes over the groups its symbols were in.
    void UpdateCalloutGroupInfo(Tag plist);

    // Automation: the symbols as a new array (SM_alloc_persistent, the caller's; allocated also
    // for none), and the symbols replaced. A negative count, or no array for a positive one, is
    // refused with nothing changed.
    int get_group_symbols(int* count, Tag** symbols);
    int set_group_symbols(int count, const Tag* symbols);
};

// The saved leader data of a callout while a selection is regrouped; found by symbol.
struct SavedCalloutRecord {
    Tag symbol;
    Tag component;
    Tag terminatorObject;
    Tag view;
    int leaderSide;
    int leaderType;
    int arrowheadType;
    Math::Point3 terminatorPoint;
    double stubSize;
    Math::Point3 originalOrigin;
    double textAngle;
    bool perpendicular;
};
const std::vector<SavedCalloutRecord>& CalloutGroupBuilder_saved_records();

// The automation's GetGroupSymbols and SetGroupSymbols.
int CalloutGroupBuilder_get_group_symbols(CalloutGroupBuilder* builder, std::int32_t* count,
                                          Tag** symbols);
int CalloutGroupBuilder_set_group_symbols(CalloutGroupBuilder* builder, std::int32_t count,
                                          const Tag* symbols);

// The parts list of the row that refers to the symbol; null when none.
PLIST* CalloutGroupBuilder_plist_of_symbol(Tag symbol);

}  // namespace Orvik::Table
