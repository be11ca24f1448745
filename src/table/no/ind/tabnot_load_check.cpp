// What a loaded table must be before its part is reported loaded: a grid every operation can walk
// without meeting a null, a stranger or a loop. A file that breaks it is refused as a whole.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_load_check.hpp"
#include "table/no/ind/tabnot_root.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_shadow_cell.hpp"
#include "zentrak/om_file.hpp"

namespace Orvik {

namespace {

[[noreturn]] void Refuse(const std::string& what) {
    GM_RAISE(OM::OM_ERR_BAD_FILE, "%s", what.c_str());
}

template <class T>
const T* As(Tag tag) {
    return dynamic_cast<const T*>(TAG_ask_pointer_of_tag(tag));
}

std::string Place(const char* list, std::size_t i) {
    return std::string(list) + " " + std::to_string(i);
}

// No other table lists the object (twice in one table is found by its own lists). Only a table's
// lists of sections, rows, columns and header rows refer from a table to these.
void CheckListedOnce(Tag object, const std::string& where) {
    int tables = 0;
    for (const Tag referrer : OM::OM_ask_referrers(object))
        tables += As<TABNOT>(referrer) != nullptr;
    if (tables > 1) Refuse(where + " is listed by more than one table");
}

// A cell's row and column are found from the arrays that list it, so no array but the ones that
// hold it here (of another table, or of none) may list it too.
bool HeldOnlyBy(Tag cell, Tag row, Tag col) {
    for (const Tag referrer : OM::OM_ask_referrer_entries(cell))
        if (referrer != row && referrer != col && As<TABNOT_array>(referrer)) return false;
    return true;
}

// The cells of a row or column: as many as the other list, each a live cell and no shadow (a
// row of shadows of the header is taken for a section's shadow row and deleted by the update).
template <class Array>
void CheckItems(const Array& array, std::size_t count, const std::string& where) {
    const auto& items = array.att_items();
    if (items.size() != count)
        Refuse(where + " has " + std::to_string(items.size()) + " cells for " +
               std::to_string(count));
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (!As<TABNOT_cell>(items[k]))
            Refuse(where + ": item " + std::to_string(k) + " is not a cell");
        if (As<TABNOT_shadow_cell>(items[k]))
            Refuse(where + ": item " + std::to_string(k) + " is a shadow cell");
    }
}

// No cell is its own merge child, and no chain of merge children comes back to where it began.
void CheckMerges(const std::vector<const TABNOT_cell*>& cells) {
    enum State : char { Open, Walking, Done };
    std::unordered_map<const TABNOT_cell*, State> state;
    for (const TABNOT_cell* start : cells) {
        if (state[start] != Open) continue;
        std::vector<std::pair<const TABNOT_cell*, std::size_t>> path{{start, 0}};
        state[start] = Walking;
        while (!path.empty()) {
            auto& [cell, next] = path.back();
            const auto& children = cell->att_merged_cell_children();
            if (next == children.size()) {
                state[cell] = Done;
                path.pop_back();
                continue;
            }
            const Tag childTag = children[next++];
            if (childTag == cell->GetTag()) Refuse("a cell is its own merge child");
            const auto* child = As<TABNOT_cell>(childTag);
            if (!child) Refuse("a merge child is not a cell");
            State& seen = state[child];
            if (seen == Walking) Refuse("the merge children of a cell come back to it");
            if (seen == Open) {
                seen = Walking;
                path.emplace_back(child, 0);
            }
        }
    }
}

void CheckTable(const OM::Object& object) {
    const auto& table = static_cast<const TABNOT&>(object);
    const auto& rows = table.att_rows();
    const auto& cols = table.att_cols();
    const auto& headers = table.att_header_rows();
    std::unordered_set<Tag> arrays;
    // A cell has one place: the update rebuilds a section's shadow rows and deletes their cells,
    // and a cell also listed elsewhere would leave that other list short.
    std::unordered_set<Tag> placed;
    std::vector<const TABNOT_cell*> cells;
    for (std::size_t j = 0; j < cols.size(); ++j) {
        const auto* col = As<TABNOT_col>(cols[j]);
        const std::string where = Place("column", j);
        if (!col) Refuse(where + " is not a column");
        if (!arrays.insert(cols[j]).second) Refuse(where + " is listed twice");
        CheckListedOnce(cols[j], where);
        if (col->att_vla_index() != static_cast<int>(j))
            Refuse(where + " has index " + std::to_string(col->att_vla_index()));
        CheckItems(*col, rows.size(), where);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto* row = As<TABNOT_row>(rows[i]);
        const std::string where = Place("row", i);
        if (!row) Refuse(where + " is not a row");
        if (!arrays.insert(rows[i]).second) Refuse(where + " is listed twice");
        CheckListedOnce(rows[i], where);
        if (row->att_vla_index() != static_cast<int>(i))
            Refuse(where + " has index " + std::to_string(row->att_vla_index()));
        CheckItems(*row, cols.size(), where);
        for (std::size_t j = 0; j < cols.size(); ++j) {
            if (row->att_items()[j] != As<TABNOT_col>(cols[j])->att_items()[i])
                Refuse(where + " and column " + std::to_string(j) + " disagree on their cell");
            if (!placed.insert(row->att_items()[j]).second)
                Refuse(where + ": item " + std::to_string(j) + " is listed twice");
            cells.push_back(As<TABNOT_cell>(row->att_items()[j]));
        }
    }
    for (std::size_t h = 0; h < headers.size(); ++h) {
        const auto* header = As<TABNOT_row>(headers[h]);
        const std::string where = Place("header row", h);
        if (!header) Refuse(where + " is not a row");
        if (!arrays.insert(headers[h]).second)
            Refuse(where + " is listed twice or is also a body row");
        CheckListedOnce(headers[h], where);
        CheckItems(*header, cols.size(), where);
        for (std::size_t k = 0; k < header->att_items().size(); ++k) {
            const Tag cell = header->att_items()[k];
            if (!placed.insert(cell).second)
                Refuse(where + ": item " + std::to_string(k) + " is listed twice");
            cells.push_back(As<TABNOT_cell>(cell));
        }
    }
    std::unordered_set<Tag> sections;
    for (std::size_t s = 0; s < table.att_sections().size(); ++s) {
        const Tag sectionTag = table.att_sections()[s];
        const auto* section = As<TABNOT_section>(sectionTag);
        const std::string where = Place("section", s);
        if (!section) Refuse(where + " is not a section");
        if (!sections.insert(sectionTag).second) Refuse(where + " is listed twice");
        CheckListedOnce(sectionTag, where);
        for (std::size_t j = 0; j < section->att_cols().size(); ++j)
            if (!As<TABNOT_col>(section->att_cols()[j]))
                Refuse(where + " column " + std::to_string(j) + " is not a column");
        for (std::size_t r = 0; r < section->att_rows().size(); ++r) {
            const Tag rowTag = section->att_rows()[r];
            const auto* row = As<TABNOT_row>(rowTag);
            const std::string at = where + " row " + std::to_string(r);
            if (!row) Refuse(at + " is not a row");
            if (arrays.count(rowTag)) continue;
            // The section's own row (its shadow of a header row, or a removed row that kept its
            // section): the update deletes it with its cells, so they are nobody else's.
            const auto referrers = OM::OM_ask_referrer_entries(rowTag);
            for (const Tag referrer : referrers)
                if (As<TABNOT>(referrer)) Refuse(at + " is a row of another table");
            for (const Tag referrer : referrers)
                if (referrer != sectionTag && As<TABNOT_section>(referrer))
                    Refuse(at + " is listed by more than one section");
            const auto& items = row->att_items();
            for (std::size_t k = 0; k < items.size(); ++k) {
                const auto* cell = As<TABNOT_cell>(items[k]);
                if (!cell) Refuse(at + ": item " + std::to_string(k) + " is not a cell");
                if (!placed.insert(items[k]).second)
                    Refuse(at + ": item " + std::to_string(k) + " is listed twice");
                cells.push_back(cell);
            }
        }
    }
    // Last, so that a second place inside the table is named as such first.
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < cols.size(); ++j)
            if (!HeldOnlyBy(As<TABNOT_row>(rows[i])->att_items()[j], rows[i], cols[j]))
                Refuse(Place("row", i) + ": item " + std::to_string(j) +
                       " is also listed outside the table");
    for (std::size_t h = 0; h < headers.size(); ++h) {
        const auto& items = As<TABNOT_row>(headers[h])->att_items();
        for (std::size_t k = 0; k < items.size(); ++k)
            if (!HeldOnlyBy(items[k], headers[h], NULL_TAG))
                Refuse(Place("header row", h) + ": item " + std::to_string(k) +
                       " is also listed outside the table");
    }
    for (std::size_t s = 0; s < table.att_sections().size(); ++s) {
        const auto& sectionRows = As<TABNOT_section>(table.att_sections()[s])->att_rows();
        for (std::size_t r = 0; r < sectionRows.size(); ++r) {
            if (arrays.count(sectionRows[r])) continue;
            const auto& items = As<TABNOT_row>(sectionRows[r])->att_items();
            for (std::size_t k = 0; k < items.size(); ++k)
                if (!HeldOnlyBy(items[k], sectionRows[r], NULL_TAG))
                    Refuse(Place("section", s) + " row " + std::to_string(r) + ": item " +
                           std::to_string(k) + " is also listed outside the table");
        }
    }
    CheckMerges(cells);
}

// A shadow stands for a cell that is none: what it shows, it asks of its parent.
void CheckShadow(const OM::Object& object) {
    if (As<TABNOT_shadow_cell>(static_cast<const TABNOT_shadow_cell&>(object).att_shadow_parent()))
        Refuse("its shadow parent is a shadow cell");
}

bool ListsForATable(Tag referrer) { return As<TABNOT>(referrer) || As<TABNOT_section>(referrer); }

// A table, a section or one of their rows or columns holds the object.
bool HeldByATable(Tag object) {
    for (const Tag referrer : OM::OM_ask_referrer_entries(object)) {
        if (ListsForATable(referrer)) return true;
        if (As<TABNOT_array>(referrer))
            for (const Tag holder : OM::OM_ask_referrer_entries(referrer))
                if (ListsForATable(holder)) return true;
    }
    return false;
}

// The clipboard holds copies, and erasing it deletes them: a table's own row, column or cell on
// it would be taken from its table by the next copy.
void CheckClipboard(const OM::Object& object) {
    const auto& held = static_cast<const TABNOT_root&>(object).att_clipboard_objects();
    for (std::size_t i = 0; i < held.size(); ++i)
        if (held[i] != NULL_TAG && HeldByATable(held[i]))
            Refuse(Place("clipboard object", i) + " belongs to a table");
}

}  // namespace

void TABNOT_add_load_check() {
    OM::AddLoadCheck(TABNOTClassId, &CheckTable);
    OM::AddLoadCheck(TABNOT_shadow_cellClassId, &CheckShadow);
    OM::AddLoadCheck(TABNOT_rootClassId, &CheckClipboard);
}

void TABNOT_remove_load_check() {
    OM::RemoveLoadCheck(TABNOT_rootClassId, &CheckClipboard);
    OM::RemoveLoadCheck(TABNOT_shadow_cellClassId, &CheckShadow);
    OM::RemoveLoadCheck(TABNOTClassId, &CheckTable);
}

}  // namespace Orvik
