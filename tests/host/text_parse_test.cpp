/*
 * Checks how a text is split into typed tokens, with TextPtr releasing TEXT handles through
 * TEXT_free. Parse turns a C++ string into parsed data, and Tokens flattens that data into pairs
 * of kind and text for comparison with expected tables. The tests then join tokens back into text,
 * read the fields of references and symbols, search and replace by token index, and write a token
 * for several versions. Two tests probe TC_PARSE_MAX_DEPTH, one by plain parsing and one by the
 * recursive search, on strings made by repeatedly wrapping "<B" and ">" around the previous
 * string.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host_fixture.hpp"
#include "orlith/text_parse.hpp"
#include "zentrak/error.hpp"

namespace {

using TextPtr = std::unique_ptr<TEXT_s, decltype(&TEXT_free)>;

TextPtr Text(const char* utf8) { return {TEXT_create(utf8), &TEXT_free}; }

// The callback hands back the token it is given, so the result shows the parser's own split. The
// temporary TEXT is freed when the return statement ends, so the data must not lean on it
// afterwards.
TC_PARSE_data_p Parse(const std::string& text, int version = 61) {
    return TC_PARSE_parse(
        Text(text.c_str()).get(), version,
        [](const char*, std::unique_ptr<TC_PARSE_token_t> token) { return token; });
}

std::vector<std::pair<int, std::string>> Tokens(const TC_PARSE_data_t& data) {
    std::vector<std::pair<int, std::string>> tokens;
    for (const auto& token : data.tokens) tokens.emplace_back(token->kind, token->text);
    return tokens;
}

class TextParseTest : public HostTest {};

TEST_F(TextParseTest, SplitsIntoTokensThatJoinBackToTheText) {
    struct Case {
        std::string text;
        std::vector<std::pair<int, std::string>> tokens;
    };
    // In these cases the character after "<" picks the kind: "%" a user symbol, "#" an image, "W"
    // or "x" with an "@" an attribute or an expression. Quotes make a quoted token only around a
    // reference; around plain words they stay text.
    const std::vector<Case> cases = {
        {"", {}},
        {"plain", {{TC_TOKEN_TEXT, "plain"}}},
        {"a<WP1@MASS>b",
         {{TC_TOKEN_TEXT, "a"}, {TC_TOKEN_ATTRIBUTE, "<WP1@MASS>"}, {TC_TOKEN_TEXT, "b"}}},
        {"<x5.2@len><I0.2>", {{TC_TOKEN_EXPRESSION, "<x5.2@len>"}, {TC_TOKEN_CONTROL, "<I0.2>"}}},
        {"<%BOLT@2.5> <#LOGO>",
         {{TC_TOKEN_USER_SYMBOL, "<%BOLT@2.5>"},
          {TC_TOKEN_TEXT, " "},
          {TC_TOKEN_IMAGE, "<#LOGO>"}}},
        // A "<" without its ">" is text; the nested sequence is one token with its host.
        {"x<1, <B<C>>", {{TC_TOKEN_TEXT, "x<1, "}, {TC_TOKEN_CONTROL, "<B<C>>"}}},
        {"a > b", {{TC_TOKEN_TEXT, "a > b"}}},
        {"\"<WMASS@P1>\"!", {{TC_TOKEN_QUOTED, "\"<WMASS@P1>\""}, {TC_TOKEN_TEXT, "!"}}},
        {"\"quoted\"", {{TC_TOKEN_TEXT, "\"quoted\""}}},
        // A reference without "@" is a plain control sequence.
        {"<Wname>", {{TC_TOKEN_CONTROL, "<Wname>"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto data = Parse(c.text);
        EXPECT_EQ(Tokens(*data), c.tokens);
        // The join must equal the input exactly, so no character may be dropped or changed between
        // tokens, even for the empty text with no tokens.
        const TextPtr joined{TC_PARSE_ask_string(data.get()), &TEXT_free};
        EXPECT_EQ(TEXT_convert_to_utf8(joined.get()), c.text);
    }
}

TEST_F(TextParseTest, ReferenceAndSymbolFields) {
    const auto data = Parse("<WP1@MASS><%BOLT@2.5>");
    // The leading "W" or "%" is not part of the name: "<WP1@MASS>" splits at the "@" into "P1" and
    // "MASS".
    EXPECT_EQ(data->tokens[0]->object_name, "P1");
    EXPECT_EQ(data->tokens[0]->title, "MASS");
    EXPECT_EQ(data->tokens[1]->object_name, "BOLT");
    EXPECT_EQ(data->tokens[1]->data, "2.5");
}

TEST_F(TextParseTest, NestingDepthIsBounded) {
    std::string deep;
    // Each pass adds one level, "<B>", then "<B<B>>", so deep ends with exactly TC_PARSE_MAX_DEPTH
    // levels, the most that still parses.
    for (int i = 0; i < TC_PARSE_MAX_DEPTH; ++i) deep = "<B" + deep + ">";
    EXPECT_EQ(Parse(deep)->tokens.size(), 1u);
    try {
        Parse("ab<B" + deep + ">");
        FAIL() << "a text nested too deep was parsed";
    } catch (const Orvik::Error::Exception& error) {
        EXPECT_EQ(error.askCode(), Orvik::Error::TC_PARSE_ERR_TOO_DEEP);
        // The opener one level too deep.
        const std::string where = "offset " + std::to_string(2 + 2 * TC_PARSE_MAX_DEPTH);
        // Openers stand two characters apart after "ab", at offsets 2, 4, 6 and so on, so the one
        // with TC_PARSE_MAX_DEPTH openers before it is at 2 + 2 * TC_PARSE_MAX_DEPTH.
        EXPECT_NE(std::string(error.what()).find(where), std::string::npos) << error.what();
    }
    // Unmatched openers are text and do not count as nesting, however many there are.
    EXPECT_EQ(Parse(std::string(10000, '<'))->tokens.size(), 1u);
}

TEST_F(TextParseTest, RecursiveSearchStopsAtTheParsersDepth) {
    std::string deep;
    // The "<=" makes one level more than the limit, unlike the loop in the test above.
    for (int i = 0; i <= TC_PARSE_MAX_DEPTH; ++i) deep = "<B" + deep + ">";
    struct Case {
        const char* name;
        std::string text;
        int depth;
        bool relaxed;
        int tokens;  // -1: null answer, -2: the parse error
    };
    // Depth counts from 0, so TC_PARSE_MAX_DEPTH - 1 is the last level searched. Past it, relaxed
    // chooses between a null answer and the error.
    const std::vector<Case> cases = {
        {"first level", "a\"<WP@T>\"b", 0, false, 3},
        {"last level searched", "a<B>", TC_PARSE_MAX_DEPTH - 1, false, 2},
        {"beyond the levels, relaxed", "a<B>", TC_PARSE_MAX_DEPTH, true, -1},
        {"beyond the levels, strict", "a<B>", TC_PARSE_MAX_DEPTH, false, -2},
        {"nested too deep, relaxed", deep, 0, true, -1},
        {"nested too deep, strict", deep, 0, false, -2},
    };
    for (const Case& c : cases) {
        try {
            const auto data =
                TC_PARSE_init_recursive_search(Text(c.text.c_str()).get(), 61, c.depth, c.relaxed);
            // A strict case that fails to throw is caught here too, since this value is never -2.
            EXPECT_EQ(data ? static_cast<int>(data->tokens.size()) : -1, c.tokens) << c.name;
            if (data) {
                EXPECT_EQ(data->version, 61) << c.name;
            }
        } catch (const Orvik::Error::Exception& error) {
            EXPECT_EQ(c.tokens, -2) << c.name;
            EXPECT_EQ(error.askCode(), Orvik::Error::TC_PARSE_ERR_TOO_DEEP) << c.name;
        }
    }
}

TEST_F(TextParseTest, FindReplaceAndFormat) {
    auto data = Parse("<%A@1>x<%B@2><#C@3>");
    // The search includes the start index: from 0 it finds token 0, from 1 it skips the text "x"
    // and finds token 2.
    EXPECT_EQ(TC_PARSE_find_next_token(data.get(), TC_TOKEN_USER_SYMBOL, 0), 0);
    EXPECT_EQ(TC_PARSE_find_next_token(data.get(), TC_TOKEN_USER_SYMBOL, 1), 2);
    EXPECT_EQ(TC_PARSE_find_next_token(data.get(), TC_TOKEN_USER_SYMBOL, 3), -1);
    EXPECT_EQ(TC_PARSE_find_next_token(data.get(), TC_TOKEN_IMAGE, 0), 3);

    TC_PARSE_replace_token(data.get(), 2, Text("<%B@9>").get());
    const TextPtr joined{TC_PARSE_ask_string(data.get()), &TEXT_free};
    EXPECT_STREQ(TEXT_ask_utf8(joined.get()), "<%A@1>x<%B@9><#C@3>");
    // With four tokens the valid indexes are 0 to 3, so 4 and -1 are the nearest ones outside.
    EXPECT_THROW(TC_PARSE_replace_token(data.get(), 4, Text("").get()), Orvik::Error::Exception);
    EXPECT_THROW(TC_PARSE_replace_token(data.get(), -1, Text("").get()), Orvik::Error::Exception);

    // Versions below 51 write symbols without their data; -61 stands on 61.
    for (const auto& [version, expected] :
         std::vector<std::pair<int, std::string>>{{61, "<#C@3>"}, {-61, "<#C@3>"}, {50, "<#C>"}}) {
        const TextPtr formatted{TC_PARSE_format_token_string(data->tokens[3].get(), version),
                                &TEXT_free};
        EXPECT_EQ(TEXT_convert_to_utf8(formatted.get()), expected) << version;
    }
}

}  // namespace
