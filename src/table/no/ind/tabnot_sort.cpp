#include "table/no/ind/tabnot_sort.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "dromick/ztmgr.hpp"
#include "hostrel/update.hpp"
#include "oskaline/rtenv.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_prefs.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/plist_services.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "zentrak/error.hpp"
#include "zentrak/text.hpp"

namespace {

using namespace Orvik;

constexpr int kNoSortIndex = 32767;
constexpr int kDescending = 1;
constexpr int kSortLogFlags = 0x100E47;

// The key columns of the running sort, read by the comparator; null outside a sort.
const std::vector<TABNOT_col*>* g_keys = nullptr;

class KeyListScope {
public:
    explicit KeyListScope(const std::vector<TABNOT_col*>& keys) { g_keys = &keys; }
    ~KeyListScope() { g_keys = nullptr; }
    KeyListScope(const KeyListScope&) = delete;
    KeyListScope& operator=(const KeyListScope&) = delete;
};

// A callout column that shows nothing but the automatic callout is no key: sorting by it would
// sort by the numbers the sort itself hands out.
bool IsAutomaticCalloutColumn(const TABNOT_col* column) {
    const auto* callout = dynamic_cast<const PLIST_callout_col*>(column);
    if (!callout) return false;
    Table::PartsList::HeldColPrefs prefs;
    callout->ask_prefs(&prefs.record);
    return TEXT_convert_to_utf8(prefs.record.default_text) == "$~C" && !callout->HasManualText();
}

std::vector<TABNOT_col*> KeyColumns(const TABNOT* table) {
    std::vector<TABNOT_col*> keys;
    int last = 0;
    for (;;) {
        TABNOT_col* next = nullptr;
        int nextIndex = kNoSortIndex;
        for (int i = 0; i < table->ask_nm_cols(); ++i) {
            TABNOT_col* column = table->ask_ith_col(i);
            const int index = column->ask_sort_data().sort_index;
            if (index > last && index < nextIndex) {
                next = column;
                nextIndex = index;
            }
        }
        if (!next) return keys;
        last = nextIndex;
        if (!IsAutomaticCalloutColumn(next)) keys.push_back(next);
    }
}

// A parts-list row's attached parent row; a parts list as parent counts as none.
TABNOT_row* SortParent(const TABNOT_row* row) {
    const auto* plistRow = dynamic_cast<const PLIST_row*>(row);
    return plistRow ? dynamic_cast<TABNOT_row*>(plistRow->ask_attached_parent()) : nullptr;
}

int CompareByKeys(const TABNOT_row* a, const TABNOT_row* b) {
    for (const TABNOT_col* column : *g_keys) {
        const TABNOT_cell* first = TABNOT_ask_cell_at_row_col(a, column);
        const TABNOT_cell* second = TABNOT_ask_cell_at_row_col(b, column);
        if (!first || !second) continue;
        const int result = first->compare_formatted_text(second);
        if (result != 0)
            return column->ask_sort_data().sort_direction == kDescending ? -result : result;
    }
    return a->compare(b);
}

// Children stay with their parent and follow it: two rows under different parents compare as
// their parents do. The climb is bounded, so a stored cycle of parents ends it.
int CompareRows(const TABNOT_row* a, const TABNOT_row* b, int bound) {
    for (int step = 0; step < bound; ++step) {
        const TABNOT_row* parentA = SortParent(a);
        const TABNOT_row* parentB = SortParent(b);
        if (parentA == parentB) break;
        if (parentA == b) return 1;
        if (parentB == a) return -1;
        if (parentA) a = parentA;
        if (parentB) b = parentB;
    }
    return CompareByKeys(a, b);
}

}  // namespace

void TABNOT_sort_rows(TABNOT* table, int count, TABNOT_row* const* given) {
    if (!table || count <= 0 || !given) return;
    std::vector<TABNOT_row*> rows(given, given + count);
    int kept = count;
    PLIST_veto_rows_for_sort(&kept, rows.data());
    rows.resize(static_cast<std::size_t>(kept));
    std::unordered_set<const TABNOT_row*> seen;
    std::erase_if(rows, [&](const TABNOT_row* row) {
        const int index = row ? row->ask_index() : -1;
        return index < 0 || index >= table->ask_nm_rows() || table->ask_ith_row(index) != row ||
               !seen.insert(row).second;
    });
    if (rows.empty()) return;
    // The places the rows held, from the first: the first sorted row takes the first of them.
    std::vector<int> places;
    places.reserve(rows.size());
    for (const TABNOT_row* row : rows) places.push_back(row->ask_index());
    std::sort(places.begin(), places.end());

    const std::vector<TABNOT_col*> keys = KeyColumns(table);
    if (keys.empty()) return;
    try {
        const KeyListScope scope(keys);
        const int bound = table->ask_nm_rows() + 1;
        std::stable_sort(rows.begin(), rows.end(),
                         [bound](const TABNOT_row* a, const TABNOT_row* b) {
                             return CompareRows(a, b, bound) < 0;
                         });
    } catch (...) {
        Error::RethrowStamped(__FILE__, __LINE__);
    }
    table->reorder_rows(static_cast<int>(rows.size()), places.data(), rows.data());
}

namespace Orvik::Table::Note {

namespace {

// The PDM manager's parts-list callbacks stay off for the update and come back on every path.
class PlistCallbacksOff {
public:
    PlistCallbacksOff() : m_off(RTENV_ask_ztmanager_active()) {
        if (m_off) ZTMGR_disable_plist_callbacks();
    }
    ~PlistCallbacksOff() {
        if (m_off) ZTMGR_enable_plist_callbacks();
    }
    PlistCallbacksOff(const PlistCallbacksOff&) = delete;
    PlistCallbacksOff& operator=(const PlistCallbacksOff&) = delete;

private:
    bool m_off;
};

}  // namespace

void SortRows(TABNOT* table) {
    if (!table) return;
    auto* plist = dynamic_cast<PLIST*>(table);
    if (plist) {
        PartsList::HeldPrefs prefs;
        plist->ask_prefs(&prefs.record);
        if (!prefs.record.sort_on_update) return;
    }
    std::vector<TABNOT_row*> rows;
    rows.reserve(static_cast<std::size_t>(table->ask_nm_rows()));
    for (int i = 0; i < table->ask_nm_rows(); ++i) rows.push_back(table->ask_ith_row(i));
    if (plist) {
        int count = static_cast<int>(rows.size());
        PLIST_veto_rows_for_sort(&count, rows.data());
        rows.resize(static_cast<std::size_t>(count));
    }
    TABNOT_sort_rows(table, static_cast<int>(rows.size()), rows.data());
    TABNOT_log(table, kSortLogFlags);
    const PlistCallbacksOff callbacksOff;
    UPDATE_do_update();
    TABNOT_display(table);
}

}  // namespace Orvik::Table::Note
