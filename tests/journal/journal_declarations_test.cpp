// The library's journal units as the journal sees them: registered at load in order, declared on
// first use, a new section builder's defaults, the print listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builders/builder_fixture.hpp"
#include "kandor/autotest.hpp"
#include "kandor/classes.hpp"
#include "kandor/interface.hpp"
#include "kandor/journal.hpp"
#include "kandor/journal_pause.hpp"
#include "kandor/property_mapper.hpp"
#include "table/no/ind/ja_annotations_table_section_builder_jam.hpp"
#include "table/no/ind/journal_builder_defaults.hpp"
#include "zentrak/error.hpp"
#include "zentrak/fault.hpp"

using Orvik::Table::TableSectionBuilder;
using Orvik::Table::TableStyleBuilder;

extern "C" {
int XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(Tag, Tag, TableSectionBuilder**);
}

namespace {

using namespace Orvik;

// Picks the lines of the declaration trace that begin with the prefix and keeps their order, which
// the tests below compare as well as the text.
std::vector<std::string> Lines(const char* prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : JAM::JournalRegistry().trace)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

// Looks at the journal's registry and trace instead of at tables. The tests depend on the trace
// starting without this library's declarations, as a class is declared only on first use.
class JournalDeclarationsTest : public BuilderTest {
protected:
    // Without a section the export makes a builder for a new one, which gets default values; with
    // the tag of a committed section it makes a builder that edits that section and keeps its
    // values.
    TableSectionBuilder* Create(Tag section = NULL_TAG) {
        TableSectionBuilder* builder = nullptr;
        EXPECT_EQ(
            XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(part, section, &builder), 0);
        return builder;
    }
};

// The expected lists hold the order of registration as well as the names, so adding, removing or
// reordering a unit has to be followed here.
TEST_F(JournalDeclarationsTest, InitialisersAndCreatorMethodsAreRegisteredAtLoadInOrder) {
    const std::vector<std::string> units = {
        "Annotations.CalloutGroupBuilder", "Annotations.TableCellStyleBuilder",
        "Annotations.TableCollection",     "Annotations.Table",
        "Annotations.TableSectionBuilder", "Annotations.TableSectionCollection",
        "Annotations.TableSection",        "Annotations.TableSectionStyleBuilder",
        "Annotations.TableStyleBuilder",   "Annotations.TabularNoteStyleBuilder"};
    // The registry can hold initialisers of other units too, so only this library's names are
    // kept. "Annotations.Table" does not cover "Annotations.TabularNoteStyleBuilder", since the
    // two part after "Tab", hence the third prefix.
    std::vector<std::string> ours;
    for (const std::string& name : JAM::JournalRegistry().fileInitializers)
        if (name.rfind("Annotations.Table", 0) == 0 || name.rfind("Annotations.Callout", 0) == 0 ||
            name.rfind("Annotations.Tabular", 0) == 0)
            ours.push_back(name);
    EXPECT_EQ(ours, units);
    // A creator method is registered under the collection that makes the builder, not under the
    // builder's class.
    const std::vector<std::pair<std::string, std::string>> creators = {
        {"Annotations.IdSymbolCollection", "CreateCalloutGroupBuilder"},
        {"Annotations.TableSectionCollection", "CreateTableSectionBuilder"}};
    EXPECT_EQ(JAM::JournalRegistry().creatorMethods, creators);
    // Every class with operations hands out both interfaces; the section has none.
    for (const std::string& name : units) {
        // Holds for both interfaces: the section class must answer null for each and the other
        // classes must not.
        const bool interface = name != "Annotations.TableSection";
        EXPECT_EQ(JAM::ClassInitializer::GetJournalledInterface(name.c_str()) != nullptr, interface)
            << name;
        EXPECT_EQ(JAM::ClassInitializer::GetUnjournalledInterface(name.c_str()) != nullptr,
                  interface)
            << name;
    }
    // Nothing is declared before the first call.
    EXPECT_TRUE(Lines("create_class Annotations.").empty());
}

// The second Create must add nothing to the trace: the lists below are compared whole, so a unit
// initialised twice would show as an extra line.
TEST_F(JournalDeclarationsTest, TheFirstBuilderCallInitialisesSixUnitsOnceEachInOrder) {
    Create();
    Create();
    const std::vector<std::string> started = {"initialize Annotations.AnnotationManager",
                                              "initialize Annotations.TableSectionBuilder",
                                              "initialize Annotations.LeaderBuilder",
                                              "initialize Annotations.OriginBuilder",
                                              "initialize Annotations.TableStyleBuilder",
                                              "initialize Annotations.TableCellStyleBuilder",
                                              "initialize Annotations.TableSectionStyleBuilder",
                                              "initialize Annotations.TabularNoteStyleBuilder"};
    EXPECT_EQ(Lines("initialize "), started);
    // The order differs from the one above because a unit is traced when it starts but its class
    // is created after the classes it needs. The table style starts before the cell, section and
    // note styles, and is created after them.
    const std::vector<std::string> declared = {
        "create_class Annotations.AnnotationManager TaggedObject",
        "create_class Annotations.LeaderBuilder Builder",
        "create_class Annotations.OriginBuilder Builder",
        "create_class Annotations.TableCellStyleBuilder TaggedObject",
        "create_class Annotations.TableSectionStyleBuilder TaggedObject",
        "create_class Annotations.TabularNoteStyleBuilder TaggedObject",
        "create_class Annotations.TableStyleBuilder Annotations.StyleBuilder",
        "create_class Annotations.TableSectionBuilder Builder",
        "create_class Annotations.TableSectionCollection TaggedObjectCollection"};
    EXPECT_EQ(Lines("create_class "), declared);
    const std::vector<std::string> further = {"initialisation_fn Annotations.TableSectionBuilder",
                                              "ptr_property Annotations.TableSectionBuilder Leader",
                                              "ptr_property Annotations.TableSectionBuilder Origin",
                                              "ptr_property Annotations.TableSectionBuilder Style",
                                              "find_fn Annotations.TableSectionCollection"};
    // Gathered prefix by prefix, so the order of the expected list is that of the prefixes and
    // says nothing about how the three kinds of line interleave in the trace.
    std::vector<std::string> seen;
    for (const char* prefix :
         {"initialisation_fn", "ptr_property Annotations.TableSectionBuilder", "find_fn"})
        for (const std::string& line : Lines(prefix)) seen.push_back(line);
    EXPECT_EQ(seen, further);
    EXPECT_EQ(
        Lines("interface "),
        (std::vector<std::string>{
            "interface Annotations.TableCellStyleBuilder GeometricUtilities.IComponentBuilder",
            "interface Annotations.TableSectionStyleBuilder GeometricUtilities.IComponentBuilder",
            "interface Annotations.TabularNoteStyleBuilder GeometricUtilities.IComponentBuilder"}));
    const JAM_enum_s* format = JAM::FindEnumRecord("Annotations.TableCellStyleBuilder.FormatType");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->members.size(), 24u);
    // The member at index 9 has the value 10, so a value of this enumeration cannot be used as an
    // index into its members.
    EXPECT_EQ(format->members[9], (std::pair<std::string, int>{"Percent", 10}));
}

// Defaults are set through the builder while the journal is paused. The test checks the sizes for
// each unit and that the journal shows the creation alone.
TEST_F(JournalDeclarationsTest, ANewBuilderGetsItsSizeByThePartsUnitsWithoutJournallingIt) {
    // An inch part gives columns of 2 and rows of 0.25, a millimetre part 50 and 8. Without a work
    // part there are no units to ask, and the millimetre sizes apply.
    const struct {
        int units;  // -1: no work part
        double width, height;
    } cases[] = {{PART_UNITS_INCH, 2, 0.25}, {PART_UNITS_MM, 50, 8}, {-1, 50, 8}};
    for (const auto& c : cases) {
        const std::size_t calls = JAM::Calls().size();
        // The case without a work part still creates its builder in an inch part, so the builder
        // starts with 2 and 0.25. Only the second run of the defaults can turn these into the
        // expected 50 and 8.
        static_cast<PART*>(TAG_ask_pointer_of_tag(part))
            ->store_units(c.units == -1 ? PART_UNITS_INCH : c.units);
        TableSectionBuilder* builder = nullptr;
        ASSERT_EQ(XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(part, 0, &builder), 0)
            << c.units;
        if (c.units == -1) {
            // A builder's defaults asked for again once there is no work part.
            CONTEXT_set_work_part(NULL_TAG);
            JAM_run_initialisation_function("Annotations.TableSectionBuilder", builder->GetTag(),
                                            true);
            // The work part is put back at once, so that whatever runs after this case finds it
            // again.
            CONTEXT_set_work_part(part);
        }
        ASSERT_NE(builder, nullptr);
        EXPECT_EQ(builder->GetNumberOfColumns(), 5) << c.units;
        EXPECT_EQ(builder->GetNumberOfRows(), 5) << c.units;
        EXPECT_DOUBLE_EQ(builder->GetColumnWidth(), c.width) << c.units;
        EXPECT_DOUBLE_EQ(builder->GetRowHeight(), c.height) << c.units;
        // Counts one new call per case, even where the defaults ran twice, so neither run
        // journalled its settings.
        ASSERT_EQ(JAM::Calls().size(), calls + 1) << "only the creation is journalled";
        EXPECT_EQ(JAM::Calls().back()->operation, "CreateTableSectionBuilder");
        EXPECT_FALSE(JAM::JournalPauser::IsPaused());
    }
}

// The values 3, 2, 1.5 and 0.4 differ from the defaults 5, 5, 2 and 0.25, so a builder that was
// wrongly given defaults would be noticed.
TEST_F(JournalDeclarationsTest, ABuilderOfASectionKeepsItsValuesUnlessTheFlagAsks) {
    TableSectionBuilder* first = NewSectionBuilder();
    first->SetNumberOfRows(3);
    first->SetNumberOfColumns(2);
    first->SetColumnWidth(1.5);
    first->SetRowHeight(0.4);
    Tag committed = NULL_TAG;
    ASSERT_EQ(JAX_BUILDER_commit(first->GetTag(), &committed), 0);
    TableSectionBuilder* edit = Create(committed);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetNumberOfRows(), 3);
    EXPECT_DOUBLE_EQ(edit->GetColumnWidth(), 1.5);
    // The closing 0 is the flag for defaults: the initialisation function ran for this builder as
    // well, but was told to leave its values alone.
    EXPECT_EQ(Lines("traverse Annotations.TableSectionBuilder").back(),
              "traverse Annotations.TableSectionBuilder " + std::to_string(edit->GetTag()) + " 0");
    // With the flag set, the same function overwrites the values taken from the section: 3 rows
    // become 5 and the width goes from 1.5 to 2.
    EXPECT_TRUE(
        JAM_run_initialisation_function("Annotations.TableSectionBuilder", edit->GetTag(), true));
    EXPECT_EQ(edit->GetNumberOfRows(), 5);
    EXPECT_DOUBLE_EQ(edit->GetColumnWidth(), 2);
}

// Passes false for the defaults, so a code that comes back is from resolving the tag and not from
// a failed setting. Answers 0 when nothing was raised.
int Code(Tag tag) {
    try {
        JAM_run_initialisation_function("Annotations.TableSectionBuilder", tag, false);
    } catch (const Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

// A live object of another class and a null tag are refused as bad objects, while a tag that names
// no live object is reported as deleted. Both must hold at checking levels 0 and 1.
TEST_F(JournalDeclarationsTest, TheInitialisationFunctionResolvesItsBuilderAtEveryLevel) {
    Create();
    // A style builder serves as the object of the wrong class: its tag is live, so only the check
    // of its type can refuse it.
    TableStyleBuilder* style = NewSectionBuilder()->ask_style_builder();
    for (const int level : {0, 1}) {
        MACH__checking_level = level;
        EXPECT_EQ(Code(style->GetTag()), Error::OM_ERR_BAD_OBJECT) << level;
        EXPECT_EQ(Code(NULL_TAG), Error::OM_ERR_BAD_OBJECT) << level;
        EXPECT_EQ(Code(0xFFFFF0), Error::OM_ERR_DELETED_TAG) << level;
    }
    // The level is global, so it is put back for the tests that follow.
    MACH__checking_level = 0;
}

// The defaults are set with the journal paused. If an exception could leave the pause on, later
// calls would go unrecorded without any error.
TEST_F(JournalDeclarationsTest, ThePauseEndsWhenASettingRaises) {
    Create();
    TableSectionBuilder* builder = NewSectionBuilder();
    // The first setting's store fails.
    Host::InjectFault(Host::Service::AttributeSet,
                      Host::CallCount(Host::Service::AttributeSet) + 1);
    try {
        JAM_run_initialisation_function("Annotations.TableSectionBuilder", builder->GetTag(), true);
        // Reached only if the function returns normally, which would mean that the failure of the
        // store was swallowed.
        ADD_FAILURE() << "the failed setting was lost";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), Host::HOST_ERR_INJECTED_FAULT);
    }
    Host::InjectFault(Host::Service::AttributeSet, 0);
    // Checked after the exception has left the function, so the pause must have been ended on the
    // way out and not by a statement after the last setting.
    EXPECT_FALSE(JAM::JournalPauser::IsPaused());
}

// Compares listings line by line, because their labels and order are the output being tested. It
// covers a named object, an unnamed one and a class whose printing is off.
TEST_F(JournalDeclarationsTest, PrintListingsNameTheValuesAsWritten) {
    TableSectionBuilder* builder = Create();
    TableStyleBuilder* style = builder->ask_style_builder();
    // Printing is switched on class by class; the table style is left out on purpose for the last
    // check.
    JAM::Autotest::SetAPIPrintEnabled("Annotations.TableSectionBuilder", true);
    JAM::Autotest::SetAPIPrintEnabled("Annotations.TableSectionStyleBuilder", true);
    JAM::Autotest::ClearListing();
    ASSERT_TRUE(JAM::Autotest::PrintObject("Annotations.TableSectionBuilder", builder->GetTag(),
                                           "builder", 0));
    const std::string tag = std::to_string(builder->GetTag());
    EXPECT_EQ(JAM::Autotest::Listing(),
              (std::vector<std::string>{
                  "builder tag " + tag + " {", "  GetNumberOfColumns numberOfColumns = 5",
                  "  GetNumberOfRows numberOfRows = 5", "  GetColumnWidth columnWidth = 2",
                  "  GetRowHeight rowHeight = 0.25", "  as Builder tag " + tag,
                  "  custom Annotations.TableSectionBuilder tag " + tag, "}"}));

    JAM::Autotest::ClearListing();
    // Printed without a name, so the lines have no heading, braces or indentation, unlike the
    // listing above.
    const Tag section = style->ask_section_style()->GetTag();
    ASSERT_TRUE(
        JAM::Autotest::PrintObject("Annotations.TableSectionStyleBuilder", section, nullptr, 0));
    const std::vector<std::string>& listing = JAM::Autotest::Listing();
    // An ASSERT, because the lines below are read by index and a shorter listing would be read
    // past its end.
    ASSERT_EQ(listing.size(), 12u);
    // Only the start of the line is compared, which fixes the method, the label and the
    // enumeration but leaves the style's current value open.
    EXPECT_EQ(listing[0].rfind("GetHeaderLocation headerLocation = LocationOfHeader.", 0), 0u);
    EXPECT_EQ(listing[6].rfind("GetContinuationSpacing spacing = ", 0), 0u);
    EXPECT_EQ(listing[7].rfind("GetDisplayContinuationNote displayContinuationNote = ", 0), 0u);
    EXPECT_EQ(listing[8].rfind("GetContinuationNote displayContinuationNote = \"", 0), 0u);
    EXPECT_EQ(listing[9], "as TaggedObject tag " + std::to_string(section));
    EXPECT_EQ(listing[10],
              "as GeometricUtilities.IComponentBuilder tag " + std::to_string(section));

    // With printing off the table style still calls the custom print.
    JAM::Autotest::ClearListing();
    // PrintObject still answers true with printing off, and the listing then holds the custom line
    // and no values.
    ASSERT_TRUE(
        JAM::Autotest::PrintObject("Annotations.TableStyleBuilder", style->GetTag(), nullptr, 0));
    EXPECT_EQ(JAM::Autotest::Listing(),
              (std::vector<std::string>{"custom Annotations.TableStyleBuilder tag " +
                                        std::to_string(style->GetTag())}));
}

}  // namespace
