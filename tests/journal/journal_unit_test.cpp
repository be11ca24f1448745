// A journal unit's declarations on first use, their withdrawal, and its print function, on a
// class described here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "kandor/autotest.hpp"
#include "kandor/classes.hpp"
#include "table/no/ind/journal_print.hpp"
#include "table/no/ind/journal_unit.hpp"
#include "zentrak/error.hpp"
#include "zentrak/text.hpp"

namespace {

using namespace Orvik;
using namespace Orvik::Table::Journal;

// Counts each run of the dependency's initialisation, including one that raises.
int g_failingDependencyRuns = 0;
bool g_dependencyFails = false;

// Declared ahead of its body because the two need each other: the unit's description takes this
// address, and the body needs the finished unit.
void Print(const Tag* object, const char* label, int indent);
// This and the next two functions do nothing, as the tests look only at their being registered.
int Replay(JAM::Call*) { return 0; }
int Find(Tag, const TEXT_s*, Tag*) { return 0; }
void InitialiseBuilder(Tag, bool) {}

// These units are initialised before the unit declares anything of its own, in the order given.
constexpr const char* kDependencies[] = {"SelectObjectList", "Test.Dependency"};
// An entry with one name is a plain lookup; one with three names a template class, its template
// and its parameter.
constexpr ClassLookup kLookups[] = {
    {"Annotations.IdSymbol"},
    {"Builder"},
    {"SelectDisplayableObjectList", "SelectObjectList", "DisplayableObject"},
};
constexpr EnumMember kLayout[] = {{"Horizontal", 0}, {"Vertical", 1}};
constexpr EnumMember kMode[] = {{"Group", 0}, {"Ungroup", 1}};
// The position in this table is the number by which the unit hands out an enumeration: 0 for
// Layout, 1 for Mode.
constexpr EnumDescription kEnums[] = {{"Test.Grouper.Layout", kLayout},
                                      {"Test.Grouper.Mode", kMode}};
const PointerProperty kPointers[] = {{"SelectCallout", &Replay}};
const UnitDescription kGrouper{"Test.Grouper",
                               "Builder",
                               kDependencies,
                               kLookups,
                               kEnums,
                               &Print,
                               &InitialiseBuilder,
                               kPointers,
                               "GeometricUtilities.IComponentBuilder",
                               &Find};
// One unit serves the tests in turn, so its flag and handles must be back at their starting state
// before each one.
Unit g_grouper(kGrouper);

// The value 1 is "Vertical" in the layout table, which the listing shows as Layout.Vertical.
int ReadLayout(Tag, int* value) {
    *value = 1;
    return 0;
}
int ReadWidth(Tag, double* value) {
    *value = 0.25;
    return 0;
}
// Makes a new text on each call and gives it away: the printer has to free it, which the count of
// live texts checks.
int ReadNote(Tag, TEXT_s** value) {
    *value = TEXT_create("See sheet 2");
    return 0;
}
// Fails without writing a value, so the printer must list the status 66 and must not use the
// value.
int Refuse(Tag, bool*) { return 66; }
// The kind decides which of the four readers is used, in the order enumeration, real, logical,
// text. The reader has to stand in the column of its kind, with null in the columns before it.
const PrintedProperty kPrinted[] = {
    {"GetLayoutType", "layout", PrintKind::Enum, &ReadLayout, nullptr, nullptr, nullptr, 0,
     "Layout"},
    {"GetWidth", "width", PrintKind::Double, nullptr, &ReadWidth},
    {"GetNote", "note", PrintKind::Text, nullptr, nullptr, nullptr, &ReadNote},
    {"GetLocked", "locked", PrintKind::Logical, nullptr, nullptr, &Refuse},
};
// The superclass named here gives the "as Builder" line of the listing.
const PrintDescription kPrint{kPrinted, "Builder", true};
void Print(const Tag* object, const char* label, int indent) {
    Table::Journal::Print(g_grouper, kPrint, object, label, indent);
}

// The two units the test unit depends on: the host's selection list and one whose first
// initialisation can be made to fail.
bool g_dependencyDone = false;
// Registered for the whole run, so that the unit under test can find it by name.
JAM::FileInitializer g_dependency(
    "Test.Dependency",
    [] {
        // Counted before the error can be raised, so a failed run is counted too.
        ++g_failingDependencyRuns;
        if (g_dependencyFails) GM_RAISE(4711, "the dependency could not declare itself");
        g_dependencyDone = true;
    },
    [] {});

// Returns a copy, which later declarations do not change.
std::vector<std::string> Trace() { return JAM::JournalRegistry().trace; }

class JournalUnitTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        g_failingDependencyRuns = 0;
        g_dependencyFails = false;
        g_dependencyDone = false;
    }
};

TEST_F(JournalUnitTest, FirstUseDeclaresEverythingInOrderOnce) {
    EXPECT_FALSE(g_grouper.IsInitialised());
    // The second call must add nothing; a repeated line would make the trace differ from the list
    // below.
    g_grouper.Initialise();
    g_grouper.Initialise();
    // Dependencies come first, then lookups, enumerations, their members, the class, and last what
    // is attached to the class, which needs its handle. Both enumerations are made before the
    // first member is added. "Test.Dependency" leaves a single line because its function declares
    // nothing.
    const std::vector<std::string> expected = {
        "initialize SelectObjectList",
        "create_class SelectObjectList TaggedObject",
        "initialize Test.Dependency",
        "lookup_class Annotations.IdSymbol",
        "lookup_class Builder",
        "lookup_template_class SelectDisplayableObjectList SelectObjectList DisplayableObject",
        "enum Test.Grouper.Layout",
        "enum Test.Grouper.Mode",
        "enum_member Test.Grouper.Layout Horizontal 0",
        "enum_member Test.Grouper.Layout Vertical 1",
        "enum_member Test.Grouper.Mode Group 0",
        "enum_member Test.Grouper.Mode Ungroup 1",
        "create_class Test.Grouper Builder",
        "print_fn Test.Grouper",
        "initialisation_fn Test.Grouper",
        "ptr_property Test.Grouper SelectCallout",
        "interface Test.Grouper GeometricUtilities.IComponentBuilder",
        "find_fn Test.Grouper",
    };
    EXPECT_EQ(Trace(), expected);
    EXPECT_TRUE(g_grouper.IsInitialised());
    EXPECT_EQ(g_failingDependencyRuns, 1);
    const JAM_class_s* list = JAM::FindClassRecord("SelectDisplayableObjectList");
    ASSERT_NE(list, nullptr);
    // The unit hands out the registry's own record, so the two pointers are equal.
    EXPECT_EQ(g_grouper.LookedUp("SelectDisplayableObjectList"), list);
    EXPECT_EQ(list->templateName, "SelectObjectList");
    EXPECT_EQ(list->templateParameter, "DisplayableObject");
    EXPECT_EQ(g_grouper.ClassHandle(), JAM::FindClassRecord("Test.Grouper"));
    // Enumeration 1 is the mode table, where the value 1 is "Ungroup".
    EXPECT_STREQ(JAM_ask_enum_member_name(g_grouper.Enumeration(1), 1), "Ungroup");
}

TEST_F(JournalUnitTest, ARaisingInitialisationWithdrawsItselfAndIsTriedAgain) {
    // The dependency raises before the unit reaches its own lookups and class.
    g_dependencyFails = true;
    try {
        g_grouper.Initialise();
        ADD_FAILURE() << "the dependency's error was lost";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), 4711);
    }
    EXPECT_FALSE(g_grouper.IsInitialised());
    // Nothing half declared may stay: the class handle and the looked-up classes are null again,
    // and the flag is down so that a later call can try once more.
    EXPECT_EQ(g_grouper.ClassHandle(), nullptr);
    // The type is spelled out to choose the lookup by position, since a bare 0 could also be taken
    // as a null name.
    EXPECT_EQ(g_grouper.LookedUp(std::size_t{0}), nullptr);
    const JAM_class_s* cls = JAM::FindClassRecord("Test.Grouper");
    // The record may be absent or present without being created; either way the class is not
    // declared.
    EXPECT_TRUE(!cls || !cls->created);

    g_dependencyFails = false;
    g_grouper.Initialise();
    EXPECT_TRUE(g_grouper.IsInitialised());
    EXPECT_TRUE(JAM::FindClassRecord("Test.Grouper")->created);
    // One run that raised and one that succeeded.
    EXPECT_EQ(g_failingDependencyRuns, 2);
}

TEST_F(JournalUnitTest, TheTermFunctionWithdrawsTheClassAndKeepsTheFlag) {
    g_grouper.Initialise();
    // Takes back the class and its print function but leaves the unit's flag up, unlike a failed
    // initialisation, which lowers it.
    g_grouper.Terminate();
    EXPECT_FALSE(JAM::FindClassRecord("Test.Grouper")->created);
    EXPECT_EQ(JAM::FindPrintFunction("Test.Grouper"), nullptr);
    EXPECT_TRUE(g_grouper.IsInitialised());
}

// The unload's term functions find their unit by name and leave a unit never made alone.
TEST_F(JournalUnitTest, TheTermFunctionByNameWithdrawsOnlyTheNamedUnitsClass) {
    g_grouper.Initialise();
    // This name begins with the unit's own name, so a comparison by prefix would withdraw the
    // wrong class.
    TerminateUnit("Test.Grouperless");
    EXPECT_TRUE(JAM::FindClassRecord("Test.Grouper")->created);
    TerminateUnit("Test.Grouper");
    EXPECT_FALSE(JAM::FindClassRecord("Test.Grouper")->created);
    EXPECT_TRUE(g_grouper.IsInitialised());
}

TEST_F(JournalUnitTest, PrintListsPropertiesOnlyWhenEnabledAndMarksOnlyWithALabel) {
    g_grouper.Initialise();
    const Tag object = 42;
    // The label alone decides on the frame: with one, a heading and braces surround lines indented
    // by two; without one, the lines stand bare. Properties and the "as" lines appear only when
    // printing is enabled, while the "custom" line is in each case. The "subobjects" line belongs
    // to the case with a nesting of 1.
    const struct {
        bool enabled;
        int nesting;
        const char* label;
        std::vector<std::string> listing;
    } cases[] = {
        {false, 0, nullptr, {"custom Test.Grouper tag 42"}},
        {false, 0, "grouper", {"grouper tag 42 {", "  custom Test.Grouper tag 42", "}"}},
        {true,
         1,
         "grouper",
         {"grouper tag 42 {", "  GetLayoutType layout = Layout.Vertical", "  GetWidth width = 0.25",
          "  GetNote note = \"See sheet 2\"", "  GetLocked locked failed 66",
          "  subobjects of grouper tag 42", "  as Builder tag 42",
          "  as GeometricUtilities.IComponentBuilder tag 42", "  custom Test.Grouper tag 42", "}"}},
        {true,
         0,
         nullptr,
         {"GetLayoutType layout = Layout.Vertical", "GetWidth width = 0.25",
          "GetNote note = \"See sheet 2\"", "GetLocked locked failed 66", "as Builder tag 42",
          "as GeometricUtilities.IComponentBuilder tag 42", "custom Test.Grouper tag 42"}},
    };
    // Taken before the loop. Two of the cases print the note, so two texts are made and must be
    // gone again at the end.
    const std::size_t texts = TEXT_ask_nm_live_texts();
    for (const auto& c : cases) {
        JAM::Autotest::ClearListing();
        JAM::Autotest::SetAPIPrintEnabled("Test.Grouper", c.enabled);
        // Shared by later prints as well; the last case puts it back to 0.
        JAM::Autotest::m_subobjectNesting = c.nesting;
        // Goes through the registry by class name, so it also shows that the unit registered its
        // print function.
        EXPECT_TRUE(JAM::Autotest::PrintObject("Test.Grouper", object, c.label, 0));
        EXPECT_EQ(JAM::Autotest::Listing(), c.listing) << c.enabled << " " << (c.label != nullptr);
    }
    EXPECT_EQ(TEXT_ask_nm_live_texts(), texts);  // the printer frees the texts it is given
}

}  // namespace
