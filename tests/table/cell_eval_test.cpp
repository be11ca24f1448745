// Cell evaluation: formulas through the expression service, references resolved by table
// version, the temporary state of a second resolution, attribute formats, and the comparisons.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <string_view>

#include "host_fixture.hpp"
#include "hostrel/expression.hpp"
#include "hostrel/part.hpp"
#include "hostrel/user_attributes.hpp"
#include "orlith/decimal_point.hpp"
#include "orlith/pmtext_resolve.hpp"
#include "table/no/ind/tabnot_cell_format.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_table_services.hpp"
#include "table/rowcol_grid.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

using namespace Orvik;

namespace {

// Follows a cell's text from its raw form to what is shown, stored and compared: references are
// resolved, formulas go through a temporary expression, the result is formatted and affixes are
// put around it. The fixture makes a millimetre part and one cell, and its helpers set raw text
// and define the expressions and attributes that the text refers to. Much of the checking concerns
// shared state that must come back even when evaluation raises, such as temporary expressions, the
// part's transient mark and callback listeners. Texts are owned by hand, and the number alive must
// be back at its starting value when a test ends.
struct TextFree {
    void operator()(TEXT_s* text) const { TEXT_free(text); }
};
using OwnedText = std::unique_ptr<TEXT_s, TextFree>;

// Takes ownership and frees the text after converting it, so a returned text can be passed
// straight in. Do not pass one that an OwnedText still holds, or it is freed twice.
std::string Utf8(TEXT_s* text) {
    const OwnedText owned(text);
    return TEXT_convert_to_utf8(owned.get());
}

// Must differ from 0, because giving 0 to the value query hook switches the raising off.
constexpr int kRaised = 919191;

class CellEvalTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        TABNOT_init_module();
        // Counted after the module is set up, so that texts it may keep for the session are not
        // taken for leaks.
        liveTexts = TEXT_ask_nm_live_texts();
        part = PART_create_part("eval", PART_UNITS_MM);
        // Must come before MakeCell, which puts the cell into the current work part.
        CONTEXT_set_work_part(part);
        cell = MakeCell();
    }
    void TearDown() override {
        // Compared before the base class takes the session down. The test body has returned by
        // now, so its OwnedText locals have already been freed.
        EXPECT_EQ(TEXT_ask_nm_live_texts(), liveTexts) << "texts leaked";
        HostTest::TearDown();
    }
    // Uses the work part and not the `part` member; the two differ if a test changes only one of
    // them. The default preferences hold memory of their own and are released once the cell is
    // made.
    TABNOT_cell* MakeCell() {
        TABNOT_cell_prefs_t prefs{};
        TABNOT_cell_ask_default_prefs(&prefs);
        TABNOT_cell* made = TABNOT_cellFactory::object(CONTEXT_ask_work_part(), 61, &prefs);
        TABNOT_cell_free_prefs(&prefs);
        return made;
    }
    // Changes only the raw text. The eval string stays as it was until init_eval_string runs,
    // which the tests of kept eval strings rely on.
    static void SetText(TABNOT_cell* target, const char* text) {
        const OwnedText owned(TEXT_create(text));
        target->set_cell_text_dont_notify(owned.get());
    }
    // A failing ASSERT leaves only this helper, not the test that called it, so the test goes on
    // with the failure recorded.
    void Define(const char* definition) {
        ASSERT_EQ(EXP_create_system_exp(part, definition, nullptr), EXP_OK) << definition;
    }
    // The new text is handed over to evaluate_formula and has no other owner here. The leak count
    // therefore also covers the input, including when evaluation throws.
    std::string Evaluate(const char* text) {
        return Utf8(cell->evaluate_formula(TEXT_create(text)));
    }
    // Two names are looked up because evaluation has to move on to another name when a user's
    // expression already has the first.
    bool TemporaryExpressionLeft() const {
        return EXP_ask_exp_tag_of_var(part, "TABNOT_TEMP_EXP") != NULL_TAG ||
               EXP_ask_exp_tag_of_var(part, "TABNOT_TEMP_EXP_1") != NULL_TAG;
    }
    // The default value type carries text, so only the overload for numbers has to set one.
    void SetPartAttribute(const char* title, const char* text) {
        ES_attribute_value_t value;
        value.text = text;
        ES_add_attribute(part, title, value);
    }
    void SetPartAttribute(const char* title, double number) {
        ES_attribute_value_t value;
        value.type = ES_ATTR_TYPE_NUMBER;
        value.number = number;
        ES_add_attribute(part, title, value);
    }

    std::size_t liveTexts = 0;
    // The helpers for expressions and attributes work on this part. A test that builds a grid must
    // point it at the grid's part first.
    Tag part = NULL_TAG;
    TABNOT_cell* cell = nullptr;
};

// ---- Formulas ----------------------------------------------------------------------------------

TEST_F(CellEvalTest, FormulasEvaluateThroughATemporaryExpressionThatNeverStays) {
    Define("d1=2.5");
    struct Case {
        const char* text;
        const char* suffix;
        const char* expected;
    };
    // There are three outcomes. A value is written with six decimals; blank text or an expression
    // that cannot be made gives "0.0"; and an expression without a value, or text with refused
    // characters, comes back as it was. In that last case the suffix is part of what comes back,
    // as "1" with "\r" shows.
    const Case cases[] = {
        {"", "", "0.0"},
        {"   ", "+1", "0.0"},  // blank before the suffix
        {"1+2", "", "3.000000"},
        {"d1*2", "", "5.000000"},
        {"2", "+1", "3.000000"},
        // the suffix is text, never a format: "%f" reads nothing and the formula does not parse
        {"2", "+%f", "0.0"},
        {"%s%s%n", "", "0.0"},
        {"1+", "", "0.0"},      // the expression cannot be made
        {"1;d2=3", "", "0.0"},  // not one expression
        {"2=3", "", "0.0"},
        {"nowhere*2", "", "nowhere*2"},  // made, but has no value
        {"1/0", "", "1/0"},
        {"1\n+2", "", "1\n+2"},  // control characters are refused
        {"1", "\r", "1\r"},
        {"\xC3\xA9", "", "\xC3\xA9"},  // not ASCII
    };
    cell->store_is_a_formula(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" + \"" << c.suffix << '"');
        // The suffix is joined to the text before evaluation, so "2" with "+1" is evaluated as 2+1
        // and gives 3.000000.
        cell->store_formula_suffix(c.suffix);
        EXPECT_EQ(Evaluate(c.text), c.expected);
        EXPECT_FALSE(TemporaryExpressionLeft());
        // Passed on unchecked, "1;d2=3" could define d2 as a second expression beside the
        // temporary one.
        EXPECT_EQ(EXP_ask_exp_tag_of_var(part, "d2"), NULL_TAG);
    }
}

TEST_F(CellEvalTest, AnythingButAFormulaCellKeepsItsText) {
    // The cell is not marked as a formula, so the sum is not worked out and no expression is made.
    EXPECT_EQ(Evaluate("1+2"), "1+2");
    EXPECT_FALSE(TemporaryExpressionLeft());
}

TEST_F(CellEvalTest, ARaisingValueQueryLeavesNoTemporaryExpression) {
    cell->store_is_a_formula(true);
    // The value is asked for while the temporary expression exists, so its removal has to happen
    // on the way out of the exception too.
    EXP_raise_on_value_query_for_test(kRaised);
    EXPECT_THROW(Evaluate("1+2"), Error::Exception);
    EXPECT_FALSE(TemporaryExpressionLeft());
}

TEST_F(CellEvalTest, AUsersExpressionOfTheTemporaryNameIsLeftAlone) {
    Define("TABNOT_TEMP_EXP=5");
    const Tag users = EXP_ask_exp_tag_of_var(part, "TABNOT_TEMP_EXP");
    cell->store_is_a_formula(true);
    // The formula reads the user's 5 and gives 10, which works only if the cell's own expression
    // takes a different name. Afterwards the user's expression must have the same tag and value,
    // and the second name must be gone.
    EXPECT_EQ(Evaluate("TABNOT_TEMP_EXP*2"), "10.000000");
    EXPECT_EQ(EXP_ask_exp_tag_of_var(part, "TABNOT_TEMP_EXP"), users);
    EXPECT_EQ(EXP_ask_exp_tag_of_var(part, "TABNOT_TEMP_EXP_1"), NULL_TAG);
    double value = 0;
    EXPECT_EQ(EXP_zvq_ask_value_of_exp(users, 1, &value), EXP_OK);
    EXPECT_EQ(value, 5.0);
}

// ---- The chain ---------------------------------------------------------------------------------

TEST_F(CellEvalTest, FormattedTextResolvesEvaluatesFormatsAndWraps) {
    Define("d1=2.5");
    cell->store_format(TABNOT_FORMAT_FIXED);
    cell->store_precision(2);
    const OwnedText prefix(TEXT_create("L="));
    const OwnedText suffix(TEXT_create(" mm"));
    cell->set_prefix(prefix.get());
    cell->set_suffix(suffix.get());
    // The reference becomes 2.5 and is formatted to 2.50, while the codes around it stay in place.
    // Passing true adds prefix and suffix outside those codes; false leaves them off.
    SetText(cell, "<F2><X@d1><F1>");
    EXPECT_EQ(Utf8(cell->ask_formatted_text(true)), "L=<F2>2.50<F1> mm");
    EXPECT_EQ(Utf8(cell->ask_formatted_text(false)), "<F2>2.50<F1>");
    // References are replaced before the formula is evaluated: 2.5*4 gives 10, which is then
    // formatted as 10.00.
    SetText(cell, "<X1.1@d1>*4");
    cell->store_is_a_formula(true);
    EXPECT_EQ(Utf8(cell->ask_formatted_text(false)), "10.00");
    // The cell is still a formula, so blank text evaluates to "0.0" and is shown with the two
    // decimals of the format.
    SetText(cell, "   ");
    EXPECT_EQ(Utf8(cell->ask_formatted_text(false)), "0.00");
    // The decimal sign is applied each time the text is formatted, so the unchanged cell shows the
    // comma at once.
    ANN_GBL_set_decimal_point_char_for_test(ANN_GBL_DECIMAL_POINT_COMMA);
    EXPECT_EQ(Utf8(cell->ask_formatted_text(false)), "0,00");
}

TEST_F(CellEvalTest, ReferencesAFirstResolutionProducesAreResolvedFromTableVersion32) {
    RowColTest::Grid grid = RowColTest::BuildGrid({1.0}, {2.0});
    // Define and SetPartAttribute use this member, and the references of the grid's cell are
    // looked up in the grid's part.
    part = grid.part;
    Define("d1=4");
    // The attribute's text is itself a reference. A first resolution of <W@REF> gives "<X@d1>",
    // and only a second one gives 4, shown as 4.0.
    SetPartAttribute("REF", "<X@d1>");
    TABNOT_cell* inTable = grid.cell(0, 0);
    inTable->store_format(TABNOT_FORMAT_FIXED);
    inTable->store_precision(1);
    SetText(inTable, "<W@REF>");
    struct Case {
        int version;
        const char* expected;
    };
    // A negative version counts by its size: -61 resolves twice like 61 although it is less than
    // 32. The version query still returns it with its sign.
    for (const Case c : {Case{31, "<X@d1>"}, Case{32, "4.0"}, Case{61, "4.0"}, Case{-61, "4.0"}}) {
        SCOPED_TRACE(c.version);
        grid.section->set_algorithm_version(c.version);
        EXPECT_EQ(Table::Note::TabnotGetAlgorithmVersion(grid.table), c.version);
        EXPECT_EQ(Utf8(inTable->ask_formatted_text(false)), c.expected);
    }
    // without a table the cell counts as version 31
    TABNOT_cell* loose = MakeCell();
    SetText(loose, "<W@REF>");
    EXPECT_EQ(Utf8(loose->ask_formatted_text(false)), "<X@d1>");
    // With no table at all the query answers -1, not the 31 that a cell without a table is treated
    // as.
    EXPECT_EQ(Table::Note::TabnotGetAlgorithmVersion(nullptr), -1);
}

TEST_F(CellEvalTest, TheOtherProductsVersionFormatsAsItsBase) {
    struct Case {
        int format, precision;
        const char* text;
        const char* expected;
    };
    // At these versions a "-" after the first digit makes the text no number, so "12-3" is shown
    // unchanged, while a leading one is a sign and "-12" becomes -12.0. The hidden format shows
    // nothing, for text and numbers alike.
    const Case cases[] = {
        {TABNOT_FORMAT_FIXED, 1, "12-3", "12-3"}, {TABNOT_FORMAT_FIXED, 1, "-12", "-12.0"},
        {TABNOT_FORMAT_FIXED, 2, "12", "12.00"},  {TABNOT_FORMAT_HIDDEN, 0, "abc", ""},
        {TABNOT_FORMAT_HIDDEN, 0, "7", ""},
    };
    for (const int version : {61, -61}) {
        cell->SetAlgorithmVersion(version);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "version " << version << " format " << c.format
                                            << " \"" << c.text << '"');
            cell->store_format(static_cast<std::int16_t>(c.format));
            cell->store_precision(static_cast<std::uint8_t>(c.precision));
            SetText(cell, c.text);
            EXPECT_EQ(Utf8(cell->ask_formatted_text(false)), c.expected);
        }
    }
    // Below 61 a "-" inside the digits still reads as a number.
    cell->SetAlgorithmVersion(60);
    cell->store_format(TABNOT_FORMAT_FIXED);
    cell->store_precision(1);
    SetText(cell, "12-3");
    // The digits before the inner "-" are read as 12 and the rest is dropped.
    EXPECT_EQ(Utf8(cell->ask_formatted_text(false)), "12.0");
}

// Stored evaluation strings rely on this reckoning: every fourth year after 1900 a leap year,
// 2100 too, and times that run past the day's end or below its start as written.
TEST_F(CellEvalTest, DateAndTimeReckoningThroughTheCell) {
    struct Case {
        int format;
        const char* text;
        const char* expected;
    };
    // Day 73110 falls on a 29 February that the Gregorian calendar does not have. It skips 60 such
    // days in the century years from 2100 to 9900, so 9999-12-31 lies 60 days later here. As
    // times, 0.999999 of a day is 86399.91 seconds, rounded to 24:00:00 without wrapping to zero,
    // and -0.25 is -21600 seconds, shown as -21599 with the sign on each part.
    const Case cases[] = {
        {TABNOT_FORMAT_DATE_Y4MD, "73109", "2100-02-28"},
        {TABNOT_FORMAT_DATE_Y4MD, "73110", "2100-02-29"},
        {TABNOT_FORMAT_DATE_Y4MD, "2958525", "9999-12-31"},
        {TABNOT_FORMAT_DATE_Y4MD, "36526", "2000-01-01"},
        {TABNOT_FORMAT_TIME_HMS, "0.999999", "24:00:00"},
        {TABNOT_FORMAT_TIME_HMS, "-0.25", "-5:-59:-59"},
    };
    for (const int version : {61, -61}) {
        cell->SetAlgorithmVersion(version);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << version << " " << c.text);
            cell->store_format(static_cast<std::int16_t>(c.format));
            SetText(cell, c.text);
            EXPECT_EQ(Utf8(cell->ask_formatted_text(false)), c.expected);
        }
    }
}

TEST_F(CellEvalTest, SecondResolutionGivesBackNameTransientMarkAndTemporaryText) {
    Define("d1=4");
    cell->ReplaceName("C1");
    const Tag cellTag = cell->GetTag();
    const Tag before = EXP_ask_exp_tag_of_var(part, "d1");
    // The mark must go back to what it was before the call, not simply be cleared, so both
    // starting states are tried.
    for (const bool alreadyTransient : {false, true}) {
        SCOPED_TRACE(alreadyTransient);
        if (alreadyTransient) PART_set_transient_mod(part);
        // Format "0.2" writes 4 as 4.00. The attribute that does not exist leaves its reference
        // standing in the text instead of failing the whole string.
        EXPECT_EQ(std::string(cell->EvaluateString("0.2", "<X@d1>/<W@NONE>").utf8_str()),
                  "4.00/<W@NONE>");
        EXP_raise_on_value_query_for_test(kRaised);
        // Raising inside the second resolution tests the restoring on the exception path; the
        // checks below cover both calls at once.
        EXPECT_THROW(cell->EvaluateString("0.2", "<X@d1>"), Error::Exception);
        // Switched off here, or the next round's first evaluation would raise too.
        EXP_raise_on_value_query_for_test(0);
        EXPECT_EQ(cell->GetName(), "C1");
        // The lookup by name must lead to this cell again, not only the name read from the cell.
        EXPECT_EQ(cell->GetNamedObject("C1"), cellTag);
        EXPECT_EQ(PART_ask_transient_mod(part), alreadyTransient);
    }
    // The same tag shows that d1 was neither deleted nor made anew along the way.
    EXPECT_EQ(EXP_ask_exp_tag_of_var(part, "d1"), before);
    // the default format of an empty one
    EXPECT_EQ(std::string(cell->EvaluateString("", "<X@d1>").utf8_str()), "4.0000000000");
}

// ---- Attribute formats and the eval string -----------------------------------------------------

// Lets the check of the references pass (the first call), then raises inside the evaluation.
int RaiseOnSecondCall(int, void*, void* calls) {
    if (++*static_cast<int*>(calls) == 2) GM_RAISE(kRaised, "listener raised");
    return 0;
}

TEST_F(CellEvalTest, EvalStringWritesAttributeNumbersWithPercentF) {
    SetPartAttribute("LEN", 2.5);
    SetText(cell, "<W@LEN>");
    // The formatted text writes the number with 15 decimals. While init_eval_string runs, the
    // cell's listener supplies "%f" instead, which gives the six decimals below.
    EXPECT_EQ(Utf8(cell->ask_formatted_text(true)), "2.500000000000000");
    cell->init_eval_string();
    EXPECT_EQ(Utf8(cell->ask_eval_string()), "2.500000");
    // references that do not resolve keep the eval string as it was
    SetText(cell, "<W@MISSING>");
    cell->init_eval_string();
    EXPECT_EQ(Utf8(cell->ask_eval_string()), "2.500000");
    EXPECT_FALSE(PMTEXT_validate_all_references(cell->GetTag()));
}

// A reference to an expression is valid when its format reads and it names an expression of the
// part with a value; every reference of the text must be. The one pass that checks and resolves
// expression references answers as the check and the resolution apart, and the eval string
// follows: made when every reference resolves, kept otherwise.
TEST_F(CellEvalTest, ExpressionReferencesAreValidWhenTheyNameAValue) {
    Define("d1=2.5");
    // One bad reference makes the whole text invalid, even beside a good one. "<X@nope" has no
    // closing bracket and so is no reference, which makes it valid although nope does not exist.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"<X@d1>", true},       {"<X3.1@d1> mm", true},     {"<X@nope>", false},
        {"<Xab@d1>", false},    {"<X@d1>/<X@nope>", false}, {"<X@d1>/<X2.2@d1>", true},
        {"no reference", true}, {"<X@nope", true},          {"a < b <x@d1>", true},
    };
    for (const auto& c : cases) {
        // Puts a known eval string in place, so that an invalid text can be seen to leave it
        // untouched.
        SetText(cell, "kept");
        cell->init_eval_string();
        SetText(cell, c.text);
        EXPECT_EQ(PMTEXT_validate_all_references(cell->GetTag()), c.valid) << c.text;
        // The resolved view may point into this string, so the string has to live as long as the
        // view is read.
        std::string held;
        std::string_view resolved;
        const auto once = PMTEXT_resolve_expression_references(*cell, cell->ask_raw_string_view(),
                                                               "0.15", held, resolved);
        // A result that is present means the single pass could handle the text, and its value says
        // whether the references are valid. The resolved text is compared only when they are.
        ASSERT_TRUE(once.has_value()) << c.text;
        EXPECT_EQ(*once, c.valid) << c.text;
        std::string apart;
        if (c.valid) {
            EXPECT_EQ(resolved, cell->ask_resulting_view("0.15", apart)) << c.text;
        }
        const std::string eval = c.valid ? Utf8(cell->ask_formatted_text(true)) : "kept";
        cell->init_eval_string();
        EXPECT_EQ(Utf8(cell->ask_eval_string()), eval) << c.text;
    }
    // An attribute reference, in either case, leaves the check and the resolution apart.
    for (const char* text : {"<W@LEN> <X@d1>", "<X@d1><w@LEN>"}) {
        SetText(cell, text);
        std::string held;
        std::string_view resolved;
        // Tests that no answer is given at all; an answer of "invalid" would fail here.
        EXPECT_FALSE(PMTEXT_resolve_expression_references(*cell, cell->ask_raw_string_view(),
                                                          "0.15", held, resolved))
            << text;
    }
}

TEST_F(CellEvalTest, TheAttributeFormatReasonIsNamedByItsNumberAlsoAfterAReset) {
    // Adding a reason under a name that exists already returns its number, so this compares
    // without making a second reason.
    EXPECT_EQ(PMTEXT::GetAttributeFormatCbReason(),
              CALLBACK_add_reason("PMTEXT_attribute_format_reason"));
    Host::ResetSession();
    // The reset numbers reasons afresh: another one takes the first number.
    const int other = CALLBACK_add_reason("TABNOT_pre_update_reason");
    // The number has to be looked up by name again after the reset. One remembered from before
    // could now belong to the other reason, and listeners would be added to the wrong list.
    const int reason = PMTEXT::GetAttributeFormatCbReason();
    EXPECT_NE(reason, other);
    EXPECT_STREQ(CALLBACK_ask_reason_name(reason), "PMTEXT_attribute_format_reason");
}

TEST_F(CellEvalTest, TheAttributeFormatListenerGoesAlsoWhenEvaluationRaises) {
    SetPartAttribute("LEN", 2.5);
    SetText(cell, "<W@LEN>");
    const int reason = PMTEXT::GetAttributeFormatCbReason();
    int calls = 0;
    // Added before evaluation starts; the cell adds its own listener during init_eval_string, and
    // the raise must not leave that one behind.
    const CALLBACK_handle_t raising = CALLBACK_add_function(reason, &RaiseOnSecondCall, &calls);
    EXPECT_THROW(cell->init_eval_string(), Error::Exception);
    EXPECT_EQ(calls, 2);
    // Goes first, so that the call below reaches only a listener the cell might have left.
    CALLBACK_remove_function(raising);
    UString format;
    // Calls the list by hand: a listener left by the cell would write "%f" into the empty format.
    PMTEXT_attribute_format_call_t call{"LEN", &format};
    CALLBACK_call_list(reason, &call);
    EXPECT_TRUE(format.empty()) << "the cell's listener stayed";

    UString output;
    EXPECT_EQ(TABNOT_cell::GetAttributeFormatCb(reason, nullptr, &output), 0);
    EXPECT_EQ(std::string(output.utf8_str()), "%f");
    UString untouched;
    // The callback writes only for its own reason and leaves the output alone for another one. A
    // null output, below, is accepted as well.
    TABNOT_cell::GetAttributeFormatCb(reason + 1, nullptr, &untouched);
    EXPECT_TRUE(untouched.empty());
    EXPECT_EQ(TABNOT_cell::GetAttributeFormatCb(reason, nullptr, nullptr), 0);
}

// ---- Comparison --------------------------------------------------------------------------------

TEST_F(CellEvalTest, MonetaryTextsCompareByTheirValues) {
    struct Case {
        const char* first;
        const char* second;
        int expected;
        int decimalPoint;
    };
    // Compared as plain text, 1,234.50 would come before 999.00. Parentheses make an amount
    // negative, so (1,234.50) is less than (5.00). With the comma as decimal sign the period
    // groups digits, and 1.234,50 is still the larger.
    const Case cases[] = {
        {"$$1,234.50", "$$999.00", 1, ANN_GBL_DECIMAL_POINT_PERIOD},
        {"$$1,234.50", "$$2,000.00", -1, ANN_GBL_DECIMAL_POINT_PERIOD},
        {"($$1,234.50)", "$$5.00", -1, ANN_GBL_DECIMAL_POINT_PERIOD},
        {"($$1,234.50)", "($$5.00)", -1, ANN_GBL_DECIMAL_POINT_PERIOD},
        {"<F2>$$12.00<F1>", "$$3.00", 1, ANN_GBL_DECIMAL_POINT_PERIOD},
        {"$$1,234.50", "$$1,234.50", 0, ANN_GBL_DECIMAL_POINT_PERIOD},
        {"$$1.234,50", "$$999,00", 1, ANN_GBL_DECIMAL_POINT_COMMA},
    };
    TABNOT_cell* other = MakeCell();
    cell->store_format(TABNOT_FORMAT_MONETARY);
    other->store_format(TABNOT_FORMAT_MONETARY);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " / " << c.second);
        ANN_GBL_set_decimal_point_char_for_test(c.decimalPoint);
        const OwnedText first(TEXT_create(c.first));
        const OwnedText second(TEXT_create(c.second));
        // compare reads the eval strings, so they are set directly and the raw text plays no part.
        cell->set_eval_string(first.get());
        other->set_eval_string(second.get());
        const int result = cell->compare(other);
        // Only the sign is fixed, so the result is reduced to -1, 0 or 1. The reverse comparison
        // must give the opposite sign, or sorting would depend on the order of the operands.
        EXPECT_EQ((result > 0) - (result < 0), c.expected);
        const int reverse = other->compare(cell);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.expected);
    }
}

TEST_F(CellEvalTest, DateComparisonIsASignThatSurvivesNegation) {
    TABNOT_cell* other = MakeCell();
    cell->store_format(TABNOT_FORMAT_DATE_DMY);
    other->store_format(TABNOT_FORMAT_DATE_DMY);
    // The difference of these two days does not fit an int, so a comparison by subtraction would
    // overflow. Exactly -1 and 1 are expected, which can also be negated without overflow.
    const OwnedText low(TEXT_create("-2147483648"));
    const OwnedText high(TEXT_create("2147483647"));
    cell->set_eval_string(low.get());
    other->set_eval_string(high.get());
    EXPECT_EQ(cell->compare(other), -1);
    EXPECT_EQ(other->compare(cell), 1);
}

TEST_F(CellEvalTest, FormattedTextComparisonLeavesTheAffixesOut) {
    TABNOT_cell* other = MakeCell();
    for (TABNOT_cell* each : {cell, other}) {
        each->store_format(TABNOT_FORMAT_FIXED);
        each->store_precision(1);
    }
    // As text "9.0" would come after "10.0"; the expected order is that of the numbers.
    SetText(cell, "9");
    SetText(other, "10");
    const OwnedText big(TEXT_create("zzz"));
    // If the prefix took part, this would put the cell after the other one and turn the result
    // round.
    cell->set_prefix(big.get());
    EXPECT_LT(cell->compare_formatted_text(other), 0);
    EXPECT_GT(other->compare_formatted_text(cell), 0);
    // A cell counts as greater than no cell at all.
    EXPECT_GT(cell->compare_formatted_text(nullptr), 0);
}

}  // namespace

namespace {

std::string Repeated(const std::string& part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += part;
    return text;
}

}  // namespace

// Formulas far beyond what the expression service takes are expressions that cannot be made;
// nothing about them may take the process down.
TEST_F(CellEvalTest, AFormulaBeyondTheBoundsShowsNoValue) {
    // The bounds are tried from both sides. Very long sums and very deep signs or parentheses give
    // "0.0", like any expression that cannot be made, though the even number of signs would
    // otherwise give 1. Ordinary sizes must still work: 1 and 999 times "+1" make 1000.
    const struct {
        const char* what;
        std::string formula;
        const char* expected;
    } cases[] = {
        {"20,000 terms", "1" + Repeated("+1", 19999), "0.0"},
        {"20,000 signs", Repeated("-", 20000) + "1", "0.0"},
        {"50,000 parentheses", Repeated("(", 50000) + "1" + Repeated(")", 50000), "0.0"},
        {"1,000 terms", "1" + Repeated("+1", 999), "1000.000000"},
        {"60 parentheses", Repeated("(", 60) + "2" + Repeated(")", 60), "2.000000"},
    };
    cell->store_is_a_formula(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Evaluate(c.formula.c_str()), c.expected);
        EXPECT_FALSE(TemporaryExpressionLeft());
    }
}
