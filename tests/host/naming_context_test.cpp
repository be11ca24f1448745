/*
 * Checks that asking again for the same part and name gives back the same context pointer, while a
 * change in either gives another one, and that a null name raises instead of making a context.
 */
#include "kandor/naming_context.hpp"
#include "host_fixture.hpp"
#include "zentrak/error.hpp"

namespace {

class NamingContextTest : public HostTest {};

TEST_F(NamingContextTest, OneContextPerPartAndName) {
    JAM_naming_context_t* tables = JAM_create_naming_context(7, ".Annotations.Tables");
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->part, 7u);
    EXPECT_EQ(tables->name, ".Annotations.Tables");
    EXPECT_EQ(JAM_create_naming_context(7, ".Annotations.Tables"), tables);
    EXPECT_NE(JAM_create_naming_context(8, ".Annotations.Tables"), tables);
    EXPECT_NE(JAM_create_naming_context(7, ".Annotations.TableSections"), tables);
    EXPECT_THROW(JAM_create_naming_context(7, nullptr), Orvik::Error::Exception);
}

}  // namespace
