#pragma once
#include <cstdint>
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
    // Object-value tokens become the parts list's own; every other token is the table cell's.
    std::unique_ptr<TC_PARSE_token_t> CreateToken(
        const char* source, std::unique_ptr<TC_PARSE_token_t> token) const override;
    // The row's members (the one a running update works for first) are the links of its texts.
    Tag GetNamedObjectFromPmtextAttrLinks(const std::string& name) const override;
    int ask_update_flags() const override;
    OM::UpdateResult update() override;
    OM::UpdateResult do_update(bool forced) override;
    void display(void* draftingData, const TRIVEX_matrix_t& originMatrix,
                 const TRIVEX_matrix_t& symbolMatrix, const int entityCfw[3], bool* drawn,
                 unsigned int occurrence) override;
    // Its references are kept as record-manager records; nothing to convert.
    bool GetUseRMRecords() const override { return true; }
    void ConvertAttributeRMRecord() override {}
    void ConvertExpressionRMRecord() override {}
    void ConvertToNoRMRecords() override {}

    PLIST_row* ask_plist_row() const;
    PLIST_col* ask_plist_col() const;

protected:
    // Changes whose flags hold 0x40000 are to be told to the cell.
    bool implement_notify_on_update(std::uint32_t changedFlags) const {
        return (changedFlags & 0x40000) != 0;
    }
};

}  // namespace Orvik

namespace Orvik::Table::PartsList {

// Tags a parts-list cell's name lookup tries first; a persistent copy owned by the library.
void SetSuggestedCandidates(int count, const Tag* tags);
void GetSuggestedCandidates(int* count, const Tag** tags);
void ClearSuggestedCandidates();

// Edit guards the host calls before a hand edit of a cell: whether the edit goes on. Editing a
// quantity cell of a row with members, or an attribute cell of a row with members, asks the user
// first; only the answer -2 goes on.
bool PlistHandleManualPlistQuantities(const TABNOT_cell* cell);
bool PlistEditCellsReferencingAttributes(const TABNOT_cell* cell);

}  // namespace Orvik::Table::PartsList

// For the host's text editing: each of the n texts replaced by the cell column's automatic text
// for the cell's row; without a cell, by the text with its automatic-data tokens taken out.
void PLIST_preprocess_text(TEXT_s** texts, int n, Orvik::TABNOT_cell* cell);
