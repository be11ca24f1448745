// What the records of an old report say, read without the report: format texts, font metrics,
// fit codes, ID-symbol modes and compression prefixes.
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "table/no/ind/plist_old_convert.hpp"
#include "zentrak/format.hpp"

namespace Orvik::Table::PartsList::Old {

namespace {

constexpr int kFormatNumber = 3;

// The digits at `at` (at most two, so a precision stays small); 0 when there are none.
int NumberAt(std::string_view text, std::size_t at) {
    int value = 0;
    for (std::size_t i = at; i < text.size() && i < at + 2 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// What follows the dot found at or after `from` and the two characters behind it.
std::string SuffixAfter(std::string_view text, std::size_t from) {
    const std::size_t dot = from < text.size() ? text.find('.', from) : std::string_view::npos;
    if (dot == std::string_view::npos || dot + 3 >= text.size()) return {};
    return std::string(text.substr(dot + 3));
}

}  // namespace

FieldFormat ParseFieldFormat(std::string_view frmt) {
    FieldFormat parsed;
    if (frmt.empty()) return parsed;
    parsed.horiz_just = frmt[0] == 'C' ? 2 : frmt[0] == 'R' ? 3 : 1;
    const bool digits =
        frmt.size() >= 3 && frmt[1] >= '0' && frmt[1] <= '9' && frmt[2] >= '0' && frmt[2] <= '9';
    const std::size_t n =
        digits ? static_cast<std::size_t>((frmt[1] - '0') * 10 + frmt[2] - '0') : 0;
    const std::size_t kindAt = 3 + n;
    if (frmt.size() > 3) parsed.prefix = std::string(frmt.substr(3, n));
    const char kind = kindAt < frmt.size() ? frmt[kindAt] : '\0';
    if (kind == 'I') {
        parsed.format = kFormatNumber;
        parsed.suffix = SuffixAfter(frmt, kindAt + 1);
    } else if (kind == 'F') {
        parsed.format = kFormatNumber;
        const std::size_t first = frmt.find('.');
        if (first != std::string_view::npos) {
            parsed.precision = NumberAt(frmt, first + 1);
            parsed.suffix = SuffixAfter(frmt, first + 1);
        }
    } else {
        parsed.suffix = SuffixAfter(frmt, kindAt + 1);
    }
    return parsed;
}

FontMetrics MetricsOfHeader(const std::vector<std::uint8_t>& header, double gapFactor, double cs) {
    FontMetrics metrics{1.0, 0.1 * cs};
    const auto word32 = [&](std::size_t i) {
        std::int32_t value = 0;
        std::memcpy(&value, header.data() + 4 * i, sizeof value);
        return value;
    };
    if (header.size() >= 16) {
        const std::int32_t second = word32(1);
        const std::int32_t third = word32(2);
        const std::int32_t fourth = word32(3);
        if (second != fourth)
            metrics.width_ratio = static_cast<double>(third) /
                                  (static_cast<double>(second) - static_cast<double>(fourth));
    }
    if (header.size() >= 56) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, header.data() + 48, sizeof bits);
        const double gap = std::bit_cast<double>(bits) * gapFactor * cs;
        // A header whose word is no number keeps the gap of a note without font.
        if (std::isfinite(gap)) metrics.gap = gap;
    }
    return metrics;
}

FitList FitListOf(const std::vector<int>& codes, bool hasCompression, int ccsize) {
    FitList list;
    for (const int code : codes) {
        if (list.methods.size() > 7) break;
        static constexpr std::array<std::pair<int, int>, 7> kMethods = {
            {{1, 8}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}}};
        for (const auto& [fit, method] : kMethods)
            if (fit == code) list.methods.push_back(method);
        if (code == 4) list.compression = hasCompression ? ccsize : 16;
    }
    if (list.methods.size() <= 7) list.methods.push_back(8);
    return list;
}

int SymbolTypeOfIdMode(int idmode) {
    static constexpr std::array<std::pair<int, int>, 10> kTypes = {
        {{7, 1}, {8, 2}, {14, 3}, {13, 4}, {9, 5}, {10, 6}, {11, 7}, {12, 8}, {15, 9}, {16, 10}}};
    for (const auto& [mode, type] : kTypes)
        if (mode == idmode) return type;
    return 0;
}

std::string CompressionPrefix(int mode, int cwidth, int length) {
    switch (mode) {
        case 2: return "<C0.5>";
        case 4: return "<C0.67>";
        case 8: return "<C0.75>";
        case 16: {
            // No characters in a field too narrow for any: nothing to scale.
            if (length <= 0) return {};
            double factor = static_cast<double>(cwidth) / length;
            if (factor < 0.01) factor = 1.0;
            return Orvik::Text::FormatC("<C%2.2f>", factor);
        }
        default: return {};
    }
}

}  // namespace Orvik::Table::PartsList::Old
