/*
 * Checks expressions, which are made from a text "name=formula", belong to a part and are valued
 * on request. A syntax error is found when the expression is made, while a missing name, a cycle
 * or a bad operation shows only when its value is asked. Names are unique within a part and free
 * again after deletion, which lets the helper use one name over and over. The later tests press on
 * the limits for length, depth and chains of names, and on finding names among thousands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/expression.hpp"
#include "hostrel/part.hpp"

class ExpressionTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        part = PART_create_part("exp", 1);
    }
    // Makes the expression, values it and deletes it, so the next call may use the same name. The
    // value starts as NAN, which equals nothing, so a query that set no value also fails the
    // caller's comparison.
    double ValueOf(const char* definition) {
        Tag tag = NULL_TAG;
        EXPECT_EQ(EXP_create_system_exp(part, definition, &tag), EXP_OK) << definition;
        double value = NAN;
        EXPECT_EQ(EXP_zvq_ask_value_of_exp(tag, 1, &value), EXP_OK) << definition;
        EXP_delete_exp(tag);
        return value;
    }
    Tag part = NULL_TAG;
};

TEST_F(ExpressionTest, ArithmeticFollowsTheUsualPrecedence) {
    // Powers group from the right, 2^3^2 = 2^9 = 512, and bind tighter than a sign, -2^2 = -4.
    // Subtraction groups from the left, 7 - 2 - 1 = 4. Angles are in degrees, and 2.5 rounds to 3.
    const struct {
        const char* definition;
        double value;
    } cases[] = {
        {"a=1+2*3", 7},       {"a=(1+2)*3", 9},          {"a=2^3^2", 512},
        {"a=-2^2", -4},       {"a=10/4", 2.5},           {"a=1.5e2", 150},
        {"a= 7 - 2 - 1 ", 4}, {"a=sqrt(16)+abs(-2)", 6}, {"a=max(1, 5, 3)", 5},
        {"a=sin(90)", 1},     {"a=round(2.5)", 3},       {"a=pi()", 3.141592653589793},
        {"a=2^-1", 0.5},
    };
    for (const auto& c : cases) EXPECT_NEAR(ValueOf(c.definition), c.value, 1e-12) << c.definition;
}

TEST_F(ExpressionTest, ReferencesResolveByNameWithinThePart) {
    Tag width = NULL_TAG, area = NULL_TAG;
    ASSERT_EQ(EXP_create_system_exp(part, "width=4", &width), EXP_OK);
    ASSERT_EQ(EXP_create_system_exp(part, "area=width*3", &area), EXP_OK);
    double value = 0;
    ASSERT_EQ(EXP_zvq_ask_value_of_exp(area, 1, &value), EXP_OK);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(EXP_ask_exp_tag_of_var(part, "width"), width);
    const Tag other = PART_create_part("other", 0);
    // The same name in another part finds nothing, as each part has names of its own.
    EXPECT_EQ(EXP_ask_exp_tag_of_var(other, "width"), NULL_TAG);
    // The expression that uses width stays, but has no value from now on: the name is looked up
    // when the value is asked, not fixed when the formula is made.
    EXP_delete_exp(width);
    EXPECT_EQ(EXP_zvq_ask_value_of_exp(area, 1, &value), EXP_ERR_NO_VALUE);
}

TEST_F(ExpressionTest, BadDefinitionsAndValuesAreRefused) {
    const struct {
        const char* definition;
        int result;
    } refused[] = {
        {"a=1+", EXP_ERR_SYNTAX},   {"a=(1", EXP_ERR_SYNTAX},    {"no equals", EXP_ERR_SYNTAX},
        {"1a=2", EXP_ERR_SYNTAX},   {"a=2;b=3", EXP_ERR_SYNTAX}, {"a=1..2", EXP_ERR_SYNTAX},
        {"a=%s%n", EXP_ERR_SYNTAX}, {"a=1\n+2", EXP_ERR_SYNTAX}, {nullptr, EXP_ERR_SYNTAX},
    };
    for (const auto& c : refused) {
        // Starts as a tag that is not null, so the check below proves that a refused definition
        // clears it.
        Tag tag = 7;
        EXPECT_EQ(EXP_create_system_exp(part, c.definition, &tag), c.result)
            << (c.definition ? c.definition : "null");
        EXPECT_EQ(tag, NULL_TAG);
    }
    Tag first = NULL_TAG, tag = NULL_TAG;
    ASSERT_EQ(EXP_create_system_exp(part, "dup=1", &first), EXP_OK);
    EXPECT_EQ(EXP_create_system_exp(part, "dup=2", &tag), EXP_ERR_NAME_IN_USE);
    EXPECT_EQ(EXP_create_system_exp(NULL_TAG, "x=1", &tag), EXP_ERR_NO_PART);

    double value = 0;
    // All four are well formed and are made without complaint. Dividing by zero, an unknown name,
    // an unknown function and the root of a negative number fail only when valued.
    for (const char* noValue : {"z=1/0", "q=unknown+1", "f=nosuch(2)", "s=sqrt(-1)"}) {
        ASSERT_EQ(EXP_create_system_exp(part, noValue, &tag), EXP_OK) << noValue;
        EXPECT_EQ(EXP_zvq_ask_value_of_exp(tag, 1, &value), EXP_ERR_NO_VALUE) << noValue;
    }
    Tag loopA = NULL_TAG, loopB = NULL_TAG;
    // Names lb before it exists, which is allowed. The next line closes the circle, and valuing
    // must end with an error instead of going round forever.
    ASSERT_EQ(EXP_create_system_exp(part, "la=lb+1", &loopA), EXP_OK);
    ASSERT_EQ(EXP_create_system_exp(part, "lb=la+1", &loopB), EXP_OK);
    EXPECT_EQ(EXP_zvq_ask_value_of_exp(loopA, 1, &value), EXP_ERR_NO_VALUE)
        << "a cycle has no value";
}

namespace {

// Joins the text to itself the given number of times; 0 gives an empty string.
std::string Repeated(const std::string& part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += part;
    return text;
}

}  // namespace

// Length and depth are bounded where the formula is made; within the bounds, long formulas are
// made, valued and deleted without recursing with their length.
TEST_F(ExpressionTest, LengthAndDepthAreBounded) {
    // Length and depth are separate limits. The sum of 4,000 terms has 7,999 characters and is
    // made, while the power tower has only 6,001 and is refused, because each power nests inside
    // the one before. Parentheses pass at 60 deep and fail at 70. An odd count of 63 signs leaves
    // -1, and 2 less 2,000 ones is -1998.
    const struct {
        const char* what;
        std::string formula;
        bool made;
        double value;
    } cases[] = {
        {"20,000 terms", "1" + Repeated("+1", 19999), false, 0},
        {"4,000 terms", "1" + Repeated("+1", 3999), true, 4000},
        {"4,000 factors", "1" + Repeated("*1", 3999), true, 1},
        {"20,000 signs", Repeated("-", 20000) + "1", false, 0},
        {"64 signs", Repeated("-", 63) + "1", true, -1},
        {"50,000 parentheses", Repeated("(", 50000) + "1" + Repeated(")", 50000), false, 0},
        {"60 parentheses", Repeated("(", 60) + "1" + Repeated(")", 60), true, 1},
        {"70 parentheses", Repeated("(", 70) + "1" + Repeated(")", 70), false, 0},
        {"nested calls", Repeated("abs(", 40) + "-3" + Repeated(")", 40), true, 3},
        {"a power tower", Repeated("1^", 3000) + "1", false, 0},
        {"a long right side", "2" + Repeated("-1", 2000), true, -1998},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tag tag = NULL_TAG;
        const std::string definition = "long=" + c.formula;
        ASSERT_EQ(EXP_create_system_exp(part, definition.c_str(), &tag),
                  c.made ? EXP_OK : EXP_ERR_SYNTAX);
        // A refused formula has no expression to value or delete, so the round ends here.
        if (!c.made) {
            EXPECT_EQ(tag, NULL_TAG);
            continue;
        }
        double value = NAN;
        EXPECT_EQ(EXP_zvq_ask_value_of_exp(tag, 1, &value), EXP_OK);
        EXPECT_EQ(value, c.value);
        // Frees the name, which every case uses again.
        EXP_delete_exp(tag);
    }
}

// A named value is worked out while the formula naming it holds values of its own, and one
// without a value leaves nothing behind for the next query.
TEST_F(ExpressionTest, NamedValuesNestInsideAFormula) {
    // Gives b = 2 and c = 2^2 + 1 = 5, and bad, which is made but has no value.
    for (const char* definition : {"b=2", "c=b^2+1", "bad=c/0"}) {
        Tag made = NULL_TAG;
        ASSERT_EQ(EXP_create_system_exp(part, definition, &made), EXP_OK) << definition;
    }
    // max(1, 5, 3) * 2 = 10, so the result is 0. The 10 at the front must survive while c and b
    // are worked out. In the next line (2 + 5 * 2) - 5 = 7.
    EXPECT_EQ(ValueOf("a=10-max(1, c, 3)*b"), 0);
    EXPECT_EQ(ValueOf("a=(b+(c*b))-c"), 7);
    Tag failing = NULL_TAG;
    // Fails while 1, 2 and 3 are still waiting for their operators. The value of c asked
    // afterwards must be 5 again, untouched by what was left half done.
    ASSERT_EQ(EXP_create_system_exp(part, "f=1+2*(3-bad)", &failing), EXP_OK);
    double value = 0;
    EXPECT_EQ(EXP_zvq_ask_value_of_exp(failing, 1, &value), EXP_ERR_NO_VALUE);
    EXPECT_EQ(ValueOf("a=c"), 5);
}

TEST_F(ExpressionTest, ALongChainOfNamesHasNoValue) {
    Tag last = NULL_TAG;
    ASSERT_EQ(EXP_create_system_exp(part, "e0=1", &last), EXP_OK);
    Tag at60 = NULL_TAG;
    // Each name adds 1 to the one before, so e60 is worth 61. The chain down from e200 is too long
    // and has no value, although there is no cycle in it.
    for (int i = 1; i <= 200; ++i) {
        const std::string definition =
            "e" + std::to_string(i) + "=e" + std::to_string(i - 1) + "+1";
        ASSERT_EQ(EXP_create_system_exp(part, definition.c_str(), &last), EXP_OK);
        if (i == 60) at60 = last;
    }
    double value = 0;
    EXPECT_EQ(EXP_zvq_ask_value_of_exp(at60, 1, &value), EXP_OK);
    EXPECT_EQ(value, 61);
    EXPECT_EQ(EXP_zvq_ask_value_of_exp(last, 1, &value), EXP_ERR_NO_VALUE);
}

// Names of two parts made by the thousand and every third deleted again: each name still finds
// its own expression of its own part, and a deleted one none, however the table grew and closed
// the gaps the deletions left.
TEST_F(ExpressionTest, NamesStayFoundAsOthersComeAndGo) {
    const Tag other = PART_create_part("exp2", 1);
    constexpr int kNames = 3000;
    std::vector<Tag> made[2];
    for (int i = 0; i < kNames; ++i) {
        for (int p = 0; p < 2; ++p) {
            // Both parts get the same names, with values one apart, so a lookup that mixed up the
            // parts would return the wrong tag.
            const std::string definition = "n" + std::to_string(i) + "=" + std::to_string(i + p);
            Tag tag = NULL_TAG;
            ASSERT_EQ(EXP_create_system_exp(p ? other : part, definition.c_str(), &tag), EXP_OK);
            made[p].push_back(tag);
        }
    }
    // An even number is deleted from the first part and an odd one from the second: n0 goes from
    // part, n3 from other. The same name in the other part stays.
    for (int i = 0; i < kNames; i += 3) EXP_delete_exp(made[i % 2][static_cast<std::size_t>(i)]);
    for (int i = 0; i < kNames; ++i) {
        const std::string name = "n" + std::to_string(i);
        for (int p = 0; p < 2; ++p) {
            // Repeats the rule of the deletion loop: every third number, and only in the part that
            // its parity picks.
            const bool deleted = i % 3 == 0 && i % 2 == p;
            EXPECT_EQ(EXP_ask_exp_tag_of_var(p ? other : part, name.c_str()),
                      deleted ? NULL_TAG : made[p][static_cast<std::size_t>(i)])
                << name << " of part " << p;
        }
    }
    Tag again = NULL_TAG;
    // The name n0 was deleted from this part and can be used again. The other part kept its n0, so
    // the same definition is refused there.
    ASSERT_EQ(EXP_create_system_exp(part, "n0=7", &again), EXP_OK);
    EXPECT_EQ(EXP_ask_exp_tag_of_var(part, "n0"), again);
    EXPECT_EQ(EXP_create_system_exp(other, "n0=7", &again), EXP_ERR_NAME_IN_USE);
}
