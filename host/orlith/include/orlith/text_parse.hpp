#pragma once
// Tokens of parametric texts. A text is a run of tokens whose texts, joined, give it back:
// plain runs, control sequences "<...>" (which may nest, to a bounded depth) and quoted control
// sequences "\"<...>\"". Control sequences by their first character:
//   "<Wobject@title>"  attribute reference (either case)     kind 23
//   "\"<Wtitle@object>\"" quoted reference, before CreateToken  kind 24
//   "<Xw.p@name>"       expression reference (either case)    kind 25
//   "<%name@data>"      user symbol, "@data" optional         kind 27
//   "<#name@data>"      image, "@data" optional               kind 29
//   any other "<...>"   control sequence                      kind 1
// A "<" without its ">" is plain text.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zentrak/text.hpp"

enum TC_PARSE_kind_t {
    TC_TOKEN_TEXT = 0,
    TC_TOKEN_CONTROL = 1,
    TC_TOKEN_ATTRIBUTE = 23,
    TC_TOKEN_QUOTED = 24,
    TC_TOKEN_EXPRESSION = 25,
    TC_TOKEN_USER_SYMBOL = 27,
    TC_TOKEN_IMAGE = 29,
};

// Control sequences nested deeper than this are refused: a text cannot make the parser recurse
// or allocate without bound.
inline constexpr int TC_PARSE_MAX_DEPTH = 8;

struct TC_PARSE_token_t {
    int kind = TC_TOKEN_TEXT;
    std::string text;         // the token as it stands in the text
    std::string title;        // attribute references: the attribute's title
    std::string object_name;  // attribute references: the named object; symbols: their name
    std::string data;         // symbols and images: what follows their "@", else empty
};

struct TC_PARSE_data_t {
    int version = 0;  // of the text parsed: decides how tokens are formatted
    std::vector<std::unique_ptr<TC_PARSE_token_t>> tokens;
};

using TC_PARSE_data_p = std::unique_ptr<TC_PARSE_data_t>;

// Splits the text into tokens, each handed to the factory with its text; the factory answers
// the token to keep (the one given or one it made in its place) or null to drop it. A text
// nesting control sequences deeper than TC_PARSE_MAX_DEPTH raises the parse error naming the
// offset; nothing is made then.
using TC_PARSE_token_factory_t = std::function<std::unique_ptr<TC_PARSE_token_t>(
    const char* source, std::unique_ptr<TC_PARSE_token_t> token)>;
TC_PARSE_data_p TC_PARSE_parse(const TEXT_s* text, int version,
                               const TC_PARSE_token_factory_t& factory);
// One level of a recursive search (a text, then the texts of its quoted references, and so on):
// the text parsed for the version with every token kept, `depth` the levels above it. A search
// goes no deeper than TC_PARSE_MAX_DEPTH levels. A text nested too deep, or one at that last
// level, raises the parse error under strict rules; relaxed rules answer null for it, and the
// caller leaves it as it stands.
TC_PARSE_data_p TC_PARSE_init_recursive_search(const TEXT_s* text, int version, int depth,
                                               bool relaxed);
// The index of the first token of that kind at `from` or after it; -1 when none.
int TC_PARSE_find_next_token(const TC_PARSE_data_t* data, int kind, int from);
// The token at the index takes the text (kind and fields stay); an index outside the tokens
// raises the index-out-of-range error.
void TC_PARSE_replace_token(TC_PARSE_data_t* data, int index, const TEXT_s* text);
// The token written for the version, a new text: a symbol or image of a base version below 51
// without its data, every other token as it stands.
TEXT_s* TC_PARSE_format_token_string(const TC_PARSE_token_t* token, int version);
// The tokens' texts joined, a new text.
TEXT_s* TC_PARSE_ask_string(const TC_PARSE_data_t* data);

namespace Orvik::Error {
inline constexpr int TC_PARSE_ERR_TOO_DEEP = 1180011;
}  // namespace Orvik::Error
