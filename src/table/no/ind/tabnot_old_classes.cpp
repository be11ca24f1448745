// How the tables of the oldest releases load, and how their cells are addressed.
#include <algorithm>
#include <array>
#include <climits>
#include <mutex>

#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "table/no/ind/tabnot_entity.hpp"
#include "table/no/ind/tabnot_pre_qj2_cell.hpp"
#include "table/no/ind/tabnot_pre_qj2_col.hpp"
#include "table/no/ind/tabnot_pre_qj2_row.hpp"
#include "zentrak/om.hpp"

namespace {

constexpr int kTableEntityType = 165;
constexpr int kPlaceholderSubtype = 999;

// One stored class as old parts name it, by schema, version and class, and the name under which it
// is read now.
struct OldClassMove {
    const char* oldSchema;
    std::uint32_t oldVersion;
    const char* oldClass;
    const char* newSchema;
    std::uint32_t newVersion;
    const char* newClass;
};

// Only the cell also changes its class name, which leaves TABNOT_cell to the current class; the
// other three move to another schema under the name they had.
constexpr OldClassMove kOldClassMoves[] = {
    {"TABNOT", 2, "TABNOT_entity", "TABNOT_OLD", 1, "TABNOT_entity"},
    {"TABNOT", 2, "TABNOT_cell", "TABNOT_OLD", 1, "TABNOT_pre_qj2_cell"},
    {"TABNOT", 2, "TABNOT_client_object", "TABNOT_OLD", 1, "TABNOT_client_object"},
    {"TABNOT_XESS", 1, "TABNOT_xess_client_object", "TABNOT_OLD2", 1, "TABNOT_xess_client_object"},
};

// Old format codes 1 to 24 by code; 0 and codes outside the table are handled apart.
constexpr std::array<int, 25> kOldFormats = {0,  2,  3, 4,  5,  6,  12, 13, 14, 15, 16, 17, 23,
                                             21, 10, 1, 18, 20, 21, 8,  5,  5,  19, 11, 24};

}  // namespace

// The moves are guarded by the once flag, but the type mappings are set on every call, because the
// host drops those with its session.
void TABNOT_declare_old_classes() {
    // The class registry outlives sessions, so the moves are declared once per process.
    static std::once_flag declared;
    std::call_once(declared, [] {
        for (const OldClassMove& move : kOldClassMoves)
            OM_declare_class_moved(move.oldSchema, move.oldVersion, move.oldClass, move.newSchema,
                                   move.newVersion, move.newClass, 0, nullptr);
    });
    RM_set_type_class_mapping(kTableEntityType, kPlaceholderSubtype,
                              Orvik::TABNOT_pre_qj2_rowClassId);
    RM_set_type_class_mapping(kTableEntityType, kPlaceholderSubtype,
                              Orvik::TABNOT_pre_qj2_colClassId);
}

namespace {

// Stored addresses may be anything an int holds: reckoned in 64 bits, answered within int.
int OldIndex(long long address, long long start, long long count) {
    // Address -1 stands for the first line and -2 for the last. With start 5 and count 10, -1
    // gives index 0, -2 gives 14 - 5 = 9, and a plain 7 gives 2.
    if (address == -1) address = start;
    if (address == -2) address = start + count - 1;
    const long long index = address - start;
    return static_cast<int>(std::clamp<long long>(index, INT_MIN, INT_MAX));
}

}  // namespace

// The row just before the start, such as address 4 with start 5, comes out as -1 and is answered
// as 1. Columns have no such case.
int TABNOT_old_row_index(const Orvik::TABNOT_entity* note, int row) {
    const int index = OldIndex(row, note->att_start_row(), note->att_nm_rows());
    return index == -1 ? 1 : index;
}

int TABNOT_old_col_index(const Orvik::TABNOT_entity* note, int col) {
    return OldIndex(col, note->att_start_col(), note->att_nm_cols());
}

// Null for index -3, which marks no cell, for an entry outside the array and for an object of
// another class. The array is laid out by allocated columns, not used ones: with 10 allocated, row
// 2 and column 3 are entry 23.
Orvik::TABNOT_pre_qj2_cell* TABNOT_old_ask_cell(const Orvik::TABNOT_entity* note, int row,
                                                int col) {
    if (row == -3 || col == -3) return nullptr;
    // In 64 bits: an index from a stored address may be anything an int holds.
    const long long entry =
        static_cast<long long>(row) * note->att_nm_alloc_cols() + static_cast<long long>(col);
    const auto& cells = note->att_cells();
    if (entry < 0 || entry >= static_cast<long long>(cells.size())) return nullptr;
    return dynamic_cast<Orvik::TABNOT_pre_qj2_cell*>(
        TAG_ask_pointer_of_tag(cells[static_cast<std::size_t>(entry)]));
}

// Code 0 is decided by the first character: "=A1" and "12" give 2, while "abc", an empty text and
// null give 1. Other codes go through the table, so 3 gives 4, and a code below 0 or above 24
// gives 1.
int TABNOT_old_format(int code, const char* text) {
    if (code == 0) {
        const char first = text ? text[0] : '\0';
        return first == '=' || (first >= '0' && first <= '9') ? 2 : 1;
    }
    if (code > 0 && code < static_cast<int>(kOldFormats.size()))
        return kOldFormats[static_cast<std::size_t>(code)];
    return 1;
}

namespace Orvik {

void TABNOT_pre_qj2_row::init_object(Tag owner) {
    init_displayable_entity(this, owner);
    store_height(0.0f);
    store_vla_index(-2);
    store_header_line_display({-1, 0, 3});
    store_vla_local_index(-2);
}

void TABNOT_pre_qj2_col::init_object(Tag owner) {
    init_displayable_entity(this, owner);
    store_width(0.0f);
    store_vla_index(-2);
}

}  // namespace Orvik
