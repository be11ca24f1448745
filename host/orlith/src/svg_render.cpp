#include "orlith/svg_render.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <span>
#include <string_view>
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

using Orvik::Math::Point3;

// Capitals of the face stand this fraction of its size. The measurement's advances are the
// face's, in thousandths of a nominal width (height x aspect ratio) instead of its size: drawn
// at the size whose capitals are the text's height, the face is squeezed by aspect ratio x this.
constexpr double kCapitalHeight = 0.718;
// Faces with those advances first, where a renderer has one.
constexpr std::string_view kFaces =
    "Liberation Sans, Arimo, Helvetica, Arial, Nimbus Sans, sans-serif";

// Dash patterns of the line fonts, in millimetres; solid and unknown fonts have none.
std::span<const double> DashPattern(int font) {
    static constexpr double dashed[] = {3, 1.5};
    static constexpr double phantom[] = {6, 1.5, 1.5, 1.5, 1.5, 1.5};
    static constexpr double centreline[] = {6, 1.5, 1.5, 1.5};
    static constexpr double dotted[] = {0.3, 1};
    static constexpr double longDashed[] = {6, 2};
    static constexpr double dottedDashed[] = {3, 1, 0.3, 1};
    switch (font) {
        case 2: return dashed;
        case 3: return phantom;
        case 4: return centreline;
        case 5: return dotted;
        case 6: return longDashed;
        case 7: return dottedDashed;
        default: return {};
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

// The most bytes one number takes: what a piece's room is counted with.
constexpr std::size_t kNumberRoom = 24;

// The shortest texts of the doubles written last, by bit pattern: a picture writes the same
// places again and again (the characters of a column stand at the same advances in every row,
// the lines of a grid at the same coordinates), and the shortest text costs far more to find
// than to look up. A few places are kept per hash: with one, two places a row writes in turn
// that share a hash would each push the other out every time.
class ShortestTexts {
public:
    // Writes the text at `at`, which has room for kNumberRoom bytes: the whole place is copied,
    // a size the compiler copies in two moves, and the text's end is answered.
    char* Write(char* at, double value) {
        const Entry& entry = Find(value);
        std::memcpy(at, entry.text, sizeof entry.text);
        return at + entry.length;
    }

private:
    static constexpr int kSetBits = 8;
    static constexpr int kWays = 4;
    struct Entry {
        std::uint64_t bits = 0;
        std::uint8_t length = 0;      // 0: empty
        char text[kNumberRoom] = {};  // the longest shortest text of a double
    };
    struct Set {
        std::array<Entry, kWays> entries{};
        std::uint8_t next = 0;
    };

    const Entry& Find(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Set& set = m_sets[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kSetBits)];
        for (const Entry& entry : set.entries)
            if (entry.length != 0 && entry.bits == bits) return entry;
        // The place kept longest gives way. A negative zero's place holds "0".
        Entry& entry = set.entries[set.next];
        set.next = static_cast<std::uint8_t>((set.next + 1) % kWays);
        const auto written =
            std::to_chars(entry.text, entry.text + sizeof entry.text, value == 0.0 ? 0.0 : value);
        entry.bits = bits;
        entry.length = static_cast<std::uint8_t>(written.ptr - entry.text);
        return entry;
    }

    std::array<Set, std::size_t{1} << kSetBits> m_sets{};
};

// Like the display list, pictures are the session's: one thread draws.
constinit ShortestTexts shortestTexts;

// The picture's text. Pieces are written into a small buffer that stays in the first-level
// cache, appended to the text handed out each time it fills; the text's room is made once, as
// large as the largest picture written before. So each byte is copied once, from memory just
// written, into its place in the text, and no second picture-sized block is written and read
// back. The buffer's bytes are not cleared first (each is written before it is appended).
class Buffer {
public:
    Buffer() : m_bytes(std::make_unique_for_overwrite<char[]>(m_size)) { m_text.reserve(largest); }

    // Room for at least `n` more bytes, up to End(); valid until the next call. Done takes what
    // was written.
    char* Room(std::size_t n) {
        if (m_size - m_used < n) Flush(n);
        return m_bytes.get() + m_used;
    }
    const char* End() const { return m_bytes.get() + m_size; }
    void Done(const char* end) { m_used = static_cast<std::size_t>(end - m_bytes.get()); }
    std::string Take() {
        m_text.append(m_bytes.get(), m_used);
        m_used = 0;
        largest = std::max(largest, m_text.size());
        return std::move(m_text);
    }

private:
    // Appends what was written; a piece larger than the buffer gets a buffer of its size.
    void Flush(std::size_t n) {
        m_text.append(m_bytes.get(), m_used);
        m_used = 0;
        if (n > m_size) {
            m_bytes = std::make_unique_for_overwrite<char[]>(n);
            m_size = n;
        }
    }

    // A few kilobytes: under the size from which the C library's copy turns to a string
    // instruction, which gains nothing on memory this close.
    static constexpr std::size_t kBufferSize = 3584;
    // Like the display list, pictures are the session's: one thread draws.
    static inline std::size_t largest = 4096;
    std::size_t m_size = kBufferSize;
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_used = 0;
    std::string m_text;
};

char* Copy(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The shortest text that reads back as the same double, at `at` with room for kNumberRoom
// bytes; no negative zero.
char* Number(char* at, double value) { return shortestTexts.Write(at, value); }

// The most bytes an escaped text of that length takes.
constexpr std::size_t EscapedRoom(std::size_t length) { return 6 * length; }

char* Escaped(char* at, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&': at = Copy(at, "&amp;"); break;
            case '<': at = Copy(at, "&lt;"); break;
            case '>': at = Copy(at, "&gt;"); break;
            case '"': at = Copy(at, "&quot;"); break;
            default: *at++ = c;
        }
    }
    return at;
}

// A text written with the markup's characters escaped.
struct EscapedText {
    std::string_view text;
};

// Writes the parts, texts and numbers in turn, into room made once for all of them; a part
// the room counted short for gets more room first, never a write past the end.
class Piece {
public:
    Piece(Buffer& out, std::size_t room) : m_out(out) { MakeRoom(room); }
    ~Piece() { m_out.Done(m_at); }
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    Piece& operator<<(std::string_view text) {
        m_at = Copy(Room(text.size()), text);
        return *this;
    }
    Piece& operator<<(double value) {
        m_at = Number(Room(kNumberRoom), value);
        return *this;
    }
    Piece& operator<<(const EscapedText& text) {
        m_at = Escaped(Room(EscapedRoom(text.text.size())), text.text);
        return *this;
    }

private:
    char* Room(std::size_t n) {
        if (static_cast<std::size_t>(m_end - m_at) < n) {
            m_out.Done(m_at);
            MakeRoom(n);
        }
        return m_at;
    }
    void MakeRoom(std::size_t n) {
        m_at = m_out.Room(n);
        m_end = m_out.End();
    }

    Buffer& m_out;
    char* m_at = nullptr;
    const char* m_end = nullptr;
};

// Part space to drawing space: through the view the annotation depends on when that view lies
// on the sheet; annotations of the sheet's own view (or of none) are in drawing space already.
class ToDrawingMap {
public:
    ToDrawingMap() = default;
    ToDrawingMap(Tag sheet, Tag view)
        : m_sheet(sheet),
          m_view(view == NULL_TAG || view == DWG_ask_drawing_view(sheet) ? NULL_TAG : view) {}
    Point3 operator()(const Point3& p) const {
        if (m_view == NULL_TAG) return p;
        const double in[3] = {p.x, p.y, p.z};
        double out[3];
        map525(m_sheet, m_view, in, out);
        return {out[0], out[1], out[2]};
    }

private:
    Tag m_sheet = NULL_TAG;
    Tag m_view = NULL_TAG;
};

std::uint64_t Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// What a text element writes after its place: turn, squeeze, face, size and colour. The texts
// of a column share them, so the last one written is kept and copied whole while they hold.
class TextStyle {
public:
    std::string_view Of(double degrees, double squeeze, double size, const char* colour) {
        const Key key{Bits(degrees), Bits(squeeze), Bits(size), colour};
        if (m_length == 0 || !(key == m_key)) {
            char* at = m_text.data();
            at = Copy(at, ") rotate(");
            at = Number(at, degrees);
            at = Copy(at, ") scale(");
            at = Number(at, squeeze);
            at = Copy(at, " 1)\" font-family=\"");
            at = Copy(at, kFaces);
            at = Copy(at, "\" font-size=\"");
            at = Number(at, size);
            at = Copy(at, "\" fill=\"");
            at = Copy(at, colour);
            at = Copy(at, "\">");
            m_key = key;
            m_length = static_cast<std::size_t>(at - m_text.data());
        }
        return {m_text.data(), m_length};
    }

private:
    struct Key {
        std::uint64_t degrees = 0, squeeze = 0, size = 0;
        const char* colour = nullptr;  // one of the palette's texts
        bool operator==(const Key&) const = default;
    };
    // The longest style: its fixed parts, three numbers and a colour.
    static constexpr std::size_t kRoom = 96 + kFaces.size() + 3 * kNumberRoom;
    Key m_key;
    std::size_t m_length = 0;  // 0: none written yet
    std::array<char, kRoom> m_text;
};

// The spans of lines written before, by the line's bytes and the numbers that place its
// characters (the lettering's height, aspect ratio and character spacing, and the picture's
// scale): a table's texts repeat (the column names above every section, the few words a column
// holds in many rows), and a line's spans cost far more to write than to copy. A line is kept
// the second time it is written: one written once (most of a table's numbers) leaves only its
// hash, so the lines kept take little of the caches the drawing's objects need. Lines longer
// than kLongest bytes are not kept. Two lines per set of hashes, the one used last staying.
class KeptSpans {
public:
    struct Key {
        std::uint64_t height = 0, aspect = 0, charSpace = 0, scale = 0;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        std::string line;
        bool kept = false;   // shown, width and spans are the line's
        bool shown = false;  // a character of the line has a width
        double width = 0.0;
        std::string spans;  // with the element's end
    };

    // The line's entry, kept or to be filled (Keep) when the line was written before; null the
    // first time, when only its hash is noted.
    Entry* Find(std::string_view line, const Key& key) {
        if (line.size() > kLongest) return nullptr;
        std::uint64_t hash = std::hash<std::string_view>{}(line);
        for (const std::uint64_t bits : {key.height, key.aspect, key.charSpace, key.scale})
            hash = (hash ^ bits) * 0x9E3779B97F4A7C15ULL;
        Set& set = m_sets[hash >> (64 - kSetBits)];
        for (std::size_t i = 0; i < kWays; ++i) {
            Way& way = set.ways[i];
            if (way.hash != hash || !way.noted) continue;
            set.older = static_cast<std::uint8_t>(1 - i);
            Entry* entry = way.entry.get();
            if (entry && entry->kept && entry->key == key && entry->line == line) return entry;
            // Written before (or a line of the same hash, which takes its place).
            if (!entry) {
                way.entry = std::make_unique<Entry>();
                entry = way.entry.get();
            }
            entry->kept = false;
            entry->key = key;
            entry->line.assign(line);
            return entry;
        }
        Way& noted = set.ways[set.older];
        set.older = static_cast<std::uint8_t>(1 - set.older);
        noted.hash = hash;
        noted.noted = true;
        if (noted.entry) noted.entry->kept = false;
        return nullptr;
    }
    static void Keep(Entry& entry, bool shown, double width, std::string_view spans) {
        entry.shown = shown;
        entry.width = width;
        entry.spans.assign(spans);
        entry.kept = true;
    }

private:
    static constexpr std::size_t kLongest = 64;
    static constexpr int kSetBits = 8;
    static constexpr std::size_t kWays = 2;
    struct Way {
        std::uint64_t hash = 0;
        bool noted = false;
        std::unique_ptr<Entry> entry;  // made the first time a line is kept here, then reused
    };
    struct Set {
        std::array<Way, kWays> ways;
        std::uint8_t older = 0;  // the way that gives way next
    };
    std::array<Set, std::size_t{1} << kSetBits> m_sets;
};

// Like the display list, pictures are the session's: one thread draws.
KeptSpans& keptSpans() {
    static KeptSpans spans;
    return spans;
}

class Writer {
public:
    // The picture's head is written first; Finish closes it.
    explicit Writer(const ORLITH_svg_sheet_t& sheet) : m_sheet(sheet) { Head(); }

    void SetMap(const ToDrawingMap& map) { m_map = map; }

    void Line(const ANN_DISP_call_t& entry) {
        const std::span<const Point3> points = entry.points();
        const Point3 a = Sheet(entry, points[0]);
        const Point3 b = Sheet(entry, points[1]);
        const char* colour = Colour(entry.pen.color);
        const std::span<const double> dashes = DashPattern(entry.pen.font);
        Piece piece(m_out, 128 + 5 * kNumberRoom + (kNumberRoom + 1) * dashes.size());
        piece << "<path d=\"M " << a.x << " " << a.y << " L " << b.x << " " << b.y << "\" stroke=\""
              << colour << "\" stroke-width=\""
              << StrokeMillimetres(entry.pen.width) * m_sheet.units_per_mm << "\"";
        if (!dashes.empty()) {
            piece << " stroke-dasharray=\"";
            for (std::size_t i = 0; i < dashes.size(); ++i) {
                if (i > 0) piece << " ";
                piece << dashes[i] * m_sheet.units_per_mm;
            }
            piece << "\"";
        }
        piece << "/>\n";
    }

    // Each line of the text is one text element at its baseline, turned and squeezed to the
    // lettering, and each of its characters a span at the place the measurement gives it. No
    // renderer's own font metrics move a character, so a text that fits its cell fits in every
    // picture.
    void Text(const ANN_DISP_call_t& entry) {
        const TC_DRAFT_settings_t& settings = entry.settings();
        const std::vector<std::string>& text = entry.text();
        const double h = settings.text.height;
        const double angle = settings.text.angle;
        const Point3 corner = entry.points()[0];
        // Along the text and down from line to line, in the frame the text was drawn in.
        const Point3 along{std::cos(angle), std::sin(angle), 0.0};
        const Point3 down{std::sin(angle), -std::cos(angle), 0.0};
        const Point3 origin = Sheet(entry, corner);
        const Point3 tip = Sheet(entry, corner + along);
        // Picture units per unit of the text's frame.
        const double scale = std::hypot(tip.x - origin.x, tip.y - origin.y);
        const double degrees =
            std::atan2(tip.y - origin.y, tip.x - origin.x) * 180.0 / std::numbers::pi;
        const double size = h * scale / kCapitalHeight;
        const double aspect = settings.text.aspect_ratio;
        const double squeeze = aspect > 0.0 ? aspect * kCapitalHeight : 1.0;
        const double pitch = (1.0 + settings.text.line_space_factor / 2.0) * h;
        // The lines stand in the box by the text's justification, each by its own width.
        const int just = settings.text.horiz_just;
        const double shareOfSlack = just == 2 ? 0.5 : just == 3 ? 1.0 : 0.0;
        // A left-justified line's indent, (box width - line width) x 0, is a zero whenever both
        // widths are finite, and no coordinate shows the sign of a zero: the box is measured
        // only where it can move a line.
        const bool boxMoves = shareOfSlack != 0.0 || !TC_text_box_is_finite(settings);
        TC_text_box_t box;
        bool measured = false;
        const auto boxWidth = [&] {
            if (!measured) TC_calc_text_box(text, settings, &box);
            measured = true;
            return box.width;
        };
        if (boxMoves) boxWidth();

        TC_split_text_lines(text, m_lines);
        const std::vector<std::string_view>& lines = m_lines;
        const std::string_view style = m_style.Of(degrees, squeeze, size, Colour(entry.pen.color));
        const KeptSpans::Key key{Bits(h), Bits(aspect), Bits(settings.text.char_space_factor),
                                 Bits(scale)};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string_view line = lines[i];
            KeptSpans::Entry* const keptLine = keptSpans().Find(line, key);
            const bool kept = keptLine && keptLine->kept;
            if (!kept) TC_ask_line_glyphs(line, settings, m_glyphs);
            const std::vector<TC_glyph_t>& glyphs = m_glyphs;
            if (kept ? !keptLine->shown : glyphs.empty()) {
                if (keptLine && !kept) KeptSpans::Keep(*keptLine, false, 0.0, {});
                continue;
            }
            const double width = kept ? keptLine->width : glyphs.back().x + glyphs.back().advance;
            const double indent =
                boxMoves || !std::isfinite(width) ? (boxWidth() - width) * shareOfSlack : 0.0;
            const Point3 baseline =
                corner + down * (static_cast<double>(i) * pitch + h) + along * indent;
            const Point3 at = Sheet(entry, baseline);
            Piece(m_out, 32 + 2 * kNumberRoom + style.size())
                << "<text transform=\"translate(" << at.x << " " << at.y << style;
            if (kept) {
                m_out.Done(Copy(m_out.Room(keptLine->spans.size()), keptLine->spans));
                continue;
            }
            const std::string_view spans = Spans(line, glyphs, scale, squeeze, keptLine != nullptr);
            if (keptLine) KeptSpans::Keep(*keptLine, true, width, spans);
        }
    }

    std::string Finish() {
        Piece(m_out, 16) << "</g>\n</svg>\n";
        return m_out.Take();
    }

private:
    // The spans of a line's characters and the element's end. With `inOneRun` room for all of
    // them is made first (a line kept is short enough for one buffer), so they lie in one run,
    // answered (valid until more room is asked); without it, nothing is answered.
    std::string_view Spans(std::string_view line, const std::vector<TC_glyph_t>& glyphs,
                           double scale, double squeeze, bool inOneRun) {
        const char* start = nullptr;
        if (inOneRun) {
            std::size_t room = kEnd.size();
            for (const TC_glyph_t& glyph : glyphs)
                room += kSpanRoom + kNumberRoom + EscapedRoom(glyph.length);
            start = m_out.Room(room);
        }
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            // The measurement's glyphs lie in the line: no bounds to check.
            const std::string_view glyph(line.data() + glyphs[g].offset, glyphs[g].length);
            if (glyph.size() == 1) {
                // Characters that draw nothing need no place of their own.
                if (glyph[0] == ' ') continue;
                // The annotation library shows "$$" as one dollar sign.
                if (glyph[0] == '$' && g + 1 < glyphs.size() &&
                    glyphs[g + 1].offset == glyphs[g].offset + 1 &&
                    line[glyphs[g + 1].offset] == '$')
                    ++g;
            }
            Span(glyphs[g].x * scale / squeeze, glyph);
        }
        char* const end = Copy(m_out.Room(kEnd.size()), kEnd);
        m_out.Done(end);
        return start ? std::string_view(start, static_cast<std::size_t>(end - start))
                     : std::string_view();
    }
    static constexpr std::string_view kEnd = "</text>\n";

    // One character's span, the commonest piece of a picture: its room, counted exactly for the
    // longest number and escape, is made once and its parts copied in without further checks.
    void Span(double x, std::string_view glyph) {
        char* at = m_out.Room(kSpanRoom + kNumberRoom + EscapedRoom(glyph.size()));
        at = Copy(at, "<tspan x=\"");
        at = Number(at, x);
        at = Copy(at, "\">");
        at = Escaped(at, glyph);
        m_out.Done(Copy(at, "</tspan>"));
    }
    static constexpr std::size_t kSpanRoom = std::string_view("<tspan x=\"\"></tspan>").size();

    void Head() {
        const char* unit = m_sheet.units_per_mm == 1.0 ? "mm" : "in";
        Piece(m_out, 320 + 7 * kNumberRoom)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << m_sheet.width << unit
            << "\" height=\"" << m_sheet.height << unit << "\" viewBox=\"0 0 " << m_sheet.width
            << " " << m_sheet.height << "\">\n<rect x=\"0\" y=\"0\" width=\"" << m_sheet.width
            << "\" height=\"" << m_sheet.height
            << "\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\""
            << 0.7 * m_sheet.units_per_mm << "\"/>\n<g fill=\"none\" stroke-linecap=\"round\">\n";
    }

    // A point of the entry's frame in the picture: sheet units, y downwards from the top edge.
    Point3 Sheet(const ANN_DISP_call_t& entry, const Point3& p) const {
        const Point3 inPart = TRIVEX_apply_matrix(entry.matrix(), p);
        const Point3 d = m_map(inPart);
        return {d.x * m_sheet.factor, m_sheet.height - d.y * m_sheet.factor, 0.0};
    }

    ORLITH_svg_sheet_t m_sheet;
    ToDrawingMap m_map;
    Buffer m_out;
    std::vector<std::string_view> m_lines;  // of the text being written
    std::vector<TC_glyph_t> m_glyphs;       // of the line being written
    TextStyle m_style;
};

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

void Write(Writer& writer, const ANN_DISP_list_t& entries, std::size_t first) {
    for (std::size_t i = first; i < entries.size(); ++i) {
        const ANN_DISP_call_t call = entries[i];
        if (call.kind == ANN_DISP_kind::Line)
            writer.Line(call);
        else if (call.kind == ANN_DISP_kind::Text)
            writer.Text(call);
    }
}

// What one annotation records while it is drawn into a picture, taken back off the session's
// display list on every way out once written: a picture leaves the list as it found it, so
// pictures drawn again and again neither grow it nor fill fresh memory with every one.
struct DrawnHere {
    DrawnHere() = default;
    DrawnHere(const DrawnHere&) = delete;
    DrawnHere& operator=(const DrawnHere&) = delete;
    ~DrawnHere() { ANN_DISP_take_back_recorded(first); }
    const std::size_t first = ANN_DISP_recorded_for_test().size();
};

}  // namespace

std::string ORLITH_svg_from_display_list(const ANN_DISP_list_t& entries,
                                         const ORLITH_svg_sheet_t& sheet) {
    Writer writer(sheet);
    Write(writer, entries, 0);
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
        const DrawnHere drawn;
        bool shown = false;
        annotation->render(nullptr, nullptr, NULL_TAG, false, 0, &shown);
        const Tag view = ES_VDG_ask_first_view(annotation->GetTag());
        writer.SetMap(ToDrawingMap(sheet, view));
        Write(writer, ANN_DISP_recorded_for_test(), drawn.first);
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
