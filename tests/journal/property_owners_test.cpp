// The automation classes' property owners: names in either form and any case, reads unjournalled,
// writes journalled, everything else up the chain of owners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/builder_fixture.hpp"
#include "comma_locale.hpp"
#include "kandor/journal.hpp"
#include "kandor/property_mapper.hpp"
#include "table/no/ind/Annotations_PropertyOwners.hpp"
#include "table/no/ind/journal_property_owner.hpp"
#include "table/no/ind/table_enum_maps.hpp"
#include "zentrak/error.hpp"
#include "zentrak/text.hpp"

namespace {

using namespace Orvik;
using namespace Orvik::Table;
using JAM::PropertyMapper;

// Gives the code of the Error::Exception that the action throws, or 0 when it returns, so an
// expected 0 means that nothing was thrown. An exception of another type is not caught here and
// fails the test. The text is written only when an Error::Exception was caught.
int Code(const std::function<void()>& action, std::string* text = nullptr) {
    try {
        action();
    } catch (const Error::Exception& e) {
        if (text) *text = e.askText();
        return e.askCode();
    }
    return 0;
}

// The four pointers lead to one builder made anew for each test and to its style objects. The
// tests use them without deleting them.
class PropertyOwnersTest : public BuilderTest {
protected:
    void SetUp() override {
        // The base fixture goes first, because the builder is made on what it sets up. After that
        // each object is asked from one fetched before it.
        BuilderTest::SetUp();
        builder = NewSectionBuilder();
        style = builder->ask_style_builder();
        cell = style->ask_cell_style();
        section = style->ask_section_style();
    }
    // The name has to be a registered one: a reference is returned, and the fatal ASSERT_NE cannot
    // stand in a function that returns a value.
    static Property::Owner& Owner(const char* name) {
        Property::Owner* owner = PropertyMapper::GetPropertyOwner(name);
        EXPECT_NE(owner, nullptr) << name;
        return *owner;
    }
    TableSectionBuilder* builder = nullptr;
    TableStyleBuilder* style = nullptr;
    TableCellStyleBuilder* cell = nullptr;
    TableSectionStyleBuilder* section = nullptr;
};

TEST_F(PropertyOwnersTest, OwnersAreRegisteredWithTheirSuperclassOwners) {
    const struct {
        const char* owner;
        const char* super;
    } cases[] = {
        {"Annotations.CalloutGroupBuilder", "Builder"},
        {"Annotations.TableCellStyleBuilder", "TaggedObject"},
        {"Annotations.Table", "DisplayableObject"},
        {"Annotations.TableSectionBuilder", "Builder"},
        {"Annotations.TableSection", "Annotations.Annotation"},
        {"Annotations.TableSectionStyleBuilder", "TaggedObject"},
        {"Annotations.TableStyleBuilder", "Annotations.StyleBuilder"},
        {"Annotations.TabularNoteStyleBuilder", "TaggedObject"},
    };
    for (const auto& c : cases) {
        auto* owner = PropertyMapper::GetPropertyOwner(c.owner);
        // Ends the test at the first missing owner, since the next check hands the pointer on to
        // GetSuperclassOwner.
        ASSERT_NE(owner, nullptr) << c.owner;
        // Owners are compared by address, so the superclass owner has to be the very object that
        // the mapper finds under that name.
        EXPECT_EQ(PropertyMapper::GetSuperclassOwner(owner),
                  PropertyMapper::GetPropertyOwner(c.super))
            << c.owner;
    }
    // A second owner of a registered class is refused and goes; the first stays.
    auto* table = PropertyMapper::GetPropertyOwner("Annotations.Table");
    // The refusal comes as an exception out of the new expression, which then releases the memory
    // itself, so there is no pointer left to delete.
    EXPECT_EQ(Code([] { delete new JAM::Annotations_TablePropertyOwner; }),
              Error::JAM_ERR_BAD_OWNER);
    EXPECT_EQ(PropertyMapper::GetPropertyOwner("Annotations.Table"), table);
}

TEST_F(PropertyOwnersTest, NamesInEitherFormAndAnyCase) {
    // The values go in through the class's own setters, so the reads below are checked against
    // something that no owner wrote.
    cell->SetPrecision(3);
    cell->SetTextAlignment(6);
    for (const char* name : {"Precision", "precision", "PRECISION", "pReCiSiOn"}) {
        const auto value = Owner("Annotations.TableCellStyleBuilder").GetProperty(cell, name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(value->GetInteger(), 3) << name;
    }
    // The form with underscores finds the same property as the joined one, again in either case.
    for (const char* name : {"TextAlignment", "text_alignment", "TEXT_ALIGNMENT"}) {
        const auto value = Owner("Annotations.TableCellStyleBuilder").GetProperty(cell, name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(value->GetEnum(), 6) << name;
        // An enumeration value carries its name beside the number, here "MidRight" for 6.
        EXPECT_EQ(*value->GetEnumName(), UString("MidRight"));
    }
    // A space is no accepted separator. An unknown name gives a null value on reading, not an
    // exception.
    EXPECT_EQ(Owner("Annotations.TableCellStyleBuilder").GetProperty(cell, "Text Alignment"),
              nullptr);
}

TEST_F(PropertyOwnersTest, ReadsGiveTheirKindAndLeaveNoJournalCall) {
    cell->SetFormat(10);
    cell->SetPrefix("(");
    // Both counts are taken after the two setters, so what those recorded or allocated is not
    // blamed on the reads.
    const std::size_t calls = JAM::Calls().size();
    const std::size_t texts = TEXT_ask_nm_live_texts();
    auto& owner = Owner("Annotations.TableCellStyleBuilder");
    const auto format = owner.GetProperty(cell, "Format");
    EXPECT_EQ(format->GetEnum(), 10);
    EXPECT_EQ(*format->GetEnumName(), UString("Percent"));
    EXPECT_EQ(owner.GetProperty(cell, "Prefix")->GetTextString(), UString("("));
    EXPECT_EQ(TEXT_ask_nm_live_texts(), texts) << "the getter's text is freed";
    const auto styleValue = Owner("Annotations.TableSectionBuilder").GetProperty(builder, "style");
    // The value holds the style object itself, not a copy, together with the name of its class.
    EXPECT_EQ(styleValue->GetSubobject(), style);
    EXPECT_EQ(styleValue->GetClassName(), UString("Annotations.TableStyleBuilder"));
    // Covers the three reads above: an enumeration, a text and a subobject.
    EXPECT_EQ(JAM::Calls().size(), calls);
    // A read of no object is refused; a class without properties passes straight on.
    std::string text;
    // The name is a valid one here, so the null object alone causes the refusal.
    EXPECT_EQ(Code([&] { owner.GetProperty(nullptr, "Format"); }, &text), 68);
    EXPECT_EQ(text, "null ptr");
    EXPECT_EQ(Owner("Annotations.Table").GetProperty(nullptr, "Format"), nullptr);
}

// A getter that fails after handing out a text: the failure travels, the text does not stay.
TEST_F(PropertyOwnersTest, AFailingTextReadRaisesItsStatusAndFreesTheText) {
    // Static storage keeps the table alive longer than the owner built on it in the inner block.
    static constexpr Journal::OwnedProperty kFailing[] = {
        {"Note", nullptr, Journal::OwnedKind::Text,
         Journal::TextReader{[](OM::TaggedObject*, TEXT_s** value) {
             *value = TEXT_create("half");
             // Any status but 0 counts as failure. The text has already been handed out by then,
             // so the reader's caller has to free it on this path too.
             return 7;
         }},
         std::monostate{}}};
    const std::size_t texts = TEXT_ask_nm_live_texts();
    {
        // The owner lives in the inner block, so it is gone before the live texts are counted
        // again.
        Journal::PropertyOwner owner("Test.FailingText", "TaggedObject", kFailing);
        std::string text;
        // The getter's status 7 becomes the code of the exception, while the text is the owner's
        // general one.
        EXPECT_EQ(Code([&] { owner.GetProperty(cell, "note"); }, &text), 7);
        EXPECT_EQ(text, "prop err");
    }
    // An equal count shows that "half" was freed although the read failed.
    EXPECT_EQ(TEXT_ask_nm_live_texts(), texts);
}

TEST_F(PropertyOwnersTest, WritesAreJournalledAndOtherNamesGoUpTheChain) {
    auto& owner = Owner("Annotations.TableSectionBuilder");
    const std::size_t calls = JAM::Calls().size();
    // A write reports success by returning 0.
    EXPECT_EQ(owner.SetProperty(builder, "number_of_rows", Property::Integer(7)), 0);
    EXPECT_EQ(builder->GetNumberOfRows(), 7);
    // Fatal on a mismatch, because the next two lines read the last call.
    ASSERT_EQ(JAM::Calls().size(), calls + 1);
    // The journal records the property's own name, not the spelling "number_of_rows" that the
    // caller used.
    EXPECT_EQ(JAM::Calls().back()->operation, "NumberOfRows");
    EXPECT_EQ(JAM::Calls().back()->kind, JAM::CallKind::Set);
    // "Style" is read-only: the builder's superclass owner is asked, and the chain knows nothing.
    EXPECT_EQ(owner.SetProperty(builder, "Style", Property::Integer(1)),
              Error::JAM_ERR_NO_SUCH_PROPERTY);
    // The builder's superclass owner is asked first and TaggedObject's after it. The owner that
    // starts the search does not show in the trace.
    EXPECT_EQ(
        PropertyMapper::HostOwnerTrace(),
        (std::vector<std::string>{"Builder SetProperty Style", "TaggedObject SetProperty Style"}));
    // The count is still the one from the write of the rows: a write that finds no property adds
    // no call.
    EXPECT_EQ(JAM::Calls().size(), calls + 1);
    // A value of another kind is the property value's own refusal.
    EXPECT_EQ(Code([&] { owner.SetProperty(builder, "NumberOfRows", Property::Double(1)); }),
              Error::PROPERTY_ERR_BAD_KIND);
}

TEST_F(PropertyOwnersTest, AStoredHeaderLocationOutsideTheEnumerationFailsTheCommit) {
    // The three names take the values 0 to 2, so 3 lies one past the end. The write accepts it all
    // the same and returns 0.
    EXPECT_EQ(Owner("Annotations.TableSectionStyleBuilder")
                  .SetProperty(
                      section, "HeaderLocation",
                      Property::Enum(Property::Enum::CreateStringVector("Above,Below,None"),
                                     Property::Enum::CreateEnumMap({"Above", "Below", "None"}), 3)),
              0);
    EXPECT_EQ(section->GetHeaderLocation(), 3);
    const auto read =
        Owner("Annotations.TableSectionStyleBuilder").GetProperty(section, "header_location");
    EXPECT_EQ(read->GetEnum(), 3);
    // A number without a name reads back as it was stored, with a null name pointer.
    EXPECT_EQ(read->GetEnumName(), nullptr);
    // The sheet, counts and sizes are filled in so that the header location is what the commit
    // fails on.
    MakeSheet();
    builder->SetNumberOfRows(2);
    builder->SetNumberOfColumns(2);
    builder->SetColumnWidth(1);
    builder->SetRowHeight(0.25);
    Tag committed = NULL_TAG;
    int message = -1;
    // The message is set only if the commit returns, so -1 in the failure output means that it
    // threw some other code.
    EXPECT_EQ(Code([&] { message = JAX_BUILDER_commit(builder->GetTag(), &committed); }),
              Error::JAX_ERR_BAD_ENUMERATION)
        << message;
}

TEST_F(PropertyOwnersTest, ReadAllListsTheClassFirstThenTheChain) {
    Property::List list;
    Owner("Annotations.TableStyleBuilder").GetProperties(style, list);
    // Three more owners are asked after this class, as the trace below shows, but the list holds
    // just these three entries.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, UString("TabularNoteStyle"));
    EXPECT_EQ(list[1].name, UString("TableSectionStyle"));
    EXPECT_EQ(list[2].name, UString("TableCellStyle"));
    // The entry refers to the style's own cell style, so a change made through it reaches the
    // style.
    EXPECT_EQ(list[2].value.GetSubobject(), cell);
    EXPECT_EQ(PropertyMapper::HostOwnerTrace(),
              (std::vector<std::string>{"Annotations.StyleBuilder GetProperties",
                                        "Builder GetProperties", "TaggedObject GetProperties"}));
    // Without an object the values are empty ones.
    Property::List empty;
    // Unlike a read of one property, reading all of them accepts a null object and still lists the
    // nine names.
    Owner("Annotations.TableSectionStyleBuilder").GetProperties(nullptr, empty);
    ASSERT_EQ(empty.size(), 9u);
    EXPECT_EQ(empty.GetProperty("HeaderLocation")->value.GetEnum(), 0);
    EXPECT_EQ(empty.GetProperty("ContinuationNote")->value.GetTextString(), UString(""));
}

TEST_F(PropertyOwnersTest, WriteAllTakesWhatTheListHoldsAndSkipsTheRest) {
    Property::List list;
    Owner("Annotations.TabularNoteStyleBuilder")
        .GetProperties(style->ask_tabular_note_style(), list);
    // Holds two properties and leaves out ShowLockedDeletedContent, whose value is noted below
    // before the write and compared after it.
    Property::List some;
    some.SetValue("AutomaticUpdate", Property::Logical(false));
    some.SetValue("LockTableContents", Property::Logical(true));
    TabularNoteStyleBuilder* note = style->ask_tabular_note_style();
    const int method = note->GetShowLockedDeletedContent();
    Owner("Annotations.TabularNoteStyleBuilder").SetProperties(note, some);
    EXPECT_FALSE(note->GetAutomaticUpdate());
    EXPECT_TRUE(note->GetLockedTableContents());
    EXPECT_EQ(note->GetShowLockedDeletedContent(), method);
    // The trace covers both calls of this test in order, so the read of all properties at the top
    // shows here too.
    EXPECT_EQ(
        PropertyMapper::HostOwnerTrace(),
        (std::vector<std::string>{"TaggedObject GetProperties", "TaggedObject SetProperties"}));
}

TEST_F(PropertyOwnersTest, NamedValuesFromTextAsThePropertysKind) {
    CommaLocale comma;
    // "12.5" is refused for a whole number and not cut to 12, empty text is no zero, and "Height"
    // is not matched to "RowHeight". Under the comma locale the point stays the decimal sign and
    // "0,25" is refused.
    const struct {
        const char* property;
        const char* text;
        int code;
    } cases[] = {
        {"RowHeight", "0.25", 0},
        {"NumberOfColumns", "12", 0},
        {"RowHeight", "0,25", Error::JAM_ERR_BAD_VALUE_TEXT},
        {"NumberOfColumns", "12.5", Error::JAM_ERR_BAD_VALUE_TEXT},
        {"NumberOfColumns", "", Error::JAM_ERR_BAD_VALUE_TEXT},
        {"Height", "1", Error::JAM_ERR_NO_SUCH_PROPERTY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Code([&] { JAM_set_named_attribute_value(builder, c.property, c.text); }), c.code)
            << c.property << " " << c.text;
    // The refused texts for these two properties came after the good ones, so 0.25 and 12 also
    // show that a refusal leaves the stored value alone.
    EXPECT_DOUBLE_EQ(builder->GetRowHeight(), 0.25);
    EXPECT_EQ(builder->GetNumberOfColumns(), 12);
    // An enumeration takes a name in any case, "none" being 2 in the order Above, Below, None, or
    // the number itself as text, as the next write shows.
    JAM_set_named_attribute_value(section, "headerlocation", "none");
    EXPECT_EQ(section->GetHeaderLocation(), 2);
    JAM_set_named_attribute_value(section, "HeaderLocation", "1");
    EXPECT_EQ(section->GetHeaderLocation(), 1);
    JAM_set_named_attribute_value(section, "DoubleBorder", "TRUE");
    EXPECT_TRUE(section->GetDoubleBorder());
    // A text property takes the characters as they are, so its comma is not read as part of a
    // number.
    JAM_set_named_attribute_value(section, "ContinuationNote", "see 0,5");
    EXPECT_EQ(section->GetContinuationNote(), UString("see 0,5"));
}

}  // namespace
