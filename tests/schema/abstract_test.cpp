// Operations a base declares without implementing raise the object manager's abstract-method
// error instead of returning.
#include <gtest/gtest.h>

#include <string>

#include "host_fixture.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "zentrak/error.hpp"

using namespace Orvik;

class AbstractMethodTest : public HostTest {};

TEST_F(AbstractMethodTest, GridLineEndpointsOfAnArrayRaiseNamingTheObjectsClass) {
    auto* row = TABNOT_row::TaggedObjectFromTag(OM_create_object(TABNOT_rowClassId));
    Math::Point3 start{1, 2, 3}, end{4, 5, 6};
    try {
        // Rows provide their own; the array's body is the abstract one.
        row->TABNOT_array::ask_gline_endpoints(nullptr, start, end);
        FAIL() << "no error raised";
    } catch (const Error::Exception& error) {
        EXPECT_EQ(error.askCode(), Error::OM_ERR_ABSTRACT_METHOD);
        const std::string prefix =
            "Attempt to invoke abstract method TABNOT_array::ask_gline_endpoints on &";
        const std::string suffix = " of class Orvik::TABNOT_row";
        const std::string& text = error.askText();
        EXPECT_EQ(text.substr(0, prefix.size()), prefix) << text;
        ASSERT_GT(text.size(), prefix.size() + suffix.size()) << text;
        EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix) << text;
    }
    // The outputs are left as they were.
    EXPECT_EQ(start.x, 1);
    EXPECT_EQ(end.z, 6);
}
