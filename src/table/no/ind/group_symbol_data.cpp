// Group data of a grouped ID symbol: the connector lines the annotation library draws beside it
// and the reaction of a group parent to its own update.
#include "table/no/ind/group_symbol_data.hpp"

#include <cmath>
#include <numbers>

#include "hostrel/part.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_group.hpp"
#include "table/no/ind/plist_lookup.hpp"

namespace Orvik::Table {
namespace {

constexpr int kCheckStatus = 5;

// Writes segments from coordinates[1] on, four values each.
class Segments {
public:
    explicit Segments(double* coordinates) : m_coordinates(coordinates) {}
    void Add(double x1, double y1, double x2, double y2) {
        // Element 0 is never written. The first segment fills elements 1 to 4, the second 5 to 8,
        // so the three segments Render adds at most reach element 12.
        double* at = m_coordinates + 1 + 4 * m_count;
        at[0] = x1;
        at[1] = y1;
        at[2] = x2;
        at[3] = y2;
        ++m_count;
    }
    int Count() const { return m_count; }

private:
    double* m_coordinates;
    int m_count = 0;
};

}  // namespace

GroupSymbolData* GroupSymbolData_of(const Annot::IdSymbol& symbol) {
    Annot::ApplicationData* data = symbol.GetApplicationData();
    // The class test comes before the cast because a symbol can carry application data of another
    // class.
    if (!data || !OM::IsSubClass(data->GetClassId(), GroupSymbolDataClassId)) return nullptr;
    return static_cast<GroupSymbolData*>(data);
}

GroupSymbolData* GroupSymbolData_ask(Tag symbol) {
    const Annot::IdSymbol* idSymbol = PartsList::AskGroupedSymbol(symbol);
    return idSymbol ? GroupSymbolData_of(*idSymbol) : nullptr;
}

// Works out the lines from the symbol's own centre and size and from the side its group parent
// faces. True does not promise lines: a style or orientation that no branch handles gives a count
// of 0.
bool GroupSymbolData::Render(Tag symbol, const double* size, const double* position, int* count,
                             double* coordinates) {
    if (symbol == NULL_TAG || !m_isSymbolInGroup) return false;
    const Annot::IdSymbol* parent = PartsList::AskGroupedSymbol(m_groupParent);
    if (!parent) return false;
    const double h = *size / 2;
    const double t = *size / 3;
    const double x = position[1];
    const double y = position[2];
    // Stays 1 when the parent has no leaders and the work part yields no parts list to ask.
    int orientation = 1;
    if (parent->GetNumLeaders() > 0)
        orientation = parent->ask_leader_orientation();
    else if (const PLIST* plist = PLIST_get_single_plist(CONTEXT_ask_work_part(), false))
        orientation =
            PartsList::CalloutGroup::GetOrientationForNonLeaderParent(plist, parent->GetTag());
    // Orientation 2 mirrors orientation 1 about the symbol's vertical axis.
    const double m = orientation == 2 ? -1.0 : 1.0;
    Segments segments(coordinates);
    if (m_groupStyle == PartsList::kGroupVertical) {
        if (m_isParentInGroup) {
            segments.Add(x + h, y, x - h, y);
        } else if (orientation == 1 || orientation == 2) {
            // With size 10 and orientation 1, a line runs across from x + 5 to x - 5, then one
            // drops 8 from that left end.
            segments.Add(x + m * h, y, x - m * h, y);
            segments.Add(x - m * h, y, x - m * h, y - 0.8 * *size);
        }
    } else if (m_groupStyle == PartsList::kGroupHorizontal &&
               (orientation == 1 || orientation == 2)) {
        // The slanted ends go from t to h sideways while falling by a. With size 6 that is from 2
        // to 3 across and about 1.73 down, a slope of 60 degrees.
        const double a = std::sin(std::numbers::pi / 3) * t;
        if (m_isParentInGroup && !m_isLastSymbolInGroup) {
            if (orientation == 1)
                segments.Add(x + t, y, x - h, y);
            else
                segments.Add(x + h, y, x - t, y);
            segments.Add(x + m * t, y, x + m * h, y - a);
        } else if (m_isLastSymbolInGroup && !m_isParentInGroup) {
            segments.Add(x - m * h, y - a, x - m * t, y);
            segments.Add(x - m * t, y, x + m * h, y);
        } else {
            // Reached by symbols between the two ends and also by one flagged both parent and
            // last; they get a slant on either side.
            segments.Add(x - m * h, y - a, x - m * t, y);
            segments.Add(x - m * t, y, x + m * t, y);
            segments.Add(x + m * t, y, x + m * h, y - a);
        }
    }
    *count = segments.Count();
    return true;
}

bool GroupSymbolData::Update(Tag symbol) {
    if (!m_isSymbolInGroup || !m_isParentInGroup) return false;
    PLIST* plist = PLIST_get_single_plist(CONTEXT_ask_work_part(), false);
    if (!plist) return false;
    // Restacking recreates the group data of the symbols, possibly this object too, so nothing
    // after this call reads a member; only the local parts list and the parameter are used.
    const bool restack = PartsList::GroupParentRestack(plist, symbol);
    PartsList::CalloutGroup::UpdateGroupInfoForParentEdited(plist, symbol);
    return restack;
}

void GroupSymbolData::implement_check_validity() {
    // Only reports a bad value; the field keeps it.
    if (m_groupStyle != 0 && m_groupStyle != 1)
        OM_check_message_with_severity(this, kCheckStatus,
                                       "The parameter m_groupStyle is invalid!");
}

}  // namespace Orvik::Table
