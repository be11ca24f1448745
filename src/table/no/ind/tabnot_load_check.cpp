// What a loaded table must be before its part is reported loaded: a grid every operation can walk
// without meeting a null, a stranger or a loop. A file that breaks it is refused as a whole.
#include <string>
#include <vector>

#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_array.hpp"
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

// The object of the tag when its class is cls or derives from it (the registered lineage
// mirrors the C++ one, so the cast is safe); null otherwise.
template <class T, OM::ClassId& Cls>
T* As(Tag tag) {
    OM::Object* object = TAG_ask_pointer_of_tag(tag);
    return object && OM::IsSubClass(object->GetClassId(), Cls) ? static_cast<T*>(object) : nullptr;
}
constexpr auto AsTable = As<TABNOT, TABNOTClassId>;
constexpr auto AsArray = As<TABNOT_array, TABNOT_arrayClassId>;
constexpr auto AsRow = As<TABNOT_row, TABNOT_rowClassId>;
constexpr auto AsCol = As<TABNOT_col, TABNOT_colClassId>;
constexpr auto AsCell = As<TABNOT_cell, TABNOT_cellClassId>;
constexpr auto AsShadow = As<TABNOT_shadow_cell, TABNOT_shadow_cellClassId>;
constexpr auto AsSection = As<TABNOT_section, TABNOT_sectionClassId>;

// Where in the table a fault is: the text is made only for a refusal.
struct Place {
    const char* list;
    std::size_t index;
    std::size_t row = npos;  // a section's row
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::string Text() const {
        std::string text = std::string(list) + " " + std::to_string(index);
        return row == npos ? text : text + " row " + std::to_string(row);
    }
};

// Marks left in the objects the check meets, in place of sets of tags; taken off again however
// the check ends.
class Marks {
public:
    explicit Marks(std::uint32_t bit) : m_bit(bit) {}
    Marks(const Marks&) = delete;
    Marks& operator=(const Marks&) = delete;
    ~Marks() {
        for (OM::Object* object : m_marked) object->SetOmFlags(object->GetOmFlags() & ~m_bit);
    }
    bool Has(const OM::Object* object) const { return (object->GetOmFlags() & m_bit) != 0; }
    // False when the object bore the mark already.
    bool Mark(OM::Object* object) {
        if (Has(object)) return false;
        m_marked.push_back(object);
        object->SetOmFlags(object->GetOmFlags() | m_bit);
        return true;
    }

private:
    std::uint32_t m_bit;
    std::vector<OM::Object*> m_marked;
};

// No other table lists the object (twice in one table is found by its own lists). Only a table's
// lists of sections, rows, columns and header rows refer from a table to these.
void CheckListedOnce(Tag object, const TABNOT& table, const Place& where) {
    for (const Tag referrer : OM::OM_ask_referrer_entries(object))
        if (referrer != table.GetTag() && AsTable(referrer))
            Refuse(where.Text() + " is listed by more than one table");
}

// A cell's row and column are found from the arrays that list it, so no array but the ones that
// hold it here (of another table, or of none) may list it too.
bool HeldOnlyBy(Tag cell, Tag row, Tag col) {
    for (const Tag referrer : OM::OM_ask_referrer_entries(cell))
        if (referrer != row && referrer != col && AsArray(referrer)) return false;
    return true;
}

// The cells of a row or column: as many as the other list, each a live cell and no shadow (a
// row of shadows of the header is taken for a section's shadow row and deleted by the update).
void CheckItems(const TABNOT_array& array, std::size_t count, const Place& where) {
    const auto& items = array.att_items();
    if (items.size() != count)
        Refuse(where.Text() + " has " + std::to_string(items.size()) + " cells for " +
               std::to_string(count));
    for (std::size_t k = 0; k < items.size(); ++k) {
        const OM::Object* object = TAG_ask_pointer_of_tag(items[k]);
        const OM::ClassId cls = object ? object->GetClassId() : 0;
        if (!OM::IsSubClass(cls, TABNOT_cellClassId))
            Refuse(where.Text() + ": item " + std::to_string(k) + " is not a cell");
        if (OM::IsSubClass(cls, TABNOT_shadow_cellClassId))
            Refuse(where.Text() + ": item " + std::to_string(k) + " is a shadow cell");
    }
}

// No cell is its own merge child, and no chain of merge children comes back to where it began.
void CheckMerges(const std::vector<TABNOT_cell*>& cells) {
    Marks walking(OM::OM_FLAG_WALK_MARKS[1]);
    Marks done(OM::OM_FLAG_WALK_MARKS[2]);
    std::vector<std::pair<TABNOT_cell*, std::size_t>> path;
    for (TABNOT_cell* start : cells) {
        if (walking.Has(start) || done.Has(start)) continue;
        path.assign(1, {start, 0});
        walking.Mark(start);
        while (!path.empty()) {
            auto& [cell, next] = path.back();
            const auto& children = cell->att_merged_cell_children();
            if (next == children.size()) {
                done.Mark(cell);
                path.pop_back();
                continue;
            }
            const Tag childTag = children[next++];
            if (childTag == cell->GetTag()) Refuse("a cell is its own merge child");
            TABNOT_cell* child = AsCell(childTag);
            if (!child) Refuse("a merge child is not a cell");
            if (done.Has(child)) continue;
            if (walking.Has(child)) Refuse("the merge children of a cell come back to it");
            walking.Mark(child);
            path.emplace_back(child, 0);
        }
    }
}

void CheckTable(const OM::Object& object) {
    const auto& table = static_cast<const TABNOT&>(object);
    const auto& rows = table.att_rows();
    const auto& cols = table.att_cols();
    const auto& headers = table.att_header_rows();
    // The table's rows, columns, header rows and sections, and the cells they place: a cell has
    // one place, as the update rebuilds a section's shadow rows and deletes their cells, and a
    // cell also listed elsewhere would leave that other list short.
    Marks listed(OM::OM_FLAG_WALK_MARKS[0]);
    std::vector<TABNOT_cell*> cells;
    std::vector<const TABNOT_col*> columns(cols.size());
    for (std::size_t j = 0; j < cols.size(); ++j) {
        TABNOT_col* col = AsCol(cols[j]);
        const Place where{"column", j};
        if (!col) Refuse(where.Text() + " is not a column");
        if (!listed.Mark(col)) Refuse(where.Text() + " is listed twice");
        CheckListedOnce(cols[j], table, where);
        if (col->att_vla_index() != static_cast<int>(j))
            Refuse(where.Text() + " has index " + std::to_string(col->att_vla_index()));
        CheckItems(*col, rows.size(), where);
        columns[j] = col;
    }
    // Each column holds as many cells as there are rows: a size the file itself bounds.
    cells.reserve(rows.size() * cols.size());
    std::vector<const TABNOT_row*> bodyRows(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TABNOT_row* row = AsRow(rows[i]);
        const Place where{"row", i};
        if (!row) Refuse(where.Text() + " is not a row");
        if (!listed.Mark(row)) Refuse(where.Text() + " is listed twice");
        CheckListedOnce(rows[i], table, where);
        if (row->att_vla_index() != static_cast<int>(i))
            Refuse(where.Text() + " has index " + std::to_string(row->att_vla_index()));
        CheckItems(*row, cols.size(), where);
        const auto& items = row->att_items();
        for (std::size_t j = 0; j < cols.size(); ++j) {
            if (items[j] != columns[j]->att_items()[i])
                Refuse(where.Text() + " and column " + std::to_string(j) +
                       " disagree on their cell");
            TABNOT_cell* cell = AsCell(items[j]);
            if (!listed.Mark(cell))
                Refuse(where.Text() + ": item " + std::to_string(j) + " is listed twice");
            cells.push_back(cell);
        }
        bodyRows[i] = row;
    }
    for (std::size_t h = 0; h < headers.size(); ++h) {
        TABNOT_row* header = AsRow(headers[h]);
        const Place where{"header row", h};
        if (!header) Refuse(where.Text() + " is not a row");
        if (!listed.Mark(header)) Refuse(where.Text() + " is listed twice or is also a body row");
        CheckListedOnce(headers[h], table, where);
        CheckItems(*header, cols.size(), where);
        for (std::size_t k = 0; k < header->att_items().size(); ++k) {
            TABNOT_cell* cell = AsCell(header->att_items()[k]);
            if (!listed.Mark(cell))
                Refuse(where.Text() + ": item " + std::to_string(k) + " is listed twice");
            cells.push_back(cell);
        }
    }
    const auto& sections = table.att_sections();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const Tag sectionTag = sections[s];
        TABNOT_section* section = AsSection(sectionTag);
        const Place where{"section", s};
        if (!section) Refuse(where.Text() + " is not a section");
        if (!listed.Mark(section)) Refuse(where.Text() + " is listed twice");
        CheckListedOnce(sectionTag, table, where);
        for (std::size_t j = 0; j < section->att_cols().size(); ++j)
            if (!AsCol(section->att_cols()[j]))
                Refuse(where.Text() + " column " + std::to_string(j) + " is not a column");
        for (std::size_t r = 0; r < section->att_rows().size(); ++r) {
            const Tag rowTag = section->att_rows()[r];
            const TABNOT_row* row = AsRow(rowTag);
            const Place at{"section", s, r};
            if (!row) Refuse(at.Text() + " is not a row");
            if (listed.Has(row)) continue;
            // The section's own row (its shadow of a header row, or a removed row that kept its
            // section): the update deletes it with its cells, so they are nobody else's.
            const auto referrers = OM::OM_ask_referrer_entries(rowTag);
            for (const Tag referrer : referrers)
                if (AsTable(referrer)) Refuse(at.Text() + " is a row of another table");
            for (const Tag referrer : referrers)
                if (referrer != sectionTag && AsSection(referrer))
                    Refuse(at.Text() + " is listed by more than one section");
            const auto& items = row->att_items();
            for (std::size_t k = 0; k < items.size(); ++k) {
                TABNOT_cell* cell = AsCell(items[k]);
                if (!cell) Refuse(at.Text() + ": item " + std::to_string(k) + " is not a cell");
                if (!listed.Mark(cell))
                    Refuse(at.Text() + ": item " + std::to_string(k) + " is listed twice");
                cells.push_back(cell);
            }
        }
    }
    // Last, so that a second place inside the table is named as such first.
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < cols.size(); ++j)
            if (!HeldOnlyBy(bodyRows[i]->att_items()[j], rows[i], cols[j]))
                Refuse(Place{"row", i}.Text() + ": item " + std::to_string(j) +
                       " is also listed outside the table");
    for (std::size_t h = 0; h < headers.size(); ++h) {
        const auto& items = AsRow(headers[h])->att_items();
        for (std::size_t k = 0; k < items.size(); ++k)
            if (!HeldOnlyBy(items[k], headers[h], NULL_TAG))
                Refuse(Place{"header row", h}.Text() + ": item " + std::to_string(k) +
                       " is also listed outside the table");
    }
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const auto& sectionRows = AsSection(sections[s])->att_rows();
        for (std::size_t r = 0; r < sectionRows.size(); ++r) {
            const TABNOT_row* row = AsRow(sectionRows[r]);
            if (listed.Has(row)) continue;
            const auto& items = row->att_items();
            for (std::size_t k = 0; k < items.size(); ++k)
                if (!HeldOnlyBy(items[k], sectionRows[r], NULL_TAG))
                    Refuse(Place{"section", s, r}.Text() + ": item " + std::to_string(k) +
                           " is also listed outside the table");
        }
    }
    CheckMerges(cells);
}

// A shadow stands for a cell that is none: what it shows, it asks of its parent.
void CheckShadow(const OM::Object& object) {
    if (AsShadow(static_cast<const TABNOT_shadow_cell&>(object).att_shadow_parent()))
        Refuse("its shadow parent is a shadow cell");
}

bool ListsForATable(Tag referrer) { return AsTable(referrer) || AsSection(referrer); }

// A table, a section or one of their rows or columns holds the object.
bool HeldByATable(Tag object) {
    for (const Tag referrer : OM::OM_ask_referrer_entries(object)) {
        if (ListsForATable(referrer)) return true;
        if (AsArray(referrer))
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
            Refuse(Place{"clipboard object", i}.Text() + " belongs to a table");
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
