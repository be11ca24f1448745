#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "table/no/ind/plist_prefs.hpp"
#include "table/no/ind/tabnot.hpp"

namespace Orvik {

class PLIST_row;
class PLIST_col;
class PLIST_callout_col;
namespace OM {
class TagSet;
}

namespace Table::PartsList {
class CalloutGroupInfo;
// The members a walk finds, each once, with its depth below the start occurrence.
struct MemberList {
    struct Entry {
        Tag member;
        int level;
    };
    std::vector<Entry> entries;
    OM::TagSet* set = nullptr;
    OM::DeleteAtScopeEnd deleteSet;  // the set goes with the list
    MemberList();
    MemberList(const MemberList&) = delete;
    MemberList& operator=(const MemberList&) = delete;
    bool Append(Tag member, int level);
};
class KeySet;
// Master model from its default: 1 yes, 2 when the owner's assembly is one component holding
// the rest, anything else no.
bool DecideMasterModel(Tag owner);
// The parts list's views during a row pass and the ID symbols made in each.
struct BalloonViews {
    std::vector<Tag> views;
    std::vector<std::vector<Tag>> made;  // per view, in the order made
};
}  // namespace Table::PartsList

// The parts list: a table that fills its rows from the members of an assembly.
class PLIST : public TABNOT {
#include "table/no/ind/plist_om.inc"

public:
    void init_object(Tag owner, const Math::Point3& origin, const PLIST_prefs_s* prefs,
                     Tag configuration, bool master_model, bool top_level_only, bool leaves_only);
    void init_generic(Tag owner, const Math::Point3& origin, const PLIST_prefs_s* prefs);

    // Preferences. The record is zeroed first; its texts are new texts owned by the record.
    virtual void ask_prefs(PLIST_prefs_s* prefs) const;
    virtual void free_prefs(PLIST_prefs_s* prefs) const { PLIST_free_prefs(prefs); }
    // Null stores the default preferences. Nothing changes when any part is refused.
    virtual void set_prefs(const PLIST_prefs_s* prefs);
    virtual void add_generic_columns();

    // Manual selection.
    virtual void add_member(Tag member);
    virtual void remove_member(Tag member);
    virtual std::vector<Tag> ask_selected_members() const;
    virtual std::vector<Tag> ask_deselected_members() const;
    virtual void add_subassembly(Tag occurrence);
    virtual void remove_subassembly(Tag occurrence);
    virtual std::vector<Tag> ask_selected_subassemblies() const;
    virtual std::vector<Tag> ask_deselected_subassemblies() const;
    virtual bool is_manually_selected_member(Tag object) const;
    virtual bool is_manually_selected_subassy(Tag object) const;
    virtual bool is_manually_included_component(Tag occurrence) const;
    virtual bool is_manually_deselected_member(Tag object) const;
    virtual bool is_manually_deselected_subassy(Tag object) const;
    virtual bool is_manually_excluded_component(Tag occurrence) const;
    virtual void reset_members();
    virtual bool is_member(Tag object) const;
    virtual int count_members() const;
    virtual std::vector<Tag> ask_complete_member_set(Tag start);
    virtual std::vector<Tag> ask_nonmember_set(Tag start);
    virtual PLIST_row* ask_row_of_member(Tag object) const;
    virtual void ask_traversal_settings(Tag* configuration, bool* masterModel, bool* topLevelOnly,
                                        bool* leavesOnly) const;
    virtual void set_traversal_settings(Tag configuration, bool masterModel, bool topLevelOnly,
                                        bool leavesOnly);
    virtual void hide_row(PLIST_row* row);
    // New occurrences reach parts lists through PLIST_add_part_occ_to_assy; a subclass may take
    // them itself.
    virtual void add_part_occ_to_assy(Tag, Tag) {}
    virtual void unhide_row(PLIST_row* row);

    // Views whose ID symbols the parts list manages, in order of addition.
    virtual void add_view(Tag view);
    virtual void remove_view(Tag view);
    virtual int ask_nm_views() const { return static_cast<int>(views.size()); }
    virtual std::vector<Tag> ask_views() const { return views.ToVector(); }
    virtual Tag ask_pre_qj2_plist_note() const { return pre_qj2_plist_note; }
    virtual void set_pre_qj2_plist_note(Tag note) { store_pre_qj2_plist_note(note); }
    virtual void ask_update_info(int* flags, OM::TagSet* logged) const;
    virtual void reset_deleted_symbols(Tag view);
    virtual void set_primary_autoballoon_view(Tag view) { store_primary_autoballoon_view(view); }
    virtual Tag ask_primary_autoballoon_view() const { return primary_autoballoon_view; }
    // On a visible parts list a change is shown in the part navigator and its drawing's status.
    virtual void SetOutOfDateStatus(bool outOfDate);
    virtual bool GetOutOfDateStatus() const { return m_outOfDate; }
    virtual void SetProtected(bool isProtected) { store_m_protected(isProtected); }
    virtual bool IsProtected() const { return m_protected; }
    virtual bool IsManualRowInsertAllowed() const { return m_allowManualRows; }
    // Not drawn while a legacy note stands for it.
    bool should_display() const override { return pre_qj2_plist_note == NULL_TAG; }
    void transform(const ES_transform_t& transform, bool move, TABNOT** copy) override;
    using TABNOT::transform;
    // The table's setters, then each column's.
    void set_display_data(const RM_display_data_t& data) override;
    void set_color(int color) override;
    void set_line_font(int font) override;
    void set_line_width(int width) override;
    void annotation_info(ANNOT_INFO_data_t* data) override;

    // Routing bill-of-material settings: bits of m_routingBomFlags, set without an undo entry.
    virtual bool IsRoutingBom() const { return routing_bit(0x1); }
    virtual void SetRoutingBom(bool on) { set_routing_bit(0x1, on); }
    virtual int GetRoutingBomDetailLevelPreference() const { return routing_bit(0x2); }
    virtual void SetRoutingBomDetailLevelPreference(int level) { set_routing_bit(0x2, level == 1); }
    virtual bool IsRoutingBomReportCountOfStockPiecesSet() const { return routing_bit(0x4); }
    virtual void SetRoutingBomReportCountOfStockPieces(bool on) { set_routing_bit(0x4, on); }
    virtual int GetRoutingBomFabricationNumbering() const { return routing_bit(0x8); }
    virtual void SetRoutingBomFabricationNumbering(int choice) {
        set_routing_bit(0x8, choice == 1);
    }
    virtual bool IsRoutingBomIncludeComponentsSet() const { return routing_bit(0x10); }
    virtual void SetRoutingBomIncludeComponents(bool on) { set_routing_bit(0x10, on); }
    virtual bool IsRoutingBomIncludeGasketsSet() const { return routing_bit(0x20); }
    virtual void SetRoutingBomIncludeGaskets(bool on) { set_routing_bit(0x20, on); }
    virtual bool IsRoutingBomIncludeStockSet() const { return routing_bit(0x40); }
    virtual void SetRoutingBomIncludeStock(bool on) { set_routing_bit(0x40, on); }
    virtual bool IsRoutingBomIncludeOverstocksSet() const { return routing_bit(0x80); }
    virtual void SetRoutingBomIncludeOverstocks(bool on) { set_routing_bit(0x80, on); }
    virtual bool IsRoutingBomIncludeWireStocksSet() const { return routing_bit(0x100); }
    virtual void SetRoutingBomIncludeWireStocks(bool on) { set_routing_bit(0x100, on); }
    virtual int GetRoutingBomStockLengthPreference() const { return routing_bit(0x400); }
    virtual void SetRoutingBomStockLengthPreference(int choice) {
        set_routing_bit(0x400, choice == 1);
    }

    // Table operations.
    int update() override;
    int do_update(int flags) override;
    int ask_update_flags() const override;
    void add_row(int position, TABNOT_row* row) override;
    void remove_row(TABNOT_row* row) override;
    TABNOT_cell* create_cell(TABNOT_row* row, TABNOT_col* col) override;
    void on_post_update_section(TABNOT_section* section) override;
    // Callout groups. The refresh rebuilds every group's stack and group data from its record
    // and the symbols an update left.
    virtual void UpdateCalloutGroup();
    // Every group's symbols get their leaders and places back and lose their group data; the
    // records stay.
    virtual void MakeAllCalloutsUngroup();
    // The groups of a deleted view go, with their symbols.
    virtual void UpdateCalloutGroupForDeleteView(Tag view);
    // A group's record after some of its callouts were deleted.
    virtual void UpdateCalloutGroupInfoForDeleteCallouts(const std::vector<Tag>& remaining,
                                                         int groupIndex, Tag view);
    // Whether the symbol is a main symbol of the row that refers to it.
    virtual bool IsSymbolPrimaryCallout(Tag symbol) const;
    virtual Tag GetMemberFromSymbolInPlist(Tag symbol) const;
    // The first symbol of the member's row in the view that annotates the member; 0 for none.
    virtual Tag GetSymbolFromMemberInPlist(Tag member, Tag view) const;
    // The group of the symbol (0 for tag 0, -1 for none), its symbols in callout order; the
    // first `enough` of them for a caller that reads no further (each costs a row look-up).
    virtual int GetAllSymbolsInOneGroup(Tag symbol, std::vector<Tag>* symbols,
                                        std::size_t enough = SIZE_MAX) const;
    // Gives a symbol its grouped-away leader, place and text angle back; false only for tag 0.
    virtual bool CreateLeaderForSymbolInPlist(Tag symbol, Tag view, Tag component);
    int ask_nm_callout_groups() const { return static_cast<int>(m_calloutGroup.size()); }
    // The object manager's index error for an index outside the groups.
    Table::PartsList::CalloutGroupInfo* ask_callout_group(int index) const;
    void append_callout_group(Tag group) { store_m_calloutGroup(ask_nm_callout_groups(), group); }
    // The record leaves the parts list and is deleted with its callouts.
    void remove_callout_group(int index) { erase_m_calloutGroup(index); }
    // The first group of the view holding a callout of the component; -1 for none. Found
    // through the component's referrers, not by a walk of every group.
    int find_callout_group(Tag view, Tag component) const;
    // The index of the group record in m_calloutGroup; -1 when the parts list does not hold it.
    int ask_callout_group_index(Tag group) const;

    // The parts list's rows of class PLIST_row, in table order.
    std::vector<PLIST_row*> ask_plist_rows() const;
    // The first callout column; null when none.
    PLIST_callout_col* ask_first_callout_col() const;
    // Algorithm version 31 and higher, or the PDM manager: merge marks and unit-aware quantity
    // keys.
    bool uses_merge_marks() const;
    int ask_plist_algorithm_version() const;
    // Hands each member below the start occurrence to the list (the rebuild's walk).
    void collect_members(Tag start, Table::PartsList::MemberList* list);

protected:
    int implement_on_reference_deleted(OM::Object* deleted, const OM::AttributeId& attribute);
    void implement_fixup_xfered_object();
    void implement_check_validity();
    void implement_destroy();

private:
    friend class Table::PartsList::KeySet;
    // Group record -> index, checked against m_calloutGroup at every use and rebuilt when stale,
    // so undo and removals need not keep it.
    mutable std::unordered_map<Tag, int> m_calloutGroupIndex;
    bool routing_bit(int bit) const { return (m_routingBomFlags & bit) != 0; }
    void set_routing_bit(int bit, bool on);
    void init_common(Tag owner, const PLIST_prefs_s* prefs);
    void set_routing_prefs(const PLIST_routing_bom_prefs_s& routing);
    void add_first_section(Tag owner, const Math::Point3& origin, const PLIST_prefs_s* prefs);
    // The update driver (steps in plist_update.cpp).
    int drive_update(int flags, OM::TagSet* logged);
    // The "before" dump's file name is handed out when one was taken.
    void rebuild_members_and_rows(int flags, OM::TagSet* logged, char** dump);
    // Key set, members that left, the row pass and the clean-up.
    void run_row_pass(const Table::PartsList::MemberList& list, int flags, OM::TagSet* logged);
    void order_child_rows();
    void drop_stub_views();
    void hookup_manual_rows();
    void reset_merge_marks();
    void remove_members_not_in(const Table::PartsList::MemberList& list);
    void row_pass(Table::PartsList::KeySet& keys, const Table::PartsList::MemberList& list,
                  int flags, OM::TagSet* logged);
    void clean_up_rows();
    // ID symbols for the row's members in the views that lack them.
    void auto_balloon_row(PLIST_row* row, Table::PartsList::BalloonViews& views);
    // The symbols made during the pass go to the views' annotation placement.
    void place_balloons(Table::PartsList::BalloonViews& views);
    void sort_rows_on_update();
    void clear_selection(Tag object);
    void clear_subtree_selection(Tag occurrence);
};

}  // namespace Orvik

// Attaches the ID symbols of the parts list's views to its rows.
void PLIST_attach_to_id_symbols(Orvik::PLIST* plist);
// Moves the parts list's first section to the corner of a legacy parts-list note.
void PLIST_update_plist_origin_with_note_origin(bool copyDisplay, Orvik::PLIST* plist, Tag note);
