#pragma once
#include <vector>

#include "table/no/ind/tabnot_cell.hpp"

namespace Orvik {

class PLIST_row;
class PLIST_col;

// A cell of a parts list: it keeps the text as given (tokens included), evaluates it for the
// row's member through its column, and can be blanked.
class PLIST_cell : public TABNOT_cell {
#include "table/no/ind/plist_cell_om.inc"

public:
    void init_object(Tag owner, int version, const TABNOT_cell_prefs_t* prefs);

    virtual void blank() { store_blanked(true); }
    virtual void unblank() { store_blanked(false); }
    virtual bool is_cell_blanked() const { return blanked; }

    TEXT_s* ask_cell_text() const override;
    void set_cell_text_dont_notify(const TEXT_s* text) override;
    TEXT_s* ask_eval_string() const override;
    int test_merge_child_validity(const TABNOT_cell* parent) const override;
    Tag GetNamedObject(const std::string& name) const override;
    int ask_update_flags() const override;
    OM::UpdateResult update() override;
    OM::UpdateResult do_update(bool forced) override;

    PLIST_row* ask_plist_row() const;
    PLIST_col* ask_plist_col() const;
};

}  // namespace Orvik

namespace Orvik::Table::PartsList {

// Tags a parts-list cell's name lookup tries first; a persistent copy owned by the library.
void SetSuggestedCandidates(int count, const Tag* tags);
void GetSuggestedCandidates(int* count, const Tag** tags);
void ClearSuggestedCandidates();

}  // namespace Orvik::Table::PartsList
