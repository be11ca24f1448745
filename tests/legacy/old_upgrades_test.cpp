// Upgrades of old notes of still earlier releases: reference texts, absolute origins, own
// clients, and the cells nothing refers to.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "hostrel/entity.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/part_upgrade.hpp"
#include "hostrel/record.hpp"
#include "hostrel/update.hpp"
#include "old_note_support.hpp"
#include "table/no/ind/tabnot_old_upgrades.hpp"
#include "zentrak/error.hpp"

using namespace Orvik;
using LegacyTest::MakeCell;
using LegacyTest::MakeClient;
using LegacyTest::MakeNote;
using LegacyTest::OldNoteTest;
using LegacyTest::TextOf;

namespace {

using V16Test = OldNoteTest;

// All cases go into one note and a single conversion run, so a text that is left alone must not
// keep its neighbours from being rewritten.
TEST_F(V16Test, OldReferenceFormsAreRewritten) {
    struct Case {
        const char* text;
        int places;  // -1: no client
        const char* rewritten;
        bool formula;  // the client marked as a formula of format 3
    };
    // The digits of the X form come from the client: with 2 places `d1` becomes `<X2.2@d1>`, and
    // without a client it becomes `<X0.0@d1>`. PART in all capitals or all small letters is
    // dropped from the W form, while `Part` is kept as a name. A space and a comma both separate
    // the two names. A text already in angle brackets keeps its wording, and its client, if it has
    // one, is marked as a formula.
    const Case cases[] = {
        {"@EXPRVAL(\"d1\")", 2, "<X2.2@d1>", false},
        {"@EXPRVAL(\"d1\")", -1, "<X0.0@d1>", false},
        {"@ZTATTR(\"PART\" \"MATERIAL\")", -1, "<W@MATERIAL>", false},
        {"@ZTATTR(\"part\",\"MATERIAL\")", -1, "<W@MATERIAL>", false},
        {"@ZTATTR(\"Part\" \"MATERIAL\")", -1, "<WPart@MATERIAL>", false},
        {"<x1.2@p3>", 1, "<x1.2@p3>", true},
        {"<W@MASS>", 0, "<W@MASS>", true},
        {"<x1.2@p3>", -1, "<x1.2@p3>", false},
        {"plain", 0, "plain", false},
        // Quoted names without their closing quote stay as written, whatever their length.
        {"@EXPRVAL(\"d1", 2, "@EXPRVAL(\"d1", false},
        {"@ZTATTR(\"PART\" \"MATERIAL", -1, "@ZTATTR(\"PART\" \"MATERIAL", false},
        {"@ZTATTR(\"PART\"", -1, "@ZTATTR(\"PART\"", false},
        {"@EXPRVAL(\"", 0, "@EXPRVAL(\"", false},
    };
    std::vector<Tag> cells;
    std::vector<TABNOT_xess_client_object*> clients;
    for (const Case& c : cases) {
        TABNOT_xess_client_object* client =
            c.places >= 0 ? MakeClient(0, c.places, false) : nullptr;
        // Null is pushed too, so that `clients`, `cells` and `cases` share one index in the checks
        // below.
        clients.push_back(client);
        cells.push_back(MakeCell(c.text, client)->GetTag());
    }
    // The name has 400 characters and must come through the rewriting whole, with nothing cut off.
    // Its cell is added after the cases, so the loop over `cases` doesn't reach it and
    // `cells.back()` does.
    const std::string longName(400, 'n');
    cells.push_back(MakeCell(("@EXPRVAL(\"" + longName + "\")").c_str())->GetTag());
    MakeNote(1, static_cast<int>(cells.size()), cells);
    TABNOT_convert_to_v16();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].text);
        EXPECT_EQ(TextOf(TABNOT_pre_qj2_cell::TaggedObjectFromTag(cells[k])), cases[k].rewritten);
        if (clients[k]) {
            EXPECT_EQ(clients[k]->ask_is_a_formula(), cases[k].formula);
            // Clients start with format 0 and move to 3 only when marked as a formula, so "plain"
            // with a client stays at 0.
            EXPECT_EQ(clients[k]->ask_format(), cases[k].formula ? 3 : 0);
        }
    }
    EXPECT_EQ(TextOf(TABNOT_pre_qj2_cell::TaggedObjectFromTag(cells.back())),
              "<X0.0@" + longName + ">");
}

// The note claims 2 by 2 cells but its array holds one, so the second address has no entry. The
// run must raise there, and the cell converted before it keeps its new text: nothing is rolled
// back.
TEST_F(V16Test, AnAddressBeyondTheCellArrayEndsTheRun) {
    TABNOT_entity* note = MakeNote(2, 2, {MakeCell("@EXPRVAL(\"d1\")")->GetTag()});
    try {
        TABNOT_convert_to_v16();
        ADD_FAILURE() << "no error";
    } catch (const Error::Exception&) {
    }
    EXPECT_EQ(TextOf(TABNOT_old_ask_cell(note, 0, 0)), "<X0.0@d1>");
}

using V17Test = OldNoteTest;

TEST_F(V17Test, NotesWithAMatrixRecordGetAbsoluteOrigins) {
    struct Case {
        RM_matrix_values_t matrix;
        bool record;
        Math::Point3 origin;
    };
    // The origin's coordinates weight the matrix rows. For the quarter turn, 10 times (0,1,0) plus
    // 20 times (-1,0,0) plus 3 times (0,0,1) gives (-20,10,3). The last case shows that a scale of
    // 2 is applied as it stands and not normalised away.
    const Case cases[] = {
        {{0, 1, 0, -1, 0, 0, 0, 0, 1}, true, {-20.0, 10.0, 3.0}},  // a quarter turn
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, true, {10.0, 20.0, 3.0}},
        {{0, 1, 0, -1, 0, 0, 0, 0, 1}, false, {10.0, 20.0, 3.0}},  // no record: kept
        {{2, 0, 0, 0, 2, 0, 0, 0, 2}, true, {20.0, 40.0, 6.0}},
    };
    std::vector<TABNOT_entity*> notes;
    for (const Case& c : cases) {
        TABNOT_entity* note = MakeNote(1, 1, {});
        RM_set_entity_matrix(note, c.matrix);
        note->set_origin({10.0, 20.0, 3.0});
        // The record decides whether a note is converted, not its matrix: the third case has the
        // same quarter turn as the first but no record, and its origin stays.
        if (c.record) RM_set_record_values_for_test(note->GetTag(), RM__record_type_codes[6], {1});
        notes.push_back(note);
    }
    TABNOT_convert_to_v17();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        const Math::Point3 o = notes[k]->ask_origin();
        EXPECT_DOUBLE_EQ(o.x, cases[k].origin.x);
        EXPECT_DOUBLE_EQ(o.y, cases[k].origin.y);
        EXPECT_DOUBLE_EQ(o.z, cases[k].origin.z);
    }
}

using V18Test = OldNoteTest;

// Three cells share one client of format 23 and the fourth has its own. The conversion gives each
// sharing cell a client to itself, and the copies must carry both the raised format 24 and the 2
// decimal places.
TEST_F(V18Test, ASharedClientEndsSharedByNoneWithTheNewFormatEverywhere) {
    TABNOT_xess_client_object* shared = MakeClient(23, 2, true, "7");
    std::vector<Tag> cells;
    for (int k = 0; k < 3; ++k) cells.push_back(MakeCell("x", shared)->GetTag());
    cells.push_back(MakeCell("y", MakeClient(5, 0, false))->GetTag());
    MakeNote(2, 2, cells);
    TABNOT_convert_to_v18();
    std::set<Tag> clients;
    for (Tag tag : cells) {
        const auto* cell = TABNOT_pre_qj2_cell::TaggedObjectFromTag(tag);
        auto* client = dynamic_cast<TABNOT_xess_client_object*>(cell->ask_client());
        ASSERT_NE(client, nullptr);
        clients.insert(client->GetTag());
        // The fourth cell's client began with format 5, so the values expected of the shared one
        // don't apply to it.
        if (tag != cells.back()) {
            EXPECT_EQ(client->ask_format(), 24);
            EXPECT_EQ(client->ask_eval_dec_places(), 2);
        }
    }
    // Four distinct tags for four cells prove that no client is shared any more. The first cell
    // keeps the original object, so only the other two needed new ones.
    EXPECT_EQ(clients.size(), 4u);
    EXPECT_EQ(TABNOT_pre_qj2_cell::TaggedObjectFromTag(cells[0])->ask_client(), shared);
}

TEST_F(V18Test, OnlyCellsThatNothingRefersToGoWithTheirClients) {
    TABNOT_pre_qj2_cell* kept = MakeCell("kept", MakeClient(1, 0, false));
    TABNOT_xess_client_object* orphanClient = MakeClient(1, 0, false);
    TABNOT_pre_qj2_cell* orphan = MakeCell("orphan", orphanClient);
    // The tags are taken while both objects exist, because a tag can still be looked up after its
    // object is gone and a pointer can't be used.
    const Tag orphanTag = orphan->GetTag();
    const Tag orphanClientTag = orphanClient->GetTag();
    MakeNote(1, 1, {kept->GetTag()});
    TABNOT_convert_to_v18();
    EXPECT_EQ(TAG_ask_pointer_of_tag(orphanClientTag), nullptr);
    // The orphan cell is read before the update, while it still exists: the conversion has already
    // deleted its client and cleared the reference. The cell itself is expected gone only after
    // the update.
    EXPECT_EQ(orphan->ask_client(), nullptr);
    UPDATE_do_update();
    EXPECT_EQ(TAG_ask_pointer_of_tag(orphanTag), nullptr);
    EXPECT_NE(TAG_ask_pointer_of_tag(kept->GetTag()), nullptr);
    EXPECT_NE(kept->ask_client(), nullptr);
}

// Binary mode keeps the bytes as stored. A file that can't be opened gives an empty string and no
// error here.
std::string Fixture(const char* name) {
    std::ifstream file(std::string(GRIDMARK_TESTS_DIR "/legacy/parts/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The upgrades below are plain functions without arguments, so they report the order they ran in
// through this shared list, which the test clears before a load it wants to judge.
std::vector<std::string> ran;
void RanQj3() { ran.push_back("qj3"); }
void RanV16() { ran.push_back("v16"); }
void FailQj3() { GM_RAISE(Error::OM_ERR_ATTRIBUTE_TYPE, "refused"); }

TEST_F(OldNoteTest, APartOfAnEarlierReleaseRunsEveryLaterUpgradeInOrder) {
    ran.clear();
    PART_declare_upgrade("qj3", "LegacyTest_qj3", &RanQj3);
    PART_declare_upgrade("v16", "LegacyTest_v16", &RanV16);
    std::istringstream in(Fixture("old_plain_note.part"));  // written by v18
    const Tag loaded = PART_load_from_stream(in);
    EXPECT_EQ(CONTEXT_ask_work_part(), loaded);
    // The v16 upgrade is skipped because the file was written by v18, which is already past it.
    EXPECT_EQ(ran, std::vector<std::string>{"qj3"});
    // A later declaration stands in for the earlier one until it is withdrawn.
    PART_declare_upgrade("qj3", "LegacyTest_qj3", &FailQj3);
    std::istringstream again(Fixture("old_spreadsheet_note.part"));
    try {
        PART_load_from_stream(again);
        ADD_FAILURE() << "loaded";
    } catch (const Error::Exception& error) {
        EXPECT_EQ(error.askCode(), PART_ERR_UPGRADE);
        EXPECT_NE(error.askText().find("old_spreadsheet_note"), std::string::npos);
        EXPECT_NE(error.askText().find("LegacyTest_qj3"), std::string::npos);
    }
    // A load that fails in an upgrade must not leave a half-upgraded part behind under its name.
    EXPECT_EQ(PART_find_by_name("old_spreadsheet_note"), NULL_TAG);
    // Withdrawing names the function as well as the upgrade, so `FailQj3` goes and the earlier
    // `RanQj3` takes effect again.
    PART_withdraw_upgrade("LegacyTest_qj3", &FailQj3);
    ran.clear();
    std::istringstream third(Fixture("old_spreadsheet_note.part"));  // written by v15
    PART_load_from_stream(third);
    // The order follows the releases and not the declarations: qj3 was declared first but runs
    // after v16.
    EXPECT_EQ(ran, (std::vector<std::string>{"v16", "qj3"}));
    // The declarations outlive the loads, so both are withdrawn to keep them out of later tests in
    // the same process.
    PART_withdraw_upgrade("LegacyTest_qj3", &RanQj3);
    PART_withdraw_upgrade("LegacyTest_v16", &RanV16);
}

}  // namespace
