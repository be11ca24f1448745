// Key comparison of parts-list rows: the key columns' formatted texts, and quantities by unit.
#include <string>

#include "hostrel/user_attributes.hpp"
#include "oskaline/rtenv.hpp"
#include "peldrin/assembly.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_qty_col.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_module.hpp"

namespace Orvik {

namespace {

// How a member's quantity takes part in the comparison. Plain covers counted quantities, units
// equal to each, and members that are no part occurrence or give no quantity. Neither is what
// remains, such as an amount without a unit.
enum class QuantityKind { Plain, AsRequired, Amount, Neither };

struct QuantityKey {
    QuantityKind kind = QuantityKind::Plain;
    bool hasUnits = false;  // "DB_UNITS" found
    // Read only for AsRequired and Amount; empty for the other kinds, which therefore compare as
    // having no unit.
    std::string units;
};

// The early returns leave the key Plain. The unit text is asked only once the quantity is known
// not to be a count, and "DB_UNITS" only for the two kinds whose units are compared.
QuantityKey Classify(Tag member) {
    QuantityKey key;
    OCC_quantity_t quantity;
    if (!OCC_is_part_occurrence_p(member) || !OCC_ask_component_quantity(member, &quantity) ||
        quantity.kind == OCC_QUANTITY_COUNT)
        return key;
    bool each = false;
    const std::string unit = OCC_ask_component_unit_string(member);
    // Both the call's result and the flag must hold: a unit the host cannot relate to each goes on
    // to the tests below.
    if (OCC_uom_equivalent_to_each(unit.c_str(), &each) && each) return key;
    if (quantity.kind == OCC_QUANTITY_AS_REQUIRED)
        key.kind = QuantityKind::AsRequired;
    else if (quantity.kind == OCC_QUANTITY_AMOUNT && !unit.empty())
        key.kind = QuantityKind::Amount;
    else
        key.kind = QuantityKind::Neither;
    if (key.kind == QuantityKind::AsRequired || key.kind == QuantityKind::Amount) {
        ES_attribute_value_t value;
        if (ES_read_att_by_title(member, "DB_UNITS", ES_ATTR_TYPE_STRING, &value)) {
            key.hasUnits = true;
            key.units = value.text;
        }
    }
    return key;
}

// Missing and empty unit texts are the same: a missing "DB_UNITS" is normal.
int CompareUnits(const QuantityKey& a, const QuantityKey& b) {
    // A null text stands for both missing and empty units, which makes the two compare alike.
    TEXT_s* left = a.hasUnits && !a.units.empty() ? TEXT_create(a.units.c_str()) : nullptr;
    TEXT_s* right = b.hasUnits && !b.units.empty() ? TEXT_create(b.units.c_str()) : nullptr;
    const int order = TEXT_strcmp(left, right);
    TEXT_free(left);
    TEXT_free(right);
    return order;
}

}  // namespace

// Only the first member of each row speaks for it, and a row without members matches any other.
// Zero means the quantities may share a row.
int PLIST_row::unit_aware_quantity_compare(const PLIST_row* other) const {
    if (members.empty() || other->members.empty()) return 0;
    const QuantityKey a = Classify(members[0]);
    const QuantityKey b = Classify(other->members[0]);
    if (a.kind == QuantityKind::Plain && b.kind == QuantityKind::Plain) return 0;
    if (a.kind == QuantityKind::Amount && b.kind == QuantityKind::Amount) return CompareUnits(a, b);
    // With no AsRequired side, what is left is Plain against Amount, or a pair with Neither. Those
    // differ, and the answer is 1 whichever row asks, so it marks a difference and gives no order.
    if (a.kind != QuantityKind::AsRequired && b.kind != QuantityKind::AsRequired) return 1;
    // AsRequired goes with any kind as long as the units agree: against a Plain member it matches
    // when it has no "DB_UNITS", and differs when it has "kg".
    return CompareUnits(a, b);
}

// Walks the columns from left to right and stops at the first that differs. Either row's parts
// list will do, so one of the two may be outside a table; with no list at all, or no key column,
// the rows count as equal.
int PLIST_row::compare_using_keys(const PLIST_row* other) const {
    if (other == this) return 0;
    const PLIST* plist = ask_plist();
    if (!plist) plist = other->ask_plist();
    if (!plist) return 0;
    const bool unitAware = plist->uses_merge_marks();
    int result = 0;
    for (int j = 0; j < plist->ask_nm_cols() && result == 0; ++j) {
        auto* column = dynamic_cast<PLIST_col*>(plist->ask_ith_col(j));
        if (!column) continue;
        Table::PartsList::HeldColPrefs prefs;
        column->ask_prefs(&prefs.record);
        // With merge marks in use the quantity column always takes part, key field or not, and by
        // unit instead of by text. This must stay ahead of the key field test.
        if (dynamic_cast<PLIST_qty_col*>(column) && unitAware) {
            result = unit_aware_quantity_compare(other);
            continue;
        }
        if (!prefs.record.is_key_field) continue;
        // A callout column with automatic text is left out even when marked as a key; with a
        // default text of its own it is compared like other keys.
        if (dynamic_cast<PLIST_callout_col*>(column) &&
            Table::PartsList::IsAutoCalloutText(TEXT_convert_to_utf8(prefs.record.default_text)))
            continue;
        const TABNOT_cell* mine = column->ask_cell_of_row(this);
        const TABNOT_cell* theirs = column->ask_cell_of_row(other);
        // A cell missing on either side leaves the result at 0, so that column does not separate
        // the rows.
        if (mine && theirs) result = mine->compare_formatted_text(theirs);
    }
    return result;
}

}  // namespace Orvik
