// Parts-list cells around hand edits and drawing: the two edit guards, texts prepared for
// editing, the suggested candidates, the update notice, and brackets round hand-typed text.
#include <string>
#include <vector>

#include "orlith/display.hpp"
#include "orlith/plist_notice.hpp"
#include "oskaline/message.hpp"
#include "plist_fixture.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/error.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/tag_set.hpp"

namespace {

using namespace Orvik;
using PlistTest::EvalText;

// The shared list has one row for the two bolts and one for the nut. Tests reach a cell through
// RowOf and CellOf, by member and by kind of column, so they do not depend on the order of rows or
// columns.
class PlistCellEditTest : public PlistTest::PlistFixture {
protected:
    void SetUp() override {
        PlistFixture::SetUp();
        bolt = Occurrence(root, "BOLT");
        Occurrence(root, "BOLT");  // two of them: one row with two members
        nut = Occurrence(root, "NUT");
        plist = MakeGeneric();
        Rebuild(plist);
    }
    // Rows of another class are skipped by the cast, and a member found in no row gives null.
    PLIST_row* RowOf(Tag member) {
        for (int i = 0; i < plist->ask_nm_rows(); ++i) {
            auto* row = dynamic_cast<PLIST_row*>(plist->ask_ith_row(i));
            if (row && row->contains_member(member)) return row;
        }
        return nullptr;
    }
    // The second parameter is written as a function but is adjusted to a function pointer, which
    // is why the static tests below can be passed by name. A nonzero result selects the first
    // matching cell.
    PLIST_cell* CellOf(PLIST_row* row, int columnClassTest(const TABNOT_col*)) {
        for (int j = 0; j < row->ask_nm_cells(); ++j) {
            if (columnClassTest(row->ask_ith_cell(j)->ask_col()))
                return dynamic_cast<PLIST_cell*>(row->ask_ith_cell(j));
        }
        return nullptr;
    }
    static int IsQuantity(const TABNOT_col* col) {
        return dynamic_cast<const PLIST_qty_col*>(col) != nullptr;
    }
    // The column is known by its default string, so a change to that text in the generic list
    // makes CellOf return null here.
    static int IsName(const TABNOT_col* col) {
        const auto* c = dynamic_cast<const PLIST_col*>(col);
        return c && c->ask_default_string() == "<W$=@$PART_NAME>";
    }
    Tag bolt = NULL_TAG, nut = NULL_TAG;
    PLIST* plist = nullptr;
};

TEST_F(PlistCellEditTest, EditGuardsAskOnlyForRowsWithMembersAndGoOnOnlyForMinus2) {
    // This row gets no members, so the quantity guard has nothing to warn about and lets the edit
    // go on without a prompt.
    PLIST_row* manual = PLIST_rowFactory::object(plist->GetTag(), 8.0);
    manual->SetManual(true);
    plist->add_row(-1, manual);
    struct Case {
        const char* name;
        PLIST_cell* cell;
        bool quantityGuard;
        int answer;
        bool goesOn;
        const char* text;  // the prompt's first words; null: no prompt
    };
    // -2 answers OK and -3 answers Cancel. The cases without a prompt are given -3 on purpose: if
    // the guard did ask, it would get a Cancel and the expected true would fail.
    const Case cases[] = {
        {"quantity, one member, OK", CellOf(RowOf(nut), IsQuantity), true, -2, true,
         "Warning: The quantity edit"},
        {"quantity, two members, Cancel", CellOf(RowOf(bolt), IsQuantity), true, -3, false,
         "Warning: Manually editing a cell in a quantity column where the row references "
         "multiple \nmembers"},
        {"quantity of a manual row", CellOf(manual, IsQuantity), true, -3, true, nullptr},
        {"attribute, Cancel", CellOf(RowOf(nut), IsName), false, -3, false,
         "Warning: The attribute edit"},
        {"attribute, OK", CellOf(RowOf(nut), IsName), false, -2, true,
         "Warning: The attribute edit"},
        {"attribute guard on a quantity cell", CellOf(RowOf(nut), IsQuantity), false, -3, true,
         nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.cell) << c.name;
        MT_set_user_controlled_answer_for_test(c.answer);
        // The message log keeps growing over the cases, so each case compares with the length just
        // before its own call.
        const std::size_t before = MT_user_controlled_messages_for_test().size();
        const bool goesOn = c.quantityGuard
                                ? Table::PartsList::PlistHandleManualPlistQuantities(c.cell)
                                : Table::PartsList::PlistEditCellsReferencingAttributes(c.cell);
        EXPECT_EQ(goesOn, c.goesOn) << c.name;
        const auto& calls = MT_user_controlled_messages_for_test();
        if (!c.text) {
            EXPECT_EQ(calls.size(), before) << c.name;
            continue;
        }
        ASSERT_EQ(calls.size(), before + 1) << c.name;
        // With a start position of 0, rfind can match only at the beginning, so this is a
        // starts-with test.
        EXPECT_EQ(calls.back().text.rfind(c.text, 0), 0u) << c.name;
        EXPECT_EQ(calls.back().key, c.quantityGuard ? "Drafting PartsList Quantity Edit"
                                                    : "Drafting PartsList Attribute Edit");
        EXPECT_TRUE(calls.back().cancel_button);
    }
}

TEST_F(PlistCellEditTest, PreprocessedTexts) {
    struct Case {
        const char* given;
        const char* expected;
    };
    // A reference with $= as its object is cut out along with the $~ codes, so the first case
    // keeps only the space between them. A reference to a named object stays whole if it is
    // closed; an unclosed one is cut from its opening bracket to the end.
    const Case cases[] = {
        {"<W$=@$PART_NAME> $~C", " "},
        {"A$~Q", "A"},
        {"x$~c$~q", "x"},
        {"<Wpart@MATERIAL>!", "<Wpart@MATERIAL>!"},
        {"ab<W$=@X", "ab"},
        {"ab<Wopen", "ab"},
    };
    std::vector<TEXT_s*> texts;
    for (const Case& c : cases) texts.push_back(TEXT_create(c.given));
    // The results are read from the same array, so the texts to compare and free are those it
    // holds after the call.
    PLIST_preprocess_text(texts.data(), static_cast<int>(texts.size()), nullptr);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(TEXT_convert_to_utf8(texts[i]), cases[i].expected) << cases[i].given;
        TEXT_free(texts[i]);
    }
    // With a cell, the column's automatic text for the cell's row.
    PLIST_cell* cell = CellOf(RowOf(nut), IsName);
    // The same reference that was dropped without a cell is now resolved: $= becomes the part of
    // the cell's row, NUT.
    TEXT_s* text = TEXT_create("<W$=@$PART_NAME>");
    PLIST_preprocess_text(&text, 1, cell);
    EXPECT_EQ(TEXT_convert_to_utf8(text), "<WNUT@$PART_NAME>");
    TEXT_free(text);
}

TEST_F(PlistCellEditTest, SuggestedCandidatesTakeTheirOwnListAndRefuseNegativeCounts) {
    const Tag tags[2] = {bolt, nut};
    Table::PartsList::SetSuggestedCandidates(2, tags);
    int count = 0;
    const Tag* list = nullptr;
    Table::PartsList::GetSuggestedCandidates(&count, &list);
    // Here source and store are the same memory. Emptying the store before copying from the
    // argument would lose both tags.
    Table::PartsList::SetSuggestedCandidates(count, list);  // the list itself, given back
    Table::PartsList::GetSuggestedCandidates(&count, &list);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0], bolt);
    EXPECT_EQ(list[1], nut);
    EXPECT_THROW(Table::PartsList::SetSuggestedCandidates(-1, tags), Error::Exception);
    EXPECT_THROW(Table::PartsList::SetSuggestedCandidates(1, nullptr), Error::Exception);
    // A refused call must leave the earlier list in place. Null is accepted only together with a
    // count of 0, which clears the list as shown next.
    Table::PartsList::GetSuggestedCandidates(&count, &list);
    EXPECT_EQ(count, 2);
    Table::PartsList::SetSuggestedCandidates(0, nullptr);
    Table::PartsList::GetSuggestedCandidates(&count, &list);
    EXPECT_EQ(count, 0);
}

TEST_F(PlistCellEditTest, UpdateWithdrawsItsNoticeAlsoWhenTheCellUpdateFails) {
    PLIST_cell* cell = CellOf(RowOf(nut), IsName);
    EXPECT_TRUE(cell->GetUseRMRecords());
    EXPECT_TRUE(cell->notify_on_update(0x40000 | 1));
    EXPECT_FALSE(cell->notify_on_update(0x20000));
    // Faults are numbered by call, so the count so far plus one makes the very next attribute
    // write fail, whatever SetUp has already used.
    Host::InjectFault(Host::Service::AttributeSet,
                      Host::CallCount(Host::Service::AttributeSet) + 1);
    EXPECT_THROW(cell->update(), Error::Exception);
    Host::InjectFault(Host::Service::AttributeSet, 0);
    // The exception leaves update() early, so the notice has to be withdrawn on that path too;
    // otherwise the program would go on believing an update is running.
    EXPECT_FALSE(PLIST__ask_in_plist_update());
}

TEST_F(PlistCellEditTest, HandTypedTextIsBracketedWhenTheListHighlightsIt) {
    Table::PartsList::HeldPrefs prefs;
    plist->ask_prefs(&prefs.record);
    prefs.record.highlight_manual_text = true;
    plist->set_prefs(&prefs.record);
    PLIST_cell* cell = CellOf(RowOf(nut), IsName);
    const int cfw[3] = {1, 1, 1};
    // Draws the cell once and counts the new primitives of one kind. The recorder keeps those of
    // earlier draws, hence the start at the old size.
    const auto drawnOf = [&](ANN_DISP_kind kind) {
        const std::size_t before = ANN_DISP_recorded_for_test().size();
        bool drawn = false;
        cell->display(nullptr, TRIVEX_identity_matrix(), TRIVEX_identity_matrix(), cfw, &drawn, 0);
        int n = 0;
        const auto& all = ANN_DISP_recorded_for_test();
        for (std::size_t i = before; i < all.size(); ++i) n += all[i].kind == kind;
        return n;
    };
    const auto lines = [&] { return drawnOf(ANN_DISP_kind::Line); };
    // The cell's lines before any text is typed serve as the base, so the check below measures the
    // brackets alone: 2 brackets of 3 segments make 6.
    const int plain = lines();
    const TEXT_owned_t typed(TEXT_create("by hand"));
    cell->set_cell_text_dont_notify(typed.get());
    EXPECT_EQ(lines(), plain + 6) << "three segments each side";
    EXPECT_GT(drawnOf(ANN_DISP_kind::Text), 0);
    // The cell is blanked before its row because the two differ: a blanked cell still has borders,
    // while a blanked row leaves no lines at all.
    cell->blank();
    EXPECT_EQ(drawnOf(ANN_DISP_kind::Text), 0) << "a blanked cell draws its borders only";
    RowOf(nut)->blank();
    EXPECT_EQ(lines(), 0) << "a cell of a blanked row draws nothing";
}

TEST_F(PlistCellEditTest, ObjectValueTokensTakeTheReferenceNameOfWhatTheyName) {
    PLIST_cell* cell = CellOf(RowOf(bolt), IsName);
    ASSERT_NE(cell, nullptr);
    struct Case {
        const char* text;
        const char* token;
        const char* object;
    };
    const Case cases[] = {
        {"<Wbolt@DESC>", "<WBOLT@DESC>", "BOLT"},        // the row's member, named in other case
        {"<W$=@DESC>", "<W$=@DESC>", "$="},              // left for the column to resolve
        {"<Wwasher@DESC>", "<Wwasher@DESC>", "washer"},  // names nothing: as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A throwaway object marks the current place in the run of tags, and a second one after
        // the parse closes it. With one token object in between, the tags are before, before + 1
        // and before + 2, so the difference is 2.
        const Tag before = OM::TagSetFactory::object(NULL_TAG)->GetTag();
        const TEXT_owned_t text(TEXT_create(c.text));
        const TC_PARSE_data_p data = cell->CreateParseData(text.get());
        const Tag after = OM::TagSetFactory::object(NULL_TAG)->GetTag();
        const int at = TC_PARSE_find_next_token(data.get(), TC_TOKEN_ATTRIBUTE, 0);
        ASSERT_GE(at, 0);
        const TC_PARSE_token_t& token = *data->tokens[static_cast<std::size_t>(at)];
        EXPECT_EQ(token.text, c.token);
        EXPECT_EQ(token.object_name, c.object);
        // One token object was made for the reference and is gone with its work done.
        EXPECT_EQ(after - before, 2u);
        // The tag between the two markers belonged to the token object; a null pointer shows that
        // it no longer exists.
        EXPECT_EQ(TAG_ask_pointer_of_tag(before + 1), nullptr);
    }
    // Plain text makes no token object.
    const Tag before = OM::TagSetFactory::object(NULL_TAG)->GetTag();
    const TEXT_owned_t plain(TEXT_create("M8 BOLT"));
    EXPECT_EQ(
        TC_PARSE_find_next_token(cell->CreateParseData(plain.get()).get(), TC_TOKEN_ATTRIBUTE, 0),
        -1);
    // A difference of 1 means the two markers got neighbouring tags, so nothing was created
    // between them.
    EXPECT_EQ(OM::TagSetFactory::object(NULL_TAG)->GetTag() - before, 1u);
}

}  // namespace
