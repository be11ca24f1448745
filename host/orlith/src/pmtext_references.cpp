// What a parametric text refers to: user symbols, images and named objects, and references to
// expressions of other parts.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "hostrel/expression.hpp"
#include "hostrel/part.hpp"
#include "orlith/annotation.hpp"
#include "orlith/text_parse.hpp"
#include "orlith/user_symbol.hpp"

namespace Orvik {

namespace {

void AddOnce(std::vector<Tag>& tags, Tag tag) {
    if (tag != NULL_TAG && std::find(tags.begin(), tags.end(), tag) == tags.end())
        tags.push_back(tag);
}

// Widths and places beyond this are taken as this, as the resolution does.
constexpr int kMaxDigits = 100;

// "w.p" as two numbers; the defaults when absent or malformed.
void WidthAndPlaces(std::string_view format, int* width, int* places) {
    const std::size_t dot = format.find('.');
    if (dot == std::string_view::npos) return;
    int w = 0;
    int p = 0;
    const auto a = std::from_chars(format.data(), format.data() + dot, w);
    const auto b = std::from_chars(format.data() + dot + 1, format.data() + format.size(), p);
    if (a.ec != std::errc{} || b.ec != std::errc{} || a.ptr != format.data() + dot ||
        b.ptr != format.data() + format.size() || w < 0 || p < 0)
        return;
    *width = std::min(w, kMaxDigits);
    *places = std::min(p, kMaxDigits);
}

std::string Fixed(double value, int width, int places) {
    char number[512];
    const auto written =
        std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, places);
    std::string text = written.ec == std::errc{} ? std::string(number, written.ptr) : "0";
    if (text.size() < static_cast<std::size_t>(width))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// Whether parsing the text can tell more than that it names no symbol or image. Those are the
// controls "<%" and "<#"; besides, a parse hands attribute references ("<W", "<w") to the text's
// token factory, which may make objects of them, and raises on controls nested deeper than it
// allows, which takes more "<" than that depth. Most cell texts are asked this on every update.
bool MayReferToSymbols(std::string_view text) {
    int opens = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        if (++opens > TC_PARSE_MAX_DEPTH) return true;
        if (at + 1 == text.size()) break;
        const char next = text[at + 1];
        if (next == '%' || next == '#' || next == 'W' || next == 'w') return true;
    }
    return false;
}

}  // namespace

std::vector<Tag> PMTEXT::GetTagReferences() const {
    if (!MayReferToSymbols(ask_raw_string_view())) return {};
    const TEXT_owned_t raw{ask_raw_string()};
    const TC_PARSE_data_p data = CreateParseData(raw.get());
    std::vector<Tag> tags;
    for (const auto& token : data->tokens) {
        if (token->kind == TC_TOKEN_USER_SYMBOL || token->kind == TC_TOKEN_IMAGE)
            AddOnce(tags, ANN_USRSYM_find(GetOwningPart(), token->kind, token->object_name));
    }
    return tags;
}

std::vector<Tag> PMTEXT::GetReferencedObjects() const {
    std::vector<Tag> tags = GetTagReferences();
    const TEXT_owned_t raw{ask_raw_string()};
    const TC_PARSE_data_p data = CreateParseData(raw.get());
    for (const auto& token : data->tokens) {
        if (token->kind == TC_TOKEN_ATTRIBUTE) AddOnce(tags, GetNamedObject(token->object_name));
    }
    return tags;
}

void PMTEXT::CopyAttributeRMReferences(const PMTEXT* source) {
    if (!source || source == this || GetReferencedObjects() == source->GetReferencedObjects())
        return;
    const TEXT_owned_t raw{source->ask_raw_string()};
    replace(raw.get());
}

TEXT_s* PMTEXT::ExpandInterPartExpressions(const TEXT_s* text) const {
    const TC_PARSE_data_p data = CreateParseData(text);
    for (const auto& token : data->tokens) {
        if (token->kind != TC_TOKEN_EXPRESSION) continue;
        const std::string_view inner =
            std::string_view(token->text).substr(2, token->text.size() - 3);
        const std::size_t sign = inner.find('@');
        if (sign == std::string_view::npos) continue;
        const std::string_view target = inner.substr(sign + 1);
        const std::size_t scope = target.find("::");
        if (scope == std::string_view::npos) continue;
        const Tag part = PART_find_by_name(std::string(target.substr(0, scope)).c_str());
        if (part == NULL_TAG || part == GetOwningPart()) continue;
        const Tag expression =
            EXP_ask_exp_tag_of_var(part, std::string(target.substr(scope + 2)).c_str());
        double value = 0.0;
        if (expression == NULL_TAG || EXP_zvq_ask_value_of_exp(expression, 1, &value) != EXP_OK)
            continue;
        int width = 0;
        int places = 10;
        WidthAndPlaces(inner.substr(0, sign), &width, &places);
        token->text = Fixed(value, width, places);
        token->kind = TC_TOKEN_TEXT;
    }
    return TC_PARSE_ask_string(data.get());
}

}  // namespace Orvik
