/*
 * Builds a small assembly with a sheet, a view and a parts list, then changes the assembly and has
 * the list follow. BuildPartsListPart comes first: it hands out the list and the component tags in
 * BuiltPartsList, through which the later steps find rows and symbols. Preferences are read whole,
 * altered and written back, so that settings not named here keep their values. After
 * ChangeAssembly the frame and wheel tags stand for deleted objects, so whatever needs them
 * belongs before it.
 */
#include "demo_plist.hpp"

#include <cmath>
#include <initializer_list>

#include "hostrel/builder.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "hostrel/user_attributes.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view.hpp"
#include "orlith/annotation_text.hpp"
#include "orlith/id_symbol.hpp"
#include "peldrin/assembly.hpp"
#include "peldrin/entity_occurrence.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/callout_group_builder.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_group.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_qty_col.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_section_placement.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "trivex/acom.hpp"
#include "yarrowby/solid.hpp"

namespace Demo {

namespace {

constexpr double kColumnWidth = 25;
constexpr double kTextHeight = 3;
constexpr Orvik::Math::Point3 kOrigin{20, 277, 0};
constexpr double kA4[2] = {297, 210};  // height, width
constexpr double kFullScale[2] = {1, 1};
constexpr double kBoxPitch = 25;
// Where a callout is set out from the end of its leader on the sheet.
constexpr double kCalloutRise = 30, kCalloutShift = 8, kCalloutSize = 8;

Tag Part(const char* name) {
    // Looking the name up first lets components share a part: adding "WHEEL" twice gives two
    // occurrences of one part.
    const Tag found = PART_find_by_name(name);
    if (found != NULL_TAG) return found;
    // A component is a part of its own, not an object of the assembly.
    const Orvik::OM::CreationPartScope outside(NULL_TAG);
    return PART_create_part(name, PART_UNITS_MM);
}

Tag Add(Tag parent, const char* component) {
    return OCC_create_part_occ_for_test(parent, Part(component));
}

// The component as a 10 mm box, the next along x of those shown so far.
void Shape(Tag assembly, Tag occurrence) {
    static constexpr double kSize[3] = {10, 10, 10};
    // The bodies already in the assembly give the place of the next box: with two there, the third
    // starts at x = 50, which leaves 15 mm between neighbours.
    const int shown = static_cast<int>(ES_solid_ask_bodies_of_part(assembly).size());
    const double corner[3] = {kBoxPitch * shown, 0, 0};
    OCC_create_entity_occ_for_test(occurrence,
                                   ES_solid_create_box_for_test(assembly, corner, kSize));
}

// A front view (model x to the right, z up) of the boxes, below the table.
Tag FrontView(Tag part, Tag sheet) {
    const Tag view = VIEW_create_for_test(part, "FRONT");
    VIEW_set_matrix(view, {{1, 0, 0, 0, 0, 1, 0, -1, 0}});
    // Wide enough for the six boxes, which reach from x = 0 to 135 and are 10 high; more boxes or
    // a larger pitch need a larger clip.
    const double clip[4] = {-10, -10, 150, 20};
    VIEW_set_xy_clip(view, clip);
    const double position[2] = {25, 40};
    DWG_add_view(sheet, view, position, 1.0);
    return view;
}

void SetString(Tag object, const char* title, const char* text, int type = ES_ATTR_TYPE_STRING) {
    ES_attribute_value_t value;
    value.type = type;
    value.text = text;
    ES_add_attribute(object, title, value);
}

// Millimetre text in every column and its header.
void SizeTexts(Orvik::PLIST* plist) {
    for (int j = 0; j < plist->ask_nm_cols(); ++j) {
        auto* col = static_cast<Orvik::PLIST_col*>(plist->ask_ith_col(j));
        Orvik::Table::PartsList::HeldColPrefs prefs;
        col->ask_prefs(&prefs.record);
        prefs.record.cell_prefs.text_height = kTextHeight;
        // Amounts show a decimal place.
        if (dynamic_cast<Orvik::PLIST_qty_col*>(col)) prefs.record.cell_prefs.precision = 1;
        col->set_prefs(&prefs.record);
        Orvik::TABNOT_cell* header = plist->ask_ith_header_row(0)->ask_ith_cell(j);
        // A plain record without a holder, so it is freed by hand, and only after set_prefs has
        // read it.
        TABNOT_cell_prefs_t cell{};
        header->ask_prefs(&cell);
        cell.text_height = kTextHeight;
        header->set_prefs(&cell);
        TABNOT_cell_free_prefs(&cell);
    }
}

}  // namespace

void SetPartsListCustomerDefaults() {
    cdUI_set_default_for_test("Drafting_plistAutoUpdate", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_plistInitialCallout", "1");
    cdUI_set_default_for_test("Drafting_plistCalloutIncrement", CDUI_INTEGER, 1);
    cdUI_set_default_for_test("Drafting_plistShowLockedDeletedRowsMethod", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_plistGrowDirection", CDUI_OPTION, 2);
    cdUI_set_default_for_test("Drafting_plistAllowManualRows", CDUI_OPTION, 1);
    cdUI_set_length_default_for_test("Drafting_tabnoteInitialRowHeight", 1, 8.0);
    // Rows get circled callouts.
    cdUI_set_default_for_test("Drafting_plistCalloutType", CDUI_OPTION, 1);
    cdUI_set_default_for_test("Drafting_plistMainSymbolText", "PLIST_CALLOUT");
}

// The order of the steps matters. The boxes exist before the view is made, and the list has its
// view and its place on the sheet before the first update, which makes the rows and their
// callouts. The note row needs the cable's row from that update, hence a second log and update at
// the end.
BuiltPartsList BuildPartsListPart(const std::string& partName) {
    TABNOT_init_module();
    PLIST_init_module();
    SetPartsListCustomerDefaults();
    // A global setting, still at 25 after this function returns.
    acom.default_length = kColumnWidth;
    BuiltPartsList built;
    built.part = PART_create_part(partName.c_str(), PART_UNITS_MM);
    CONTEXT_set_work_part(built.part);
    RM_set_current_part(built.part);
    built.sheet = DWG_create_drawing_no_display("PL1", kA4, kFullScale, DWG_UNITS_MM,
                                                DWG_PROJECTION_THIRD_ANGLE);

    const Tag root = OCC_create_root_part_occ_for_test(built.part);
    built.frame = Add(root, "FRAME");
    const Tag wheels = Add(root, "WHEEL_ASSY");
    built.wheel = Add(wheels, "WHEEL");
    // Kept out of BuiltPartsList because no later step acts on it; it is the wheel that remains
    // when ChangeAssembly deletes the other.
    const Tag otherWheel = Add(wheels, "WHEEL");
    built.axle = Add(wheels, "AXLE");
    built.bolts = Add(root, "BOLT");
    // A count goes in the second field and leaves the amount at 0; the cable below does the
    // reverse, with 2.5 in the third field and its unit in the fourth.
    OCC_set_quantity_for_test(built.bolts, {OCC_QUANTITY_COUNT, 3, 0, ""});
    built.cable = Add(root, "CABLE");
    // The order here is the order along x: frame at 0, wheels at 25 and 50, axle at 75, bolts at
    // 100, cable at 125. The jig and the fixture are added later and get no box.
    for (const Tag shown :
         {built.frame, built.wheel, otherWheel, built.axle, built.bolts, built.cable})
        Shape(built.part, shown);
    built.view = FrontView(built.part, built.sheet);
    OCC_set_quantity_for_test(built.cable, {OCC_QUANTITY_AMOUNT, 0, 2.5, "m"});
    SetString(built.cable, "DB_UNITS", "m");
    const Tag jig = Add(root, "JIG");
    SetString(jig, "PLIST_IGNORE_MEMBER", "yes", ES_ATTR_TYPE_USER_STRING);
    const Tag fixture = Add(root, "FIXTURE_ASSY");
    Add(fixture, "CLAMP");
    SetString(fixture, "PLIST_IGNORE_SUBASSEMBLY", "yes", ES_ATTR_TYPE_USER_STRING);

    {
        // What the factory creates belongs to this part; the scope ends with the block.
        const Orvik::OM::CreationPartScope scope(built.part);
        built.plist = Orvik::PLISTFactory::generic(built.part, kOrigin, nullptr);
    }
    built.plist->add_view(built.view);
    SizeTexts(built.plist);
    // Drawn with a visible pen, the header above the rows.
    for (Orvik::RM_displayable_entity* entity :
         std::initializer_list<Orvik::RM_displayable_entity*>{built.plist,
                                                              built.plist->ask_first_section()})
        RM_set_display_data(entity, 4, 1, 1, 1);
    // One record serves both the section that exists already and the list itself, and is freed
    // once both have taken it.
    TABNOT_section_prefs_t section{};
    built.plist->ask_first_section()->ask_prefs(&section);
    section.header_location = TABNOT_HEADER_LOCATION_ABOVE;
    built.plist->ask_first_section()->set_prefs(&section);
    built.plist->set_section_prefs(&section);
    TABNOT_section_free_prefs(&section);
    TABNOT_put_section_on_drawing(built.plist->ask_first_section(), built.sheet);
    TABNOT_log(built.plist, 0xD5F);
    UPDATE_do_update();

    // A note row by hand under the cable's row.
    Orvik::PLIST_row* note = Orvik::PLIST_rowFactory::manual_object(built.plist->GetTag(), 8.0);
    built.plist->add_row(-1, note);
    TEXT_owned_t text(TEXT_create("CUT TO LENGTH"));
    note->ask_ith_cell(1)->set_cell_text_dont_notify(text.get());
    // Finds the cable's row by its component, which works only once the first update has made the
    // rows.
    note->attach_to_parent(built.plist->ask_row_of_member(built.cable));
    TABNOT_log(built.plist, 0xD5F);
    UPDATE_do_update();
    return built;
}

std::vector<Tag> SymbolsOf(const BuiltPartsList& built, Tag member) {
    const Orvik::PLIST_row* row = built.plist->ask_row_of_member(member);
    // A member without a row gives an empty list, so GroupCallouts simply gathers nothing for it.
    return row ? row->ask_symbols(true, true) : std::vector<Tag>{};
}

// Works in two passes: first every callout with a leader is moved and sized, then the symbols of
// three components are handed to a builder that makes the group. The rows must have their symbols
// already, so the list has to be updated before.
void GroupCallouts(const BuiltPartsList& built) {
    // Set out as a draftsman would: above and right of the leader's end, the leader leaving on
    // the left.
    for (const Orvik::PLIST_row* row : built.plist->ask_plist_rows()) {
        for (const Tag symbol : row->ask_symbols(true, true)) {
            Orvik::Annot::IdSymbol& shown = Orvik::Annot::ANN_IDSYM_ask_live(symbol);
            // The new place is measured from the leader's end, so a symbol without a leader stays
            // where it is.
            if (shown.GetNumLeaders() == 0) continue;
            Orvik::Annot::LeaderDefinition leader = shown.GetNthLeader(0);
            const Orvik::Math::Point3 end = leader.GetTerminatorPointOnDrawing();
            // A leader ending at (50, 45) puts its callout at (58, 75).
            shown.set_origin({end.x + kCalloutShift, end.y + kCalloutRise, 0});
            shown.set_size(kCalloutSize);
            const ANN_TEXT_block_t text = ANN_TEXT_ask_ith_text_block(symbol, 1);
            // The wording stays the same; it is put back only to give it the 3 mm height.
            ANN_TEXT_replace_text(text, ANN_TEXT_ask_text(text, "10.10"), {kTextHeight});
            leader.SetStubSide(0);
            // The stub side was changed on the local definition, which has to be handed back to
            // the symbol.
            shown.EditNthLeader(0, leader);
        }
    }
    std::vector<Tag> group;
    // The cable comes first because the other callouts are to stack beside its own.
    for (const Tag member : {built.cable, built.bolts, built.axle})
        for (const Tag symbol : SymbolsOf(built, member)) group.push_back(symbol);
    auto* builder = Orvik::Table::CalloutGroupBuilderFactory::Create(built.part);
    builder->SetCalloutBuilderMode(Orvik::Table::JA_CALLOUT_GROUP_BUILDER_mode_group);
    builder->SetCalloutGroupStyle(Orvik::Table::PartsList::kGroupHorizontal);
    builder->set_group_symbols(static_cast<int>(group.size()), group.data());
    Tag committed = NULL_TAG;
    Orvik::JAX_BUILDER_commit(builder->GetTag(), &committed);
    Orvik::JAX_BUILDER_destroy(builder->GetTag());
}

// Goes from the first group's parent component to its symbol in the view, and from there to all
// symbols of the group. The first of these is taken as the parent, and the count stops at the
// first symbol out of place. With a parent of size 8 at x = 100, symbols at 108 and 116 on the
// same height give 3; if the second stood at 109, the answer would be 1.
int StackedCallouts(const BuiltPartsList& built) {
    if (built.plist->ask_nm_callout_groups() == 0) return 0;
    std::vector<Tag> symbols;
    built.plist->GetAllSymbolsInOneGroup(
        built.plist->GetSymbolFromMemberInPlist(
            built.plist->ask_callout_group(0)->GetParentComponentTag(), built.view),
        &symbols);
    if (symbols.empty()) return 0;
    const Orvik::Annot::IdSymbol& parent = Orvik::Annot::ANN_IDSYM_ask_live(symbols.front());
    const double size = parent.ask_size();
    int stacked = 1;
    for (std::size_t k = 1; k < symbols.size(); ++k) {
        const Orvik::Math::Point3 at = Orvik::Annot::ANN_IDSYM_ask_live(symbols[k]).ask_origin();
        const Orvik::Math::Point3 from = parent.ask_origin();
        // Each offset is measured from the parent and not from the neighbour, so rounding does not
        // add up along the row.
        if (std::abs(at.x - from.x - size * static_cast<double>(k)) > 1e-9 ||
            std::abs(at.y - from.y) > 1e-9)
            break;
        ++stacked;
    }
    return stacked;
}

// Runs two updates: the first takes in the deletions and the longer cable, the second the new nut.
void ChangeAssembly(const BuiltPartsList& built) {
    // The row is found through the frame, so it has to be locked before the frame is deleted.
    built.plist->ask_row_of_member(built.frame)->set_lock(true);
    OCC_set_quantity_for_test(built.cable, {OCC_QUANTITY_AMOUNT, 0, 4.0, "m"});
    OM_delete_object(built.frame);
    OM_delete_object(built.wheel);
    UPDATE_do_update();
    // A new occurrence is logged with itself, as the host logs one it adds.
    const Tag nuts = Add(OCC_ask_root_part_occ(built.part), "NUT");
    OCC_set_quantity_for_test(nuts, {OCC_QUANTITY_COUNT, 4, 0, ""});
    TABNOT_log_with_object(built.plist, 0xD5F | 0x2000, TAG_ask_pointer_of_tag(nuts));
    UPDATE_do_update();
}

}  // namespace Demo
