#pragma once
#include <set>
#include <utility>

#include "table/no/ind/tabnot_cell.hpp"

namespace Orvik {

namespace Halvex {
class IHalvexTabnot;
}

// A cell bound to a cell of a spreadsheet of its part: the table's private spreadsheet or
// another one. Its text comes from the spreadsheet through the halvex bridge, and a text edited
// in the table goes back to the spreadsheet at the next refresh.
class TABNOT_ss_cell : public TABNOT_cell {
#include "table/no/ind/tabnot_ss_cell_om.inc"

public:
    void init_object(Tag owner, int algorithmVersion, const TABNOT_cell_prefs_t* prefs);

    // The cell's record and the spreadsheet, sheet, row and column.
    void ask_prefs(TABNOT_cell_prefs_t* prefs) const override;
    // A record with a sheet, row or column below 0, or a spreadsheet that is none, stores nothing.
    void set_prefs(const TABNOT_cell_prefs_t* prefs) override;
    // With a spreadsheet the cached text is cleared first; without one only a cell that has no
    // eval string yet makes one.
    void init_eval_string() override;
    OM::UpdateResult update() override;
    OM::UpdateResult do_update(bool forced) override;
    void display(void* draftingData, const TRIVEX_matrix_t& originMatrix,
                 const TRIVEX_matrix_t& symbolMatrix, const int entityCfw[3], bool* drawn,
                 unsigned int occurrence) override;

    // The table is logged to re-create its spreadsheet cells; always updated.
    virtual int recreate();
    // A cell of the table's private spreadsheet stays with its table.
    bool can_copy() const override;
    bool can_cut() const override;
    bool can_paste_over() const override;

    virtual bool ask_is_a_formula() const { return is_a_ss_formula; }
    virtual void set_is_a_formula(bool isFormula) { store_is_a_ss_formula(isFormula); }

    // Writes the text to the spreadsheet when it is flagged, reads the spreadsheet cell's text
    // and style back. A failure reaches the caller as a severe error stamped here, after the
    // bridge was closed without changes.
    void refresh_from_spreadsheet(Halvex::IHalvexTabnot* bridge);
    void write_to_spreadsheet(Halvex::IHalvexTabnot* bridge);
    void read_from_spreadsheet(Halvex::IHalvexTabnot* bridge);

protected:
    int implement_on_reference_deleted(OM::Object* deleted, const OM::AttributeId& attribute);
    void implement_check_validity();
    void implement_fixup_xfered_object();

private:
    void read_style_and_text(Halvex::IHalvexTabnot* bridge);
};

}  // namespace Orvik

namespace Orvik::Table::Note {

// Held by a table's update cycle: within it each spreadsheet of the table is refreshed by one
// pass, however many of its cells update, instead of one pass per cell.
class SpreadsheetPassScope {
public:
    SpreadsheetPassScope();
    ~SpreadsheetPassScope();
    SpreadsheetPassScope(const SpreadsheetPassScope&) = delete;
    SpreadsheetPassScope& operator=(const SpreadsheetPassScope&) = delete;
    // False when the pass over (table, spreadsheet) already ran in this scope; records it.
    bool Begin(Tag table, Tag spreadsheet);
    static SpreadsheetPassScope* Current();

private:
    SpreadsheetPassScope* m_outer;
    std::set<std::pair<Tag, Tag>> m_done;
};

}  // namespace Orvik::Table::Note
