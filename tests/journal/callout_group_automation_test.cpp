// The callout-group builder through automation: its journal unit, its property owner, its
// print listing, and a grouping session recorded to a journal file and played on a fresh host.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "hostrel/part_file.hpp"
#include "kandor/autotest.hpp"
#include "kandor/classes.hpp"
#include "kandor/journal.hpp"
#include "kandor/property_mapper.hpp"
#include "orlith/builder_automation.hpp"
#include "plist/callout_group_fixture.hpp"
#include "table/no/ind/Annotations_PropertyOwners.hpp"
#include "temp_path.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/property.hpp"

using namespace Orvik;
using Orvik::Table::CalloutGroupBuilder;

extern "C" {
// The list getter hands out a pointer to the builder's selection list, while get_group_symbols
// hands out an array that the caller frees with SM_free.
int XJA_CALLOUT_GROUP_BUILDER_get_select_callout(CalloutGroupBuilder*, SELECT_OBJECT_list**);
int XJA_CALLOUT_GROUP_BUILDER_get_layout_type(CalloutGroupBuilder*, std::int32_t*);
int XJA_CALLOUT_GROUP_BUILDER_set_layout_type(CalloutGroupBuilder*, std::int32_t);
int XJA_CALLOUT_GROUP_BUILDER_set_callout_mode_type(CalloutGroupBuilder*, std::int32_t);
int XJA_CALLOUT_GROUP_BUILDER_get_group_symbols(CalloutGroupBuilder*, std::int32_t*, Tag**);
int XJA_CALLOUT_GROUP_BUILDER_set_group_symbols(CalloutGroupBuilder*, std::int32_t, const Tag*);
}

namespace {

constexpr const char* kClass = "Annotations.CalloutGroupBuilder";
constexpr const char* kCollection = "Annotations.IdSymbolCollection";

// The host's ID-symbol collection makes the builder, journalled as its creator method, the way
// the host does it for automation clients.
int CreateCalloutGroupBuilder(Tag part, CalloutGroupBuilder** builder);

// Plays a recorded creation back: the part comes from the call's object, the new builder goes into
// the call's first result slot, and the status is both stored in the call and returned. It goes
// through the journalling creator, so a played creation is journalled again. The two functions
// name each other, hence the declaration above.
int ReplayCreate(JAM::Call* call) {
    call->SetStatus(CreateCalloutGroupBuilder(
        call->ObjectTag(), reinterpret_cast<CalloutGroupBuilder**>(call->ResultPointer(0))));
    return call->status;
}

// The order of the journal calls matters. The class is initialised before the call starts, the
// object and the result pointer are described before the arguments are closed, and the builder is
// stored before the call ends, because the journal reads the new builder through the result
// pointer at that point.
int CreateCalloutGroupBuilder(Tag part, CalloutGroupBuilder** builder) {
    JAM::FileInitializer::Initialize(kClass);
    JAM_start_call(JAM_lookup_or_create_class(kCollection), "CreateCalloutGroupBuilder",
                   &ReplayCreate);
    JAM_this(part);
    JAM_result_ptr(JAM_lookup_or_create_class(kClass), reinterpret_cast<void**>(builder),
                   "builder");
    JAM_end_of_arguments();
    *builder = Table::CalloutGroupBuilderFactory::Create(part);
    JAM_end_call(0);
    return 0;
}

// Returns the lines of the journal's declaration trace that begin with the prefix, in the order
// they were traced. Searching backwards from position 0 can match only at the start of the line,
// which makes rfind a prefix test.
std::vector<std::string> Lines(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : JAM::JournalRegistry().trace)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

// Turns a raised exception into its code so that it can be compared like a status; 0 means that
// nothing was raised. Exceptions of other types pass through and fail the test.
int Code(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

// Adds journalling and playback to the callout-group fixture. SetUp and TearDown can run more than
// once on the same object, which the playback test uses to move to a fresh host.
class CalloutGroupAutomationTest : public PlistTest::CalloutGroupFixture {
protected:
    void SetUp() override {
        // The lists must be empty before the base fixture runs, since a second SetUp on the same
        // object would otherwise start with tags of the previous host.
        components.clear();
        symbols.clear();
        CalloutGroupFixture::SetUp();
        // The class, kind and method name must match what CreateCalloutGroupBuilder journals, or
        // playback finds no function for the recorded creation.
        JAM::RegisterReplayFunction(kCollection, JAM::CallKind::Method, "CreateCalloutGroupBuilder",
                                    &ReplayCreate);
    }
    void TearDown() override {
        JAM::UnregisterReplayFunctions(kCollection);
        CalloutGroupFixture::TearDown();
    }
    // Makes the builder through the journalled creator, so each use adds a creation call to the
    // journal and runs the builder's initialisation.
    CalloutGroupBuilder* Create() {
        CalloutGroupBuilder* builder = nullptr;
        EXPECT_EQ(CreateCalloutGroupBuilder(assembly, &builder), 0);
        return builder;
    }
    std::string Saved() {
        std::ostringstream out;
        PART_save_to_stream(assembly, out);
        return out.str();
    }
    // Groups the first three symbols vertically through the exports and the owner.
    void RunScript() {
        // An ASSERT that fails in here leaves only this helper; the calling test goes on to its
        // own checks.
        CalloutGroupBuilder* builder = Create();
        ASSERT_NE(builder, nullptr);
        ASSERT_EQ(XJA_CALLOUT_GROUP_BUILDER_set_group_symbols(builder, 3, symbols.data()), 0);
        // Mode 0 is Group and 1 is Ungroup, in the order of the names used for the property below.
        ASSERT_EQ(XJA_CALLOUT_GROUP_BUILDER_set_callout_mode_type(builder, 0), 0);
        // Sets the layout by its member name and not by number; the getter that follows must
        // answer 1, the value of Vertical.
        JAM_set_named_attribute_value(builder, "layout_type", "Vertical");
        std::int32_t layout = -1;
        ASSERT_EQ(XJA_CALLOUT_GROUP_BUILDER_get_layout_type(builder, &layout), 0);
        EXPECT_EQ(layout, 1);
        // The reads of the selection and the symbols are part of the session so that playback also
        // covers calls that answer a pointer and an array.
        SELECT_OBJECT_list* selection = nullptr;
        ASSERT_EQ(XJA_CALLOUT_GROUP_BUILDER_get_select_callout(builder, &selection), 0);
        std::int32_t count = 0;
        Tag* tags = nullptr;
        ASSERT_EQ(XJA_CALLOUT_GROUP_BUILDER_get_group_symbols(builder, &count, &tags), 0);
        SM_free(tags);
        // Starts at a value other than NULL_TAG, so the check after the commit shows that the
        // commit wrote the output and did not just leave it alone.
        Tag committed = 1;
        ASSERT_EQ(XJA_BUILDER_commit(builder, &committed), 0);
        EXPECT_EQ(committed, NULL_TAG);
        ASSERT_EQ(XJA_BUILDER_destroy(builder), 0);
    }
};

// Checks what one creation makes the journal declare: units, classes, the pointer property, the
// enumeration and the template class of the selection list.
TEST_F(CalloutGroupAutomationTest, TheFirstCallDeclaresTheUnitAfterTheSelectionList) {
    CalloutGroupBuilder* builder = Create();
    ASSERT_NE(builder, nullptr);
    // A unit is traced when its initialiser starts, so the builder's unit stands before the
    // selection list that it needs.
    EXPECT_EQ(Lines("initialize "),
              (std::vector<std::string>{"initialize Annotations.CalloutGroupBuilder",
                                        "initialize SelectObjectList"}));
    EXPECT_EQ(Lines("lookup_template_class "),
              (std::vector<std::string>{"lookup_template_class SelectDisplayableObjectList "
                                        "SelectObjectList DisplayableObject"}));
    EXPECT_EQ(Lines("create_class Annotations.CalloutGroupBuilder"),
              (std::vector<std::string>{"create_class Annotations.CalloutGroupBuilder Builder"}));
    EXPECT_EQ(
        Lines("ptr_property Annotations.CalloutGroupBuilder"),
        (std::vector<std::string>{"ptr_property Annotations.CalloutGroupBuilder SelectCallout"}));
    EXPECT_EQ(Lines("initialisation_fn Annotations.CalloutGroupBuilder").size(), 1u);
    // The new builder was handed to the journal when its creation ended: a builder made without
    // an object to edit needs its defaults.
    EXPECT_EQ(Lines("traverse Annotations.CalloutGroupBuilder"),
              (std::vector<std::string>{"traverse Annotations.CalloutGroupBuilder " +
                                        std::to_string(builder->GetTag()) + " " +
                                        (builder->needs_defaults() ? "1" : "0")}));
    const JAM_enum_s* layout = JAM::FindEnumRecord("Annotations.CalloutGroupBuilder.Layout");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->members,
              (std::vector<std::pair<std::string, int>>{{"Horizontal", 0}, {"Vertical", 1}}));

    // The selection list is marked with its template class.
    SELECT_OBJECT_list* selection = nullptr;
    ASSERT_EQ(XJA_CALLOUT_GROUP_BUILDER_get_select_callout(builder, &selection), 0);
    // The association is looked up by the list's address, so the getter must have marked this very
    // list and not merely declared the class.
    EXPECT_EQ(JAM::FindTemplateAssociation(selection),
              JAM::FindClassRecord("SelectDisplayableObjectList"));
    // The builder is the object of the call and not a parameter, so the returned list is parameter
    // 0.
    EXPECT_EQ(JAM::Calls().back()->parameters.at(0).className, "SelectDisplayableObjectList");
}

// The initialisation function must refuse a part and a null tag with the same code whether the
// checking level is 0 or 1, so the refusal cannot depend on checks that the level switches.
TEST_F(CalloutGroupAutomationTest, TheInitialisationFunctionTakesOnlyACalloutGroupBuilder) {
    CalloutGroupBuilder* builder = Create();
    for (const int level : {0, 1}) {
        MACH__checking_level = level;
        const auto run = [](Tag tag) {
            return Code([tag] { JAM_run_initialisation_function(kClass, tag, true); });
        };
        EXPECT_EQ(run(builder->GetTag()), 0) << level;
        EXPECT_EQ(run(assembly), Error::OM_ERR_BAD_OBJECT) << level;
        EXPECT_EQ(run(NULL_TAG), Error::OM_ERR_BAD_OBJECT) << level;
    }
    // The level is global and would carry over into later tests.
    MACH__checking_level = 0;
    // The last attempts were refused, yet the last line still names the builder, so a refused tag
    // leaves no line behind. The closing 1 is the flag passed by the test.
    EXPECT_EQ(
        Lines("traverse Annotations.CalloutGroupBuilder").back(),
        "traverse Annotations.CalloutGroupBuilder " + std::to_string(builder->GetTag()) + " 1");
}

// Follows properties through the owner that serves callers who know them only by name. It covers
// journalled writes, silent reads, a read-only property and the hand-over to the owner of the
// superclass.
TEST_F(CalloutGroupAutomationTest, TheOwnerReadsAndWritesTheBuildersProperties) {
    CalloutGroupBuilder* builder = Create();
    JAM::TaggedObjectPropertyOwner* owner = JAM::PropertyMapper::GetPropertyOwner(kClass);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(JAM::PropertyMapper::GetSuperclassOwner(owner),
              JAM::PropertyMapper::GetPropertyOwner("Builder"));

    // Writes are journalled, by either name form in any case.
    const std::size_t calls = JAM::Calls().size();
    // Builds an enumeration property from comma-separated names, numbered in their order:
    // "Horizontal,Vertical" with 1 stands for Vertical.
    const auto value = [](const char* names, int v) {
        const auto list = Property::Enum::CreateStringVector(names);
        return Property::Enum(list, Property::Enum::CreateEnumMap(*list), v);
    };
    EXPECT_EQ(owner->SetProperty(builder, "LAYOUT_TYPE", value("Horizontal,Vertical", 1)), 0);
    EXPECT_EQ(owner->SetProperty(builder, "calloutModeType", value("Group,Ungroup", 1)), 0);
    EXPECT_EQ(builder->GetCalloutGroupStyle(), 1);
    EXPECT_EQ(builder->GetCalloutBuilderMode(), 1);
    // Each write adds one call. If 5 calls were journalled before, the new ones are at 5 and 6,
    // under the property's own name and not the spelling used by the caller.
    ASSERT_EQ(JAM::Calls().size(), calls + 2);
    EXPECT_EQ(JAM::Calls()[calls]->operation, "LayoutType");
    EXPECT_EQ(JAM::Calls()[calls + 1]->operation, "CalloutModeType");

    // Reads leave no journal call.
    const auto layout = owner->GetProperty(builder, "layouttype");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetEnum(), 1);
    ASSERT_NE(layout->GetEnumName(), nullptr);
    // The read gives back the member's name along with its number, although the value is stored in
    // the builder as a plain number.
    EXPECT_EQ(*layout->GetEnumName(), UString("Vertical"));
    const auto selection = owner->GetProperty(builder, "Select_Callout");
    ASSERT_NE(selection, nullptr);
    // The selection is answered as the list object itself, so its address must equal that of the
    // list behind the builder's tag.
    EXPECT_EQ(selection->GetSubobject(), TAG_ask_pointer_of_tag(builder->GetSelectCallout()));
    EXPECT_EQ(selection->GetClassName(), UString("SelectDisplayableObjectList"));
    EXPECT_EQ(JAM::Calls().size(), calls + 2);

    // The selection is read-only: writing it is for the chain above to answer.
    EXPECT_EQ(owner->SetProperty(builder, "SelectCallout", *selection),
              Error::JAM_ERR_NO_SUCH_PROPERTY);
    // Shows that the name was passed on to the Builder owner, whose refusal is the status returned
    // above. The refused write adds no journal call.
    EXPECT_EQ(JAM::PropertyMapper::HostOwnerTrace().front(), "Builder SetProperty SelectCallout");
    EXPECT_EQ(JAM::Calls().size(), calls + 2);

    // Read all: the class's properties in order, then the chain's.
    Property::List list;
    owner->GetProperties(builder, list);
    // The three entries are the class's own, so the chain adds none here.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, UString("SelectCallout"));
    EXPECT_EQ(list[1].name, UString("LayoutType"));
    EXPECT_EQ(list[2].name, UString("CalloutModeType"));
    // A null object raises an exception instead of giving an empty property; Code turns it into
    // its number.
    EXPECT_EQ(Code([&] { owner->GetProperty(nullptr, "LayoutType"); }), 68);
}

// The layout is set to 1 and must be listed as Layout.Vertical; the mode is left alone and must
// show its default, Mode.Group.
TEST_F(CalloutGroupAutomationTest, ThePrintListingNamesLayoutAndMode) {
    CalloutGroupBuilder* builder = Create();
    builder->SetCalloutGroupStyle(1);
    JAM::Autotest::SetAPIPrintEnabled(kClass, true);
    JAM::Autotest::ClearListing();
    ASSERT_TRUE(JAM::Autotest::PrintObject(kClass, builder->GetTag(), "grouper", 0));
    const std::string tag = std::to_string(builder->GetTag());
    // An object printed under a name gets a heading and braces, with its values indented by two
    // spaces. The values come first, then the superclass, then the custom print.
    EXPECT_EQ(JAM::Autotest::Listing(),
              (std::vector<std::string>{
                  "grouper tag " + tag + " {", "  GetLayoutType layout = Layout.Vertical",
                  "  GetCalloutModeType mode = Mode.Group", "  as Builder tag " + tag,
                  "  custom Annotations.CalloutGroupBuilder tag " + tag, "}"}));
}

// Records a session to a file, rebuilds the host and plays the file back. The group count, the
// saved part and the new journal must all come out as in the first session.
TEST_F(CalloutGroupAutomationTest, AGroupingSessionPlaysBackFromItsFileOnAFreshHost) {
    RunScript();
    ASSERT_EQ(plist->ask_nm_callout_groups(), 1);
    // Both texts are copied before TearDown, because they are read from the running host and its
    // journal.
    const std::string saved = Saved();
    const std::string journal = JAM::JournalText();
    for (const auto& call : JAM::Calls()) {
        EXPECT_TRUE(call->ended) << call->operation;
        EXPECT_EQ(call->status, 0) << call->operation;
    }
    EXPECT_NE(journal.find(".Annotations.IdSymbols"), std::string::npos)
        << "symbols are named so that another session finds them";
    const std::filesystem::path file = TempPathOfThisProcess("gridmark-callout-group.journal");
    JAM::WriteJournal(file.string());

    // A fresh host, the same parts list and symbols, no group yet.
    TearDown();
    // Besides the new parts list, this registers the replay function again, which TearDown has
    // just removed.
    SetUp();
    ASSERT_EQ(plist->ask_nm_callout_groups(), 0);
    const JAM::PlaybackReport report = JAM::PlaybackFile(file.string());
    // The file is deleted before the checks, so a failed check does not leave it behind.
    std::filesystem::remove(file);
    EXPECT_TRUE(report.mismatches.empty()) << report.mismatches.front();
    // Playback journals each call again, so the number played must equal the number of calls in
    // the new session.
    EXPECT_EQ(report.played, static_cast<int>(JAM::Calls().size()));
    EXPECT_EQ(plist->ask_nm_callout_groups(), 1);
    EXPECT_EQ(Saved(), saved);
    EXPECT_EQ(JAM::JournalText(), journal);
}

}  // namespace
