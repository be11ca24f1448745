#include "table/no/ind/tabnot_cell_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "orlith/version.hpp"
#include "table/no/ind/tabnot_cell_format_values.hpp"
#include "table/no/ind/tabnot_prefs.hpp"

namespace Orvik::Table::Note {

namespace {

// The text as lead (the leading run of control sequences), core and trail, in place.
struct Pieces {
    std::string_view lead;
    std::string_view core;
    std::string_view trail;
};

Pieces SplitControlSequences(std::string_view text) {
    if (!std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return {{}, text, {}};
    std::size_t pos = 0;
    for (int depth = 0; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            --depth;
        } else if (depth <= 0) {
            break;
        }
    }
    const std::size_t coreEnd = std::min(text.find('<', pos), text.size());
    return {text.substr(0, pos), text.substr(pos, coreEnd - pos), text.substr(coreEnd)};
}

}  // namespace

void StripLeadingTrailingControlSequencesFromCell(std::string_view text, std::string& core,
                                                  std::string& leading, std::string& trailing) {
    const Pieces pieces = SplitControlSequences(text);
    core = pieces.core;
    leading = pieces.lead;
    trailing = pieces.trail;
}

}  // namespace Orvik::Table::Note

namespace Orvik::Table::CellFormat {
namespace {

constexpr double kZeroTolerance = 1e-10;
constexpr std::size_t kMaxNumberLength = 100;
// From this version on a "-" inside a number ends it being a number ("12-3" is text).
constexpr int kMinusOnlyFirstVersion = 61;
// From this version on a hidden cell hides texts too.
constexpr int kHideTextVersion = 33;

bool ReadsAsNumber(std::string_view core, int algorithmVersion) {
    if (core.empty() || core.size() > kMaxNumberLength) {
        return false;
    }
    for (std::size_t i = 0; i < core.size(); ++i) {
        const char c = core[i];
        if (c == '-') {
            if (i != 0 &&
                DRAFT_VERSION_ask_qj_base_version(algorithmVersion) >= kMinusOnlyFirstVersion) {
                return false;
            }
        } else if (!(c >= '0' && c <= '9') && c != '.' && c != ',' && c != ' ') {
            return false;
        }
    }
    return true;
}

// Reads the leading number as atof does, with "," taken as the decimal point; 0 when none.
double ReadValue(std::string_view core) {
    std::string pointed;
    if (core.find(',') != std::string_view::npos) {
        pointed = core;
        std::replace(pointed.begin(), pointed.end(), ',', '.');
        core = pointed;
    }
    const char* first = core.data();
    const char* last = first + core.size();
    while (first != last && *first == ' ') {
        ++first;
    }
    double value = 0.0;
    if (std::from_chars(first, last, value).ec != std::errc{}) {
        return 0.0;
    }
    return value;
}

void ExchangeDecimalPoint(std::string& text) {
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        } else if (c == ',') {
            c = '.';
        }
    }
}

}  // namespace

std::string format_text(const Settings& settings, std::string_view text) {
    const bool zeroShown = settings.zero_display != TABNOT_ZERO_DISPLAY_DASH &&
                           settings.zero_display != TABNOT_ZERO_DISPLAY_EMPTY;
    const bool formats =
        settings.format > TABNOT_FORMAT_TEXT && settings.format < TABNOT_FORMAT_CUSTOM;
    const bool exchanges =
        settings.format != TABNOT_FORMAT_TEXT && settings.decimal_point_char != 1;
    // Nothing would read a value, and only the hidden format (one that formats) hides a text:
    // the text is kept as it stands, number or not, without being taken apart.
    if (zeroShown && !formats && !exchanges) return std::string(text);
    // The pieces are views of the text: the update formats every cell, so nothing is copied
    // but the answer.
    const Note::Pieces pieces = Note::SplitControlSequences(text);
    const auto joined = [&](std::string_view middle) {
        std::string result;
        result.reserve(pieces.lead.size() + middle.size() + pieces.trail.size());
        result += pieces.lead;
        result += middle;
        result += pieces.trail;
        return result;
    };
    if (!ReadsAsNumber(pieces.core, settings.algorithm_version)) {
        if (settings.format == TABNOT_FORMAT_HIDDEN &&
            DRAFT_VERSION_ask_qj_base_version(settings.algorithm_version) >= kHideTextVersion) {
            return {};
        }
        return std::string(text);  // lead, core and trail are the whole text
    }
    const double value = ReadValue(pieces.core);
    if (!zeroShown && std::abs(value) <= kZeroTolerance)
        return joined(settings.zero_display == TABNOT_ZERO_DISPLAY_DASH ? "-" : "");
    if (!formats && !exchanges) return std::string(text);  // the core kept as it stands
    // A value the format cannot show stays the number it was typed as.
    std::string formatted = formats ? FormatValue(settings.format, settings.precision, value)
                                          .value_or(std::string(pieces.core))
                                    : std::string(pieces.core);
    if (exchanges) ExchangeDecimalPoint(formatted);
    return joined(formatted);
}

std::string FormatWithAffixes(const Settings& settings, std::string_view text,
                              std::string_view prefix, std::string_view suffix) {
    std::string result(prefix);
    result += format_text(settings, text);
    result += suffix;
    return result;
}

}  // namespace Orvik::Table::CellFormat
