// The first section of a converted note takes the note's place: its associative origin, views,
// drawing condition (across parts through a system expression), referrers, names and attributes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hostrel/attribute_index.hpp"
#include "hostrel/expression.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/part_leaf.hpp"
#include "hostrel/user_attributes.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "old_note_support.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_old_convert.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/om_attribute.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/user_name.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using namespace Orvik;
using LegacyTest::MakeCell;
using LegacyTest::MakeNote;

namespace {

// An object that keeps tags of other objects, one alone and some in an array.
ClassId TagHolderClassId = 0;
// Stands for any outside object that refers to a note, so that the test can see a single reference
// and an array of them being redirected.
class TagHolder : public OM::StorableObject {
public:
    using OM::StorableObject::StorableObject;
    static OM::AttributeId oneAttId;
    static OM::AttributeId manyAttId;
    OM::Ref one;
    OM::RefVla many;
};
// Constant initialisation puts the ids in place before the registration object below is
// constructed and passes their addresses on.
constinit OM::AttributeId TagHolder::oneAttId{};
constinit OM::AttributeId TagHolder::manyAttId{};

struct TagHolderRegistration {
    // Builds the object in memory that the caller supplies, and gives null when there is none.
    static OM::Object* Create(void* memory, int value, void* pointer) {
        return memory ? new (memory) TagHolder(value, pointer) : nullptr;
    }
    static std::uint64_t Size(void*) { return sizeof(TagHolder); }
    // The table is a static local, so the pointer stays valid after the call. It is built on the
    // first call, which comes from the registration below.
    static const OM::ClassAttributeStruct* Table() {
        static const OM::ClassAttributeStruct table[] = {
            OM::HostAttribute(&TagHolderClassId, &TagHolder::oneAttId, "one", 1001,
                              offsetof(TagHolder, one), OM::TypeWord(OM::TYPE_TAG),
                              OM::STORAGE_REFERENCE),
            OM::HostAttribute(&TagHolderClassId, &TagHolder::manyAttId, "many", 1002,
                              offsetof(TagHolder, many),
                              OM::TypeWord(OM::TYPE_TAG, OM::COUNT_VARIABLE),
                              OM::STORAGE_REFERENCE | OM::STORAGE_VARIABLE),
        };
        return table;
    }
    // Registered while the program's globals are set up, so the class is known before the first
    // test creates an object of it.
    OM::ClassRegistrant* registrant = new OM::ClassRegistrant(
        "LegacyTest::TagHolder", 0, nullptr, TagHolderClassId, 1000, 0, 2, Table(),
        "Orvik::OM::StorableObject", "LegacyTest", 0, nullptr, 1, &Create, &Size, nullptr, nullptr);
    ~TagHolderRegistration() { OM::ClassRegistrant::Destroy(registrant); }
} tagHolderRegistration;

// Lets a unique_ptr hold a block that has to go back through SM_free and not through delete.
struct SmFree {
    void operator()(void* block) const noexcept { SM_free(block); }
};

// Gives null for several tables as well as for none, so a test that gets a pointer also knows that
// the conversion made exactly one.
TABNOT* OnlyTable(Tag part) {
    const std::vector<OM::Object*> tables = OM::OM_ask_objects_of_class(TABNOTClassId, part);
    return tables.size() == 1 ? static_cast<TABNOT*>(tables[0]) : nullptr;
}

TABNOT_entity* OneCellNote() { return MakeNote(1, 1, {MakeCell("x")->GetTag()}); }

using ConvertSectionTest = LegacyTest::OldNoteTest;

TEST_F(ConvertSectionTest, TheSectionTakesTheNotesPlace) {
    TABNOT_entity* note = OneCellNote();
    const Tag followed = VIEW_create_for_test(part, "FOLLOWED");
    // The origin names the note itself as its annotation, which the conversion has to change, and
    // the followed view as its one object, which it has to keep.
    ASSOC_point_data_s data{ASSOC_ORIGIN_OBJECTS, note->GetTag(), 1, {followed}};
    note->set_associative_origin(&data);
    const Tag front = VIEW_create_for_test(part, "FRONT");
    const Tag top = VIEW_create_for_test(part, "TOP");
    ES_VDG_make_dependent(note->GetTag(), front);
    ES_VDG_make_dependent(note->GetTag(), top);
    Tag condition = NULL_TAG;
    // The condition belongs to the note's own part, so the section can take over the same
    // expression. No new one is needed as for a condition of another part.
    ASSERT_EQ(EXP_create_system_exp(part, "shown=1", &condition), EXP_OK);
    note->set_conditional_draw_tag(condition);
    const Tag holder = OM_create_object(TagHolderClassId);
    OM_set_tag(holder, TagHolder::oneAttId, note->GetTag());
    // The note stands twice beside an unrelated tag, so the test sees whether each occurrence is
    // redirected and the rest and the order stay.
    OM_set_tags(holder, TagHolder::manyAttId, {condition, note->GetTag(), note->GetTag()});
    OM::UserObjectName::Set(note->GetTag(), UString("NOTE_1"));
    ES_add_attribute(note->GetTag(), "MATERIAL", {ES_ATTR_TYPE_STRING, 0.0, "steel"});

    TABNOT_convert_to_qj2();

    TABNOT* table = OnlyTable(part);
    ASSERT_NE(table, nullptr);
    TABNOT_section* section = table->ask_first_section();
    // The caller owns the returned block, so it is released through SmFree.
    const std::unique_ptr<ASSOC_point_data_s, SmFree> origin(section->ask_origin_data());
    EXPECT_EQ(origin->type, ASSOC_ORIGIN_OBJECTS);
    EXPECT_EQ(origin->annotation, section->GetTag());
    ASSERT_EQ(origin->nm_objects, 1);
    EXPECT_EQ(origin->objects[0], followed);
    // The views keep the order in which the note was made dependent on them.
    EXPECT_EQ(ES_VDG_ask_all_views(section->GetTag()), (std::vector<Tag>{front, top}));
    EXPECT_EQ(section->ask_conditional_draw_tag(), condition);
    EXPECT_EQ(OM_ask_tags(holder, TagHolder::oneAttId), std::vector<Tag>{section->GetTag()});
    EXPECT_EQ(OM_ask_tags(holder, TagHolder::manyAttId),
              (std::vector<Tag>{condition, section->GetTag(), section->GetTag()}));
    EXPECT_EQ(OM::UserObjectName::Get(section->GetTag()), UString("NOTE_1"));
    // The name goes to the table and the section alike, but the index checked next lists the
    // section alone.
    EXPECT_EQ(OM::UserObjectName::Get(table->GetTag()), UString("NOTE_1"));
    EXPECT_EQ(AT_ask_indexed_objects_for_test(), std::vector<Tag>{section->GetTag()});
    // Both objects get the attribute with its value, not just the section that takes the note's
    // place.
    for (const Tag copy : {table->GetTag(), section->GetTag()}) {
        ES_attribute_value_t value;
        EXPECT_TRUE(ES_read_att_by_title(copy, "MATERIAL", ES_ATTR_TYPE_STRING, &value));
        EXPECT_EQ(value.text, "steel");
    }
}

TEST_F(ConvertSectionTest, ANoteThatFollowsNothingGivesASectionThatFollowsNothing) {
    OneCellNote();
    TABNOT_convert_to_qj2();
    const TABNOT* table = OnlyTable(part);
    ASSERT_NE(table, nullptr);
    const std::unique_ptr<ASSOC_point_data_s, SmFree> origin(
        table->ask_first_section()->ask_origin_data());
    // A section without an associative origin still answers with a block, whose type says that
    // there is none.
    EXPECT_EQ(origin->type, ASSOC_ORIGIN_NONE);
    EXPECT_EQ(table->ask_first_section()->ask_conditional_draw_tag(), NULL_TAG);
    EXPECT_TRUE(AT_ask_indexed_objects_for_test().empty()) << "no user name, no index";
}

// Notes drawn on a condition of another part: each gets a system expression under the first
// "drf_%d" name its part does not know; a name whose expression could not be made is the next
// note's.
TEST_F(ConvertSectionTest, AConditionOfAnotherPartIsNamedByTheFirstFreeName) {
    // The scope with a null tag keeps the other part from being created within the test's part.
    // The lambda ends the scope before anything else is made.
    const Tag other = [] {
        const OM::CreationPartScope outside(NULL_TAG);
        return PART_create_part("OTHER", 0);
    }();
    Tag shown = NULL_TAG;
    ASSERT_EQ(EXP_create_system_exp(other, "shown=1", &shown), EXP_OK);
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gridmark_drf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Saving gives the part a file path. The formulas expected below name it as "OTHER", without
    // folder and extension.
    PART_save(other, (folder / "OTHER.prt").string().c_str());
    // Takes the name drf_0 beforehand, so the first free one is drf_1.
    ASSERT_EQ(EXP_create_system_exp(part, "drf_0=2", nullptr), EXP_OK);
    std::vector<TABNOT_entity*> notes;
    for (int k = 0; k < 3; ++k) {
        notes.push_back(OneCellNote());
        notes.back()->set_conditional_draw_tag(shown);
    }
    // Without this the expressions made above would count towards the injected fault, and it would
    // strike at another call.
    Host::ClearCallCounts();
    Host::InjectFault(Host::Service::Expression, 2);  // the second note's system expression
    TABNOT_convert_to_qj2();
    // Ends the injection, so that the expression calls below and those of later tests are not hit.
    Host::InjectFault(Host::Service::Expression, 0);
    std::filesystem::remove_all(folder);

    std::vector<std::string> names;
    for (OM::Object* object : OM::OM_ask_objects_of_class(TABNOTClassId, part)) {
        const auto* expression = dynamic_cast<const EXP_expression*>(TAG_ask_pointer_of_tag(
            static_cast<TABNOT*>(object)->ask_first_section()->ask_conditional_draw_tag()));
        names.push_back(expression ? expression->GetName() + "=" + expression->GetFormula()
                                   : "<none>");
    }
    // The first note finds drf_0 taken and gets drf_1. The second fails on drf_2 and its section
    // is left without a condition. As drf_2 was not made, it is still free for the third.
    EXPECT_EQ(names, (std::vector<std::string>{"drf_1=\"OTHER\"::shown", "<none>",
                                               "drf_2=\"OTHER\"::shown"}));
    double value = 0;
    // The value 1 comes from "shown=1", so the formula is really resolved and not merely stored as
    // text.
    EXPECT_EQ(EXP_zvq_ask_value_of_exp(EXP_ask_exp_tag_of_var(part, "drf_2"), 1, &value), EXP_OK);
    EXPECT_DOUBLE_EQ(value, 1.0) << "the name across parts is evaluated in the other part";
}

TEST(PartLeaf, FoldersAndTheLastExtensionGo) {
    // Both kinds of slash end a folder, and only the last extension goes, so "bolt.v2.prt" keeps
    // its ".v2". A dot in a folder name is no extension. A name that is all extension, like
    // ".prt", leaves an empty leaf.
    const struct {
        const char* file;
        const char* leaf;
    } cases[] = {{"a/b/c.prt", "c"}, {"c", "c"}, {"d:\\parts\\bolt.v2.prt", "bolt.v2"},
                 {".prt", ""},       {"", ""},   {"dir.d/name", "name"}};
    for (const auto& c : cases) EXPECT_EQ(PART_get_stripped_leaf(c.file), c.leaf) << c.file;
}

}  // namespace

#pragma GCC diagnostic pop
