#include "zentrak/text.hpp"

#include "text_utf8.hpp"
#include "zentrak/error.hpp"

struct TEXT_s {
    std::string utf8;
};

namespace {

// Not reset with the session: a reset must not hide a leaked text.
std::size_t g_liveTexts = 0;

const std::string& Utf8Of(const TEXT_s* text) {
    static const std::string kEmpty;
    return text ? text->utf8 : kEmpty;
}

TEXT_s* Make(std::string utf8) {
    auto* text = new TEXT_s{std::move(utf8)};
    ++g_liveTexts;
    return text;
}

}  // namespace

TEXT_s* TEXT_create(const char* utf8) { return Make(utf8 ? utf8 : ""); }

TEXT_s* TEXT_copy(const TEXT_s* text) { return text ? Make(text->utf8) : nullptr; }

void TEXT_append(TEXT_s* text, const TEXT_s* tail) {
    if (!text) GM_INTERNAL("TEXT_append: no text to append to");
    text->utf8 += Utf8Of(tail);
}

void TEXT_append_utf8(TEXT_s* text, const char* utf8) {
    if (!text) GM_INTERNAL("TEXT_append_utf8: no text to append to");
    if (utf8) text->utf8 += utf8;
}

int TEXT_compare(const TEXT_s* a, const TEXT_s* b) {
    const int order = Utf8Of(a).compare(Utf8Of(b));
    return (order > 0) - (order < 0);
}

bool TEXT_equal(const TEXT_s* a, const TEXT_s* b) { return Utf8Of(a) == Utf8Of(b); }

const char* TEXT_ask_utf8(const TEXT_s* text) { return Utf8Of(text).c_str(); }

std::string TEXT_convert_to_utf8(const TEXT_s* text) { return Utf8Of(text); }

void TEXT_free(TEXT_s* text) {
    if (!text) return;
    delete text;
    --g_liveTexts;
}

std::size_t TEXT_ask_nm_chars(const TEXT_s* text) {
    return Orvik::Text::Detail::CountCharacters(Utf8Of(text));
}

bool TEXT_is_ascii(const TEXT_s* text) { return Orvik::Text::Detail::IsAscii(Utf8Of(text)); }

bool TEXT_is_empty(const TEXT_s* text) { return Utf8Of(text).empty(); }

std::size_t TEXT_ask_nm_live_texts() { return g_liveTexts; }
