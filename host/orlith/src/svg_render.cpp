#include "orlith/svg_render.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <locale>
#include <sstream>
#include <vector>

#include "hostrel/condemn.hpp"
#include "hostrel/entity.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/annotation.hpp"
#include "orlith/measure.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"

namespace {

// Characters of a UTF-8 line, control sequences "<...>" included as they are drawn as text.
std::size_t CodePoints(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

using Orvik::Math::Point3;

// Dash patterns of the line fonts, in millimetres; solid and unknown fonts have none.
const char* DashPattern(int font) {
    switch (font) {
        case 2: return "3 1.5";                      // dashed
        case 3: return "6 1.5 1.5 1.5 1.5 1.5";      // phantom
        case 4: return "6 1.5 1.5 1.5";              // centreline
        case 5: return "0.3 1";                      // dotted
        case 6: return "6 2";                        // long dashed
        case 7: return "3 1 0.3 1";                  // dotted dashed
        default: return nullptr;
    }
}

double StrokeMillimetres(int width) {
    switch (width) {
        case 2: return 0.7;
        case 3: return 0.18;
        default: return 0.35;
    }
}

const char* Colour(int color) {
    static const char* const palette[] = {"#000000", "#000000", "#c00000", "#008000", "#0000c0",
                                          "#b08000", "#008080", "#a000a0", "#606060"};
    constexpr int size = sizeof(palette) / sizeof(palette[0]);
    return color >= 0 && color < size ? palette[color] : "#000000";
}

// The annotation library shows "$$" in a text as one dollar sign; control characters (kept
// line breaks, end marks) draw nothing and have no place in the picture.
std::string Escaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x20) continue;
        if (c == '$' && i + 1 < text.size() && text[i + 1] == '$') ++i;
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Where a point that the display's rotations carried to part space lies in drawing space.
using ToDrawingMap = std::function<Point3(const Point3&)>;

class Writer {
public:
    explicit Writer(const ORLITH_svg_sheet_t& sheet) : m_sheet(sheet) {
        m_out.imbue(std::locale::classic());
        m_out.precision(6);
        m_out << std::fixed;
    }

    void SetMap(ToDrawingMap map) { m_map = std::move(map); }

    void Line(const ANN_DISP_entry_t& entry) {
        const Point3 a = Sheet(entry, entry.points[0]);
        const Point3 b = Sheet(entry, entry.points[1]);
        m_out << "<path d=\"M " << a.x << ' ' << a.y << " L " << b.x << ' ' << b.y
              << "\" stroke=\"" << Colour(entry.pen.color) << "\" stroke-width=\""
              << StrokeMillimetres(entry.pen.width) * m_sheet.units_per_mm << '"';
        if (const char* dashes = DashPattern(entry.pen.font)) {
            m_out << " stroke-dasharray=\"";
            std::istringstream lengths(dashes);
            lengths.imbue(std::locale::classic());
            double length = 0.0;
            for (bool first = true; lengths >> length; first = false)
                m_out << (first ? "" : " ") << length * m_sheet.units_per_mm;
            m_out << '"';
        }
        m_out << "/>\n";
    }

    void Text(const ANN_DISP_entry_t& entry) {
        const TC_DRAFT_settings_t& settings = entry.settings;
        const double h = settings.text.height;
        const double angle = settings.text.angle;
        const Point3 corner = entry.points[0];
        // Along the text and down from line to line, in the frame the text was drawn in.
        const Point3 along{std::cos(angle), std::sin(angle), 0.0};
        const Point3 down{std::sin(angle), -std::cos(angle), 0.0};
        const Point3 onSheet = Sheet(entry, corner);
        const Point3 tip = Sheet(entry, corner + along);
        const double degrees =
            std::atan2(tip.y - onSheet.y, tip.x - onSheet.x) * 180.0 / std::numbers::pi;
        const double pitch = (1.0 + settings.text.line_space_factor / 2.0) * h;
        for (std::size_t i = 0; i < entry.text.size(); ++i) {
            TC_text_box_t box;
            TC_calc_text_box({entry.text[i]}, settings, &box);
            const Point3 baseline = corner + down * (static_cast<double>(i) * pitch + h);
            const Point3 at = Sheet(entry, baseline);
            // Capitals of the face stand 0.718 of its size.
            const double size = h * m_sheet.factor / 0.718;
            const double width = box.width * m_sheet.factor;
            // Renderers that ignore textLength still get about the measured width: the text is
            // squeezed by the measured width over the face's usual advance (about 0.52 of its
            // size per character); textLength then makes it exact where it is honoured.
            const double usual = 0.52 * size * static_cast<double>(CodePoints(entry.text[i]));
            const double squeeze = usual > 0 && width > 0 ? width / usual : 1.0;
            m_out << "<text transform=\"translate(" << at.x << ' ' << at.y << ") rotate("
                  << degrees << ") scale(" << squeeze << " 1)\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\""
                  << size << "\" fill=\"" << Colour(entry.pen.color) << "\" textLength=\""
                  << width / squeeze
                  << "\" lengthAdjust=\"spacingAndGlyphs\">" << Escaped(entry.text[i])
                  << "</text>\n";
        }
    }

    std::string Finish() {
        std::ostringstream svg;
        svg.imbue(std::locale::classic());  // numbers of the picture never follow the host's locale
        svg.precision(6);
        svg << std::fixed;
        svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << m_sheet.width
            << (m_sheet.units_per_mm == 1.0 ? "mm" : "in") << "\" height=\"" << m_sheet.height
            << (m_sheet.units_per_mm == 1.0 ? "mm" : "in") << "\" viewBox=\"0 0 "
            << m_sheet.width << ' ' << m_sheet.height << "\">\n"
            << "<rect x=\"0\" y=\"0\" width=\"" << m_sheet.width << "\" height=\""
            << m_sheet.height << "\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\""
            << 0.7 * m_sheet.units_per_mm << "\"/>\n"
            << "<g fill=\"none\" stroke-linecap=\"round\">\n"
            << m_out.str() << "</g>\n</svg>\n";
        return svg.str();
    }

private:
    // A point of the entry's frame in the picture: sheet units, y downwards from the top edge.
    Point3 Sheet(const ANN_DISP_entry_t& entry, const Point3& p) const {
        const Point3 inPart = TRIVEX_apply_matrix(entry.matrix, p);
        const Point3 d = m_map ? m_map(inPart) : inPart;
        return {d.x * m_sheet.factor, m_sheet.height - d.y * m_sheet.factor, 0.0};
    }

    ORLITH_svg_sheet_t m_sheet;
    ToDrawingMap m_map;
    std::ostringstream m_out;
};

// Part space to drawing space: through the view the annotation depends on when that view lies
// on the sheet; annotations of the sheet's own view are in drawing space already.
Point3 ToDrawing(Tag sheet, Tag view, const Point3& p) {
    if (view == NULL_TAG || view == DWG_ask_drawing_view(sheet)) return p;
    const double in[3] = {p.x, p.y, p.z};
    double out[3];
    map525(sheet, view, in, out);
    return {out[0], out[1], out[2]};
}

bool IsOnSheet(const Orvik::ANNOT_annotation& annotation, Tag sheet) {
    const Tag tag = annotation.GetTag();
    return !RM_is_condemned(tag) && !RM_ask_display_data(&annotation).blanked &&
           DWG_ask_drawing_of_object(tag) == sheet;
}

ORLITH_svg_sheet_t SheetOf(Tag sheet) {
    double size[2];
    double scale[2];
    int units = 0;
    int projection = 0;
    DWG_ask_parms(sheet, size, scale, &units, &projection);
    ORLITH_svg_sheet_t out;
    out.height = size[0];
    out.width = size[1];
    out.factor = DWG_ask_part_to_drawing_factor(sheet);
    out.units_per_mm = units == DWG_UNITS_INCH ? 1.0 / 25.4 : 1.0;
    return out;
}

}  // namespace

namespace {

void Write(Writer& writer, const ANN_DISP_entry_t* entries, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (entries[i].kind == ANN_DISP_kind::Line)
            writer.Line(entries[i]);
        else if (entries[i].kind == ANN_DISP_kind::Text)
            writer.Text(entries[i]);
    }
}

}  // namespace

std::string ORLITH_svg_from_display_list(const std::vector<ANN_DISP_entry_t>& entries,
                                         const ORLITH_svg_sheet_t& sheet) {
    Writer writer(sheet);
    Write(writer, entries.data(), entries.size());
    return writer.Finish();
}

std::string ORLITH_render_sheet_svg(Tag sheet) {
    Writer writer(SheetOf(sheet));
    const auto* sheetObject = TAG_ask_pointer_of_tag(sheet);
    // What lies on the sheet is dependent in one of its views: only those objects are looked
    // at, in the order of their tags.
    std::vector<Tag> candidates;
    for (const Tag view : DWG_ask_views_of_drawing(sheet))
        for (const Tag entity : ES_VDG_ask_dependents(view)) candidates.push_back(entity);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const Tag candidate : candidates) {
        Orvik::OM::Object* object = TAG_ask_pointer_of_tag(candidate);
        if (!object || object->GetOwningPart() != sheetObject->GetOwningPart()) continue;
        auto* annotation = dynamic_cast<Orvik::ANNOT_annotation*>(object);
        if (!annotation || !IsOnSheet(*annotation, sheet)) continue;
        const std::size_t first = ANN_DISP_recorded_for_test().size();
        bool shown = false;
        annotation->render(nullptr, nullptr, NULL_TAG, false, 0, &shown);
        const Tag view = ES_VDG_ask_first_view(annotation->GetTag());
        writer.SetMap([sheet, view](const Point3& p) { return ToDrawing(sheet, view, p); });
        const std::vector<ANN_DISP_entry_t>& recorded = ANN_DISP_recorded_for_test();
        Write(writer, recorded.data() + first, recorded.size() - first);
    }
    return writer.Finish();
}

void ORLITH_write_sheet_svg(Tag sheet, const char* path) {
    const std::string svg = ORLITH_render_sheet_svg(sheet);
    std::ofstream file(path, std::ios::binary);
    file << svg;
    file.close();
    if (!file) GM_RAISE(Orvik::Error::ERR_SEVERE, "the picture could not be written to %s", path);
}
