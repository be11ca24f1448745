// The demo's part survives a save and a reload: the same file, and every sheet draws the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "demo_data.hpp"
#include "demo_output.hpp"
#include "demo_sample.hpp"
#include "demo_table.hpp"
#include "host_fixture.hpp"
#include "molvane/drawing.hpp"
#include "orlith/svg_render.hpp"
#include "temp_path.hpp"

namespace fs = std::filesystem;

class DemoRoundTripTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        folder = TempPathOfThisProcess("gridmark-round-trip");
        fs::create_directories(folder);
    }
    // The folder goes before the host's own teardown. GoogleTest calls this even when an ASSERT
    // has ended the test early, so a failed run leaves no files behind.
    void TearDown() override {
        fs::remove_all(folder);
        HostTest::TearDown();
    }
    fs::path folder;
};

TEST_F(DemoRoundTripTest, TheReloadedPartDrawsEverySheetAsBefore) {
    std::istringstream in{std::string(Demo::SampleData())};
    const Demo::Data data = Demo::ReadData(in, Demo::kSampleName);
    const Demo::Built built = Demo::BuildPart(data, "round-trip", Demo::kSampleName);
    const std::vector<Tag> sheets = Demo::SheetsOf(built.part);
    ASSERT_GE(sheets.size(), 2u) << "the sample continues onto a further sheet";
    std::vector<std::string> names, pictures;
    // Names and pictures are kept as strings from before the save, so the later comparison does
    // not depend on the state of the original sheets.
    for (const Tag sheet : sheets) {
        names.push_back(DWG_ask_name(sheet));
        pictures.push_back(ORLITH_render_sheet_svg(sheet));
    }
    const Demo::RoundTrip trip = Demo::SaveAndReload(built.part, folder);
    EXPECT_EQ(trip.firstDifference, 0);
    EXPECT_EQ(trip.differentSheet, "");
    const std::vector<Tag> again = Demo::SheetsOf(trip.part);
    // This has to stop the test on a mismatch, since the loop below indexes names and pictures by
    // the position of the reloaded sheet.
    ASSERT_EQ(again.size(), sheets.size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Looking a sheet up by its old name must lead to the tag at the same position, which
        // checks both the name and the order of the sheets.
        EXPECT_EQ(DWG_ask_drawing_by_name(trip.part, names[i].c_str()), again[i]);
        EXPECT_EQ(DWG_ask_name(again[i]), names[i]);
        EXPECT_EQ(ORLITH_render_sheet_svg(again[i]), pictures[i]);
    }
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().extension(), ".prt")
            << "no temporary file is left: " << entry.path();
}
