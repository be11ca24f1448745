#pragma once
#include <string>

#include "table/no/ind/plist_col.hpp"

namespace Orvik {

// The column that counts a row's members ("$~Q").
class PLIST_qty_col : public PLIST_col {
#include "table/no/ind/plist_qty_col_om.inc"

public:
    virtual Tag ask_parent_occ() const { return parent_occ; }
    virtual void set_parent_occ(Tag occurrence) { store_parent_occ(occurrence); }
    TABNOT_col* copy_object() override;
    TEXT_s* evaluate_auto_data(PLIST_row* row, const TEXT_s* text) override;
    TEXT_s* override_cell_text(const TEXT_s* text, const PLIST_row* row) const override;
    // The quantity text of the row: "A/R", a count, or the sum of the amounts.
    std::string ask_quantity_text(const PLIST_row* row) const;

protected:
    void implement_fixup_xfered_object();
};

}  // namespace Orvik
