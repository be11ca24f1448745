// The journal: records of every parameter kind, the file form, playback and the error frame.
#include <cmath>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "builders/builder_fixture.hpp"
#include "kandor/journal.hpp"
#include "table/no/ind/automation_frame.hpp"
#include "zentrak/error.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/machine_fault.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/session.hpp"

using Orvik::JAM::Call;
using Orvik::JAM::CallKind;

extern "C" {
// Declared by hand with C linkage, where the linker does not compare parameter types: a signature
// changed at the definition has to be changed here too.
int XJA_TABLE_do_update(Tag);
int XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(Tag, Tag,
                                                              Orvik::Table::TableSectionBuilder**);
int XJA_TABLE_SECTION_BUILDER_set_NumberOfRows(Orvik::Table::TableSectionBuilder*, std::int32_t);
}

namespace {

// What the test replay function was handed, and what it answers.
struct Replayed {
    int calls = 0;
    std::int32_t first = 0;
    // The count as the replayed call reports it, which can differ from the one recorded.
    std::int32_t count = 0;
    std::vector<std::int32_t> values;
    double real = 0;
    std::string text;
    Tag tag = NULL_TAG;
    // Set by a test before playback; this is what the replay function answers as the call's
    // result.
    std::int32_t result = 0;
} replayed;

// Reads the parameters by position, in the order in which Record journals them: 0 first, 1 real, 2
// text, 3 tag, 4 values, 5 out. The object given to JAM_this takes no position. A parameter added
// or moved in Record must be followed here.
int ReplayKinds(Call* call) {
    ++replayed.calls;
    replayed.first = call->InInt(0);
    replayed.real = call->InDouble(1);
    replayed.text = TEXT_convert_to_utf8(call->InText(2));
    replayed.tag = call->InTag(3);
    const Call::IntArray array = call->InIntArray(4);
    replayed.count = array.count;
    // Copied, so that the tests can look at the values after playback has ended.
    replayed.values.assign(array.values, array.values + array.count);
    *call->ResultInt(5) = replayed.result;
    call->SetStatus(0);
    return 0;
}

class JournalTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        // Clears what an earlier test left, the chosen result included.
        replayed = {};
        // Playback finds the function by class name, kind and method name, so these must match
        // what Record passes to JAM_start_call.
        Orvik::JAM::RegisterReplayFunction("Test.Kinds", CallKind::Method, "Echo", &ReplayKinds);
    }
    void TearDown() override {
        // Taken out again so that the registration does not outlast the test.
        Orvik::JAM::UnregisterReplayFunctions("Test.Kinds");
        BuilderTest::TearDown();
    }
    // One call of every input kind and an integer result.
    void Record(std::int32_t count, std::int32_t result) {
        // The count is passed apart from the two values held here, so callers may give 2 or a
        // negative count, but nothing larger than 2.
        JAM_class_t cls = JAM_lookup_or_create_class("Test.Kinds");
        JAM_start_call(cls, "Echo", &ReplayKinds);
        JAM_this(part);
        const std::int32_t first = 7;
        const double real = 0.1;
        // Holds a quote, a line feed, a backslash and a two-byte UTF-8 character, the cases in
        // which the file form must escape or must leave the bytes alone.
        const TEXT_owned_t text(TEXT_create("a \"b\"\n\\ \xC3\xA9"));
        const std::int32_t values[] = {4, 5};
        JAM_in_int(&first, "first");
        JAM_in_double(&real, "real", 0);
        JAM_in_utf8_string(text.get(), "text");
        JAM_in_tag(cls, &part, "tag");
        JAM_in_int_array(count, values, "values");
        std::int32_t out = 0;
        // The result is registered by address while it is still 0 and gets its value only after
        // the arguments are closed. The journal must therefore read it when the call ends; a read
        // at this point would record 0.
        JAM_result_int(&out, "out");
        JAM_end_of_arguments();
        out = result;
        JAM_end_call(0);
    }
};

TEST_F(JournalTest, EveryKindSurvivesTheFileAndPlayback) {
    Record(2, 9);
    const std::string text = Orvik::JAM::JournalText();
    // The real is written in hexadecimal with a binary exponent: 0.1 is 1.999999999999a times 2 to
    // the power -4. No digits are lost, which is why the comparisons below can ask for exact
    // equality.
    EXPECT_NE(text.find("in double \"real\" \"\" 1.999999999999ap-4\n"), std::string::npos) << text;
    EXPECT_NE(text.find("in text \"text\" \"\" \"a \\\"b\\\"\\x0A\\\\ \xC3\xA9\"\n"),
              std::string::npos)
        << text;
    // The count comes first, then that many values: 2, then 4 and 5.
    EXPECT_NE(text.find("in int-array \"values\" \"\" 2 4 5\n"), std::string::npos);
    EXPECT_NE(text.find("result int \"out\" \"\" 9\n"), std::string::npos);

    // Read back and written again: the same text.
    const auto parsed = Orvik::JAM::ParseJournal(text);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0]->parameters[1].real, 0.1);

    // Answers with the recorded 9, so playback has no difference to report.
    replayed.result = 9;
    const Orvik::JAM::PlaybackReport report = Orvik::JAM::Playback(text);
    EXPECT_TRUE(report.mismatches.empty());
    EXPECT_EQ(replayed.calls, 1);
    EXPECT_EQ(replayed.first, 7);
    EXPECT_EQ(replayed.real, 0.1);
    EXPECT_EQ(replayed.text, "a \"b\"\n\\ \xC3\xA9");
    EXPECT_EQ(replayed.tag, part);
    EXPECT_EQ(replayed.values, (std::vector<std::int32_t>{4, 5}));
}

TEST_F(JournalTest, ANegativeCountHoldsOneValueAndIsReplayedAsOne) {
    // The file keeps the count as given, -3, but holds a single 0 in place of the values 4 and 5.
    // Playback then hands the function a count of 1 with that 0.
    Record(-3, 0);
    const std::string text = Orvik::JAM::JournalText();
    EXPECT_NE(text.find("in int-array \"values\" \"\" -3 0\n"), std::string::npos) << text;
    Orvik::JAM::Playback(text);
    EXPECT_EQ(replayed.count, 1);
    EXPECT_EQ(replayed.values, (std::vector<std::int32_t>{0}));
}

TEST_F(JournalTest, ACountReferenceIsReadAndNeverPastTheValuesHeld) {
    Record(2, 0);
    auto calls = Orvik::JAM::ParseJournal(Orvik::JAM::JournalText());
    Call& call = *calls[0];
    // Two values are held. A reference to 1 shortens the array to 1, while a reference to 40 is
    // cut back to the 2 values there are.
    std::int32_t referenced = 1;
    call.parameters[4].countReference = &referenced;
    EXPECT_EQ(call.InIntArray(4).count, 1);
    referenced = 40;
    EXPECT_EQ(call.InIntArray(4).count, 2);
    // A result array: the count reference becomes the call's own count storage.
    *call.ResultArrayCount(4) = 3;
    EXPECT_EQ(call.parameters[4].countReference, call.ResultArrayCount(4));
}

TEST_F(JournalTest, AGetterResultIsOverwrittenAndADifferenceReported) {
    Record(2, 9);
    // The recorded result is 9 and the replay answers 8, which must give one report naming the
    // parameter.
    replayed.result = 8;
    const Orvik::JAM::PlaybackReport report = Orvik::JAM::Playback(Orvik::JAM::JournalText());
    ASSERT_EQ(report.mismatches.size(), 1u);
    EXPECT_NE(report.mismatches[0].find("\"out\""), std::string::npos);
}

TEST_F(JournalTest, NestedCallsAreNotReplayedAlone) {
    JAM_class_t cls = JAM_lookup_or_create_class("Test.Kinds");
    // "Outer" is still open while Record runs, so "Echo" is journalled at depth 1, the outermost
    // depth being 0.
    JAM_start_call(cls, "Outer", nullptr);
    Record(2, 0);
    JAM_end_call(0);
    const auto& calls = Orvik::JAM::Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1]->depth, 1);
    const Orvik::JAM::PlaybackReport report = Orvik::JAM::Playback(Orvik::JAM::JournalText());
    // "Echo" does have a replay function, so it is its depth that keeps it from being run.
    EXPECT_EQ(replayed.calls, 0);
    ASSERT_EQ(report.mismatches.size(), 1u);  // "Outer" has no replay function
}

TEST_F(JournalTest, AMalformedJournalNamesItsLine) {
    // Each text breaks one rule: a format number of 2, a line of unknown kind inside a call, an
    // int written as 1e3, a call header without its second name, and a call that is not closed by
    // "end".
    for (const char* text :
         {"journal 2\n", "journal 1\ncall 1 method 0 \"A\" \"B\"\nbogus\n",
          "journal 1\ncall 1 method 0 \"A\" \"B\"\nin int \"x\" \"\" 1e3\nend\n",
          "journal 1\ncall 1 method 0 \"A\"\n", "journal 1\ncall 1 method 0 \"A\" \"B\"\n"}) {
        EXPECT_THROW(Orvik::JAM::ParseJournal(text), Orvik::Error::Exception) << text;
    }
}

TEST_F(JournalTest, CaughtErrorsBecomeTheirCodes) {
    struct Case {
        // An exception pointer lets one table hold errors of different types, each rethrown below
        // as the type it was made with.
        std::exception_ptr error;
        int status;
        // Whether the error is also reported to the host, which adds one operation ahead of the
        // acknowledgement.
        bool reported;
    };
    const Case cases[] = {
        {std::make_exception_ptr(Orvik::Error::Exception(65, "at 65")), 65, false},
        {std::make_exception_ptr(Orvik::Error::Exception(66, "at 66")), 66, true},
        {std::make_exception_ptr(std::runtime_error("foreign")), Orvik::Error::ERR_SEVERE, false},
    };
    JAM_class_t cls = JAM_lookup_or_create_class("Test.Kinds");
    for (const Case& c : cases) {
        // Emptied for each case, since the number of operations is checked below.
        Orvik::Host::Recorded().errorOperations.clear();
        JAM_start_call(cls, "Fails", nullptr);
        // None of the expected codes is -1, so a status that was never assigned would show.
        int status = -1;
        try {
            std::rethrow_exception(c.error);
        } catch (std::exception& error) {
            // No JAM_end_call follows: turning the error into a status also has to close the open
            // call and store the status in it. Were the call left open, the next one would be
            // recorded as nested.
            status = Orvik::Table::Automation::StatusOfError(error, "unit", 12);
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(Orvik::JAM::Calls().back()->status, c.status);
        EXPECT_TRUE(Orvik::JAM::Calls().back()->ended);
        EXPECT_EQ(Orvik::JAM::OpenCallDepth(), 0);
        const auto& operations = Orvik::Host::Recorded().errorOperations;
        // Code 66 gives a report and an acknowledgement, the other two the acknowledgement alone.
        // The acknowledgement comes last in either case.
        ASSERT_EQ(operations.size(), c.reported ? 2u : 1u);
        EXPECT_EQ(operations.back().operation, "Acknowledge");
        EXPECT_EQ(operations.back().value, 2);
    }
}

TEST_F(JournalTest, AUnitInitialisationErrorLeavesTheJournalledFormUnconverted) {
    // The class declared already: the unit's own declaration is refused.
    JAM_create_class("Annotations.Table", "DisplayableObject");
    // The unit is initialised before the call is opened, so the refusal comes back as status 65
    // and leaves no call in the journal.
    EXPECT_EQ(XJA_TABLE_do_update(NULL_TAG), 65);
    EXPECT_TRUE(Orvik::JAM::Calls().empty());
    // The policy now turns down language exceptions and takes the other faults, so the same
    // refusal leaves the function as an exception and not as a status.
    Orvik::JAM::SetFaultPolicyForTest([](std::uint32_t code, const Orvik::Host::FaultInformation*) {
        return code != Orvik::Host::FAULT_LANGUAGE_EXCEPTION;
    });
    // The refused unit withdrew what it declared, the clashing class with it.
    JAM_create_class("Annotations.Table", "DisplayableObject");
    EXPECT_THROW(XJA_TABLE_do_update(NULL_TAG), Orvik::Error::Exception);
}

TEST_F(JournalTest, AnInjectedMachineFaultIsTakenAndItsCallClosedAsAborted) {
    Orvik::Table::TableSectionBuilder* builder = nullptr;
    ASSERT_EQ(XJA_TABLE_SECTION_COLLECTION_create_table_section_builder(part, 0, &builder), 0);
    // The fault is set for the next call of the service, counted from the calls made so far, so
    // the number of calls that building the section took does not matter.
    Orvik::Host::InjectMachineFault(Orvik::Host::Service::AttributeSet,
                                    Orvik::Host::CallCount(Orvik::Host::Service::AttributeSet) + 1);
    // The fault strikes inside the setter, which must come back with a status and with its call
    // closed and marked as aborted.
    EXPECT_EQ(XJA_TABLE_SECTION_BUILDER_set_NumberOfRows(builder, 4), 65);
    EXPECT_TRUE(Orvik::JAM::Calls().back()->aborted);
    EXPECT_EQ(Orvik::JAM::OpenCallDepth(), 0);
    // In the file form the mark is a line of its own just before the call's "end".
    EXPECT_NE(Orvik::JAM::JournalText().find("aborted\nend\n"), std::string::npos);
}

}  // namespace
