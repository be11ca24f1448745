// An assembly with sub-assemblies, repeated and excluded components, a count and an amount: the
// parts list's rows, quantities, children, callouts and a callout group, after changes too,
// drawn, saved and loaded back.
#include <sstream>

#include "demo_plist.hpp"
#include "host_fixture.hpp"
#include "hostrel/part_file.hpp"
#include "molvane/drawing.hpp"
#include "orlith/id_symbol.hpp"
#include "orlith/svg_render.hpp"
#include "plist/plist_fixture.hpp"
#include "table/no/ind/plist_callout_group_info.hpp"

namespace {

using PlistTest::Shown;

class PlistEndToEndTest : public HostTest {};

TEST_F(PlistEndToEndTest, AssemblyToRowsAndBack) {
    const Demo::BuiltPartsList built = Demo::BuildPartsListPart("PLIST_DEMO");
    EXPECT_EQ(Shown(built.plist), (std::vector<std::string>{
                                      "1|CABLE|2.5",
                                      "|CUT TO LENGTH|",
                                      "2|BOLT|3.0",
                                      "3|AXLE|1.0",
                                      "4|WHEEL|2.0",
                                      "5|WHEEL_ASSY|1.0",
                                      "6|FRAME|1.0",
                                  }));
    // Every row shown by a box has a callout; three of them are stacked into a group.
    for (const Tag member : {built.cable, built.bolts, built.axle, built.frame})
        EXPECT_EQ(Demo::SymbolsOf(built, member).size(), 1u);
    Demo::GroupCallouts(built);
    ASSERT_EQ(built.plist->ask_nm_callout_groups(), 1);
    EXPECT_EQ(built.plist->ask_callout_group(0)->GetNumCallouts(), 3);
    EXPECT_EQ(Demo::StackedCallouts(built), 3);
    const Tag bolts = Demo::SymbolsOf(built, built.bolts).front();
    EXPECT_EQ(Orvik::Annot::ANN_IDSYM_ask_live(bolts).GetNumLeaders(), 0);
    Demo::ChangeAssembly(built);
    EXPECT_EQ(Demo::StackedCallouts(built), 3) << "the group keeps its stack";
    EXPECT_EQ(Demo::SymbolsOf(built, built.bolts).front(), bolts);
    EXPECT_EQ(Shown(built.plist), (std::vector<std::string>{
                                      "1|CABLE|4.0",
                                      "|CUT TO LENGTH|",
                                      "2|BOLT|3.0",
                                      "3|AXLE|1.0",
                                      "4|WHEEL|1.0",
                                      "5|WHEEL_ASSY|1.0",
                                      "6|FRAME|1.0",  // locked: it stays, struck through
                                      "7|NUT|4.0",
                                  }));
    Orvik::PLIST_row* frame = built.plist->ask_plist_rows()[6];
    EXPECT_EQ(frame->ask_nm_members(), 0);
    EXPECT_TRUE(frame->is_locked());
    EXPECT_TRUE(frame->is_struck_through());

    const std::string svg = ORLITH_render_sheet_svg(built.sheet);
    // The sheet shows the letters of the rows' texts, one glyph each.
    EXPECT_NE(svg.find(">C</tspan><tspan x=\"3.434540389972145\">A</tspan>"), std::string::npos);

    std::ostringstream saved;
    PART_save_to_stream(built.part, saved);
    std::istringstream in(saved.str());
    const std::string text = saved.str();
    PART_unload(built.part);
    try {
        const Tag loaded = PART_load_from_stream(in);
        std::ostringstream again;
        PART_save_to_stream(loaded, again);
        EXPECT_EQ(again.str(), text);
    } catch (const Orvik::Error::Exception& error) {
        ADD_FAILURE() << error.what();
    }
}

}  // namespace
