#pragma once
// The text elements of a sheet's SVG as the picture places them, read back for checks.
#include <cmath>
#include <numbers>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "orlith/measure.hpp"

namespace SvgText {

struct Span {
    double x = 0.0;  // along the text, in the element's squeezed frame
    std::string text;
};

struct Element {
    double x = 0.0;  // the baseline's start on the sheet, y down
    double y = 0.0;
    double degrees = 0.0;
    double squeeze = 1.0;
    double size = 0.0;
    std::vector<Span> spans;

    std::string Text() const {
        std::string all;
        for (const Span& span : spans) all += span.text;
        return all;
    }
    // Where a span starts on the sheet, y down.
    double SheetX(const Span& span) const {
        return x + span.x * squeeze * std::cos(degrees * std::numbers::pi / 180.0);
    }
    double SheetY(const Span& span) const {
        return y + span.x * squeeze * std::sin(degrees * std::numbers::pi / 180.0);
    }
};

// The measured characters of a line that the picture gives a span: no spaces, and "$$" shown as
// one dollar sign.
inline std::vector<TC_glyph_t> Shown(std::string_view line, std::vector<TC_glyph_t> glyphs) {
    std::vector<TC_glyph_t> shown;
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        const char c = line[glyphs[g].offset];
        if (c == ' ') continue;
        shown.push_back(glyphs[g]);
        if (c == '$' && g + 1 < glyphs.size() && glyphs[g + 1].offset == glyphs[g].offset + 1 &&
            line[glyphs[g + 1].offset] == '$')
            ++g;
    }
    return shown;
}

// The characters of the spans of a line, as the picture shows it.
inline std::string ShownText(std::string_view line, const TC_DRAFT_settings_t& settings) {
    std::string text;
    for (const TC_glyph_t& g : Shown(line, TC_ask_line_glyphs(line, settings)))
        text += line.substr(g.offset, g.length);
    return text;
}

inline std::vector<Element> Read(const std::string& svg) {
    static const std::regex element(
        "<text transform=\"translate\\(([^ ]+) ([^)]+)\\) rotate\\(([^)]+)\\) scale\\(([^ ]+) "
        "1\\)\"[^>]*font-size=\"([^\"]+)\"[^>]*>(.*?)</text>");
    static const std::regex span("<tspan x=\"([^\"]+)\">([^<]*)</tspan>");
    std::vector<Element> elements;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        Element e{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                  std::stod(m[4]), std::stod(m[5]), {}};
        const std::string inner = m[6];
        for (auto s = std::sregex_iterator(inner.begin(), inner.end(), span);
             s != std::sregex_iterator(); ++s)
            e.spans.push_back({std::stod((*s)[1]), (*s)[2]});
        elements.push_back(std::move(e));
    }
    return elements;
}

}  // namespace SvgText
