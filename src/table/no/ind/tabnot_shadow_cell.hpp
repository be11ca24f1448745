#pragma once
#include <vector>

#include "table/no/ind/tabnot_cell.hpp"

namespace Orvik {

// A header cell repeated in one section: text, preferences, evaluation data and merge state are
// its shadow parent's, so that editing the shadow edits the header cell every section shows.
// Once the parent is gone the forwarded questions answer nothing.
class TABNOT_shadow_cell : public TABNOT_cell {
#include "table/no/ind/tabnot_shadow_cell_om.inc"

public:
    void init_object(TABNOT_cell* parent);

    // Zero-filled without a parent.
    void ask_prefs(TABNOT_cell_prefs_t* prefs) const override;
    // The parent's first, then the same record here.
    void set_prefs(const TABNOT_cell_prefs_t* prefs) override;
    void ask_eval_data(TABNOT_cell_eval_data_t* data) override;
    void free_eval_data(TABNOT_cell_eval_data_t* data) const override;
    TEXT_s* ask_cell_text() const override;
    void set_cell_text(const TEXT_s* text) override;
    TEXT_s* ask_formatted_text(bool withAffixes) const override;

    bool is_merge_parent() const override;
    bool is_merge_child() const override;
    // The shadow, in this shadow's section, of the parent's merge parent.
    TABNOT_cell* ask_merge_parent() const override;
    // The parent's merged children as their shadows in this section; null where there is none.
    std::vector<TABNOT_cell*> ask_merged_cell_children() const override;

    // Merges are the header cells': given shadows stand for their parents. Adding answers 1 and
    // merges nothing when a shadow has lost its parent; removing leaves such shadows out.
    int add_merge_children(int count, TABNOT_cell* const* cells) override;
    int remove_merge_children(int count, TABNOT_cell* const* cells) override;
    void unmerge() override;
    // The header cell repairs its own set when its update runs through this one.
    void update_merge_children() override {}
    void init_update() override;
    OM::UpdateResult do_update(bool forced) override;

    // The parent's answers, a shadow other standing for its own parent. A shadow that lost its
    // parent, on either side, is unequal to everything.
    int compare(const TABNOT_cell* other) const override;
    int compare_formatted_text(const TABNOT_cell* other) const override;

    virtual TABNOT_cell* ask_shadow_parent() const;

protected:
    int implement_on_reference_deleted(OM::Object* deleted, const OM::AttributeId& attribute);
    void implement_check_validity();
};

}  // namespace Orvik

// Logs a shadow row for deletion with its shadow cells: nothing else holds them.
void TABNOT_log_shadow_row_for_deletion(Orvik::TABNOT_row* row);
