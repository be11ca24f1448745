// A client script through the exports, journalled, then played back on a fresh host.
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "demo_automation.hpp"
#include "host_fixture.hpp"
#include "hostrel/part_file.hpp"
#include "kandor/journal.hpp"
#include "kandor/naming_context.hpp"
#include "temp_path.hpp"
#include "zentrak/fault.hpp"

namespace {

// Runs the demo script on a part and compares the part's saved bytes and the journal text before
// and after playback. The tests call SetUp again in mid-test to get a fresh host, so anything that
// must outlive the first session is held in members or local copies.
class AutomationScriptTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        part = Demo::MakeAutomationPart("builders");
    }

    // The callback does its work only when a failure is wanted. It saves the part first and then
    // arms the fault, so beforeCommit shows the state that a failed commit must restore. If 40
    // objects had been created by then, failAt would be 43.
    int RunScript() {
        return Demo::RunAutomationScript(part, [&] {
            if (!failCommit) return;
            beforeCommit = Saved();
            failAt = Orvik::Host::CallCount(Orvik::Host::Service::ObjectCreation) + 3;
            Orvik::Host::InjectFault(Orvik::Host::Service::ObjectCreation, failAt);
        });
    }

    std::string Saved() {
        std::ostringstream out;
        PART_save_to_stream(part, out);
        return out.str();
    }

    Tag part = NULL_TAG;
    // Makes the commit's third object creation fail, counted from the session's start.
    bool failCommit = false;
    // Kept after the first session so that playback can arm the fault at the same creation on a
    // fresh host.
    std::uint64_t failAt = 0;
    std::string beforeCommit;
};

TEST_F(AutomationScriptTest, APlayedJournalRebuildsTheSamePart) {
    ASSERT_EQ(RunScript(), 0);
    // A call left open or ended with an error would make the comparison after playback
    // meaningless, so the recording itself is checked first.
    for (const auto& call : Orvik::JAM::Calls()) {
        EXPECT_TRUE(call->ended) << call->operation;
        EXPECT_EQ(call->status, 0) << call->operation;
    }
    const std::string journal = Orvik::JAM::JournalText();
    const std::string saved = Saved();
    EXPECT_NE(journal.find("call 1 method 0 \"Annotations.TableSectionCollection\""),
              std::string::npos);

    // A fresh host with a part of the same name and its sheet.
    SetUp();
    const Orvik::JAM::PlaybackReport report = Orvik::JAM::Playback(journal);
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(report.mismatches.empty()) << report.mismatches.front();
    EXPECT_EQ(Saved(), saved);
    // Playback is journalled in its turn, and the second journal must match the first word for
    // word.
    EXPECT_EQ(Orvik::JAM::JournalText(), journal);
}

TEST_F(AutomationScriptTest, AHostFailureInTheCommitIsItsStatusAndReplaysAsSuch) {
    failCommit = true;
    const int status = RunScript();
    EXPECT_EQ(status, Orvik::Host::HOST_ERR_INJECTED_FAULT);
    // The commit failed at its third creation, so the two objects made before it must leave no
    // trace in the saved part.
    EXPECT_EQ(Saved(), beforeCommit);
    const std::string journal = Orvik::JAM::JournalText();

    // Without the failure the commit's recorded status is not met; with it, it is.
    SetUp();
    EXPECT_FALSE(Orvik::JAM::Playback(journal).mismatches.empty());
    // Discards what the playback without the fault has built; the creation count has to start over
    // for failAt to hit the same call.
    SetUp();
    Orvik::Host::InjectFault(Orvik::Host::Service::ObjectCreation, failAt);
    const Orvik::JAM::PlaybackReport report = Orvik::JAM::Playback(journal);
    EXPECT_TRUE(report.mismatches.empty()) << report.mismatches.front();
    EXPECT_EQ(Orvik::JAM::JournalText(), journal);
}

TEST_F(AutomationScriptTest, TheDemoRecordsAndReplaysThroughAFile) {
    const std::filesystem::path folder = TempPathOfThisProcess("gridmark-automation-test");
    std::filesystem::create_directories(folder);
    const Demo::Replay replay = Demo::RecordAndReplay("gridmark-demo-automation", folder);
    EXPECT_TRUE(std::filesystem::exists(replay.journal));
    EXPECT_GT(replay.calls, 15);
    EXPECT_EQ(replay.firstMismatch, "");
    EXPECT_TRUE(replay.samePart);
    EXPECT_TRUE(replay.sameJournal);
    // The checks above are EXPECTs, so the folder is removed even when one of them fails.
    std::filesystem::remove_all(folder);
}

}  // namespace
