// What the generated layer gives every class beyond its attributes: the checked tag lookup.
#include <gtest/gtest.h>

#include <functional>

#include "host_fixture.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_root.hpp"
#include "table/no/ind/tagged_object.hpp"

using namespace Orvik;

namespace {

int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error::Exception& error) {
        return error.askCode();
    }
    return 0;
}

}  // namespace

class TaggedObjectFromTagTest : public HostTest {};

TEST_F(TaggedObjectFromTagTest, AnswersLiveTaggedObjectsAndRaisesForTheRest) {
    const Tag table = OM_create_object(TABNOTClassId);
    const Tag deleted = OM_create_object(TABNOTClassId);
    OM_delete_object(deleted);
    // The general node is a methodic object: it has a tag but is no tagged object.
    const Tag node = OM_create_object(TABNOT_general_nodeClassId);
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        MACH__checking_level = level;
        EXPECT_EQ(TaggedObjectFromTag(NULL_TAG), nullptr);
        EXPECT_EQ(TaggedObjectFromTag(table), TAG_ask_pointer_of_tag(table));
        EXPECT_EQ(CodeOf([&] { TaggedObjectFromTag(deleted); }), Error::OM_ERR_DELETED_TAG);
        EXPECT_EQ(CodeOf([&] { TaggedObjectFromTag(node); }), Error::OM_ERR_BAD_OBJECT);
    }
    // At level 1 the class check reported the two wrong tags before raising.
    EXPECT_EQ(Host::Recorded().assertions.size(), 2u);
}
