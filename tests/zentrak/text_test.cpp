/*
 * Checks the TEXT_s functions and the UString wrapper on UTF-8 input: counting, ordering, copying,
 * appending, number reading and trimming. Tests on the TextTest fixture compare the number of live
 * texts before and after the body, so each text has to be released by then, mostly through
 * TextPtr. The TextNumbers tests run without that fixture and free their texts by hand. Null
 * pointers and malformed bytes are treated as ordinary input in much of the file, with appending
 * to a null text as the exception that raises.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "host_fixture.hpp"
#include "zentrak/error.hpp"
#include "zentrak/text.hpp"

namespace {

// Lets a unique_ptr release a text through TEXT_free, so it is freed even when an ASSERT or an
// exception leaves the test early.
struct TextDeleter {
    void operator()(TEXT_s* text) const { TEXT_free(text); }
};
using TextPtr = std::unique_ptr<TEXT_s, TextDeleter>;

TextPtr Text(const char* utf8) { return TextPtr(TEXT_create(utf8)); }

}  // namespace

// Every test must free the texts it made: a leak shows as a changed live count.
class TextTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // The count is taken after the base set-up, so texts made there belong to the baseline and
        // are not blamed on the test.
        m_liveBefore = TEXT_ask_nm_live_texts();
    }
    void TearDown() override {
        // Runs before the base tear-down, while the count still reflects the test body alone.
        // TextPtr locals are already gone, since they end with the body.
        EXPECT_EQ(TEXT_ask_nm_live_texts(), m_liveBefore) << "a text was leaked";
        HostTest::TearDown();
    }

private:
    std::size_t m_liveBefore = 0;
};

TEST_F(TextTest, CountsCodePointsAndTakesEachBadByteAsOne) {
    struct Case {
        const char* utf8;
        std::size_t chars;
        bool ascii;
    };
    const Case cases[] = {
        {"", 0, true},
        {"abc", 3, true},
        {"gr\xC3\xBC\xC3\x9F", 4, false},  // two-byte sequences
        {"\xE2\x82\xAC", 1, false},        // three bytes
        {"\xF0\x9D\x84\x9E", 1, false},    // four bytes
        {"a\xFF", 2, false},               // never a lead byte
        {"\xC3", 1, false},                // truncated
        {"b\xC3\xA4\x80", 3, false},       // stray continuation
        {"\xC0\xAF", 2, false},            // overlong
        {"\xED\xA0\x80", 3, false},        // surrogate
        {"\xF4\x90\x80\x80", 4, false},    // beyond U+10FFFF
        {"\xE2\x82!", 3, false},           // sequence broken by ASCII
    };
    for (const Case& c : cases) {
        TextPtr text = Text(c.utf8);
        EXPECT_EQ(TEXT_ask_nm_chars(text.get()), c.chars) << c.utf8;
        EXPECT_EQ(TEXT_is_ascii(text.get()), c.ascii) << c.utf8;
        // UString has to count malformed input the same way as TEXT_s, so each case runs through
        // both.
        EXPECT_EQ(Orvik::UString(c.utf8).length(), c.chars) << c.utf8;
    }
}

TEST_F(TextTest, ComparesInCodePointOrder) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"a", "b", -1},       {"b", "a", 1},  {"a", "a", 0},    {"", "a", -1},
        {"\xC3\xA9", "z", 1}, {"ab", "a", 1}, {nullptr, "", 0},  // U+00E9 sorts after 'z'
    };
    for (const Case& c : cases) {
        TextPtr a = Text(c.a);
        TextPtr b = Text(c.b);
        EXPECT_EQ(TEXT_compare(a.get(), b.get()), c.order) << c.a << " / " << c.b;
        // Swapping the arguments must flip the sign exactly; results are -1, 0 or 1, not just any
        // negative or positive number.
        EXPECT_EQ(TEXT_compare(b.get(), a.get()), -c.order) << c.a << " / " << c.b;
        EXPECT_EQ(TEXT_equal(a.get(), b.get()), c.order == 0) << c.a << " / " << c.b;
    }
}

TEST_F(TextTest, NoTextReadsAsEmpty) {
    EXPECT_STREQ(TEXT_ask_utf8(nullptr), "");
    EXPECT_EQ(TEXT_convert_to_utf8(nullptr), "");
    EXPECT_TRUE(TEXT_is_empty(nullptr));
    EXPECT_EQ(TEXT_ask_nm_chars(nullptr), 0u);
    TextPtr empty = Text("");
    EXPECT_TRUE(TEXT_equal(nullptr, empty.get()));
    // Copying no text gives null again rather than a new empty text, so there is nothing to free.
    EXPECT_EQ(TEXT_copy(nullptr), nullptr);
    TEXT_free(nullptr);
}

TEST_F(TextTest, CopyAndAppendLeaveTheSourceAlone) {
    TextPtr source = Text("Qty ");
    TextPtr copy(TEXT_copy(source.get()));
    TEXT_append_utf8(copy.get(), "\xC3\x97");
    // A null string appends nothing and raises nothing; only a null target is an error.
    TEXT_append_utf8(copy.get(), nullptr);
    TEXT_append(copy.get(), source.get());
    EXPECT_STREQ(TEXT_ask_utf8(source.get()), "Qty ");
    EXPECT_EQ(TEXT_convert_to_utf8(copy.get()), "Qty \xC3\x97Qty ");
    // Four characters, one multiplication sign and four more make 9 code points, although the text
    // holds 10 bytes.
    EXPECT_EQ(TEXT_ask_nm_chars(copy.get()), 9u);
    // Source and target are the same object here, so the append must not lose the bytes it reads
    // while the text grows. The 9 code points become 18.
    TEXT_append(copy.get(), copy.get());
    EXPECT_EQ(TEXT_convert_to_utf8(copy.get()), "Qty \xC3\x97Qty Qty \xC3\x97Qty ");
    EXPECT_FALSE(TEXT_is_empty(copy.get()));
}

TEST_F(TextTest, AppendingToNoTextRaises) {
    TextPtr tail = Text("x");
    EXPECT_THROW(TEXT_append(nullptr, tail.get()), Orvik::Error::Exception);
    EXPECT_THROW(TEXT_append_utf8(nullptr, "x"), Orvik::Error::Exception);
}

TEST_F(TextTest, LiveCountSeesALeakThatAResetDoesNotHide) {
    const std::size_t before = TEXT_ask_nm_live_texts();
    // Raw pointers are used because both texts must be freed before the last count, not at the end
    // of the scope.
    TEXT_s* kept = TEXT_create("kept");
    TEXT_s* copied = TEXT_copy(kept);
    EXPECT_EQ(TEXT_ask_nm_live_texts(), before + 2);
    Orvik::Host::ResetSession();
    // A session reset neither frees these texts nor restarts the counter, so both pointers stay
    // valid for the TEXT_free calls below.
    EXPECT_EQ(TEXT_ask_nm_live_texts(), before + 2);
    TEXT_free(kept);
    TEXT_free(copied);
    EXPECT_EQ(TEXT_ask_nm_live_texts(), before);
}

TEST_F(TextTest, UStringConvertsBothWaysAndOrders) {
    using Orvik::UString;
    TextPtr text = Text("Ma\xC3\x9F");
    UString word(text.get());
    EXPECT_STREQ(word.utf8_str(), "Ma\xC3\x9F");
    EXPECT_EQ(word.length(), 3u);
    // ToText returns a text that the caller owns, hence the TextPtr around it.
    TextPtr back(word.ToText());
    EXPECT_TRUE(TEXT_equal(back.get(), text.get()));

    // The casts pick the constructor, as a bare nullptr would fit either pointer type.
    EXPECT_TRUE(UString(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(UString(static_cast<const TEXT_s*>(nullptr)).empty());
    UString joined("a");
    joined += UString(std::string("\xC3\xA9"));
    EXPECT_EQ(joined, UString("a\xC3\xA9"));
    EXPECT_EQ(joined.length(), 2u);
    EXPECT_LT(UString("z"), UString("\xC3\xA9"));
    EXPECT_LT(UString("a"), UString("ab"));
    EXPECT_FALSE(UString("a") < UString("a"));
}

namespace {

TEST(TextNumbers, AtofReadsTheLeadingNumberOnly) {
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops at the first character that cannot continue the number. In "2e+" the exponent
    // has no digits, so it is dropped and 2 remains; "1,5" stops at the comma and gives 1. Input
    // with no leading number gives 0, and "1e-400" is too small for a double and also ends as 0.
    const Case cases[] = {
        {"12.5", 12.5}, {"  -3", -3.0}, {"+.5x", 0.5},   {"7.", 7.0},  {"1e3 m", 1000},
        {"2e", 2.0},    {"2e+", 2.0},   {"abc", 0.0},    {"", 0.0},    {"-", 0.0},
        {".", 0.0},     {"1,5", 1.0},   {"1e-400", 0.0}, {"5 7", 5.0}, {"0.15", 0.15},
    };
    for (const Case& c : cases) {
        TEXT_s* text = TEXT_create(c.text);
        EXPECT_DOUBLE_EQ(TEXT_atof(text), c.value) << c.text;
        TEXT_free(text);
    }
    EXPECT_EQ(TEXT_atof(nullptr), 0.0);
    TEXT_s* huge = TEXT_create("-1e999");
    // Overflow gives infinity with the sign kept, not zero or the largest finite double.
    EXPECT_EQ(TEXT_atof(huge), -HUGE_VAL);
    TEXT_free(huge);
}

TEST(TextNumbers, AtoiReadsTheLeadingIntegerAndClampsToTheInts) {
    struct Case {
        const char* text;
        int value;
    };
    // Values outside the int range stop at its limits instead of wrapping. Leading zeros do not
    // mean octal, so "00012" is 12. The lowest int is written as a subtraction because 2147483648
    // does not fit an int literal.
    const Case cases[] = {
        {"12/05/2026", 12},
        {"  -3", -3},
        {"+7h", 7},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"00012", 12},
        {"1.9", 1},
    };
    for (const Case& c : cases) {
        TEXT_s* text = TEXT_create(c.text);
        EXPECT_EQ(TEXT_atoi(text), c.value) << c.text;
        TEXT_free(text);
    }
    EXPECT_EQ(TEXT_atoi(nullptr), 0);
}

TEST(TextNumbers, StripSpacesCutsBlanksAtBothEndsOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"  a b  ", "a b"}, {"\t x\t", "x"}, {"   ", ""}, {"", ""}, {"y", "y"},
    };
    for (const auto& [given, expected] : cases) {
        TEXT_s* text = TEXT_create(given);
        // The result is a separate text, so both it and the argument are freed. Blanks between
        // words stay, as in "a b", and tabs count as blanks.
        TEXT_s* stripped = TEXT_strip_spaces(text);
        EXPECT_STREQ(TEXT_ask_utf8(stripped), expected) << given;
        TEXT_free(stripped);
        TEXT_free(text);
    }
}

TEST(TextNumbers, ComparisonsTakeAMissingTextAsEmpty) {
    TEXT_s* empty = TEXT_init_string("");
    TEXT_s* m = TEXT_init_string("m");
    EXPECT_EQ(TEXT_strcmp(nullptr, empty), 0);
    EXPECT_EQ(TEXT_strcmp(nullptr, nullptr), 0);
    EXPECT_EQ(TEXT_strcmp(nullptr, m), -1);
    EXPECT_EQ(TEXT_strcmp(m, empty), 1);
    EXPECT_EQ(TEXT_compare_ascii(m, "m"), 0);
    EXPECT_EQ(TEXT_compare_ascii(nullptr, nullptr), 0);
    // A text that is a prefix of the other sorts first, so "m" comes before "mm".
    EXPECT_EQ(TEXT_compare_ascii(m, "mm"), -1);
    TEXT_free(empty);
    TEXT_free(m);
}

}  // namespace
