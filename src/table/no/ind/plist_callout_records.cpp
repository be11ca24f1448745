// Validity of the callout-group records: values the group code cannot lay out.
#include "table/no/ind/plist_callout_group_info.hpp"
#include "table/no/ind/plist_callout_obj.hpp"

namespace Orvik::Table::PartsList {
namespace {
// The same status goes with every check in these records, so a failed range test on either class
// is reported alike.
constexpr int kCheckStatus = 5;

void Check(const OM::Object* object, bool valid, const char* message) {
    if (!valid) OM_check_message_with_severity(object, kCheckStatus, message);
}
}  // namespace

// The style has exactly two valid values, 0 and 1.
void CalloutGroupInfo::implement_check_validity() {
    Check(this, m_calloutGroupStyle == 0 || m_calloutGroupStyle == 1,
          "The parameter m_calloutGroupStyle is invalid!");
}

// Both ends of a range are valid: m_leaderSide passes at -1 and 3 and is reported at 4.
// m_groupOrder and m_leaderStubSize have only a lower bound, and zero passes for both.
void CalloutObj::implement_check_validity() {
    Check(this, m_groupOrder >= 0, "The parameter m_groupOrder is invalid!");
    Check(this, m_leaderSide >= -1 && m_leaderSide <= 3, "The parameter m_leaderSide is invalid!");
    Check(this, m_leaderType >= -1 && m_leaderType <= 21, "The parameter m_leaderType is invalid!");
    Check(this, m_arrowHeadeType >= -2 && m_arrowHeadeType <= 19,
          "The parameter m_arrowHeadeType is invalid!");
    Check(this, m_leaderStubSize >= 0, "The parameter m_leaderStubSize is invalid!");
}

}  // namespace Orvik::Table::PartsList
