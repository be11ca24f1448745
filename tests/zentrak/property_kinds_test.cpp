// Property value kinds, enumerations and lists by name.
#include <gtest/gtest.h>

#include "zentrak/error.hpp"
#include "zentrak/property.hpp"
#include "zentrak/str.hpp"
#include "zentrak/text.hpp"

namespace {

using namespace Orvik::Property;

TEST(PropertyKindsTest, EnumerationsNameTheirIntegersAndKeepOnesWithoutAName) {
    const auto names = Enum::CreateStringVector("TopLeft,TopCenter,TopRight");
    ASSERT_EQ(names->size(), 3u);
    EXPECT_EQ((*names)[2], Orvik::UString("TopRight"));
    // Numbers the names in turn from 1: TopLeft is 1, TopCenter 2, TopRight 3.
    const auto fromOne = Enum::CreateEnumMap(*names, 1);
    const Enum value(names, fromOne, 3);
    EXPECT_EQ(value.GetEnum(), 3);
    EXPECT_EQ(*value.GetEnumName(), Orvik::UString("TopRight"));
    // Takes over the names of value with another integer. The map has no 0, so the integer is kept
    // and the name is null rather than an error.
    const Enum unnamed(value, 0);
    EXPECT_EQ(unnamed.GetEnum(), 0);
    EXPECT_EQ(unnamed.GetEnumName(), nullptr);
    int found = 0;
    EXPECT_TRUE(value.FindEnumValue("topcenter", &found));
    EXPECT_EQ(found, 2);
    EXPECT_FALSE(value.FindEnumValue("Middle", &found));
    EXPECT_TRUE(Enum::CreateStringVector("")->empty());
    // Two integers cannot be paired with three names.
    EXPECT_THROW(Enum::CreateEnumMap(*names, std::vector<int>{1, 2}), Orvik::Error::Exception);
}

TEST(PropertyKindsTest, TypedGettersRefuseOtherKinds) {
    Subobject object;
    int target = 0;
    object.SetSubobject(&target);
    object.SetClassName("Annotations.TableStyleBuilder");
    EXPECT_EQ(object.GetSubobject(), &target);
    EXPECT_EQ(object.GetClassName(), Orvik::UString("Annotations.TableStyleBuilder"));
    UtfString text;
    // The temporary owner is destroyed at the end of this statement, so the check after it shows
    // that the text does not depend on that owner.
    text.SetTextString(TEXT_owned_t(TEXT_create("(")).get());
    EXPECT_EQ(text.GetTextString(), Orvik::UString("("));
    // Elements are plain Value objects, so the getters must tell the kind from the Value itself,
    // not from the derived type it was made from.
    const Value values[] = {
        Integer(3),    Double(0.5),
        Logical(true), text,
        object,        Enum(Enum::CreateStringVector("A"), Enum::CreateEnumMap({"A"}), 0)};
    for (const Value& value : values) {
        // One refusal for an Integer or an Enum, whose own getter succeeds, and two for the other
        // kinds.
        const int refusals = (value.GetKind() != Kind::Integer) + (value.GetKind() != Kind::Enum);
        int raised = 0;
        try {
            value.GetInteger();
        } catch (const Orvik::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), Orvik::Error::PROPERTY_ERR_BAD_KIND);
            ++raised;
        }
        // A separate try block, so that a refusal by GetInteger does not skip this getter.
        try {
            value.GetEnum();
        } catch (const Orvik::Error::Exception&) {
            ++raised;
        }
        EXPECT_EQ(raised, refusals);
    }
    EXPECT_THROW(Integer(1).GetSubobject(), Orvik::Error::Exception);
}

TEST(PropertyKindsTest, ListsSetAndFindValuesByName) {
    List list;
    list.SetValue("Precision", Integer(2));
    list.SetValue("Prefix", Integer(1));
    // Setting a name again replaces its value in place: the list stays at two entries with
    // Precision first.
    list.SetValue("Precision", Integer(4));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, Orvik::UString("Precision"));
    EXPECT_EQ(list.GetProperty("Precision")->value.GetInteger(), 4);
    // List names must match in case, unlike the enumeration names above.
    EXPECT_EQ(list.GetProperty("precision"), nullptr);
}

TEST(PropertyKindsTest, CaseFreeComparison) {
    EXPECT_EQ(STR_compare_i("TextAlignment", "TEXTALIGNMENT"), 0);
    EXPECT_LT(STR_compare_i("abc", "ABD"), 0);
    EXPECT_GT(STR_compare_i("b", "A"), 0);
    EXPECT_EQ(STR_compare_i(nullptr, ""), 0);
    // Apart from case the first text is the beginning of the second, and the shorter one sorts
    // first.
    EXPECT_LT(STR_compare_i("Text", "text_alignment"), 0);
}

}  // namespace
