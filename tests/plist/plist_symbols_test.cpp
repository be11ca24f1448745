// ID symbols of parts-list rows: the shape and leader maps, symbol texts, writing them into
// symbols, creating symbols on members' visible edges (also when the host fails), listing and
// moving symbols, attaching existing symbols to rows, and an assembly that auto-balloons.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/wcs.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "molvane/view_model.hpp"
#include "orlith/annotation_text.hpp"
#include "orlith/callout.hpp"
#include "orlith/id_symbol.hpp"
#include "orlith/svg_render.hpp"
#include "peldrin/entity_occurrence.hpp"
#include "plist_fixture.hpp"
#include "spindrel/evaluator.hpp"
#include "table/no/ind/group_symbol_data.hpp"
#include "table/no/ind/plist_callout_group.hpp"
#include "table/no/ind/plist_services.hpp"
#include "table/no/ind/plist_symbols.hpp"
#include "yarrowby/solid.hpp"
#include "zentrak/error.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace {

using namespace Orvik;
using Annot::ANN_IDSYM_ask_live;
using PlistTest::EvalText;

// Read row by row as the view's x, y and z axes: model X, model Z and minus model Y.
constexpr TRIVEX_matrix_t kFront{{1, 0, 0, 0, 0, 1, 0, -1, 0}};
constexpr TRIVEX_matrix_t kTop = TRIVEX_identity_matrix();

// Reads text block 1 only and gives one string per line, so the two halves of a divided symbol
// come back as two entries, such as "3" and "2".
std::vector<std::string> Lines(Tag symbol) {
    return ANN_TEXT_ask_text(ANN_TEXT_ask_ith_text_block(symbol, 1), "10.10");
}

// A null text becomes a marker of its own, so that a case can tell "no text at all" from an empty
// one. The caller keeps ownership of the text.
std::string Text(const TEXT_s* text) { return text ? TEXT_convert_to_utf8(text) : "<null>"; }

TEST(PlistSymbolMaps, ShapesAndLeadersByTable) {
    // The index is the parts list's symbol type and the value the host's: type 3 becomes host type
    // 8 and type 5 becomes 3. Both ends, 0 and 12, map to 0.
    const int host[13] = {0, 1, 2, 8, 7, 3, 4, 5, 6, 9, 10, 11, 0};
    for (int type = 0; type <= 12; ++type) {
        EXPECT_EQ(PLIST_host_symbol_type(type), host[type]) << type;
        const int leaders[6] = {0, 1, 2, 3, 4, 255};
        // Leader 2 is the one entry that depends on the symbol type: it gives 11, except for type
        // 11, where it gives 0. Leaders 4 and 255 fall back to 0 like leader 0.
        const int expected[6] = {0, 1, type == 11 ? 0 : 11, 4, 0, 0};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(PLIST_host_leader_type(type, leaders[i]), expected[i])
                << type << " " << leaders[i];
    }
    EXPECT_EQ(PLIST_symbol_class_of_type(3), Annot::TriangleDownIdSymbolClassId);
    EXPECT_EQ(PLIST_symbol_class_of_type(0), 0);
    // Runs past the 0 to 12 of the host table so that type 15 and its undivided neighbours are
    // pinned as well.
    for (int type = 0; type < 20; ++type)
        EXPECT_EQ(PLIST_is_divided_symbol(type),
                  type == 8 || type == 10 || type == 12 || type == 15);
}

// An assembly of two components, each with a box body seen through entity occurrences, a drawing
// with a front and a top view, and a parts list that makes circle symbols.
class PlistSymbolsTest : public PlistTest::PlistFixture {
protected:
    // The base fixture goes first because `assembly` and `root` come from it. The two defaults are
    // in place before a test body makes its parts list.
    void SetUp() override {
        PlistFixture::SetUp();
        cdUI_set_default_for_test("Drafting_plistCalloutType", CDUI_OPTION, 1);
        cdUI_set_default_for_test("Drafting_plistMainSymbolText", "PLIST_CALLOUT");
        // The call that creates the drawing names no part, so the assembly has to be the current
        // part by then.
        RM_set_current_part(assembly);
        const double a3[2] = {297, 420}, scale[2] = {1, 1};
        drawing = DWG_create_drawing_no_display("SHEET", a3, scale, DWG_UNITS_MM,
                                                DWG_PROJECTION_THIRD_ANGLE);
        front = MakeView("FRONT", kFront, 100, 100);
        top = MakeView("TOP", kTop, 100, 250);
        bolt = Component("BOLT", {0, 0, 0});
        nut = Component("NUT", {30, 0, 0});
    }
    Tag MakeView(const char* name, const TRIVEX_matrix_t& matrix, double x, double y) {
        const Tag view = VIEW_create_for_test(assembly, name);
        VIEW_set_matrix(view, matrix);
        // The window spans both boxes in both views: they take up x from 0 to 40 and 0 to 10 in
        // each of the other directions, so neither member is clipped away.
        const double clip[4] = {-20, -20, 60, 40};
        VIEW_set_xy_clip(view, clip);
        const double position[2] = {x, y};
        DWG_add_view(drawing, view, position, 1.0);
        return view;
    }
    // An occurrence of a component part holding a 10 mm box at the corner.
    Tag Component(const char* name, Math::Point3 corner) {
        const Tag occurrence = Occurrence(root, name);
        const double at[3] = {corner.x, corner.y, corner.z}, size[3] = {10, 10, 10};
        // The body itself belongs to the assembly, and the occurrence only shows it. It is kept in
        // `bodies` so that a test can also point a symbol at the bare body, which is not the same
        // object as what the occurrence shows.
        const Tag body = ES_solid_create_box_for_test(assembly, at, size);
        bodies.push_back(body);
        OCC_create_entity_occ_for_test(occurrence, body);
        return occurrence;
    }
    // The order of the views matters: the tests expect the main symbol in the front view, which is
    // added first, and reference symbols in the top view.
    PLIST* MakeWithViews() {
        PLIST* plist = MakeGeneric();
        plist->add_view(front);
        plist->add_view(top);
        return plist;
    }
    // Gives the first row that has the member among its members, passing over rows that are not
    // PLIST_row, or null when there is none.
    PLIST_row* RowOf(PLIST* plist, Tag member) {
        for (int i = 0; i < plist->ask_nm_rows(); ++i) {
            auto* row = dynamic_cast<PLIST_row*>(plist->ask_ith_row(i));
            if (row && row->contains_member(member)) return row;
        }
        return nullptr;
    }
    // Edits a held copy and stores it back. A change that replaces a text must free the old one
    // first. Nothing is rebuilt here, so a test that wants its symbols to follow the new
    // preferences calls Rebuild afterwards.
    void SetPrefs(PLIST* plist, const std::function<void(PLIST_prefs_s&)>& change) {
        Table::PartsList::HeldPrefs prefs;
        plist->ask_prefs(&prefs.record);
        change(prefs.record);
        plist->set_prefs(&prefs.record);
    }

    Tag drawing = NULL_TAG, front = NULL_TAG, top = NULL_TAG, bolt = NULL_TAG, nut = NULL_TAG;
    std::vector<Tag> bodies;
};

TEST_F(PlistSymbolsTest, AssemblyAutoBalloonsOneMainSymbolPerRowOnAVisibleEdge) {
    PLIST* plist = MakeWithViews();
    Rebuild(plist);
    ASSERT_EQ(plist->ask_nm_rows(), 2);
    for (const Tag member : {bolt, nut}) {
        PLIST_row* row = RowOf(plist, member);
        ASSERT_TRUE(row);
        const std::vector<Tag> symbols = row->ask_symbols(true, false);
        ASSERT_EQ(symbols.size(), 1u) << "a main symbol in the first view only";
        EXPECT_TRUE(row->ask_symbols(false, true).empty());
        const Tag symbol = symbols[0];
        EXPECT_NE(CALLOUT_ask_callout_of_annotation(symbol), NULL_TAG);
        EXPECT_EQ(ANNOT_ask_associated_views(symbol), std::vector<Tag>{front});
        // The symbol is associated with the front view but depends on the drawing's own view
        // first, so the two links are checked separately.
        EXPECT_EQ(ES_VDG_ask_first_view(symbol), DWG_ask_drawing_view(drawing));
        // The leader ends on an edge of the member's body.
        const Tag edge = ANN_IDSYM_ask_live(symbol).GetNthLeader(0).GetTerminatorObject();
        EXPECT_EQ(RM_ask_type_and_subtype(TAG_ask_pointer_of_tag(edge)).type, 70);
        EXPECT_EQ(PLIST_ask_row_of_symbol(symbol), row);
        // Its text is the row's callout.
        const TEXT_owned_t callout(PlistGetPrimarySymbolText(row));
        EXPECT_EQ(Lines(symbol), std::vector<std::string>{Text(callout.get())});
    }
    // One move call carries the symbols of both rows, rather than one call for each symbol, and
    // the top view gets none because no symbol was made there.
    const auto& moves = ANN_INH_move_calls_for_test();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].view, front);
    EXPECT_EQ(moves[0].annotations.size(), 2u);
    // The sheet shows both symbols: a circle each, with its number.
    const std::string svg = ORLITH_render_sheet_svg(drawing);
    int texts = 0;
    for (auto at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1))
        ++texts;
    // Only a lower bound, since any other text drawn on the sheet is counted too.
    EXPECT_GE(texts, 2);

    // A second update makes no further symbols; the texts follow a renumbering.
    Rebuild(plist);
    // Main and reference symbols are asked for together, so a count of 1 shows that the second
    // update added neither kind.
    EXPECT_EQ(RowOf(plist, bolt)->ask_symbols(true, true).size(), 1u);
}

// A symbol the user deleted (it lies on the sheet, associated with the front view) stays deleted
// there until the parts list is told to forget it.
TEST_F(PlistSymbolsTest, ADeletedSymbolIsNotRemadeInItsViewUntilTheDeletedSymbolsAreReset) {
    // With a single view, a replacement symbol could not turn up in some other view and blur the
    // result.
    PLIST* plist = MakeGeneric();
    plist->add_view(front);
    Rebuild(plist);
    PLIST_row* row = RowOf(plist, bolt);
    ASSERT_EQ(row->ask_symbols(true, false).size(), 1u);
    const Tag symbol = row->ask_symbols(true, false)[0];
    // Earlier deletions are dropped from the record, so that the search below finds only what this
    // deletion caused.
    Orvik::Host::Recorded().referenceDeletions.clear();
    // Deleting the symbol makes the row remember the symbol's view as one to leave without a
    // symbol. The next two rebuilds are judged by that memory.
    OM_delete_object(symbol);
    EXPECT_EQ(row->ask_unannotated_views(), std::vector<Tag>{front});
    // The row tells the object manager it dropped the reference itself.
    int answered = -1;
    for (const auto& deletion : Orvik::Host::Recorded().referenceDeletions)
        if (deletion.referrer == row->GetTag() && deletion.deleted == symbol)
            answered = deletion.action;
    // The value would still be -1 if the row had not been told of the deletion at all.
    EXPECT_EQ(answered, 3);

    Rebuild(plist);
    EXPECT_TRUE(row->ask_symbols(true, true).empty()) << "remade in the view it was deleted in";
    // The memory belongs to the row: the nut's symbol in the same view is untouched.
    EXPECT_EQ(RowOf(plist, nut)->ask_symbols(true, false).size(), 1u);

    // The reset only clears the memory; it takes the rebuild after it to make the symbol again.
    plist->reset_deleted_symbols(front);
    EXPECT_TRUE(row->ask_unannotated_views().empty());
    Rebuild(plist);
    ASSERT_EQ(row->ask_symbols(true, false).size(), 1u);
    EXPECT_EQ(ANNOT_ask_associated_views(row->ask_symbols(true, false)[0]),
              std::vector<Tag>{front});
}

TEST_F(PlistSymbolsTest, ReferenceTextGivesReferenceSymbolsInFurtherViewsAndNoneForSymbolType0) {
    PLIST* plist = MakeWithViews();
    // A reference text is what switches reference symbols on. The token is replaced by the row's
    // callout and the suffix is added, so a callout of 1 would read "1 (REF)".
    SetPrefs(plist, [](PLIST_prefs_s& prefs) {
        TEXT_free(prefs.ref_symbol_text);
        prefs.ref_symbol_text = TEXT_create("$~C");
    });
    Rebuild(plist);
    PLIST_row* row = RowOf(plist, bolt);
    ASSERT_EQ(row->ask_symbols(false, true).size(), 1u);
    const Tag reference = row->ask_symbols(false, true)[0];
    EXPECT_EQ(ANNOT_ask_associated_views(reference), std::vector<Tag>{top});
    const TEXT_owned_t callout(PlistGetPrimarySymbolText(row));
    EXPECT_EQ(Lines(reference)[0], Text(callout.get()) + " (REF)");

    // A new parts list gets type 0 before its first rebuild, so there are no earlier symbols that
    // could affect the count.
    PLIST* none = MakeWithViews();
    SetPrefs(none, [](PLIST_prefs_s& prefs) { prefs.symbol_type = 0; });
    Rebuild(none);
    EXPECT_TRUE(RowOf(none, bolt)->ask_symbols(true, true).empty());
}

// A hand-placed symbol of the host type on the geometry given.
Tag HandPlaced(int hostType, Tag geometry) {
    // The "7" lets a test see whether a later pass rewrote the text or left it alone.
    const TEXT_owned_t text(TEXT_create("7"));
    const double origin[3] = {0, 0, 0};
    ANN_LEADER_terminator_t terminator;
    // With NULL_TAG the leader ends on no geometry, which gives a symbol that nothing ties to a
    // member.
    terminator.object = geometry;
    return ANN_CREATE_id_symbol(hostType, 0, text.get(), text.get(), origin, 2, 1, terminator,
                                origin);
}

// A symbol of a callout group carries its view in its group data instead of an association:
// it stands for the row in that view, and only while it is in its group.
TEST_F(PlistSymbolsTest, AGroupedSymbolOfAViewBlocksANewSymbolThere) {
    // This first rebuild runs without a reference text, so the top view is still empty. The text
    // set next makes the second rebuild want one reference symbol there for each row.
    PLIST* plist = MakeWithViews();
    Rebuild(plist);
    SetPrefs(plist, [](PLIST_prefs_s& prefs) {
        TEXT_free(prefs.ref_symbol_text);
        prefs.ref_symbol_text = TEXT_create("$~C");
    });
    // Both rows get the same kind of symbol with the same group data; only the in-group flag
    // differs, so that flag alone must explain the different outcomes.
    const struct {
        Tag member;
        bool inGroup;
        bool blocked;
    } cases[] = {{bolt, true, true}, {nut, false, false}};
    for (const auto& c : cases) {
        PLIST_row* row = RowOf(plist, c.member);
        const Tag grouped = HandPlaced(ANN_IDSYM_CIRCLE, NULL_TAG);
        // With no associated view, the symbol can be linked to the top view only through its group
        // data.
        ASSERT_EQ(ANN_ASSOC_ask_num_assoc_views(grouped), 0);
        row->add_symbol(false, grouped);
        Table::PartsList::GroupSymbolInfo info;
        info.view = top;
        info.parent = grouped;
        info.component = c.member;
        Table::PartsList::SetGroupSymbolData(grouped, info);
        Table::GroupSymbolData_ask(grouped)->SetIsSymbolInGroup(c.inGroup);
    }
    Rebuild(plist);
    for (const auto& c : cases) {
        // Collects only symbols associated with the top view. The hand-placed one is also on the
        // row but has no such association, so it is not counted: the bolt's row ends with 0 and
        // the nut's with 1.
        std::vector<Tag> inTop;
        for (const Tag symbol : RowOf(plist, c.member)->ask_symbols(false, true))
            if (ANNOT_ask_associated_views(symbol) == std::vector<Tag>{top})
                inTop.push_back(symbol);
        EXPECT_EQ(inTop.size(), c.blocked ? 0u : 1u) << c.inGroup;
    }
}

// A row that goes takes the symbols the parts list made for it, not those placed by hand.
TEST_F(PlistSymbolsTest, ARowTakesOnlyTheSymbolsThePartsListMade) {
    PLIST* plist = MakeWithViews();
    Rebuild(plist);
    PLIST_row* row = RowOf(plist, nut);
    const Tag own = row->ask_symbols(true, false).at(0);
    const Tag byHand = HandPlaced(ANN_IDSYM_CIRCLE, NULL_TAG);
    // Added to the row just like the symbol the parts list made, so belonging to the row is not
    // enough to be deleted with it.
    row->add_symbol(false, byHand);
    OM_delete_object(row->GetTag());
    // The row's deletion only logs its symbol for delete, so the log is asked instead of looking
    // for a missing object.
    EXPECT_TRUE(UPDATE_is_object_logged_for_delete(own));
    EXPECT_FALSE(UPDATE_is_object_logged_for_delete(byHand));
}

TEST_F(PlistSymbolsTest, SymbolTexts) {
    PLIST* plist = MakeWithViews();
    Rebuild(plist);
    PLIST_row* row = RowOf(plist, bolt);
    const std::string callout = EvalText(plist->ask_first_callout_col()->ask_cell_of_row(row));
    struct Case {
        const char* name;
        const char* main;  // null: leave
        const char* reference;
        bool forMain;
        std::string expected;
    };
    // The cases run in order on the same parts list, and a null entry leaves the preference as the
    // case before set it. The quantity line is 1 because the bolt's row has one member. Of a
    // three-line literal only the first break survives, so "b" and "c" are joined.
    const Case cases[] = {
        {"lower-case keyword", "plist_callout_and_quantity", nullptr, true, callout + "\n1"},
        {"three-line literal keeps its first break", "a\nb\nc", nullptr, true, "a\nbc"},
        {"null reference text", nullptr, "", false, "<null>"},
        {"reference with suffix", nullptr, "R$~C", false, "R" + callout + " (REF)"},
    };
    for (const Case& c : cases) {
        SetPrefs(plist, [&](PLIST_prefs_s& prefs) {
            if (c.main) {
                // The main text goes through the keyword conversion, while the reference text is
                // stored as written, with its token already in place.
                TEXT_free(prefs.main_symbol_text);
                prefs.main_symbol_text = PLIST_keyword_to_symbol_text(c.main);
            }
            if (c.reference) {
                TEXT_free(prefs.ref_symbol_text);
                prefs.ref_symbol_text = TEXT_create(c.reference);
            }
        });
        // No rebuild is needed between the cases: the text is computed from the current
        // preferences and cells.
        const TEXT_owned_t text(PLIST_compute_symbol_text(row, c.forMain));
        EXPECT_EQ(Text(text.get()), c.expected) << c.name;
    }
}

TEST_F(PlistSymbolsTest, CalloutCellHoldingTheTokenIsNotExpandedAgain) {
    PLIST* plist = MakeWithViews();
    Rebuild(plist);
    PLIST_row* row = RowOf(plist, bolt);
    TABNOT_cell* cell = plist->ask_first_callout_col()->ask_cell_of_row(row);
    const TEXT_owned_t literal(TEXT_create("$~Q$~C"));
    // This setter notifies nobody, so the cell has to be updated by hand, first init_update and
    // then do_update, before its evaluated text is read.
    cell->set_cell_text_dont_notify(literal.get());
    cell->init_update();
    cell->do_update(true);
    SetPrefs(plist, [](PLIST_prefs_s& prefs) {
        TEXT_free(prefs.main_symbol_text);
        prefs.main_symbol_text = TEXT_create("[$~C]");
    });
    // The expected text is built from what the cell really shows. Expansion is a single pass: if
    // the cell shows "$~Q$~C", the symbol must read "[$~Q$~C]", without the quantity put in.
    const std::string shown = EvalText(cell);
    const TEXT_owned_t text(PLIST_compute_symbol_text(row, true));
    EXPECT_EQ(Text(text.get()), "[" + shown + "]");
}

TEST_F(PlistSymbolsTest, StoringTextsByShape) {
    PLIST* plist = MakeWithViews();
    Rebuild(plist);
    PLIST_row* row = RowOf(plist, bolt);
    struct Case {
        int hostType;
        const char* text;
        std::vector<std::string> lines;
    };
    // Only a divided circle fills a missing second line, with a blank, so "3" gives "3" and " ". A
    // text opening with an unclosed "<" is stored as it is, even there without a second line, and
    // "$PART_NAME" is not evaluated.
    const Case cases[] = {
        {ANN_IDSYM_DIVIDED_CIRCLE, "3\n2", {"3", "2"}},
        {ANN_IDSYM_DIVIDED_CIRCLE, "3", {"3", " "}},
        {ANN_IDSYM_DIVIDED_CIRCLE, "<T3", {"<T3"}},
        {ANN_IDSYM_CIRCLE, "3\n2", {"3", "2"}},
        {ANN_IDSYM_CIRCLE, "3", {"3"}},
        {ANN_IDSYM_CIRCLE, "<T3", {"<T3"}},
        {ANN_IDSYM_CIRCLE, "$PART_NAME", {"$PART_NAME"}},
    };
    for (const Case& c : cases) {
        // Each case starts from a new blank symbol, so no line can be left over from the case
        // before.
        const TEXT_owned_t blank(TEXT_create(" "));
        const double origin[3] = {0, 0, 0};
        const Tag symbol = ANN_CREATE_id_symbol(c.hostType, 0, blank.get(), blank.get(), origin, 2,
                                                1, ANN_LEADER_terminator_t{}, origin);
        const TEXT_owned_t text(TEXT_create(c.text));
        PLIST_store_text_in_symbol(row, symbol, text.get());
        EXPECT_EQ(Lines(symbol), c.lines) << c.hostType << " " << c.text;
    }
    // A parts list on layer 0 writes nothing.
    const TEXT_owned_t blank(TEXT_create(" "));
    const double origin[3] = {0, 0, 0};
    const Tag symbol = ANN_CREATE_id_symbol(1, 0, blank.get(), blank.get(), origin, 2, 1,
                                            ANN_LEADER_terminator_t{}, origin);
    // This must come after the cases above, which need a parts list that still writes its texts.
    PLIST_move_to_layer_zero(plist);
    const TEXT_owned_t text(TEXT_create("9"));
    PLIST_store_text_in_symbol(row, symbol, text.get());
    EXPECT_EQ(Lines(symbol), std::vector<std::string>{" "});
}

TEST_F(PlistSymbolsTest, CreateCalloutMakesNothingWhenTheHostMakesNoSymbolOrFails) {
    PLIST* plist = MakeWithViews();
    // Rebuilding with type 0 gives rows without symbols. Type 1 is then set without another
    // rebuild, so create_callout can make a symbol on a row that is still empty.
    SetPrefs(plist, [](PLIST_prefs_s& prefs) { prefs.symbol_type = 0; });
    Rebuild(plist);
    SetPrefs(plist, [](PLIST_prefs_s& prefs) { prefs.symbol_type = 1; });
    PLIST_row* row = RowOf(plist, bolt);
    // Three different non-zero coordinates, so that a creation which moves the coordinate system
    // and does not put it back shows up.
    const double wcs[3] = {5, 6, 7};
    WCS_set_origin(wcs);
    const Tag model = VIEW_create_for_test(assembly, "MODEL");  // on no drawing
    // The baseline is taken after the last setup object has been made; any later surplus is a
    // leftover of a failed creation.
    const std::size_t objects = OM::OM_ask_objects_of_part(assembly).size();
    // The two outcomes differ for the caller: no symbol from the host gives NULL_TAG, while an
    // error of the host is passed on as an exception. The part and the row must be unchanged
    // either way.
    for (const int mode : {ANN_CREATE_ANSWERS_NONE, ANN_CREATE_RAISES}) {
        ANN_CREATE_set_id_symbol_mode_for_test(mode);
        if (mode == ANN_CREATE_RAISES)
            EXPECT_THROW(row->create_callout(true, bolt, model), Error::Exception);
        else
            EXPECT_EQ(row->create_callout(true, bolt, model), NULL_TAG);
        EXPECT_TRUE(row->ask_symbols(true, true).empty());
        EXPECT_EQ(OM::OM_ask_objects_of_part(assembly).size(), objects) << mode;
        double now[3];
        WCS_ask_origin(now);
        EXPECT_EQ(now[0], 5);
        EXPECT_EQ(now[2], 7);
    }
    // Each attribute store of the creation failing in turn: every failure leaves no symbol on
    // the row and nothing new in the part, until the creation gets through.
    ANN_CREATE_set_id_symbol_mode_for_test(ANN_CREATE_CREATES);
    Tag made = NULL_TAG;
    // Each pass lets the creation get one store further. If it made 5 stores, k from 1 to 5 would
    // throw and k of 6 would return the symbol and end the loop; the limit of 200 only stops an
    // endless run.
    for (std::uint64_t k = 1; made == NULL_TAG && k < 200; ++k) {
        // The fault is set by the absolute call number, hence the current count plus k.
        Host::InjectFault(Host::Service::AttributeSet,
                          Host::CallCount(Host::Service::AttributeSet) + k);
        try {
            made = row->create_callout(true, bolt, front);
        } catch (const Error::Exception& error) {
            EXPECT_EQ(error.askCode(), Host::HOST_ERR_INJECTED_FAULT);
            EXPECT_TRUE(row->ask_symbols(true, true).empty()) << k;
            EXPECT_EQ(OM::OM_ask_objects_of_part(assembly).size(), objects) << k;
        }
        // Disarmed on both paths, so that a fault which did not fire cannot hit a later call.
        Host::InjectFault(Host::Service::AttributeSet, 0);
    }
    ASSERT_NE(made, NULL_TAG);
    // Leaves the row empty again, because the check after the model view expects exactly one
    // symbol.
    row->remove_symbol(made);
    // A member without geometry in the view gets none.
    EXPECT_EQ(row->create_callout(true, Occurrence(root, "EMPTY"), front), NULL_TAG);
    // In a model view.
    const Tag symbol = row->create_callout(true, bolt, model);
    ASSERT_NE(symbol, NULL_TAG);
    EXPECT_EQ(row->ask_symbols(true, false), std::vector<Tag>{symbol});
    double now[3];
    WCS_ask_origin(now);
    EXPECT_EQ(now[1], 6);
}

TEST_F(PlistSymbolsTest, ListingSymbolsAppendsToTheCallersArray) {
    PLIST* plist = MakeWithViews();
    Rebuild(plist);
    // Allocated with SM_alloc because the call takes the array's address and may hand back a
    // larger block, which the caller then frees with SM_free.
    Tag* array = static_cast<Tag*>(SM_alloc(3 * sizeof(Tag)));
    array[0] = 11;
    array[1] = 12;
    array[2] = 13;
    // The answer is the total, not the number added: the 3 entries already there plus one main
    // symbol for each of the two rows.
    EXPECT_EQ(PlistAskIDSymbols(plist, 3, &array), 5);
    EXPECT_EQ(array[0], 11u);
    EXPECT_EQ(array[2], 13u);
    EXPECT_NE(PLIST_ask_row_of_symbol(array[3]), nullptr);
    // The order of the rows is left open; only that the two new symbols belong to different rows
    // is required.
    EXPECT_NE(PLIST_ask_row_of_symbol(array[4]), PLIST_ask_row_of_symbol(array[3]));
    Tag* kept = array;
    // A negative count is refused before the caller's array is replaced.
    EXPECT_THROW(PlistAskIDSymbols(plist, -1, &array), Error::Exception);
    EXPECT_EQ(array, kept);
    SM_free(array);
    // A null array with a count of 0 is a valid start: the call allocates the array itself.
    Tag* none = nullptr;
    EXPECT_EQ(PlistAskIDSymbols(plist, 0, &none), 2);
    SM_free(none);
}

TEST_F(PlistSymbolsTest, TransferOntoTheSameRowKeepsItsSymbols) {
    PLIST* plist = MakeWithViews();
    Rebuild(plist);
    PLIST_row* row = RowOf(plist, bolt);
    const std::vector<Tag> symbols = row->ask_symbols(true, true);
    // Source and target are the same row, so emptying the source after the transfer would lose the
    // symbols.
    PLIST_row_transfer_symbols(row, row);
    EXPECT_EQ(row->ask_symbols(true, true), symbols);
    PLIST_row* other = RowOf(plist, nut);
    PLIST_row_transfer_symbols(row, other);
    EXPECT_TRUE(row->ask_symbols(true, true).empty());
    // The nut's own symbol and the one taken over from the bolt.
    EXPECT_EQ(other->ask_symbols(true, true).size(), 2u);
}

TEST_F(PlistSymbolsTest, AttachingHandPlacedSymbolsToRows) {
    PLIST* plist = MakeWithViews();
    SetPrefs(plist, [](PLIST_prefs_s& prefs) { prefs.symbol_type = 1; });
    // The views go before the first rebuild, so the parts list makes no symbols and only
    // hand-placed ones take part.
    plist->remove_view(front);
    plist->remove_view(top);
    Rebuild(plist);
    // The edge is taken from what the occurrence shows, not from the body in `bodies`, so it leads
    // back to the bolt.
    const Tag boltEdge = ES_solid_ask_edges(OCC_cycle_ents_in_part_occ(bolt)[0])[0];
    const Tag onBolt = HandPlaced(ANN_IDSYM_CIRCLE, boltEdge);
    const Tag square = HandPlaced(ANN_IDSYM_SQUARE, boltEdge);
    const Tag loose = HandPlaced(ANN_IDSYM_CIRCLE, bodies[0]);  // a body no occurrence shows
    const Tag retained = HandPlaced(ANN_IDSYM_CIRCLE, boltEdge);
    Orvik::Annot::ANN_IDSYM_ask_live(retained).set_retained(true);
    PLIST_attach_to_id_symbols(plist);
    EXPECT_EQ(PLIST_ask_row_of_symbol(onBolt), RowOf(plist, bolt));
    EXPECT_EQ(PLIST_ask_row_of_symbol(retained), nullptr) << "a retained symbol is left alone";
    EXPECT_EQ(Lines(retained), std::vector<std::string>{"7"});
    EXPECT_EQ(PLIST_ask_row_of_symbol(square), nullptr) << "another shape is never attached";
    EXPECT_EQ(PLIST_ask_row_of_symbol(loose), nullptr);
    EXPECT_EQ(Lines(loose), std::vector<std::string>{"7"}) << "never attached, text kept";

    // The edge's geometry moves to the nut's row's member: the symbol follows.
    RowOf(plist, nut)->add_member(boltEdge);
    // The nut's row now holds the edge itself as a member, and that counts for more than the bolt
    // occurrence behind the edge.
    PLIST_attach_to_id_symbols(plist);
    EXPECT_EQ(PLIST_ask_row_of_symbol(onBolt), RowOf(plist, nut));
    EXPECT_TRUE(RowOf(plist, bolt)->ask_symbols(true, true).empty());
    // Geometry no row references: the symbol loses its row and shows code 3.
    ANN_ASSOC_set_assoc_geometry(onBolt, {});
    // Only a symbol that had a row is marked this way; the loose one above never had a row and
    // kept its "7".
    PLIST_attach_to_id_symbols(plist);
    EXPECT_EQ(PLIST_ask_row_of_symbol(onBolt), nullptr);
    EXPECT_EQ(Lines(onBolt), std::vector<std::string>{"\x03"});
}

TEST_F(PlistSymbolsTest, SymbolsThePartsListMadeKeepTheirRowAndText) {
    PLIST* plist = MakeWithViews();
    Rebuild(plist);
    PLIST_row* row = RowOf(plist, bolt);
    const Tag symbol = row->ask_symbols(true, false)[0];
    const std::vector<std::string> text = Lines(symbol);
    // Without geometry a hand-placed symbol would lose its row, so this shows that symbols made by
    // the parts list are exempt. The pass runs twice to prove that the first one left nothing
    // behind that changes the second.
    ANN_ASSOC_set_assoc_geometry(symbol, {});
    PLIST_attach_to_id_symbols(plist);
    PLIST_attach_to_id_symbols(plist);
    EXPECT_EQ(PLIST_ask_row_of_symbol(symbol), row);
    EXPECT_EQ(Lines(symbol), text);
}

TEST_F(PlistSymbolsTest, AFailingBodyQueryIsNotedAndThePassGoesOn) {
    PLIST* plist = MakeWithViews();
    plist->remove_view(front);
    plist->remove_view(top);
    Rebuild(plist);
    // A symbol on an edge occurrence no row references: its body is asked, which fails; the
    // part occurrence behind the edge still finds the bolt's row.
    const Tag boltEdge = ES_solid_ask_edges(OCC_cycle_ents_in_part_occ(bolt)[0])[0];
    const Tag symbol = HandPlaced(ANN_IDSYM_CIRCLE, boltEdge);
    // The failure is switched on around this one pass only, so neither the setup nor the checks
    // run into it.
    ES_solid_set_ask_body_failure_for_test(true);
    PLIST_attach_to_id_symbols(plist);
    ES_solid_set_ask_body_failure_for_test(false);
    EXPECT_EQ(PLIST_ask_row_of_symbol(symbol), RowOf(plist, bolt));
    const auto& notes = Host::Recorded().notes;
    ASSERT_FALSE(notes.empty());
    // The failed query is not raised to the caller; its only trace is the last note in the host's
    // record.
    EXPECT_EQ(notes.back().text, "ES_solid_ask_body failed!");
}

}  // namespace
