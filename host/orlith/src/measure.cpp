#include "orlith/measure.hpp"
#include "zentrak/fault.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

// Advances of U+0020 to U+007E in thousandths of the nominal character width.
constexpr int kAsciiAdvance[95] = {
    278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // ' ' to /
    556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0 to ?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @ to O
    667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P to _
    333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // ` to o
    556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,       // p to ~
};
constexpr int kOtherAdvance = 600;
constexpr double kGapPerCharSpace = 0.1;

std::unordered_map<std::string, TC_text_box_t>& pins() {
    static std::unordered_map<std::string, TC_text_box_t> boxes;
    return boxes;
}

void resetPins() { pins().clear(); }

[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset(&resetPins), true);

// Length of the UTF-8 sequence starting at `s[i]`; a byte that starts no well-formed sequence
// counts as one character of its own.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t n = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 1;
    if (n == 1 || i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

// One step along a line from `i`: calls `measured(offset, length, advance)` when the character
// there has a width (its advance in thousandths of the nominal character width) and answers
// where the next step starts; a control sequence "<...>" is one step without width.
template <typename Measured>
std::size_t stepMeasured(std::string_view line, std::size_t i, Measured& measured) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '<') {
        const std::size_t close = line.find('>', i + 1);
        if (close != std::string_view::npos) return close + 1;
    }
    const std::size_t n = sequenceLength(line, i);
    if (c >= 0x80)
        measured(i, n, kOtherAdvance);
    else if (c >= 0x20 && c < 0x7F)
        measured(i, n, kAsciiAdvance[c - 0x20]);
    return i + n;
}

// Calls `measured(offset, length, advance)` for each character of the line that has a width, in
// order, with its advance in thousandths of the nominal character width.
template <typename Measured>
void forEachMeasured(std::string_view line, Measured measured) {
    for (std::size_t i = 0; i < line.size();) i = stepMeasured(line, i, measured);
}

// The advance of each one-byte character, 0 for those without width.
constexpr std::array<int, 0x80> kByteAdvance = [] {
    std::array<int, 0x80> advances{};
    for (int c = 0x20; c < 0x7F; ++c)
        advances[static_cast<std::size_t>(c)] = kAsciiAdvance[c - 0x20];
    return advances;
}();

// What one byte adds to a run of one-byte characters outside control sequences: its advance in
// the low word and, when it has a width, one measured character in the high word. A byte that
// ends the run ('<', which may open a sequence, and every byte of a longer character) is kStop.
constexpr std::uint64_t kStop = std::uint64_t{1} << 63;
constexpr std::uint64_t kOneMeasured = std::uint64_t{1} << 32;
constexpr std::array<std::uint64_t, 0x100> kByteWeight = [] {
    std::array<std::uint64_t, 0x100> weights{};
    for (std::size_t c = 0; c < 0x100; ++c) {
        const int advance = c < 0x80 ? kByteAdvance[c] : 0;
        weights[c] = c >= 0x80 || c == '<' ? kStop
                     : advance > 0         ? static_cast<std::uint64_t>(advance) | kOneMeasured
                                           : 0;
    }
    return weights;
}();
// Bytes summed into one run at most, so that its advances stay within the low word.
constexpr std::size_t kRunLimit = std::size_t{1} << 20;

double gapInNominal(double charSpaceFactor) { return kGapPerCharSpace * charSpaceFactor; }

// Width of one line in nominal character widths: advances plus inter-character gaps. Lines are
// measured at every update of their cells: runs of one-byte characters outside control sequences
// are summed here with one table look-up a byte, the rest as forEachMeasured walks them. The
// totals are 64-bit, so no line long enough to hold 2^31 thousandths overflows them.
double lineWidthInNominal(std::string_view line, double charSpaceFactor) {
    std::uint64_t advance = 0;
    std::uint64_t measured = 0;
    const auto count = [&](std::size_t, std::size_t, int width) {
        advance += static_cast<std::uint64_t>(width);
        ++measured;
    };
    const char* const data = line.data();
    const std::size_t size = line.size();
    for (std::size_t i = 0; i < size;) {
        const std::size_t runEnd = std::min(size, i + kRunLimit);
        std::uint64_t run = 0;
        for (; i < runEnd; ++i) {
            const std::uint64_t weight = kByteWeight[static_cast<unsigned char>(data[i])];
            if (weight & kStop) break;
            run += weight;
        }
        advance += run & (kOneMeasured - 1);
        measured += run >> 32;
        // A stop byte, or the first of the next run, which stepMeasured measures as well.
        if (i < size) i = stepMeasured(line, i, count);
    }
    const double gaps =
        measured > 1 ? static_cast<double>(measured - 1) * gapInNominal(charSpaceFactor) : 0.0;
    return static_cast<double>(advance) / 1000.0 + gaps;
}

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

// Calls `line(view)` for each line of the entries as the box counts them.
template <typename Entries, typename Line>
void forEachLine(const Entries& entries, Line line) {
    for (const std::string_view entry : entries) {
        std::string_view rest(entry);
        std::size_t feed;
        bool fed = false;
        while ((feed = rest.find('\n')) != std::string_view::npos) {
            line(rest.substr(0, feed));
            rest.remove_prefix(feed + 1);
            fed = true;
        }
        // Control characters after a line's last feed (the end mark of a line that keeps its
        // break) belong to that line: they start no line of their own. Most entries have no feed.
        if (entry.empty() ||
            (!rest.empty() && !(fed && std::all_of(rest.begin(), rest.end(), isControl))))
            line(rest);
    }
}

template <typename Entries>
std::vector<std::string_view> splitLines(const Entries& entries) {
    std::vector<std::string_view> lines;
    forEachLine(entries, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

// The key of a pinned box: the lines joined, without the control characters (end marks) that
// take no room.
std::string joinLines(const std::vector<std::string_view>& lines) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += '\n';
        for (const char c : lines[i]) {
            if (static_cast<unsigned char>(c) >= 0x20) joined += c;
        }
    }
    return joined;
}

}  // namespace

void TC_DRAFT_init_settings(const TC_DRAFT_symbol_data_t& symbolData,
                            const TC_DRAFT_text_data_t& textData, TC_DRAFT_settings_t* settings) {
    settings->text = textData;
    settings->symbol = symbolData;
    settings->initialised = true;
}

namespace {

// The widest line in nominal character widths and the number of lines.
struct Nominal {
    double widest = 0.0;
    std::size_t lines = 0;
};

template <typename Entries>
Nominal measureNominal(const Entries& entries, double charSpaceFactor) {
    Nominal nominal;
    forEachLine(entries, [&](std::string_view line) {
        nominal.widest = std::max(nominal.widest, lineWidthInNominal(line, charSpaceFactor));
        ++nominal.lines;
    });
    return nominal;
}

// The latest text measured alone: a fit that changes the lettering (auto size text narrows it
// pass by pass) measures the same text again, whose nominal widths do not depend on it.
struct LatestEntry {
    std::string text;
    double charSpaceFactor = 0.0;
    Nominal nominal;
    bool valid = false;
};

LatestEntry& latestEntry() {
    static LatestEntry latest;
    return latest;
}

template <typename Entries>
Nominal nominalOf(const Entries& entries, double charSpaceFactor) {
    return measureNominal(entries, charSpaceFactor);
}

Nominal nominalOf(const std::string_view (&entries)[1], double charSpaceFactor) {
    LatestEntry& latest = latestEntry();
    if (latest.valid &&
        std::bit_cast<std::uint64_t>(latest.charSpaceFactor) ==
            std::bit_cast<std::uint64_t>(charSpaceFactor) &&
        latest.text == entries[0])
        return latest.nominal;
    latest.nominal = measureNominal(entries, charSpaceFactor);
    latest.text.assign(entries[0]);
    latest.charSpaceFactor = charSpaceFactor;
    latest.valid = true;
    return latest.nominal;
}

template <typename Entries>
void calcTextBox(const Entries& entries, const TC_DRAFT_settings_t& settings, TC_text_box_t* box) {
    Orvik::Host::FaultPoint(Orvik::Host::Service::TextMeasurement);
    if (!settings.initialised) {
        ERROR_internal(__FILE__, __LINE__, "text box asked with settings that are not initialised");
    }
    if (!pins().empty()) {
        const auto pin = pins().find(joinLines(splitLines(entries)));
        if (pin != pins().end()) {
            *box = pin->second;
            return;
        }
    }
    // Measured as the lines are found: a cell's text is measured on every update.
    const TC_DRAFT_text_data_t& text = settings.text;
    const Nominal nominal = nominalOf(entries, text.char_space_factor);
    const double widest = nominal.widest;
    const std::size_t count = nominal.lines;
    const double n = static_cast<double>(count);
    box->width = widest * text.height * text.aspect_ratio;
    box->height =
        count == 0 ? 0.0 : n * text.height + (n - 1.0) * text.line_space_factor * text.height / 2.0;
}

}  // namespace

void TC_calc_text_box(const std::vector<std::string>& lines, const TC_DRAFT_settings_t& settings,
                      TC_text_box_t* box) {
    calcTextBox(lines, settings, box);
}

void TC_calc_text_box_of_entry(std::string_view entry, const TC_DRAFT_settings_t& settings,
                               TC_text_box_t* box) {
    const std::string_view entries[] = {entry};
    calcTextBox(entries, settings, box);
}

bool TC_text_box_is_finite(const TC_DRAFT_settings_t& settings) {
    // A line counts fewer than 2^31 characters, each at most 1.015 nominal widths plus the gap:
    // with these bounds the widest line times height times aspect ratio stays below 1e160.
    constexpr double kLargest = 1e50;
    const auto bounded = [](double value) { return std::abs(value) <= kLargest; };
    const TC_DRAFT_text_data_t& text = settings.text;
    return settings.initialised && pins().empty() && bounded(text.height) &&
           bounded(text.aspect_ratio) && bounded(text.char_space_factor);
}

void TC_DRAFT_free_settings(TC_DRAFT_settings_t* settings) { *settings = TC_DRAFT_settings_t{}; }

void TC_split_text_lines(const std::vector<std::string>& lines,
                         std::vector<std::string_view>& split) {
    split.clear();
    forEachLine(lines, [&](std::string_view line) { split.push_back(line); });
}

void TC_ask_line_glyphs(std::string_view line, const TC_DRAFT_settings_t& settings,
                        std::vector<TC_glyph_t>& glyphs) {
    glyphs.clear();
    glyphs.reserve(line.size());  // every glyph takes a byte at least
    const double nominal = settings.text.height * settings.text.aspect_ratio;
    const double gap = gapInNominal(settings.text.char_space_factor);
    int advance = 0;      // of the characters before, in thousandths
    double before = 0.0;  // how many characters: glyphs.size(), counted where it converts at once
    const auto add = [&](std::size_t offset, std::size_t length, int width) {
        const double x = advance / 1000.0 + before * gap;
        glyphs.push_back({offset, length, x * nominal, width / 1000.0 * nominal});
        advance += width;
        before += 1.0;
    };
    // One-byte characters outside control sequences are measured here, the rest as
    // forEachMeasured walks them: every line of a picture is measured again.
    const char* const data = line.data();
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c >= 0x80 || c == '<') {
            i = stepMeasured(line, i, add);
            continue;
        }
        if (const int width = kByteAdvance[c]; width > 0) add(i, 1, width);
        ++i;
    }
}

std::vector<TC_glyph_t> TC_ask_line_glyphs(std::string_view line,
                                           const TC_DRAFT_settings_t& settings) {
    std::vector<TC_glyph_t> glyphs;
    TC_ask_line_glyphs(line, settings, glyphs);
    return glyphs;
}

void TC_pin_text_box_for_test(const char* text, double width, double height) {
    pins()[text ? text : ""] = TC_text_box_t{width, height};
}
