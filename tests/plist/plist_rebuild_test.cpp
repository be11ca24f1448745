/*
 * Checks that equal components share one row: BOLT, NUT, BOLT gives BOLT with quantity 2 and NUT
 * with 1.
 */
#include "plist/plist_fixture.hpp"

namespace {

using PlistTest::Shown;

class PlistRebuildTest : public PlistTest::PlistFixture {};

TEST_F(PlistRebuildTest, RepeatedComponentsShareARowAndCount) {
    Occurrence(root, "BOLT");
    Occurrence(root, "NUT");
    Occurrence(root, "BOLT");
    Orvik::PLIST* plist = MakeGeneric();
    Rebuild(plist);
    EXPECT_EQ(Shown(plist), (std::vector<std::string>{"1|BOLT|2", "2|NUT|1"}));
}

}  // namespace
