// ID symbols of the stand-in annotation library: creation, leaders, texts, stacking, drawing,
// undo and part files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "host_fixture.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/annotation_text.hpp"
#include "orlith/callout.hpp"
#include "orlith/id_symbol.hpp"
#include "orlith/svg_render.hpp"
#include "temp_path.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"

using namespace Orvik;
using Annot::ANN_IDSYM_ask_live;
using Annot::IdSymbol;
using Annot::LeaderDefinition;
using OM::OM_ask_objects_of_part;
using OM::OM_UNDO_set_mark;
using OM::OM_UNDO_undo_to_mark;

namespace {

class IdSymbolTest : public HostTest {
protected:
    // The new part is both work part and root part, so the symbols and the sheet that the tests
    // create belong to it.
    void SetUp() override {
        HostTest::SetUp();
        part = PART_create_part("symbols", PART_UNITS_MM);
        CONTEXT_set_work_part(part);
        RM_set_current_part(part);
    }
    // Makes a symbol with one leader ending at 10, 20, attached to the target if one is set. The
    // owning texts live until the creation call has returned. Types that the library does not know
    // come back as NULL_TAG.
    Tag Create(int type, const char* upper = "1", const char* lower = " ",
               Math::Point3 origin = {50, 60, 0}) {
        const TEXT_owned_t up(TEXT_create(upper)), low(TEXT_create(lower));
        const double at[3] = {origin.x, origin.y, origin.z};
        ANN_LEADER_terminator_t terminator;
        terminator.object = target;
        const double point[3] = {10, 20, 0};
        return ANN_CREATE_id_symbol(type, 0, up.get(), low.get(), at, 2, 1, terminator, point);
    }
    // Makes a leader told apart by its x alone, so tests can see which leader ended up at which
    // index.
    static LeaderDefinition Leader(double x) {
        LeaderDefinition leader;
        leader.SetTerminatorPoint({x, 0, 0});
        return leader;
    }
    Tag part = NULL_TAG;
    Tag target = NULL_TAG;  // what new symbols' leaders end on
};

TEST_F(IdSymbolTest, EachHostTypeMakesItsShapeClassAsEntity25Subtype3) {
    // Covers the whole range of types, 1 to 11. Text blocks count from 1, unlike leaders, which
    // count from 0, and a block's type is the symbol's type plus 6: type 3 gives 9.
    for (int type = 1; type <= 11; ++type) {
        const Tag symbol = Create(type);
        ASSERT_NE(symbol, NULL_TAG) << type;
        const OM::Object* object = TAG_ask_pointer_of_tag(symbol);
        EXPECT_EQ(object->GetClassId(), Annot::ANN_IDSYM_class_of_type(type)) << type;
        const RM_type_subtype_t pair = RM_ask_type_and_subtype(object);
        EXPECT_EQ(pair.type, 25);
        EXPECT_EQ(pair.subtype, 3);
        EXPECT_EQ(ANN_IDSYM_ask_type(symbol), type);
        const ANN_TEXT_block_t block = ANN_TEXT_ask_ith_text_block(symbol, 1);
        EXPECT_EQ(ANN_TEXT_ask_type(block), 6 + type);
        // Divided shapes carry the lower text as a second line.
        EXPECT_EQ(ANN_TEXT_ask_text(block, "10.10").size(),
                  ANN_IDSYM_is_divided_type(type) ? 2u : 1u)
            << type;
    }
    // The types just outside the range answer none and do not raise.
    EXPECT_EQ(Create(0), NULL_TAG);
    EXPECT_EQ(Create(12), NULL_TAG);
    // The 11 symbols and the 2 refused requests make 13: a call is recorded even when it creates
    // nothing.
    EXPECT_EQ(ANN_CREATE_id_symbol_calls_for_test().size(), 13u);
}

TEST_F(IdSymbolTest, CreationRecordsItsArgumentsAndCanAnswerNoneOrRaise) {
    // The target is still NULL_TAG while this first symbol is made, so its own leader ends on no
    // object; the next symbol's leader then ends on it.
    target = Create(1);
    const Tag symbol = Create(1, "A", "B", {1, 2, 3});
    // Refers to the latest record, so it is read before any further creation adds another.
    const auto& call = ANN_CREATE_id_symbol_calls_for_test().back();
    EXPECT_EQ(call.upper, "A");
    EXPECT_EQ(call.lower, "B");
    EXPECT_EQ(call.mode1, 2);
    EXPECT_EQ(call.mode2, 1);
    EXPECT_EQ(call.answer, symbol);
    const LeaderDefinition leader = ANN_IDSYM_ask_live(symbol).GetNthLeader(0);
    EXPECT_EQ(leader.GetTerminatorObject(), target);
    EXPECT_DOUBLE_EQ(leader.GetTerminatorPoint().y, 20);
    // The association follows from the leader: the object its terminator ends on is the one piece
    // of associated geometry.
    EXPECT_EQ(ANN_ASSOC_ask_assoc_geometry(symbol), std::vector<Tag>{target});

    // The two modes cover the ways a creation can fail for a caller: a quiet NULL_TAG and an
    // exception.
    ANN_CREATE_set_id_symbol_mode_for_test(ANN_CREATE_ANSWERS_NONE);
    EXPECT_EQ(Create(1), NULL_TAG);
    ANN_CREATE_set_id_symbol_mode_for_test(ANN_CREATE_RAISES);
    EXPECT_THROW(Create(1), Error::Exception);
}

TEST_F(IdSymbolTest, LeadersShiftOnRemovalAndBadIndexesRaise) {
    IdSymbol& symbol = ANN_IDSYM_ask_live(Create(1));
    // Creation already gave the symbol a leader at x = 10, so two more make three. Removing index
    // 0 leaves x = 1 and x = 2, moved down to indexes 0 and 1.
    symbol.AddLeader(Leader(1));
    symbol.AddLeader(Leader(2));
    ASSERT_EQ(symbol.GetNumLeaders(), 3);
    symbol.RemoveNthLeader(0);
    EXPECT_EQ(symbol.GetNumLeaders(), 2);
    EXPECT_DOUBLE_EQ(symbol.GetNthLeader(0).GetTerminatorPoint().x, 1);
    EXPECT_DOUBLE_EQ(symbol.GetNthLeader(1).GetTerminatorPoint().x, 2);
    // This is a copy: the changes reach the symbol through EditNthLeader, not through the setters.
    LeaderDefinition edited = symbol.GetNthLeader(1);
    edited.SetStubSize(0.5);
    edited.SetConstraintMask(1);
    symbol.EditNthLeader(1, edited);
    EXPECT_DOUBLE_EQ(symbol.GetNthLeader(1).GetStubSize(), 0.5);
    EXPECT_EQ(symbol.GetNthLeader(1).GetConstraintMask(), 1);
    // Two leaders are left, so 2 is the first index past the end.
    for (const int bad : {-1, 2}) {
        EXPECT_THROW(symbol.GetNthLeader(bad), Error::Exception) << bad;
        EXPECT_THROW(symbol.EditNthLeader(bad, edited), Error::Exception) << bad;
        EXPECT_THROW(symbol.RemoveNthLeader(bad), Error::Exception) << bad;
    }
}

TEST_F(IdSymbolTest, StackingPutsTheSymbolAtParentOriginPlusOffsetTimesParentSize) {
    const Tag parent = Create(1, "1", " ", {100, 50, 0});
    const Tag child = Create(1, "2", " ", {0, 0, 0});
    // The offsets 1.5 and -2 are multiples of the parent's size: x = 100 + 1.5 * 10 = 115 and y =
    // 50 - 2 * 10 = 30. The child's own origin is replaced.
    ANN_IDSYM_set_size(parent, 10);
    Annot::StackedBalloonOrigin::StackBalloon(child, parent, 5, 1.5, -2, true);
    const Math::Point3 o = ANN_IDSYM_ask_live(child).ask_origin();
    EXPECT_DOUBLE_EQ(o.x, 115);
    EXPECT_DOUBLE_EQ(o.y, 30);
    // The associative origin follows the parent at the child's update.
    ANN_IDSYM_ask_live(parent).set_origin({0, 0, 0});
    // Moving the parent does not by itself give the child's new place here; the child is updated
    // first and then lies at 0 + 1.5 * 10 = 15.
    ANN_IDSYM_ask_live(child).update();
    EXPECT_DOUBLE_EQ(ANN_IDSYM_ask_live(child).ask_origin().x, 15);
    ANN_IDSYM_ask_live(child).remove_associative_origin();
    EXPECT_EQ(ANN_IDSYM_ask_live(child).ask_associative_origin_parent(), NULL_TAG);
    // NaN needs its own case because each ordered comparison with it is false, so a plain test for
    // size <= 0 would let it through.
    for (const double bad : {0.0, -1.0, std::nan("")})
        EXPECT_THROW(ANN_IDSYM_set_size(parent, bad), Error::Exception);
}

TEST_F(IdSymbolTest, SvgShowsOutlineTextAndLeader) {
    const double size[2] = {297, 420}, scale[2] = {1, 1};
    const Tag sheet =
        DWG_create_drawing_no_display("S", size, scale, DWG_UNITS_MM, DWG_PROJECTION_THIRD_ANGLE);
    const Tag symbol = Create(3, "17");
    // Ties the symbol to the sheet's own view, which is what puts it in that sheet's picture.
    ES_VDG_make_dependent(symbol, DWG_ask_drawing_view(sheet));
    const std::string plain = ORLITH_render_sheet_svg(sheet);
    EXPECT_NE(plain.find("<text"), std::string::npos);
    const auto paths = [](const std::string& svg) {
        int n = 0;
        // Each search resumes one character after the last match, so the same path is not counted
        // twice.
        for (auto at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(paths(plain), 4 + 1);  // the square's four sides and the leader
}

TEST_F(IdSymbolTest, PartFilesKeepLeadersAndTexts) {
    const Tag symbol = Create(2, "4", "2");
    IdSymbol& live = ANN_IDSYM_ask_live(symbol);
    live.AddLeader(Leader(7));
    live.set_text_angle(0.25);
    // The replaced lines and the size of 3.5 differ from what creation gave, so the checks after
    // loading cannot pass on defaults.
    ANN_TEXT_replace_text(ANN_TEXT_ask_ith_text_block(symbol, 1), {"X", "Y"}, {3.5});
    const std::string path = TempPathOfThisProcess("gridmark_id_symbol.prt").string();
    PART_save(part, path.c_str());
    // Unloading first makes the load build the symbol from the file. The old tag and the live
    // reference must not be used after this, so the symbol is looked up again by its type and
    // subtype.
    PART_unload(part);
    const Tag loaded = PART_load(path.c_str());
    const std::vector<Tag> symbols = RM_ask_entities_of_type(loaded, 25, 3);
    ASSERT_EQ(symbols.size(), 1u);
    const IdSymbol& back = ANN_IDSYM_ask_live(symbols[0]);
    EXPECT_EQ(back.GetNumLeaders(), 2);
    // Index 0 is the leader from creation and index 1 the one added at x = 7, so the order
    // survives as well.
    EXPECT_DOUBLE_EQ(back.GetNthLeader(1).GetTerminatorPoint().x, 7);
    EXPECT_DOUBLE_EQ(back.ask_text_angle(), 0.25);
    EXPECT_EQ(back.ask_text_block_lines(1), (std::vector<std::string>{"X", "Y"}));
    EXPECT_DOUBLE_EQ(back.ask_text_block_char_size(1), 3.5);
    std::filesystem::remove(path);
}

TEST_F(IdSymbolTest, UndoTakesBackLeadersAndDeletionTakesOwnedRecords) {
    const Tag symbol = Create(1);
    // Set after the creation, so undoing takes back the leader changes and keeps the symbol.
    const int mark = OM_UNDO_set_mark();
    ANN_IDSYM_ask_live(symbol).AddLeader(Leader(3));
    ANN_IDSYM_ask_live(symbol).RemoveNthLeader(0);
    OM_UNDO_undo_to_mark(mark);
    ASSERT_EQ(ANN_IDSYM_ask_live(symbol).GetNumLeaders(), 1);
    // There is one leader before the undo as well, the one at x = 3, so the count proves little; x
    // = 10 shows that the original leader is back.
    EXPECT_DOUBLE_EQ(ANN_IDSYM_ask_live(symbol).GetNthLeader(0).GetTerminatorPoint().x, 10);
    const std::size_t before = OM_ask_objects_of_part(part).size();
    OM_delete_object(symbol);
    EXPECT_EQ(OM_ask_objects_of_part(part).size(), before - 2);  // the symbol and its leader
}

TEST_F(IdSymbolTest, CalloutsAreFoundFromTheirAnnotation) {
    const Tag symbol = Create(1);
    EXPECT_EQ(CALLOUT_ask_callout_of_annotation(symbol), NULL_TAG);
    const double point[3] = {1, 2, 3};
    // Creating the callout is enough to link it to its annotation; the lookup that gave NULL_TAG
    // before now finds it. A part is not an annotation, so the factory raises for it.
    CALLOUT* callout = CALLOUTFactory::object(symbol, point);
    EXPECT_EQ(CALLOUT_ask_callout_of_annotation(symbol), callout->GetTag());
    EXPECT_DOUBLE_EQ(callout->ask_point().z, 3);
    EXPECT_THROW(CALLOUTFactory::object(part, point), Error::Exception);
}

}  // namespace
