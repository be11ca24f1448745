#include "table/no/ind/plist_services.hpp"

#include <algorithm>

#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_row.hpp"

void PLIST_veto_rows_for_sort(int* count, Orvik::TABNOT_row** rows) {
    if (*count < 1 || !rows) {
        *count = 0;
        return;
    }
    Orvik::TABNOT_row** end = std::remove_if(rows, rows + *count, [](const Orvik::TABNOT_row* row) {
        const auto* plistRow = dynamic_cast<const Orvik::PLIST_row*>(row);
        return plistRow && plistRow->is_locked();
    });
    *count = static_cast<int>(end - rows);
}

void PLIST_fixup_after_xfer(Orvik::TABNOT* table) {
    auto* plist = dynamic_cast<Orvik::PLIST*>(table);
    if (!plist) return;
    plist->assign_selected_members({});
    plist->assign_deselected_members({});
    plist->assign_selected_subassemblies({});
    plist->assign_deselected_subassemblies({});
    plist->assign_views({});
}

void PLIST_row_transfer_symbols(Orvik::PLIST_row* from, Orvik::PLIST_row* to) {
    if (!from || !to) return;
    for (const bool main : {true, false}) {
        for (const Tag symbol : from->ask_symbols(main, !main)) {
            to->add_symbol(main, symbol);
            from->remove_symbol(symbol);
        }
    }
}
