/*
 * Splits annotation text into tokens whose texts join back into the source, unless the factory
 * drops or changes one. TC_PARSE_parse converts the text to UTF-8, pairs its brackets up front,
 * then walks it once from left to right, gathering plain characters and flushing them as one token
 * before a control or quoted token. The pair table is indexed by byte offset into that same UTF-8
 * string. The remaining functions search, edit and rejoin the resulting token list.
 */
#include "orlith/text_parse.hpp"

#include <cstddef>
#include <string_view>

#include "orlith/version.hpp"
#include "zentrak/error.hpp"

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The ">" that closes each "<", matched as brackets in one pass; kNone for a "<" without one.
// Refuses pairs nested deeper than the limit.
std::vector<std::size_t> MatchControls(std::string_view text) {
    std::vector<std::size_t> close(text.size(), kNone);
    // Works as a stack, so a ">" closes the latest open "<": in "<a<b>c>" offset 2 pairs with 4
    // and 0 with 6. In "<<b>" the first "<" stays unpaired.
    std::vector<std::size_t> open;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '<') {
            open.push_back(at);
        } else if (text[at] == '>' && !open.empty()) {
            close[open.back()] = at;
            open.pop_back();
        }
    }
    // Matched pairs nest properly; count the pairs around each.
    std::vector<std::size_t> enclosing;
    // A second pass is needed because an unclosed "<" must not count as a level, and that is known
    // only once the whole text is matched.
    for (std::size_t at = 0; at < text.size(); ++at) {
        while (!enclosing.empty() && at > enclosing.back()) enclosing.pop_back();
        if (text[at] != '<' || close[at] == kNone) continue;
        enclosing.push_back(close[at]);
        // The size includes the pair just pushed, so exactly TC_PARSE_MAX_DEPTH levels still pass.
        if (enclosing.size() > static_cast<std::size_t>(TC_PARSE_MAX_DEPTH)) {
            ERROR_raise(__FILE__, __LINE__, Orvik::Error::TC_PARSE_ERR_TOO_DEEP,
                        "Parametric text nests control sequences deeper than %d at offset %zu",
                        TC_PARSE_MAX_DEPTH, at);
        }
    }
    return close;
}

// A control sequence "<...>" classified by its first character.
std::unique_ptr<TC_PARSE_token_t> ControlToken(std::string_view text) {
    auto token = std::make_unique<TC_PARSE_token_t>();
    token->text = std::string(text);
    token->kind = TC_TOKEN_CONTROL;
    // "<>" has no letter to classify and stays a plain control; the check also keeps the size - 3
    // below from wrapping around.
    if (text.size() < 3) return token;
    const char letter = text[1];
    const std::string_view inner = text.substr(2, text.size() - 3);
    const std::size_t sign = inner.find('@');
    switch (letter) {
        case 'W':
        case 'w':
            // Without "@" the sequence stays a control. "<Wpart@TITLE>" gives object name "part"
            // and title "TITLE"; "<W@TITLE>" gives an empty object name.
            if (sign == kNone) break;
            token->kind = TC_TOKEN_ATTRIBUTE;
            token->object_name = std::string(inner.substr(0, sign));
            token->title = std::string(inner.substr(sign + 1));
            break;
        case 'X':
        case 'x': token->kind = TC_TOKEN_EXPRESSION; break;
        case '%':
        case '#':
            token->kind = letter == '%' ? TC_TOKEN_USER_SYMBOL : TC_TOKEN_IMAGE;
            // With no "@", sign is npos and substr takes all of inner, so "<%ARROW>" names "ARROW"
            // and leaves data empty.
            token->object_name = std::string(inner.substr(0, sign));
            if (sign != kNone) token->data = std::string(inner.substr(sign + 1));
            break;
        default: break;
    }
    return token;
}

}  // namespace

TC_PARSE_data_p TC_PARSE_parse(const TEXT_s* text, int version,
                               const TC_PARSE_token_factory_t& factory) {
    const std::string source = TEXT_convert_to_utf8(text);
    const std::string_view view = source;
    const std::vector<std::size_t> close = MatchControls(view);
    auto data = std::make_unique<TC_PARSE_data_t>();
    data->version = version;
    std::string plain;
    const auto keep = [&](std::unique_ptr<TC_PARSE_token_t> token) {
        // Copied because the token is moved away in the same call; the factory's text pointer must
        // outlive whatever it does with the token. A null result drops the token.
        const std::string tokenText = token->text;
        if (auto kept = factory(tokenText.c_str(), std::move(token))) {
            data->tokens.push_back(std::move(kept));
        }
    };
    const auto flush = [&] {
        if (plain.empty()) return;
        auto token = std::make_unique<TC_PARSE_token_t>();
        token->text = std::move(plain);
        // A moved-from string has unspecified contents, so it is cleared before gathering
        // restarts.
        plain.clear();
        keep(std::move(token));
    };
    for (std::size_t at = 0; at < view.size();) {
        // A quote starts a quoted token only directly before a paired "<"; otherwise it is
        // ordinary text.
        const bool quoted = view[at] == '"' && at + 1 < view.size() && view[at + 1] == '<' &&
                            close[at + 1] != kNone;
        if (quoted) {
            // The trailing quote is optional. For "<W@A>" in quotes, close is 5 and end goes from
            // 6 to 7, taking in both quotes.
            std::size_t end = close[at + 1] + 1;
            if (end < view.size() && view[end] == '"') ++end;
            flush();
            auto token = std::make_unique<TC_PARSE_token_t>();
            token->kind = TC_TOKEN_QUOTED;
            token->text = std::string(view.substr(at, end - at));
            keep(std::move(token));
            at = end;
        } else if (view[at] == '<' && close[at] != kNone) {
            flush();
            keep(ControlToken(view.substr(at, close[at] + 1 - at)));
            // Jumping past the closing bracket keeps nested sequences inside the outer token's
            // text; they get no tokens of their own.
            at = close[at] + 1;
        } else {
            plain += view[at++];
        }
    }
    flush();
    return data;
}

TC_PARSE_data_p TC_PARSE_init_recursive_search(const TEXT_s* text, int version, int depth,
                                               bool relaxed) {
    try {
        if (depth >= TC_PARSE_MAX_DEPTH) {
            ERROR_raise(__FILE__, __LINE__, Orvik::Error::TC_PARSE_ERR_TOO_DEEP,
                        "Parametric text search nests quoted references deeper than %d",
                        TC_PARSE_MAX_DEPTH);
        }
        return TC_PARSE_parse(
            text, version,
            [](const char*, std::unique_ptr<TC_PARSE_token_t> token) { return token; });
    } catch (const Orvik::Error::Exception& error) {
        // Covers both the search depth checked above and bracket nesting refused while parsing.
        // Relaxed callers get null for these; other errors still propagate.
        if (!relaxed || error.askCode() != Orvik::Error::TC_PARSE_ERR_TOO_DEEP) throw;
        return nullptr;
    }
}

// The search includes from itself, so pass the last result plus one to continue. A negative from
// starts at the first token; null data or no match gives -1.
int TC_PARSE_find_next_token(const TC_PARSE_data_t* data, int kind, int from) {
    if (!data) return -1;
    for (std::size_t at = from < 0 ? 0 : static_cast<std::size_t>(from); at < data->tokens.size();
         ++at) {
        if (data->tokens[at]->kind == kind) return static_cast<int>(at);
    }
    return -1;
}

void TC_PARSE_replace_token(TC_PARSE_data_t* data, int index, const TEXT_s* text) {
    if (!data || index < 0 || static_cast<std::size_t>(index) >= data->tokens.size()) {
        ERROR_raise(__FILE__, __LINE__, Orvik::Error::OM_ERR_INDEX_OUT_OF_RANGE,
                    "TC_PARSE_replace_token: token %d out of range", index);
    }
    // Only the text changes: kind, object name, title and data keep their parsed values, while
    // TC_PARSE_ask_string will show the new text.
    data->tokens[static_cast<std::size_t>(index)]->text = TEXT_convert_to_utf8(text);
}

TEXT_s* TC_PARSE_format_token_string(const TC_PARSE_token_t* token, int version) {
    if (!token) return TEXT_create("");
    const bool symbol = token->kind == TC_TOKEN_USER_SYMBOL || token->kind == TC_TOKEN_IMAGE;
    // Below base version 51 symbols and images lose their data part: "<%ARROW@2>" is written as
    // "<%ARROW>". Version -61 maps to 61 and so keeps the full text.
    if (symbol && DRAFT_VERSION_ask_qj_base_version(version) < 51) {
        const std::string text = token->text.substr(0, 2) + token->object_name + ">";
        return TEXT_create(text.c_str());
    }
    return TEXT_create(token->text.c_str());
}

TEXT_s* TC_PARSE_ask_string(const TC_PARSE_data_t* data) {
    std::string joined;
    if (data) {
        for (const auto& token : data->tokens) joined += token->text;
    }
    return TEXT_create(joined.c_str());
}
