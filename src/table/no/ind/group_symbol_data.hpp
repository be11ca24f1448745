#pragma once
#include "orlith/id_symbol.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"

namespace Orvik::Table {

// Hung on an ID symbol of a callout group: its group's layout, parent and view, the component it
// annotates and its place in the group. Recreated whole whenever its group is restacked.
class GroupSymbolData : public Annot::ApplicationData {
#include "table/no/ind/groupsymboldata_om.inc"

public:
    // The connector lines beside a grouped symbol; false (nothing written) when the symbol is
    // not in a group or the group has no parent.
    bool Render(Tag symbol, const double* size, const double* position, int* count,
                double* coordinates) override;
    // A group parent that was edited restacks its group when its side changed and always
    // renews its group's record; other symbols answer false.
    bool Update(Tag symbol) override;

protected:
    void implement_check_validity();
};

// The symbol's group data; null for tag 0, an object that is no ID symbol or other data.
GroupSymbolData* GroupSymbolData_ask(Tag symbol);
// The same for a symbol already in hand.
GroupSymbolData* GroupSymbolData_of(const Annot::IdSymbol& symbol);

}  // namespace Orvik::Table
