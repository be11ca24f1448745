#pragma once
#include <array>
#include <string>
#include <vector>

#include "hostrel/entity.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "zentrak/text.hpp"

// A border or grid line (defined with the section's geometry).
struct TABNOT_line_t;

namespace Orvik {

// The base of rows and columns: an ordered list of cells and the array's index in its table.
class TABNOT_array : public RM_displayable_entity {
#include "table/no/ind/tabnot_array_om.inc"

public:
    int ask_nm_items() const { return static_cast<int>(items.size()); }
    // An index outside the list raises the index-out-of-range error.
    TABNOT_cell* ask_ith_item(int index) const;
    void set_ith_item(int index, TABNOT_cell* item);
    int ask_index() const { return vla_index; }
    void set_index(int index) { store_vla_index(index); }
    // This array's index minus the other's.
    virtual int compare(const TABNOT_array* other) const { return vla_index - other->vla_index; }
    // The first object of the class that refers to the array (the table of a row), or null.
    OM::Object* ask_parent(OM::ClassId cls) const;
    // -1 appends; otherwise the items from position on move one place on.
    void insert_item(int position, TABNOT_cell* item);
    // The later items move one place back. A position outside the list is always refused.
    TABNOT_cell* remove_item(int position);
    // Drops the items at the positions (distinct, highest first); a position outside the list is
    // refused before anything changes.
    void remove_items(const std::vector<int>& descending);
    // The first slot holding old gets replacement; nothing when old is not there.
    void replace_item(const TABNOT_cell* old, TABNOT_cell* replacement);
    void annotation_info(ANNOT_INFO_data_t*) override {}
    // Whether a cell shows the table's private spreadsheet.
    bool has_a_private_ss_cell() const;
    bool can_copy() const { return !has_a_private_ss_cell(); }
    bool can_cut() const { return !has_a_private_ss_cell(); }

protected:
    // The record manager's entity type of tables and their parts.
    static constexpr int kTabularNoteType = 165;

    // A new row or column: an entity of the owner's part, in no view, made occurrenced, listed
    // nowhere (index -2).
    void init_array(Tag owner);
    // A check message of severity 5.
    void check_message(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // The entry at the index, else the list's last one, else null: a section may show fewer rows
    // than the grid has.
    static Tag EntryOrLast(const OM::RefVla& list, int index);

    // Rows and columns keep what refers to them; nothing of the array's own to clean up.
    int implement_on_reference_deleted(OM::Object*, const OM::AttributeId&) {
        return OM::REFERENCE_ACTION_NONE;
    }
    void implement_check_validity();
    // In its new part the array is dependent in no view of the old one.
    void implement_fixup_xfered_object();
};

}  // namespace Orvik
