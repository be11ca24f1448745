#pragma once
#include <string>

#include "table/no/ind/plist_col.hpp"

namespace Orvik {

// The column that numbers the rows ("$~C").
class PLIST_callout_col : public PLIST_col {
#include "table/no/ind/plist_callout_col_om.inc"

public:
    // Numbers every row of the table from the parts list's initial callout and increment.
    virtual void initialize_callout_sequence();
    TABNOT_col* copy_object() override;
    TEXT_s* evaluate_auto_data(PLIST_row* row, const TEXT_s* text) override;

protected:
};

namespace Table::PartsList {

// The numbering of one initialize_callout_sequence: the alphabet, the mode and the prefix.
struct CalloutNumbering {
    std::string alphabet;  // empty: numbering off
    bool letters = false;
    int prefix_length = 0;
    std::string prefix;
    // The value of a callout text: its trailing numeral (at most five characters of the
    // alphabet), read as format writes it; -1 when there is none.
    long long parse(const std::string& text, int* prefixLength) const;
    // "-" below 0; digits, or bijective letters (0 A, 25 Z, 26 AA).
    std::string format(long long index) const;
    static CalloutNumbering FromPrefs(const std::string& initial, const std::string& skip);
    std::string skipped_letters;
    long long initial_value = -1;  // the first callout value
};

}  // namespace Table::PartsList

}  // namespace Orvik
