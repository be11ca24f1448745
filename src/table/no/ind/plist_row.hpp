#pragma once
#include <vector>

#include "table/no/ind/tabnot_row.hpp"

namespace Orvik {

class PLIST;

// A row of a parts list: the members it stands for, its ID symbols, the views it must not be
// annotated in, and its locked, manual, removed and child states. Nothing derives from it, so
// calls through a row pointer need not read the row's vtable.
class PLIST_row final : public TABNOT_row {
#include "table/no/ind/plist_row_om.inc"

public:
    void init_object(Tag owner, double height);
    void init_manual_object(Tag owner, double height);

    // The parts list the row belongs to; null when none.
    PLIST* ask_plist() const;
    // The same for the row with this tag, asked of the reverse index: a row its table holds
    // directly is not read (a pass over many rows' references need not touch each row).
    static PLIST* ask_plist_of(Tag row);

    virtual int ask_nm_members() const { return static_cast<int>(members.size()); }
    virtual std::vector<Tag> ask_members() const { return members.ToVector(); }
    // The member a running update_cells_using_member works for, else the first member.
    virtual Tag ask_key_member() const;
    virtual int compare_using_keys(const PLIST_row* other) const;
    // Nothing on a manual row.
    virtual void add_member(Tag member);
    virtual void remove_member(Tag member);
    virtual bool contains_member(Tag member) const;
    virtual bool is_manually_removed() const { return manually_removed; }
    virtual void set_manually_removed(bool removed) { store_manually_removed(removed); }
    virtual void set_lock(bool locked) { store_locked(locked); }
    virtual bool is_locked() const { return locked; }
    virtual void SetManual(bool isManual) { store_manual(isManual); }
    virtual bool is_manual() const { return manual; }
    // A row or the parts list itself (bottom of the table). A row cannot hang under itself or
    // under one of its own descendants.
    virtual void attach_to_parent(OM::Object* parent);
    virtual void detach_from_parent() { store_parent(NULL_TAG); }
    virtual OM::Object* ask_attached_parent() const;
    virtual std::vector<PLIST_row*> ask_attached_children() const;
    virtual int ask_callout_index() const { return callout_index; }
    virtual void set_callout_index(int index) { store_callout_index(index); }
    // True when the row was taken out of the table.
    virtual bool handle_ldr_method(int method);
    virtual void blank() { store_blanked(true); }
    virtual void unblank() { store_blanked(false); }
    virtual bool is_row_blanked() const { return blanked; }
    virtual void blank_cells();
    virtual void unblank_cells();
    virtual void reset_display();
    virtual bool is_struck_through() const { return display_with_strike_thru; }
    // Symbol lists.
    virtual void add_symbol(bool main, Tag symbol);
    virtual void remove_symbol(Tag symbol);
    virtual void remove_all_symbols(bool main, bool reference);
    virtual std::vector<Tag> ask_symbols(bool main, bool reference) const;
    // A new ID symbol on the member's visible geometry in the view, recorded as a main or
    // reference symbol; null (and nothing made) when the member shows no point there or the
    // host makes no symbol. A failure after the symbol exists takes it back.
    virtual Tag create_callout(bool main, Tag member, Tag view);
    // Every cell computes its automatic text from the member; the slot is cleared on every exit.
    virtual void update_cells_using_member(Tag member);
    // Always deletes the temporary row it makes, also when an error passes.
    virtual bool does_member_fit_based_on_keys(Tag member);
    virtual std::vector<Tag> ask_unannotated_views() const { return unannotated_views.ToVector(); }
    virtual void add_unannotated_view(Tag view);
    virtual void remove_unannotated_view(Tag view);
    virtual bool should_annotate_in_view(Tag view);

    int update() override;
    int do_update() override;
    TABNOT_row* copy_object() override;
    void annotation_info(ANNOT_INFO_data_t* data) override;
    void display(TABNOT_section* section, void* draftData, const TRIVEX_matrix_t& matrix,
                 const TRIVEX_matrix_t& symbolMatrix, const int defaults[3], bool* drawn,
                 Tag occurrence) override;
    // The line a struck-through row draws, in the section's drawing coordinates; false when
    // the row has no width to strike.
    bool ask_strike_line(const TABNOT_section* section, const TRIVEX_matrix_t& matrix,
                         Math::Point3* start, Math::Point3* end);

protected:
    void implement_fixup_xfered_object();
    void implement_check_validity();
    int implement_on_reference_deleted(OM::Object* deleted, const OM::AttributeId& attribute);
    void implement_destroy();

private:
    void write_callout_to_members();
    int unit_aware_quantity_compare(const PLIST_row* other) const;
};

// The process-wide current member of update_cells_using_member.
Tag PLIST_row_ask_current_member();

namespace Table::PartsList {
// Part occurrences, their shadows, entity occurrences, points, curves, groups, and entities of
// subtype 0 may be members.
bool IsMemberClass(const OM::Object* object);
}  // namespace Table::PartsList

}  // namespace Orvik
