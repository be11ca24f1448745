// The demo's sheets as pictures: every character the SVG places lies inside the box of the cell
// whose text it belongs to, whichever font a renderer uses for it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "demo_data.hpp"
#include "demo_table.hpp"
#include "host/drawn_cells.hpp"
#include "host_fixture.hpp"

using namespace Orvik;

namespace {

std::string WithoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

class DemoSheetsTest : public HostTest {};

TEST_F(DemoSheetsTest, EveryCharacterLiesInsideItsCell) {
    std::ifstream sample(GRIDMARK_SOURCE_DIR "/examples/parts.csv");
    ASSERT_TRUE(sample.is_open());
    const Demo::Data data = Demo::ReadData(sample, "parts.csv");
    const Demo::Built built = Demo::BuildPart(data, "demo", "parts.csv");
    const std::vector<Tag> sheets = Demo::SheetsOf(built.part);
    ASSERT_FALSE(sheets.empty());

    int checked = 0;
    for (const Tag sheet : sheets)
        DrawnCells::ExpectTextsInTheirCells(
            {built.table}, sheet, {WithoutSpaces("Continued in the next section")}, &checked);
    EXPECT_GT(checked, 1000);
}

}  // namespace
