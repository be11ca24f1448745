// The parts-list object: creation, preferences, routing settings, the default columns, and the
// table operations it adapts (rows keep their line display, cells start from column defaults).
#include "table/no/ind/plist.hpp"

#include <algorithm>
#include <string>

#include "hostrel/matrix.hpp"
#include "hostrel/part.hpp"
#include "lusmere/pman.hpp"
#include "molvane/view_dependency.hpp"
#include "oskaline/rtenv.hpp"
#include "peldrin/assembly.hpp"
#include "peldrin/occurrence.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/plist_general_col.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_qty_col.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_table_services.hpp"
#include "table/no/ind/tabnot_view_independence.hpp"
#include "trivex/acom.hpp"
#include "trivex/math.hpp"
#include "zentrak/tag_set.hpp"

namespace Orvik {

namespace {

using Table::PartsList::HeldColPrefs;
using Table::PartsList::HeldPrefs;

// Stamped on the cells that create_cell makes and also returned as the current algorithm version
// for a table without sections, so changing it affects both.
constexpr int kCellVersion = 61;

// The value starts at 0, so a default that the call leaves unwritten counts as no, as does any
// number other than 1.
bool DefaultIsOne(const char* key) {
    int value = 0;
    cdUIgetDefault(key, CDUI_OPTION, 0, &value);
    return value == 1;
}

// Releases what the record holds before loading the defaults. Settings made earlier are lost, so
// callers make theirs after this call.
void FillColumnCellPrefs(TABNOT_cell_prefs_t* prefs) {
    TABNOT_cell_free_prefs(prefs);
    TABNOT_cell_ask_default_prefs(prefs);
}

}  // namespace

// Master model from its default: 1 yes, 2 when the owner's assembly is one component holding
// the rest, anything else no.
bool Table::PartsList::DecideMasterModel(Tag owner) {
    const int choice = PMAN_ask_int("Drafting_plistMasterModel");
    if (choice == 1) return true;
    if (choice != 2) return false;
    OM::Object* object = TAG_ask_pointer_of_tag(owner);
    // An owner without an owning part is taken as the part itself; an owner with no object gives
    // the null tag.
    const Tag part =
        object ? (object->GetOwningPart() ? object->GetOwningPart() : owner) : NULL_TAG;
    const std::vector<Tag> top = OCC_ask_children_of_part_occ(OCC_ask_root_part_occ(part));
    // One top component with children gives true. Two top components, or a single one without
    // children, give false.
    return top.size() == 1 && !OCC_ask_children_of_part_occ(top.front()).empty();
}

Table::PartsList::MemberList::MemberList()
    : set(OM::TagSetFactory::object(NULL_TAG)), deleteSet(set->GetTag()) {}

bool Table::PartsList::MemberList::Append(Tag member, int level) {
    // The set decides: when it does not take the member, entries stays unchanged, so the ordered
    // list never gets ahead of the set.
    if (!set->Insert(member)) return false;
    entries.push_back({member, level});
    return true;
}

// Shared start of init_object and init_generic, which add their section only afterwards. The owner
// is set first because the matrix is created in the owning part.
void PLIST::init_common(Tag owner, const PLIST_prefs_s* prefs) {
    init_displayable_entity(this, owner);
    set_matrix_tag(ES_create_matrix_in_part(GetOwningPart(), WCS_ask_matrix(), 3));
    RM_set_display_data(this, 0, 0, 0, 1);
    set_prefs(prefs);
    set_horiz_border_space_factor(0.5);
    set_vert_border_space_factor(0.5);
    Table::MakeViewIndependent(GetTag());
}

void PLIST::add_first_section(Tag, const Math::Point3& origin, const PLIST_prefs_s* prefs) {
    // Declared outside the test so that the default record lives until the section has been made
    // from it.
    HeldPrefs held;
    if (!prefs) {
        PLIST_ask_default_prefs(&held.record);
        prefs = &held.record;
    }
    add_section(TABNOT_sectionFactory::object(GetTag(), origin, &prefs->section), -1);
}

// Adds no columns, unlike init_generic; the caller's traversal settings are stored as given. The
// callback comes last, when the first section is in place.
void PLIST::init_object(Tag owner, const Math::Point3& origin, const PLIST_prefs_s* prefs,
                        Tag configuration, bool master_model, bool top_level_only,
                        bool leaves_only) {
    init_common(owner, prefs);
    set_traversal_settings(configuration, master_model, top_level_only, leaves_only);
    add_first_section(owner, origin, prefs);
    PLIST_fire_callback_reason(PLIST_post_create_reason, this);
}

// Takes the traversal settings from the customer defaults, with no configuration, and adds the
// three standard columns before the first section.
void PLIST::init_generic(Tag owner, const Math::Point3& origin, const PLIST_prefs_s* prefs) {
    init_common(owner, prefs);
    set_traversal_settings(NULL_TAG, Table::PartsList::DecideMasterModel(owner),
                           DefaultIsOne("Drafting_plistTopLevelOnly"),
                           DefaultIsOne("Drafting_plistLeavesOnly"));
    add_generic_columns();
    add_first_section(owner, origin, prefs);
    PLIST_fire_callback_reason(PLIST_post_create_reason, this);
    // A creator may have marked the parts list as a routing bill of material before this.
    if (IsRoutingBom()) {
        SetRoutingBom(true);
        if (prefs) {
            // init_common has already stored these once through set_prefs; they are stored again
            // now that the routing mark has been set. Without a caller's record the routing
            // defaults are asked for instead of the general ones.
            set_routing_prefs(prefs->routing);
        } else {
            HeldPrefs defaults;
            PLIST_routing_bom_ask_default_prefs(&defaults.record);
            set_routing_prefs(defaults.record.routing);
        }
    }
}

// Builds three column records, the later two starting as copies of the callout's, then the
// columns, then a header row with their titles. Columns, records and titles are matched by
// position, so the order callout, name, quantity must be the same in all three arrays.
void PLIST::add_generic_columns() {
    HeldColPrefs callout;
    callout.record.default_text =
        TEXT_create(RTENV_ask_ztmanager_active() ? "<W$=@CALLOUT>" : "$~C");
    FillColumnCellPrefs(&callout.record.cell_prefs);
    TABNOT_cell_prefs_t& cp = callout.record.cell_prefs;
    cp.format = 1;
    cp.precision = 0;
    cp.horiz_just = TABNOT_JUST_CENTER;
    cp.vert_just = TABNOT_JUST_MIDDLE;
    cp.is_vertical = false;
    cp.strikethru = false;
    cp.is_hidden = false;

    HeldColPrefs name;
    PLIST_col_copy_prefs(&callout.record, &name.record);
    // Replaces the cell settings just copied from the callout, such as format 1 and the centred
    // text, with the defaults. Only the fields outside cell_prefs carry over from the copy.
    FillColumnCellPrefs(&name.record.cell_prefs);
    name.record.is_key_field = true;
    // The copied text must be released before its pointer is overwritten.
    TEXT_free(name.record.default_text);
    name.record.default_text = TEXT_create("<W$=@$PART_NAME>");
    name.record.cell_prefs.horiz_just = TABNOT_JUST_LEFT;

    HeldColPrefs quantity;
    PLIST_col_copy_prefs(&callout.record, &quantity.record);
    FillColumnCellPrefs(&quantity.record.cell_prefs);
    quantity.record.cell_prefs.format = 3;
    quantity.record.cell_prefs.precision = 0;
    quantity.record.cell_prefs.horiz_just = TABNOT_JUST_CENTER;
    TEXT_free(quantity.record.default_text);
    quantity.record.default_text = TEXT_create("$~Q");

    const double w = acom.default_length;
    // The name column is twice as wide as the others, so the table spans 4 * w in total: a default
    // length of 10 gives 10, 20 and 10.
    PLIST_col* columns[] = {
        PLIST_callout_colFactory::object(GetTag(), &callout.record, w),
        PLIST_general_colFactory::object(GetTag(), &name.record, 2 * w),
        PLIST_qty_colFactory::object(GetTag(), &quantity.record, w),
    };
    for (PLIST_col* column : columns) {
        column->set_sort_data({0, 1});
        add_col(-1, column);
    }
    // Made after the columns, since its cells are matched to them by index.
    TABNOT_row* header = create_header_row(-1);
    const HeldColPrefs* records[] = {&callout, &name, &quantity};
    const char* titles[] = {"PC NO", "PART NAME", "QTY"};
    // Also bounded by the cells the header really has, so a shorter row is filled only as far as
    // it goes.
    for (int i = 0; i < 3 && i < header->ask_nm_cells(); ++i) {
        TABNOT_cell* cell = header->ask_ith_cell(i);
        TEXT_s* title = TEXT_create(titles[i]);
        cell->set_cell_text_dont_notify(title);
        TEXT_free(title);
        TABNOT_cell_prefs_t prefs{};
        Table::Note::CopyTabularNoteCellPrefs(&records[i]->record.cell_prefs, &prefs);
        if (i == 0) prefs.format = 3;  // as the callout column made its own record
        // All the titles share the callout column's font, whatever font their own column has.
        prefs.text_font = callout.record.cell_prefs.text_font;
        cell->set_prefs(&prefs);
        TABNOT_cell_free_prefs(&prefs);
    }
}

// The record is reset without freeing its former content, so it should own nothing when passed in.
// Section fields are filled first, then the list's own fields, then the routing settings.
void PLIST::ask_prefs(PLIST_prefs_s* prefs) const {
    *prefs = PLIST_prefs_s{};
    ask_section_prefs(&prefs->section);
    Table::PartsList::AskListPrefFields(*this, prefs);
    PLIST_routing_bom_prefs_s& r = prefs->routing;
    r.is_routing_bom = IsRoutingBom();
    r.detail_level = GetRoutingBomDetailLevelPreference();
    r.report_count_of_stock_pieces = IsRoutingBomReportCountOfStockPiecesSet();
    r.fabrication_numbering = GetRoutingBomFabricationNumbering();
    r.include_components = IsRoutingBomIncludeComponentsSet();
    r.include_gaskets = IsRoutingBomIncludeGasketsSet();
    r.include_stock = IsRoutingBomIncludeStockSet();
    r.include_overstock = IsRoutingBomIncludeOverstocksSet();
    r.include_wire_stock = IsRoutingBomIncludeWireStocksSet();
    r.stock_length = GetRoutingBomStockLengthPreference();
}

// Null stands for the default preferences. The list fields, section and routing settings are
// stored as one step: if any of them raises, the earlier ones are taken back.
void PLIST::set_prefs(const PLIST_prefs_s* prefs) {
    HeldPrefs defaults;
    if (!prefs) {
        PLIST_ask_default_prefs(&defaults.record);
        prefs = &defaults.record;
    }
    // A record the section refuses must not leave the other fields stored.
    const int routingBefore = m_routingBomFlags;
    // The routing flags have no undo entry, so the rollback scope cannot bring them back. The
    // destructor does so on each exit that comes before done is set.
    struct RestoreRouting {
        PLIST* plist;
        int flags;
        bool done = false;
        ~RestoreRouting() {
            if (!done) plist->m_routingBomFlags = flags;
        }
    } restore{this, routingBefore};
    const OM::RollbackScope rollback;
    Table::PartsList::StoreListPrefFields(*this, *prefs, prefs->symbol_leader_type);
    set_section_prefs(&prefs->section);
    set_routing_prefs(prefs->routing);
    restore.done = true;
}

// The is_routing_bom field is not stored here: a record obtained from ask_prefs carries the mark,
// but handing it back does not switch the mark on or off.
void PLIST::set_routing_prefs(const PLIST_routing_bom_prefs_s& routing) {
    SetRoutingBomDetailLevelPreference(routing.detail_level);
    SetRoutingBomReportCountOfStockPieces(routing.report_count_of_stock_pieces != 0);
    SetRoutingBomFabricationNumbering(routing.fabrication_numbering);
    SetRoutingBomIncludeComponents(routing.include_components);
    SetRoutingBomIncludeGaskets(routing.include_gaskets);
    SetRoutingBomIncludeStock(routing.include_stock);
    SetRoutingBomIncludeOverstocks(routing.include_overstock);
    SetRoutingBomIncludeWireStocks(routing.include_wire_stock);
    SetRoutingBomStockLengthPreference(routing.stock_length);
}

// The argument is a mask, not a bit position. With flags 5, switching on 2 gives 7, and switching
// off 4 gives 1; the other bits stay.
void PLIST::set_routing_bit(int bit, bool on) {
    // Routing settings are kept in memory without an undo entry.
    m_routingBomFlags = on ? (m_routingBomFlags | bit) : (m_routingBomFlags & ~bit);
}

void PLIST::ask_traversal_settings(Tag* configuration, bool* masterModel, bool* topLevelOnly,
                                   bool* leavesOnly) const {
    // Each output may be null when the caller does not want it. The member needs this-> because
    // the parameter of the same name hides it.
    if (configuration) *configuration = this->configuration;
    if (masterModel) *masterModel = master_model;
    if (topLevelOnly) *topLevelOnly = top_level_only;
    if (leavesOnly) *leavesOnly = leaves_only;
}

void PLIST::set_traversal_settings(Tag configuration, bool masterModel, bool topLevelOnly,
                                   bool leavesOnly) {
    store_configuration(configuration);
    store_master_model(masterModel);
    store_top_level_only(topLevelOnly);
    store_leaves_only(leavesOnly);
}

// The column supplies the cell's preferences and the row decides its type. A row that is not a
// PLIST_row gets a plain table cell without the column's default text; a parts-list row gets a
// PLIST_cell, with that text only under the conditions below.
TABNOT_cell* PLIST::create_cell(TABNOT_row* row, TABNOT_col* col) {
    HeldColPrefs columnPrefs;
    auto* plistCol = dynamic_cast<PLIST_col*>(col);
    if (plistCol) {
        plistCol->ask_prefs(&columnPrefs.record);
    } else {
        // A column of another type has no preferences to ask for, so only the cell part of the
        // record is filled.
        TABNOT_cell_ask_default_prefs(&columnPrefs.record.cell_prefs);
    }
    auto* plistRow = dynamic_cast<PLIST_row*>(row);
    if (!plistRow)
        return TABNOT_cellFactory::object(GetTag(), kCellVersion, &columnPrefs.record.cell_prefs);
    PLIST_cell* cell =
        PLIST_cellFactory::object(GetTag(), kCellVersion, &columnPrefs.record.cell_prefs);
    // The cast also gives null when the row has no parent, so an unattached row counts as not
    // attached to a row.
    const bool attachedToRow =
        dynamic_cast<TABNOT_row*>(plistRow->ask_attached_parent()) != nullptr;
    // Manual rows and rows attached to another row start without the column's default text. The
    // text is set without notification because the cell has not been handed to its caller yet.
    if (!attachedToRow && !plistRow->is_manual() && columnPrefs.record.default_text)
        cell->set_cell_text_dont_notify(columnPrefs.record.default_text);
    return cell;
}

void PLIST::add_row(int position, TABNOT_row* row) {
    // Has to be read before the base class inserts the row and written back afterwards; otherwise
    // the display the row came with could be replaced by the insertion.
    int display[3];
    row->ask_header_line_display(display);
    TABNOT::add_row(position, row);
    row->set_header_line_display(display);
}

void PLIST::remove_row(TABNOT_row* row) {
    // Detached while the row still belongs to the table; rows of other types go straight to the
    // base class.
    if (auto* plistRow = dynamic_cast<PLIST_row*>(row)) plistRow->detach_from_parent();
    TABNOT::remove_row(row);
}

void PLIST::add_view(Tag view) {
    // The null tag and a view already listed are ignored, so the list holds no duplicates made
    // here; a new view goes to the end.
    if (view == NULL_TAG || std::find(views.begin(), views.end(), view) != views.end()) return;
    insert_views(static_cast<int>(views.size()), view);
}

void PLIST::remove_view(Tag view) {
    const auto found = std::find(views.begin(), views.end(), view);
    // A view that is not in the list is ignored.
    if (found != views.end()) erase_views(static_cast<int>(found - views.begin()));
}

// Keeps table order but skips rows of other types, so an index into the result is not a table row
// index: if row 0 is of another type, the first entry is row 1 at the earliest.
std::vector<PLIST_row*> PLIST::ask_plist_rows() const {
    std::vector<PLIST_row*> rowsOut;
    const int count = ask_nm_rows();
    rowsOut.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (auto* row = dynamic_cast<PLIST_row*>(ask_ith_row(i))) rowsOut.push_back(row);
    }
    return rowsOut;
}

// Searches from column 0 upwards and returns null when the table has no callout column, so callers
// must test the result.
PLIST_callout_col* PLIST::ask_first_callout_col() const {
    for (int j = 0; j < ask_nm_cols(); ++j) {
        if (auto* col = dynamic_cast<PLIST_callout_col*>(ask_ith_col(j))) return col;
    }
    return nullptr;
}

bool PLIST::uses_merge_marks() const {
    // With the manager active the version is not looked at. Otherwise 31 is the first version that
    // qualifies: 30 gives false, and -33 gives true because the sign has been dropped.
    return RTENV_ask_ztmanager_active() || ask_plist_algorithm_version() >= 31;
}

}  // namespace Orvik

namespace Orvik {

int PLIST::ask_plist_algorithm_version() const {
    const int version = Table::Note::TabnotGetAlgorithmVersion(this);
    // A table without sections counts as current; a negative version marks the same version of
    // another drafting standard.
    return version == -1 ? kCellVersion : std::abs(version);
}

}  // namespace Orvik
