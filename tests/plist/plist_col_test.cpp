/*
 * Checks how parts-list columns number their callouts, add up quantities and keep their
 * preferences. The numbering is first tested by itself, turning an index into text and back, and
 * then through a list, where the rows' locks, indices and typed texts shape the sequence. The
 * quantity tests build rows from occurrences with set amounts and ask the quantity column for its
 * text. The remaining tests create columns, change their class and follow settings into the stored
 * preferences. Callout texts depend on order: the sequence has to be initialized after the rows or
 * preferences change and before the texts are read.
 */
#include "plist/plist_fixture.hpp"
#include "table/no/ind/plist_general_col.hpp"
#include "zentrak/error.hpp"

namespace {

using Orvik::PLIST_row;
using Orvik::Table::PartsList::CalloutNumbering;
using Orvik::Table::PartsList::HeldColPrefs;
using Orvik::Table::PartsList::HeldPrefs;

TEST(CalloutNumberingTest, FormatsAndParses) {
    struct Case {
        const char* initial;
        const char* skip;
        long long index;
        const char* shown;
    };
    const Case cases[] = {
        {"1", "", 1, "1"},
        {"1", "", 123, "123"},
        {"ITEM 5", "", 6, "6"},
        {"A", "", 0, "A"},
        {"A", "", 25, "Z"},
        {"A", "", 26, "AA"},
        {"A", "", 701, "ZZ"},
        {"A", "", 702, "AAA"},
        {"a", "", 27, "ab"},
        {"A", "I,O", 8, "J"},
        {"A", "I,O", 24, "AA"},
        {"A", "", -1, "-"},
        {"A", "", 2147483647, "FXSHRXX"},
        {"A", "ABCDEFGHIJKLMNOPQRSTUVWXY", 2, "ZZZ"},    // one letter left: a unary numeral
        {"A", "ABCDEFGHIJKLMNOPQRSTUVWXY", 200, "200"},  // too long to show in letters
    };
    for (const Case& c : cases) {
        const CalloutNumbering numbering = CalloutNumbering::FromPrefs(c.initial, c.skip);
        EXPECT_EQ(numbering.format(c.index), c.shown) << c.initial << " " << c.index;
        // Callout texts are read back from at most five characters.
        if (c.index >= 0 && std::string(c.shown) != std::to_string(c.index) &&
            std::string(c.shown).size() <= 5) {
            // Texts equal to the plain number are left out, which also excludes the 200 shown in
            // place of letters. FXSHRXX is left out because it has seven characters.
            EXPECT_EQ(numbering.parse(c.shown, nullptr), c.index) << c.shown;
        }
    }
    const CalloutNumbering item = CalloutNumbering::FromPrefs("ITEM 5", "");
    EXPECT_EQ(item.prefix, "ITEM ");
    EXPECT_EQ(item.initial_value, 5);
    EXPECT_EQ(CalloutNumbering::FromPrefs("J", "I,O").initial_value, 8);
    // With no letter left to count with, the alphabet is empty, just as it is for an empty initial
    // callout. An empty alphabet thus means there is no letter numbering.
    EXPECT_TRUE(CalloutNumbering::FromPrefs("A", "ABCDEFGHIJKLMNOPQRSTUVWXYZ").alphabet.empty());
    EXPECT_TRUE(CalloutNumbering::FromPrefs("", "").alphabet.empty());
}

// The tests rely on the generic list's column order: callout at 0, name at 1, quantity at 2. They
// use static_cast, which does not check, so another order would give wrong pointers and not a
// clean failure.
class PlistColTest : public PlistTest::PlistFixture {
protected:
    void SetUp() override {
        PlistFixture::SetUp();
        plist = MakeGeneric();
    }
    void SetPrefs(const char* initial, const char* skip) {
        HeldPrefs prefs;
        plist->ask_prefs(&prefs.record);
        // The record owns its texts, so the old one is freed before its pointer is overwritten;
        // otherwise it would leak.
        TEXT_free(prefs.record.initial_callout);
        prefs.record.initial_callout = TEXT_create(initial);
        TEXT_free(prefs.record.letters_to_skip);
        prefs.record.letters_to_skip = TEXT_create(skip);
        plist->set_prefs(&prefs.record);
    }
    PLIST_row* AddRow(bool locked = false, int index = -1, const char* text = nullptr) {
        PLIST_row* row = Orvik::PLIST_rowFactory::object(plist->GetTag(), 8.0);
        row->add_member(Occurrence(root, "P"));
        // The row joins the list before its index and text are set, since the typed text goes into
        // cell 0, the cell of the callout column.
        plist->add_row(-1, row);
        row->set_lock(locked);
        if (index >= 0) row->set_callout_index(index);
        if (text) {
            TEXT_owned_t given(TEXT_create(text));
            row->ask_ith_cell(0)->set_cell_text_dont_notify(given.get());
        }
        return row;
    }
    std::vector<std::string> Callouts() {
        // Indices are handed out here first; the loop only reads what each row got. Leaving this
        // out would show the numbering of an earlier state.
        static_cast<Orvik::PLIST_callout_col*>(plist->ask_ith_col(0))
            ->initialize_callout_sequence();
        std::vector<std::string> shown;
        for (PLIST_row* row : plist->ask_plist_rows()) {
            TEXT_owned_t text(row->ask_ith_cell(0)->ask_cell_text());
            TEXT_owned_t value(plist->ask_first_callout_col()->evaluate_auto_data(row, text.get()));
            shown.push_back(TEXT_convert_to_utf8(value.get()));
        }
        return shown;
    }
    Orvik::PLIST* plist = nullptr;
};

TEST_F(PlistColTest, NumberingAroundLockedAndTypedCallouts) {
    SetPrefs("ITEM 5", "");
    for (int i = 0; i < 3; ++i) AddRow();
    EXPECT_EQ(Callouts(), (std::vector<std::string>{"ITEM 5", "ITEM 6", "ITEM 7"}));

    const std::vector<PLIST_row*> first = plist->ask_plist_rows();
    // remove_rows takes an array of base-class pointers. A vector of PLIST_row pointers is not
    // one, so the pointers are converted one by one.
    const std::vector<Orvik::TABNOT_row*> old(first.begin(), first.end());
    plist->remove_rows(3, old.data());
    SetPrefs("1", "");
    for (int i = 0; i < 10; ++i) AddRow();
    AddRow(true, 10);
    AddRow();
    AddRow(false, -1, "7");
    AddRow();
    // The tenth free row would be 10, but the locked row holds that number, so the free row shows
    // a dash and counting resumes at 11. The typed 7 uses up no number: the row after it gets 12,
    // and 7 may appear twice.
    EXPECT_EQ(Callouts(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9",
                                                    "-", "10", "11", "7", "12"}));
}

TEST_F(PlistColTest, LettersSkipAndStartAtTheirOwnLetter) {
    SetPrefs("J", "I,O");
    AddRow();
    AddRow();
    EXPECT_EQ(Callouts(), (std::vector<std::string>{"J", "K"}));
    // An empty initial callout switches numbering off, so the index set by hand below has to
    // survive the initialization.
    SetPrefs("", "");
    PLIST_row* row = plist->ask_plist_rows().front();
    row->set_callout_index(4);
    static_cast<Orvik::PLIST_callout_col*>(plist->ask_ith_col(0))->initialize_callout_sequence();
    EXPECT_EQ(row->ask_callout_index(), 4);  // numbering off changes nothing
}

TEST_F(PlistColTest, QuantityTexts) {
    struct Member {
        OCC_quantity_kind_t kind;
        long long count;
        double amount;
        const char* unit;
    };
    struct Case {
        std::vector<Member> members;
        const char* shown;
    };
    // Counts are added, but a single as-required member turns the whole row into A/R. A member
    // without a quantity counts as one. Amounts are added and shown with six decimals, 1.25 + 0.5
    // giving 1.750000, while the unit "each" gives a whole number, 2.6 becoming 3.
    const Case cases[] = {
        {{{OCC_QUANTITY_COUNT, 2, 0, ""}, {OCC_QUANTITY_COUNT, 3, 0, ""}}, "5"},
        {{{OCC_QUANTITY_COUNT, 2, 0, ""}, {OCC_QUANTITY_AS_REQUIRED, 0, 0, ""}}, "A/R"},
        {{{OCC_QUANTITY_NONE, 0, 0, ""}, {OCC_QUANTITY_NONE, 0, 0, ""}}, "2"},
        {{{OCC_QUANTITY_AMOUNT, 0, 1.25, "m"}, {OCC_QUANTITY_AMOUNT, 0, 0.5, "m"}}, "1.750000"},
        {{{OCC_QUANTITY_AMOUNT, 0, 2.6, "each"}}, "3"},
    };
    for (const Case& c : cases) {
        PLIST_row* row = Orvik::PLIST_rowFactory::object(plist->GetTag(), 8.0);
        for (const Member& m : c.members) {
            const Tag occ = Occurrence(root, "Q");
            OCC_set_quantity_for_test(occ, {m.kind, m.count, m.amount, m.unit});
            row->add_member(occ);
        }
        plist->add_row(-1, row);
        auto* qty = static_cast<Orvik::PLIST_qty_col*>(plist->ask_ith_col(2));
        EXPECT_EQ(qty->ask_quantity_text(row), c.shown);
    }
}

TEST_F(PlistColTest, HugeCountsAreAClearError) {
    PLIST_row* row = Orvik::PLIST_rowFactory::object(plist->GetTag(), 8.0);
    for (int i = 0; i < 2; ++i) {
        const Tag occ = Occurrence(root, "Q");
        // Each count is 15 below the largest 64-bit signed value, so it is valid alone, but the
        // sum of two overflows. The column has to throw and not show a wrapped number.
        OCC_set_quantity_for_test(occ, {OCC_QUANTITY_COUNT, 0x7FFFFFFFFFFFFFF0LL, 0, ""});
        row->add_member(occ);
    }
    plist->add_row(-1, row);
    EXPECT_THROW(static_cast<Orvik::PLIST_qty_col*>(plist->ask_ith_col(2))->ask_quantity_text(row),
                 Orvik::Error::Exception);
}

TEST_F(PlistColTest, ParentOccurrenceCountsBelowItAndMarksItself) {
    const Tag sub = Occurrence(root, "SUB");
    const Tag inside = Occurrence(sub, "Q");
    const Tag outside = Occurrence(root, "Q");
    auto* qty = static_cast<Orvik::PLIST_qty_col*>(plist->ask_ith_col(2));
    // With a parent set, only members below it count, so the row with one occurrence inside and
    // one outside gives 1.
    qty->set_parent_occ(sub);
    PLIST_row* row = Orvik::PLIST_rowFactory::object(plist->GetTag(), 8.0);
    row->add_member(inside);
    row->add_member(outside);
    plist->add_row(-1, row);
    EXPECT_EQ(qty->ask_quantity_text(row), "1");
    TEXT_owned_t given(TEXT_create("5"));
    TEXT_owned_t plain(qty->override_cell_text(given.get(), row));
    EXPECT_EQ(TEXT_convert_to_utf8(plain.get()), "5");
    // Once the parent occurrence is itself a member of the row, the given text is replaced by the
    // mark X.
    row->add_member(sub);
    TEXT_owned_t marked(qty->override_cell_text(given.get(), row));
    EXPECT_EQ(TEXT_convert_to_utf8(marked.get()), "X");
}

TEST_F(PlistColTest, CreationClassChangeAndPreferences) {
    HeldColPrefs prefs;
    prefs.record.is_key_field = true;
    prefs.record.default_text = TEXT_create("$~Q");
    // The class id of a row is no column class, so creation is refused.
    EXPECT_THROW(
        Orvik::PLIST_col_create(Orvik::PLIST_rowClassId, plist->GetTag(), &prefs.record, 5.0),
        Orvik::Error::Exception);
    Orvik::PLIST_col* general = Orvik::PLIST_col_create(Orvik::PLIST_general_colClassId,
                                                        plist->GetTag(), &prefs.record, 5.0);
    plist->add_col(-1, general);
    EXPECT_TRUE(general->is_key_column());
    // A change of class builds a new column and puts it at the old one's index, 3, with the width
    // carried over. The old object is only logged for deletion, so its tag can still be read
    // below; callers must go on with the returned pointer.
    Orvik::PLIST_col* qty = Orvik::PLIST_col_change_class(general, Orvik::PLIST_qty_colClassId);
    EXPECT_NE(qty, general);
    EXPECT_EQ(plist->ask_ith_col(3), qty);
    EXPECT_FALSE(qty->is_key_column());  // a quantity column is never key
    EXPECT_EQ(Orvik::PLIST_col_change_class(qty, Orvik::PLIST_qty_colClassId), qty);
    EXPECT_DOUBLE_EQ(qty->ask_width(), 5.0);
    EXPECT_TRUE(UPDATE_is_object_logged_for_delete(general->GetTag()));

    HeldColPrefs none;
    none.record.default_text = TEXT_create("");
    Orvik::PLIST_col* bare =
        Orvik::PLIST_general_colFactory::object(plist->GetTag(), &none.record, 5.0);
    // A column without default text counts as manual even with no rows. One with default text
    // becomes manual only when a cell is typed by hand; adding an empty row is not enough.
    EXPECT_TRUE(bare->HasManualText());
    auto* name = static_cast<Orvik::PLIST_col*>(plist->ask_ith_col(1));
    EXPECT_FALSE(name->HasManualText());
    PLIST_row* row = Orvik::PLIST_rowFactory::object(plist->GetTag(), 8.0);
    plist->add_row(-1, row);
    EXPECT_FALSE(name->HasManualText());
    TEXT_owned_t typed(TEXT_create("by hand"));
    row->ask_ith_cell(1)->set_cell_text_dont_notify(typed.get());
    EXPECT_TRUE(name->HasManualText());
}

TEST_F(PlistColTest, DisplaySettersReachTheCellPreferences) {
    auto* col = static_cast<Orvik::PLIST_col*>(plist->ask_ith_col(1));
    col->set_color(7);
    col->set_line_width(2);
    HeldColPrefs prefs;
    col->ask_prefs(&prefs.record);
    EXPECT_EQ(prefs.record.cell_prefs.text_color, 7);
    // Index 0 of a line's triple holds the color and index 2 the width. The width also sets the
    // text density checked last.
    EXPECT_EQ(prefs.record.cell_prefs.right_line_cfw[0], 7);
    EXPECT_EQ(prefs.record.cell_prefs.bottom_line_cfw[2], 2);
    EXPECT_EQ(prefs.record.cell_prefs.text_density, 2);
}

TEST_F(PlistColTest, ValidityFindsAKeyQuantityColumn) {
    auto* qty = static_cast<Orvik::PLIST_qty_col*>(plist->ask_ith_col(2));
    // The flag is stored directly to get a state that the change of class above does not leave
    // behind.
    qty->store_is_key_field(true);
    qty->check_validity();
    bool found = false;
    // Other messages may have been recorded too, so the test looks for this one text among them
    // and not for an exact count.
    for (const auto& message : Orvik::Host::Recorded().checkMessages)
        found |= message.text == "Quantity columns cannot be key column.";
    EXPECT_TRUE(found);
}

}  // namespace
