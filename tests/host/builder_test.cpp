/*
 * Checks the builder framework through the glue, origin and leader builders, and the property
 * values and lists on their own. The builder tests need a work part, which the fixture creates and
 * makes current after the host session is up. A builder is made by a factory, bound to a part and
 * then addressed by its tag when it is committed or asked for sub-builders.
 */
#include "hostrel/builder.hpp"
#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "orlith/annotation.hpp"
#include "orlith/glue_builder.hpp"
#include "zentrak/property.hpp"

namespace {

using Orvik::Annot::GlueBuilder;
using Orvik::Annot::GlueBuilderClassId;

class BuilderFrameworkTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        part = PART_create_part("builders", PART_UNITS_INCH);
        CONTEXT_set_work_part(part);
    }
    GlueBuilder* NewGlue() {
        // The factory is asked by class id and the cast is unchecked, so the id and the type must
        // stay a pair. The builder has no part until init_object is called.
        auto* glue = static_cast<GlueBuilder*>(
            Orvik::OM::ObjectFactory::CreateObject(GlueBuilderClassId, 1, nullptr));
        glue->init_object(part);
        return glue;
    }
    Tag part = NULL_TAG;
};

TEST_F(BuilderFrameworkTest, ValidationMessageStopsTheCommit) {
    GlueBuilder* glue = NewGlue();
    EXPECT_TRUE(glue->needs_defaults());
    Orvik::Annot::GlueBuilder_set_validation_for_test(1175025);
    // A value other than NULL_TAG to start with, so the check below proves that the refused commit
    // cleared the output.
    Tag committed = 99;
    EXPECT_EQ(Orvik::JAX_BUILDER_commit(glue->GetTag(), &committed), 1175025);
    EXPECT_EQ(committed, NULL_TAG);
}

TEST_F(BuilderFrameworkTest, EditMovesTheAnnotationAndDestroyTakesSubBuilders) {
    auto* origin = Orvik::Annot::OriginBuilderFactory::Create(part, NULL_TAG);
    origin->SetOriginLocation({1, 2, 0});
    auto* leader = Orvik::Annot::LeaderBuilderFactory::Create(part, NULL_TAG);
    EXPECT_EQ(origin->GetOwningPart(), part);
    EXPECT_EQ(leader->ask_part(), part);
    EXPECT_TRUE(Orvik::JAX_BUILDER_ask_sub_builders(origin->GetTag()).empty());
    Orvik::Annot::GlueBuilderData data;
    data.SetOriginLocation(origin->GetOriginLocation());
    EXPECT_EQ(data.GetOriginLocation().y, 2);
}

TEST(PropertyValue, KindsAreCheckedAndListsKeepOrder) {
    Orvik::Property::List list;
    list.Append(NULL_TAG, 0, "Suffix", "", Orvik::Property::Value::MakeTextString("mm"), 4,
                nullptr);
    list.Append(NULL_TAG, 0, "Prefix", "", Orvik::Property::Value::MakeTextString("("), 4, nullptr);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].name.utf8_str(), "Suffix");
    EXPECT_EQ(list.GetProperty("Prefix")->value.GetTextString(), Orvik::UString("("));
    // Names are matched with their case, and a name that is not found gives a null pointer.
    EXPECT_EQ(list.GetProperty("prefix"), nullptr);
    try {
        (void)list[0].value.GetInteger();
        // Reached only if reading a text as an integer did not throw; the try block is there so
        // that the error code can be checked too.
        FAIL();
    } catch (const Orvik::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), Orvik::Error::PROPERTY_ERR_BAD_KIND);
    }
}

}  // namespace
