// User attributes are kept with the object that carries them: saved and loaded with its part,
// undone, and gone with it.
#include "hostrel/user_attributes.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "hostrel/entity.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/test_classes.hpp"
#include "zentrak/om.hpp"

namespace {

namespace OM = Orvik::OM;

// Tests start with one part and one entity in it. The part stays the creation part, so objects
// made later in a test land in it too.
class UserAttributesTest : public HostrelTest::Fixture {
protected:
    void SetUp() override {
        HostrelTest::Fixture::SetUp();
        part = PART_create_part("carrier", PART_UNITS_MM);
        // Has to come before the carrier is created; otherwise the carrier would not belong to the
        // part and would be absent from its file and its object list.
        OM::OM_set_creation_part(part);
        carrier = OM_create_object(Orvik::RM_displayable_entityClassId);
    }
    std::string Text(Tag object, const char* title) const {
        ES_attribute_value_t value;
        return ES_read_att_by_title(object, title, ES_ATTR_TYPE_ANY, &value) ? value.text
                                                                             : "<none>";
    }
    Tag part = NULL_TAG;
    Tag carrier = NULL_TAG;
};

TEST_F(UserAttributesTest, APartFileCarriesThemWithTheirTypes) {
    ES_add_attribute(carrier, "MATERIAL", {ES_ATTR_TYPE_STRING, 0.0, "steel"});
    ES_add_attribute(carrier, "MASS", {ES_ATTR_TYPE_NUMBER, 2.5, ""});
    ES_add_attribute(carrier, "MATERIAL", {ES_ATTR_TYPE_USER_STRING, 0.0, "brass"});
    std::ostringstream saved;
    PART_save_to_stream(part, saved);
    // With the original gone, what is read below can only come from the saved stream.
    PART_unload(part);

    std::istringstream in(saved.str());
    const Tag loaded = PART_load_from_stream(in);
    // The carrier's tag went with the unloaded part, so the entity is looked up by class, with
    // NULL_TAG asking for the first one.
    const Tag entity =
        OM::OM_ask_next_object_in_part(loaded, Orvik::RM_displayable_entityClassId, NULL_TAG);
    ASSERT_NE(entity, NULL_TAG);
    ES_attribute_value_t value;
    ASSERT_TRUE(ES_read_att_by_title(entity, "MASS", ES_ATTR_TYPE_NUMBER, &value));
    // 2.5 has an exact binary form, so plain equality is fair here.
    EXPECT_EQ(value.number, 2.5);
    // Added again under its title, the attribute was replaced, type and all.
    ASSERT_TRUE(ES_read_att_by_title(entity, "MATERIAL", ES_ATTR_TYPE_USER_STRING, &value));
    EXPECT_EQ(value.text, "brass");
    // A null result address is accepted when the question is just whether the attribute exists.
    EXPECT_FALSE(ES_read_att_by_title(entity, "MATERIAL", ES_ATTR_TYPE_STRING, nullptr));
    std::ostringstream resaved;
    PART_save_to_stream(loaded, resaved);
    // Comparing the whole text also covers what is not read back above, and it needs saving to
    // write the same content in the same order each time.
    EXPECT_EQ(resaved.str(), saved.str());
}

TEST_F(UserAttributesTest, UndoTakesBackWhatWasAddedOrChanged) {
    ES_add_attribute(carrier, "MATERIAL", {ES_ATTR_TYPE_STRING, 0.0, "steel"});
    const int mark = OM::OM_UNDO_set_mark();
    ES_add_attribute(carrier, "MATERIAL", {ES_ATTR_TYPE_STRING, 0.0, "brass"});
    ES_add_attribute(carrier, "FINISH", {ES_ATTR_TYPE_STRING, 0.0, "painted"});
    const Tag other = OM_create_object(Orvik::RM_displayable_entityClassId);
    // The copy's target is made after the mark as well, so the undo has to take back a copy along
    // with the direct changes.
    ES_copy_all_attributes(carrier, other, true);
    OM::OM_UNDO_undo_to_mark(mark);
    // Undo must restore the replaced value, not merely remove the new one.
    EXPECT_EQ(Text(carrier, "MATERIAL"), "steel");
    EXPECT_EQ(Text(carrier, "FINISH"), "<none>");
}

TEST_F(UserAttributesTest, TheyGoWithTheirCarrier) {
    // Counted with the carrier present but before it has attributes. Afterwards exactly one object
    // fewer may remain; anything the two attributes left in the part would raise the count.
    const std::size_t before = OM::OM_ask_objects_of_part(part).size();
    ES_add_attribute(carrier, "MATERIAL", {ES_ATTR_TYPE_STRING, 0.0, "steel"});
    ES_add_attribute(carrier, "FINISH", {ES_ATTR_TYPE_STRING, 0.0, "painted"});
    OM_delete_object(carrier);
    EXPECT_EQ(OM::OM_ask_objects_of_part(part).size(), before - 1);
}

TEST_F(UserAttributesTest, ACopyKeepsTheDestinationsTitlesUnlessItReplaces) {
    ES_add_attribute(carrier, "MATERIAL", {ES_ATTR_TYPE_STRING, 0.0, "steel"});
    ES_add_attribute(carrier, "FINISH", {ES_ATTR_TYPE_STRING, 0.0, "painted"});
    for (const bool replace : {false, true}) {
        const Tag other = OM_create_object(Orvik::RM_displayable_entityClassId);
        ES_add_attribute(other, "MATERIAL", {ES_ATTR_TYPE_STRING, 0.0, "brass"});
        ES_copy_all_attributes(carrier, other, replace);
        // Without replacing, the destination's "brass" stays; with it, "steel" comes over. FINISH
        // is copied both times because the destination has no such title.
        EXPECT_EQ(Text(other, "MATERIAL"), replace ? "steel" : "brass") << replace;
        EXPECT_EQ(Text(other, "FINISH"), "painted") << replace;
    }
    EXPECT_EQ(Text(carrier, "MATERIAL"), "steel");
}

}  // namespace
