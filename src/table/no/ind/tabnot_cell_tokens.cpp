// What a cell text refers to: quoted attribute references, images and user symbols, and what a
// part merge changes of them.
#include <algorithm>
#include <string>
#include <string_view>

#include "orlith/user_symbol.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "yarrowby/font.hpp"
#include "zentrak/om.hpp"

namespace Orvik {

namespace {

bool StartsWithQuotedAttribute(const std::string& text) {
    return text.size() >= 3 && text[0] == '"' && text[1] == '<' &&
           (text[2] == 'W' || text[2] == 'w');
}

// True when a referenced object is of class `base` or derived from it; tags that give no object
// are passed over.
bool ReferencesClass(const PMTEXT& text, OM::ClassId base) {
    // A text without a control sequence refers to nothing; most cells' texts are asked this
    // twice an update.
    if (!text.raw_string_holds_less_than()) return false;
    const std::vector<Tag> tags = text.GetTagReferences();
    return std::any_of(tags.begin(), tags.end(), [&](Tag tag) {
        const OM::Object* object = TAG_ask_pointer_of_tag(tag);
        return object && OM::IsSubClass(object->GetClassId(), base);
    });
}

}  // namespace

// Turns a quoted token that opens with "<W" or "<w" into an attribute token and lets the base
// class build from that; other tokens go to the base class unchanged. The title runs from index 3
// to the first '@' or '>', and the object name from '@' to the next '>': "<WLENGTH@PART>" in
// quotes gives title LENGTH and object name PART.
std::unique_ptr<TC_PARSE_token_t> TABNOT_cell::CreateToken(
    const char* source, std::unique_ptr<TC_PARSE_token_t> token) const {
    if (!token || token->kind != TC_TOKEN_QUOTED || !StartsWithQuotedAttribute(token->text))
        return PMTEXT::CreateToken(source, std::move(token));
    const std::string& text = token->text;
    const std::size_t titleEnd = std::min(text.find_first_of("@>", 3), text.size());
    auto reference = std::make_unique<TC_PARSE_token_t>();
    reference->kind = TC_TOKEN_ATTRIBUTE;
    reference->text = text;
    reference->title = text.substr(3, titleEnd - 3);
    if (titleEnd < text.size() && text[titleEnd] != '>') {
        const std::size_t nameEnd = std::min(text.find('>', titleEnd + 1), text.size());
        reference->object_name = text.substr(titleEnd + 1, nameEnd - titleEnd - 1);
    }
    // The search starts at index 1, so a quote that opens the source is not taken for the closing
    // one. The base class then gets the source from just after the quote found. A null source
    // counts as empty and finds none.
    const std::string sourceText = source ? source : "";
    const std::size_t quote = sourceText.find('"', 1);
    if (quote != std::string::npos) {
        auto made = PMTEXT::CreateToken(sourceText.c_str() + quote + 1, std::move(reference));
        if (made) return made;
    }
    // The attribute token was built as a copy, so the quoted token is still whole and serves when
    // no quote was found or the base class made nothing.
    return PMTEXT::CreateToken(source, std::move(token));
}

Tag TABNOT_cell::GetParentObject() const {
    const TABNOT_section* section = ask_section();
    return section ? section->GetTag() : NULL_TAG;
}

bool TABNOT_cell::DoesCellReferenceImage() const {
    return ReferencesClass(*this, Annot::ImageClassId);
}

bool TABNOT_cell::DoesCellReferenceCustomSymbol() const {
    return ReferencesClass(*this, Annot::BaseUserSymbolClassId);
}

// Writes the raw string's symbol and image tokens over those in the eval string and gives the
// outcome as a new text, leaving the cell itself unchanged. Tokens are paired by kind and order,
// the first symbol with the first symbol, until either side runs out: with two in the raw string
// and three in the eval string, the third stays as it is.
TEXT_s* TABNOT_cell::UpdateSymbolTokenDataInCell() const {
    const TEXT_owned_t raw(ask_raw_string());
    const TEXT_owned_t eval(TEXT_create(eval_string.c_str()));
    const TC_PARSE_data_p source = CreateParseData(raw.get());
    const TC_PARSE_data_p shown = CreateParseData(eval.get());
    bool replaced = false;
    for (const int kind : {int{TC_TOKEN_USER_SYMBOL}, int{TC_TOKEN_IMAGE}}) {
        int from = TC_PARSE_find_next_token(source.get(), kind, 0);
        for (int at = TC_PARSE_find_next_token(shown.get(), kind, 0); at >= 0 && from >= 0;
             at = TC_PARSE_find_next_token(shown.get(), kind, at + 1)) {
            const TEXT_owned_t formatted(TC_PARSE_format_token_string(
                source->tokens[static_cast<std::size_t>(from)].get(), source->version));
            TC_PARSE_replace_token(shown.get(), at, formatted.get());
            replaced = true;
            from = TC_PARSE_find_next_token(source.get(), kind, from + 1);
        }
    }
    if (!replaced) return TEXT_create(eval_string.c_str());
    const std::string result =
        TEXT_convert_to_utf8(TEXT_owned_t(TC_PARSE_ask_string(shown.get())).get());
    return TEXT_create(result.substr(0, result.find('\n')).c_str());
}

// The referenced objects are asked for only after the refreshed eval string is stored. The table
// is logged once, however many unified symbols the cell refers to.
void TABNOT_cell::PostProcessMerge() {
    PMTEXT::PostProcessMerge();
    const TEXT_owned_t updated(UpdateSymbolTokenDataInCell());
    set_eval_string(updated.get());
    const std::vector<Tag> referenced = GetReferencedObjects();
    if (std::any_of(referenced.begin(), referenced.end(), ANN_USRSYM_is_unified_symbol)) {
        if (TABNOT* table = ask_tabnote()) TABNOT_log_for_edit_operation(table);
    }
}

// The map is indexed from 0 but text_font from 1: font 2 with map {4, 7} becomes 7. A font of 0 or
// one beyond the map stays, as does one whose mapped number is not a font for this cell's object.
void TABNOT_cell::MapCellTextFontPostMerge(const int* fontMap, int count) {
    const int index = text_font - 1;
    if (!fontMap || index < 0 || index >= count) return;
    const int mapped = fontMap[index];
    if (ZTFONT_is_font(mapped, ZTFONT_ask_fte_of_object(GetTag()))) store_text_font(mapped);
}

}  // namespace Orvik
