/*
 * Cuts a cell text into its display lines and joins such lines back into one text. The splitting
 * ends in the overload that fills a caller's vector: a plain single line is copied directly, other
 * texts are counted, cut and then given their slant and end marks. The host-array builder turns
 * that result into allocated texts and flags for its caller to release. The single-line test must
 * keep to the same break characters and slant limit as the split.
 */
#include "table/no/ind/tabnot_cell_string_array.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "zentrak/memory.hpp"

namespace {

constexpr char kBell = 7;
constexpr char kVerticalTab = 11;
constexpr char kEndMark = 3;
constexpr double kNoSlant = 1e-10;

bool IsBreak(char c) {
    return static_cast<unsigned char>(c) < 0x20 &&
           (c == '\n' || c == '\r' || c == kBell || c == kVerticalTab);
}

std::string SlantMark(double slant) {
    char number[64];
    const auto written =
        std::to_chars(number, number + sizeof number, slant, std::chars_format::fixed, 6);
    return "<I" + std::string(number, written.ptr) + ">";
}

// Each line is made with `room` bytes more than it holds, for what is added to it after.
void SplitLines(std::string_view text, bool keepLineBreak, std::size_t room,
                std::vector<std::string>& lines) {
    // The count must follow the same rules as the cutting below. "a\nb\n" counts 2, "a\r" counts 2
    // with an empty second line, and an empty text counts 1.
    std::size_t count = 1;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == kVerticalTab || (text[at] == '\n' && at + 1 == text.size())) break;
        if (IsBreak(text[at])) ++count;
    }
    lines.resize(count);
    std::size_t from = 0;
    for (std::string& piece : lines) {
        std::size_t end = from;
        while (end < text.size() && !IsBreak(text[end])) ++end;
        piece.reserve(end - from + 1 + room);
        piece.assign(text.substr(from, end - from));
        if (keepLineBreak && end < text.size() && text[end] != kVerticalTab) piece += '\n';
        from = end < text.size() ? end + 1 : end;
    }
}

}  // namespace

std::vector<std::string> TABNOT_cell_split_lines(std::string_view utf8, double slant,
                                                 bool addEndMark, bool keepLineBreak) {
    std::vector<std::string> lines;
    TABNOT_cell_split_lines(utf8, slant, addEndMark, keepLineBreak, lines);
    return lines;
}

void TABNOT_cell_split_lines(std::string_view utf8, double slant, bool addEndMark,
                             bool keepLineBreak, std::vector<std::string>& split) {
    // Most texts are one line without slant: made at once, with room for the end mark.
    if (std::abs(slant) <= kNoSlant && std::none_of(utf8.begin(), utf8.end(), IsBreak)) {
        split.resize(1);
        std::string& one = split.front();
        one.reserve(utf8.size() + 1);
        one.assign(utf8);
        if (addEndMark) one += kEndMark;
        return;
    }
    SplitLines(utf8, keepLineBreak, addEndMark ? 1 : 0, split);
    if (std::abs(slant) > kNoSlant) {
        // Front and back may be the same line. The closing mark comes after a kept line feed, and
        // the end marks are added last so that ETX still ends each line.
        split.front().insert(0, SlantMark(slant));
        split.back() += "<I>";
    }
    if (addEndMark) {
        for (std::string& line : split) line += kEndMark;
    }
}

bool TABNOT_cell_is_single_line(std::string_view utf8, double slant, bool addEndMark) {
    if (addEndMark || std::abs(slant) > kNoSlant) return false;
    // Every text measured is asked: eight bytes at a time are passed over while none of them is
    // a control character, the only bytes that can break a line.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    std::size_t at = 0;
    for (; at + 8 <= utf8.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, utf8.data() + at, sizeof word);
        // Nonzero exactly when some byte is below 0x20: 0x0A - 0x20 borrows and sets the byte's
        // top bit, while 'A' (0x41) leaves 0x21. ~word drops bytes from 0x80 up, so UTF-8
        // sequences do not count. A TAB also gets this far, hence the second look with IsBreak.
        if (((word - kOnes * 0x20) & ~word & kOnes * 0x80) != 0 &&
            std::any_of(utf8.begin() + at, utf8.begin() + at + 8, IsBreak))
            return false;
    }
    return std::none_of(utf8.begin() + at, utf8.end(), IsBreak);
}

void TABNOT_cell_build_string_array(const TEXT_s* text, double slant, bool addEndMark,
                                    bool keepLineBreak, TEXT_s*** lines, int** flags, int* count) {
    const std::vector<std::string> split =
        TABNOT_cell_split_lines(TEXT_convert_to_utf8(text), slant, addEndMark, keepLineBreak);
    const std::size_t n = split.size();
    std::vector<TEXT_owned_t> texts;
    texts.reserve(n);
    // The texts stay owned here until both arrays are allocated, so an exception on the way frees
    // them. Ownership passes to the raw array only in the loop below.
    for (const std::string& line : split) texts.emplace_back(TEXT_create(line.c_str()));
    auto made = Orvik::Memory::SmAllocate<TEXT_s*>(n);
    auto zeros = Orvik::Memory::SmAllocate<int>(n);
    for (std::size_t i = 0; i < n; ++i) {
        made[i] = texts[i].release();
        zeros[i] = 0;
    }
    *lines = made.release();
    *flags = zeros.release();
    *count = static_cast<int>(n);
}

void TABNOT_cell_free_string_array(TEXT_s** lines, int* flags, int count) {
    for (int i = 0; lines && i < count; ++i) TEXT_free(lines[i]);
    SM_free(lines);
    SM_free(flags);
}

TEXT_s* TABNOT_cell_build_cell_text(TEXT_s* const* lines, int count) {
    std::string joined;
    for (int i = 0; i < count; ++i) {
        // Lines should come without their own line feed: "a\n" and "b" would join as "a\n\nb".
        // Empty lines inside stay, those at the end go.
        if (i > 0) joined += '\n';
        joined += TEXT_convert_to_utf8(lines[i]);
    }
    while (!joined.empty() && joined.back() == '\n') joined.pop_back();
    return TEXT_create(joined.c_str());
}
