#include "zentrak/om_file.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "om_store.hpp"
#include "text_utf8.hpp"
#include "zentrak/fault.hpp"

namespace Orvik::OM {

namespace {

constexpr std::string_view kHeader = "gridmark-objects 1";
constexpr std::size_t kShownBytes = 40;

bool IsStored(const ClassAttributeStruct& entry) {
    return !(entry.storage & STORAGE_TRANSIENT) && TypeCodeOf(entry.type) != TYPE_POINTER;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The file's text as it is written: one buffer that appends go straight into, with one room
// check per piece, handed to the stream in large blocks. No zero fill and no growth per append
// as with a string: a line is a dozen small pieces.
class TextOut {
public:
    TextOut() { Grow(kBlock); }
    void operator+=(char c) { *Room(1) = c, ++m_end; }
    void operator+=(std::string_view text) {
        std::memcpy(Room(text.size()), text.data(), text.size());
        m_end += text.size();
    }
    // At least `size` bytes to write at; Advance says how many were written.
    char* Room(std::size_t size) {
        if (static_cast<std::size_t>(m_limit - m_end) < size) Grow(size);
        return m_end;
    }
    void Advance(char* to) { m_end = to; }
    // `size` bytes of a buffer of N: copying all N, a constant, is one move, not a call.
    template <std::size_t N>
    void AppendPadded(const char* data, std::size_t size) {
        std::memcpy(Room(N), data, N);
        m_end += size;
    }
    std::size_t size() const { return static_cast<std::size_t>(m_end - m_buffer.get()); }
    void WriteTo(std::ostream& out) {
        Host::FaultPoint(Host::Service::SaveStream);
        out.write(m_buffer.get(), static_cast<std::streamsize>(size()));
        m_end = m_buffer.get();
    }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 17;
    void Grow(std::size_t size) {
        const std::size_t used = this->size();
        const std::size_t capacity = std::max(kBlock, 2 * (used + size));
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (used) std::memcpy(grown.get(), m_buffer.get(), used);
        m_buffer = std::move(grown);
        m_end = m_buffer.get() + used;
        m_limit = m_buffer.get() + capacity;
    }
    std::unique_ptr<char[]> m_buffer;
    char* m_end = nullptr;
    char* m_limit = nullptr;
};

// A string or the writer's buffer.
template <class Out>
void AppendHexByte(Out& out, unsigned char c) {
    out += '\\';
    out += 'x';
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0xF];
}

template <class T>
void AppendInteger(TextOut& out, T value) {
    char* at = out.Room(24);
    out.Advance(std::to_chars(at, at + 24, value).ptr);
}
template <class T>
void AppendInteger(std::string& out, T value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The C hexadecimal form of printf's %a, without the locale: "0x" goes between the sign and the
// digits, and an infinity or a NaN has none.
void AppendReal(TextOut& out, double value) {
    // Zero, the most common real of a part, needs no formatting.
    if (value == 0 && !std::signbit(value)) {
        out.AppendPadded<8>("0x0p+0\0", 6);
        return;
    }
    constexpr std::size_t kRoom = 40;
    char* at = out.Room(kRoom);
    // The digits go two places on, leaving room for "0x" before them (after the sign).
    char* end = std::to_chars(at + 2, at + kRoom, value, std::chars_format::hex).ptr;
    if (!std::isfinite(value)) {
        std::memmove(at, at + 2, static_cast<std::size_t>(end - at - 2));
        out.Advance(end - 2);
        return;
    }
    if (at[2] == '-') {
        at[0] = '-', at[1] = '0', at[2] = 'x';
    } else {
        at[0] = '0', at[1] = 'x';
    }
    out.Advance(end);
}

template <class Out>
void AppendQuoted(Out& out, std::string_view text) {
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        // Printable ASCII that needs no escape goes in one piece.
        std::size_t plain = at;
        while (plain < text.size()) {
            const auto c = static_cast<unsigned char>(text[plain]);
            if (c < 0x20 || c >= 0x7F || c == '\\' || c == '"') break;
            ++plain;
        }
        if (plain > at) {
            out += text.substr(at, plain - at);
            at = plain;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[at]);
        switch (c) {
            case '\\':
                out += "\\\\";
                ++at;
                continue;
            case '"':
                out += "\\\"";
                ++at;
                continue;
            case '\n':
                out += "\\n";
                ++at;
                continue;
            case '\r':
                out += "\\r";
                ++at;
                continue;
            case '\t':
                out += "\\t";
                ++at;
                continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            AppendHexByte(out, c);
            ++at;
            continue;
        }
        const std::size_t length = Text::Detail::SequenceLength(text, at);
        if (length == 0) {  // not well-formed: the byte travels as an escape
            AppendHexByte(out, c);
            ++at;
            continue;
        }
        out += text.substr(at, length);
        at += length;
    }
    out += '"';
}

// Objects are numbered 1, 2, ... in the order written, so a file does not depend on the tags of
// the session that wrote it. By session tag (tags are dense): 0 for an object not written.
using FileTags = std::vector<Tag>;

void AppendFileTag(TextOut& out, const FileTags& tags, Tag tag) {
    if (tag == NULL_TAG) {
        out += '0';
        return;
    }
    if (tag >= tags.size() || tags[tag] == NULL_TAG)
        GM_RAISE(Error::OM_ERR_BAD_OBJECT,
                 "object %u is not written with the objects referring to it", tag);
    AppendInteger(out, tags[tag]);
}

// What one class writes, worked out once per class: its stored attributes, bases first.
struct WritePlanEntry {
    static constexpr std::size_t kHeadRoom = 48;  // "a " and three words of at most 10 bytes
    const ClassAttributeStruct* entry;
    std::array<char, kHeadRoom> head;  // "a <n> <number> <type word> "
    std::size_t headSize;
};
using WritePlan = std::vector<WritePlanEntry>;

void AppendTypeWord(std::string& out, std::uint32_t type) {
    for (int shift = 28; shift >= 0; shift -= 4) out += kHexDigits[(type >> shift) & 0xF];
}

// Appends " <value>" per element and returns the count; the caller writes the count first.
void AppendAttribute(TextOut& out, const Object* object, const WritePlanEntry& planned,
                     const FileTags& tags) {
    const ClassAttributeStruct& entry = *planned.entry;
    const std::uint16_t code = TypeCodeOf(entry.type);
    const auto Line = [&](std::size_t count, auto&& values) {
        out.AppendPadded<WritePlanEntry::kHeadRoom>(planned.head.data(), planned.headSize);
        AppendInteger(out, count);
        values();
        out += '\n';
    };
    if (Access::IsReferenceCode(code)) {
        if (Access::IsOptional(entry)) {
            const auto* optional = ObjectStore::FindOptional(object, entry.number);
            if (!optional) return;
            Line(optional->tags.size(), [&] {
                for (Tag tag : optional->tags) out += ' ', AppendFileTag(out, tags, tag);
            });
        } else if (Access::IsVariable(entry)) {
            const auto& list = static_cast<const RefVla*>(Access::Address(object, entry))->Get();
            Line(list.size(), [&] {
                for (Tag tag : list) out += ' ', AppendFileTag(out, tags, tag);
            });
        } else {
            Line(1, [&] {
                out += ' ';
                AppendFileTag(out, tags,
                              static_cast<const Ref*>(Access::Address(object, entry))->Get());
            });
        }
        return;
    }
    Access::WithMemberType(entry, [&](auto type) {
        using T = typename decltype(type)::type;
        if constexpr (!std::is_same_v<T, void*>) {
            const auto elements = Access::ReadElements<T>(object, entry);
            Line(elements.size(), [&] {
                for (const auto& element : elements) {
                    using E = std::remove_cvref_t<decltype(element)>;
                    out += ' ';
                    if constexpr (Access::IsText<E>)
                        AppendQuoted(out, static_cast<const std::string&>(element));
                    else if constexpr (std::is_floating_point_v<E>)
                        AppendReal(out, static_cast<double>(element));
                    else if constexpr (std::is_same_v<E, bool>)
                        out += element ? '1' : '0';
                    else
                        AppendInteger(out, static_cast<long long>(element));
                }
            });
        }
    });
}

}  // namespace

std::string QuoteText(std::string_view text) {
    std::string out;
    AppendQuoted(out, text);
    return out;
}

bool IsWellFormedUtf8(std::string_view text) { return Text::Detail::IsValid(text); }

std::string ShownText(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size() && at < kShownBytes; ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x20 || c >= 0x7F || c == '\\')
            AppendHexByte(out, c);
        else
            out += static_cast<char>(c);
    }
    if (text.size() > kShownBytes) out += "...";
    return out;
}

void WriteObjects(std::ostream& out, const std::vector<const Object*>& objects) {
    std::map<ClassId, int> classes;
    std::map<std::string, std::uint32_t> schemas;
    std::vector<const Object*> stored;
    Tag last = NULL_TAG;
    for (const Object* object : objects) {
        const ClassInfo& info = Registry::Get(object->GetClassId());
        if (info.property == CLASS_TRANSIENT) continue;
        stored.push_back(object);
        last = std::max(last, object->GetTag());
        if (classes.contains(info.id)) continue;
        // The object's class and every base declaring attributes: attribute numbers are only
        // unique within their class.
        for (const ClassInfo* level : Registry::Lineage(info.id)) {
            if (level != &info && level->attributes.empty()) continue;
            classes.emplace(level->id, 0);
            schemas.emplace(level->schema, level->schemaVersion);
        }
    }
    FileTags tags(stored.empty() ? 0 : std::size_t{last} + 1, NULL_TAG);
    for (std::size_t i = 0; i < stored.size(); ++i)
        tags[stored[i]->GetTag()] = static_cast<Tag>(i + 1);
    TextOut text;
    text += kHeader;
    text += '\n';
    for (const auto& [name, version] : schemas) {
        text += "schema ";
        AppendQuoted(text, name);
        text += ' ';
        AppendInteger(text, version);
        text += '\n';
    }
    int next = 1;
    for (auto& [id, local] : classes) {
        local = next++;
        const ClassInfo& info = Registry::Get(id);
        text += "class ";
        AppendInteger(text, local);
        text += ' ';
        AppendQuoted(text, info.name);
        text += ' ';
        AppendQuoted(text, info.schema);
        text += ' ';
        AppendInteger(text, info.number);
        text += '\n';
    }
    // What the objects of one class write, worked out once per class.
    struct ClassPlan {
        std::string object;  // " <n>\n", after the object's tag
        WritePlan attributes;
    };
    std::unordered_map<ClassId, ClassPlan> plans;
    const auto PlanOf = [&](ClassId cls) -> const ClassPlan& {
        auto [found, fresh] = plans.try_emplace(cls);
        if (!fresh) return found->second;
        ClassPlan& plan = found->second;
        plan.object = ' ';
        AppendInteger(plan.object, classes.at(cls));
        plan.object += '\n';
        // Base attributes first, in table order, as the class is declared.
        const auto lineage = Registry::Lineage(cls);
        for (auto info = lineage.rbegin(); info != lineage.rend(); ++info)
            for (const auto& entry : (*info)->attributes) {
                if (!IsStored(entry)) continue;
                std::string head = "a ";
                AppendInteger(head, classes.at((*info)->id));
                head += ' ';
                AppendInteger(head, entry.number);
                head += ' ';
                AppendTypeWord(head, entry.type);
                head += ' ';
                WritePlanEntry& planned = plan.attributes.emplace_back();
                planned.entry = &entry;
                planned.headSize = head.size();
                head.copy(planned.head.data(), planned.head.size());
            }
        return plan;
    };
    constexpr std::size_t kFlushBytes = 1 << 16;
    const ClassPlan* plan = nullptr;
    ClassId planned = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const Object* object = stored[i];
        if (!plan || object->GetClassId() != planned) {
            planned = object->GetClassId();
            plan = &PlanOf(planned);
        }
        text += "object ";
        AppendInteger(text, static_cast<Tag>(i + 1));
        text += plan->object;
        for (const auto& attribute : plan->attributes)
            AppendAttribute(text, object, attribute, tags);
        text += "end\n";
        if (text.size() >= kFlushBytes) text.WriteTo(out);
    }
    text += "end-objects\n";
    text.WriteTo(out);
}

// Reading
// ------------------------------------------------------------------------------------------

StreamText ReadAll(std::istream& in) {
    StreamText text;
    std::streambuf* buffer = in.rdbuf();
    if (!buffer) return text;
    constexpr std::size_t kBlock = 1 << 16;
    // A string stream holds the whole text already: it is read where it stands, the stream
    // moved on block by block as a copy would have read it (the same fault points).
    if (typeid(*buffer) == typeid(std::stringbuf)) {
        const std::string_view all = static_cast<std::stringbuf*>(buffer)->view();
        const auto here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
        if (here != std::streampos(-1) && static_cast<std::size_t>(here) <= all.size()) {
            const std::string_view rest = all.substr(static_cast<std::size_t>(here));
            std::size_t read = 0;
            do {
                Host::FaultPoint(Host::Service::LoadStream);
                const std::size_t block = std::min(kBlock, rest.size() - read);
                buffer->pubseekoff(static_cast<std::streamoff>(block), std::ios::cur, std::ios::in);
                read += block;
            } while (read < rest.size());
            text.m_held = rest;
            return text;
        }
    }
    std::size_t capacity = 0;
    // Room grows to at least twice what it was, as a string's would.
    const auto Reserve = [&](std::size_t wanted) {
        if (wanted <= capacity) return;
        capacity = std::max(wanted, 2 * capacity);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (text.m_size) std::memcpy(grown.get(), text.m_bytes.get(), text.m_size);
        text.m_bytes = std::move(grown);
    };
    // A stream that can say its size is read with one allocation: blocks are read into the
    // reserved space only, and the stream asked for more only where it has more.
    const auto here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    const auto end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
    if (here != std::streampos(-1) && end != std::streampos(-1)) {
        buffer->pubseekpos(here, std::ios::in);
        if (end > here) Reserve(static_cast<std::size_t>(end - here));
    }
    for (;;) {
        const std::size_t size = text.m_size;
        const std::size_t room = capacity - size;
        const std::size_t block = room > 0 ? std::min(room, kBlock) : kBlock;
        if (room == 0 && size > 0 && buffer->sgetc() == std::char_traits<char>::eof()) break;
        Host::FaultPoint(Host::Service::LoadStream);
        Reserve(size + block);
        const auto got =
            buffer->sgetn(text.m_bytes.get() + size, static_cast<std::streamsize>(block));
        text.m_size = size + static_cast<std::size_t>(std::max<std::streamsize>(got, 0));
        if (got < static_cast<std::streamsize>(block)) break;
    }
    return text;
}

namespace {

[[noreturn]] void FailAt(std::size_t line, const std::string& what) {
    GM_RAISE(OM_ERR_BAD_FILE, "line %zu: %s", line, what.c_str());
}

// Reads one word at `at` of the line: a quoted string is decoded into `decoded`.
struct WordReader {
    std::string_view text;
    std::size_t at = 0;
    std::size_t line;
    std::string decoded;
    std::function<void(const std::string&)> fail;

    bool AtEnd() const { return at >= text.size(); }

    // The next word: its text (a view of the line or of `decoded`) and whether it was quoted.
    std::string_view Next(bool& quoted) {
        if (AtEnd()) fail("a value is missing");
        std::string_view word;
        quoted = text[at] == '"';
        if (quoted) {
            word = String();
        } else {
            // Words are short: a plain loop beats a library search per word.
            std::size_t end = at;
            while (end < text.size() && text[end] != ' ') ++end;
            word = text.substr(at, end - at);
            if (word.empty()) fail("words are separated by one space");
            if (word.size() > kMaxWordBytes)
                fail("a word longer than " + std::to_string(kMaxWordBytes) + " bytes");
            at = end;
        }
        if (at < text.size()) {
            if (text[at] != ' ') fail("text after a string");
            if (++at == text.size()) fail("a space at the end of the line");
        }
        return word;
    }

    std::string_view String() {
        decoded.clear();
        ++at;
        for (;;) {
            // Plain runs are copied in one go.
            const std::size_t stop = text.find_first_of("\"\\", at);
            if (stop == std::string_view::npos) fail("a string is not closed");
            const std::string_view run = text.substr(at, stop - at);
            if (!Text::Detail::IsValid(run)) fail("the string is not valid UTF-8");
            decoded.append(run);
            at = stop + 1;
            if (text[stop] == '"') break;
            if (at >= text.size()) fail("a string is not closed");
            const char e = text[at++];
            switch (e) {
                case 'n': decoded += '\n'; break;
                case 'r': decoded += '\r'; break;
                case 't': decoded += '\t'; break;
                case '\\':
                case '"': decoded += e; break;
                case 'x': {
                    unsigned byte = 0;
                    const char* first = text.data() + at;
                    const bool two = at + 2 <= text.size() &&
                                     std::isxdigit(static_cast<unsigned char>(first[0])) &&
                                     std::isxdigit(static_cast<unsigned char>(first[1]));
                    if (!two) fail("a bad \\x escape");
                    std::from_chars(first, first + 2, byte, 16);
                    decoded += static_cast<char>(byte);
                    at += 2;
                    break;
                }
                default: fail("an unknown escape");
            }
            if (decoded.size() > kMaxStringBytes)
                fail("a string longer than " + std::to_string(kMaxStringBytes) + " bytes");
        }
        if (decoded.size() > kMaxStringBytes)
            fail("a string longer than " + std::to_string(kMaxStringBytes) + " bytes");
        return decoded;
    }
};

}  // namespace

bool NextLine(std::string_view text, std::size_t& at, std::size_t& line, std::string_view& out) {
    if (at >= text.size()) return false;
    ++line;
    // One pass finds the line end and any other control byte.
    const std::size_t limit = std::min(text.size(), at + kMaxLineBytes + 1);
    std::size_t end = at;
    while (end < limit) {
        // Eight bytes at a time while none is a control byte (below 0x20, or 0x7F).
        if (end + 8 <= limit) {
            constexpr std::uint64_t kOnes = 0x0101010101010101u;
            constexpr std::uint64_t kHighs = 0x8080808080808080u;
            std::uint64_t word;
            std::memcpy(&word, text.data() + end, 8);
            const std::uint64_t del = word ^ (kOnes * 0x7F);
            const std::uint64_t found =
                ((word - kOnes * 0x20) & ~word & kHighs) | ((del - kOnes) & ~del & kHighs);
            if (!found) {
                end += 8;
                continue;
            }
            // The lowest flag marks the first control byte; flags above it may be false.
            if constexpr (std::endian::native == std::endian::little) {
                end += static_cast<std::size_t>(std::countr_zero(found)) / 8;
            } else {
                while (static_cast<unsigned char>(text[end]) >= 0x20 && text[end] != 0x7F) ++end;
            }
        } else if (const auto byte = static_cast<unsigned char>(text[end]);
                   byte >= 0x20 && byte != 0x7F) {
            ++end;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[end]);
        if (byte == '\n') break;
        std::string shown;
        AppendHexByte(shown, byte);
        FailAt(line, byte == '\r' ? "a CR in the line (lines end in LF alone)"
                                  : "a control byte " + shown + " in the line");
    }
    if (end == limit) {
        if (limit - at > kMaxLineBytes)
            FailAt(line, "a line longer than " + std::to_string(kMaxLineBytes) + " bytes");
        FailAt(line, "the last line has no line end");
    }
    out = text.substr(at, end - at);
    at = end + 1;
    if (out.empty()) FailAt(line, "an empty line");
    return true;
}

std::vector<Word> SplitLine(std::string_view line, std::size_t lineNumber) {
    WordReader reader{
        line, 0, lineNumber, {}, [&](const std::string& what) { FailAt(lineNumber, what); }};
    std::vector<Word> words;
    while (!reader.AtEnd()) {
        bool quoted = false;
        const std::string_view word = reader.Next(quoted);
        words.push_back({std::string(word), quoted});
    }
    return words;
}

struct PlannedAttribute {
    const ClassAttributeStruct* entry;
    std::uint32_t first;  // into the pool of its kind
    std::uint32_t count;
};
struct PlannedObject {
    std::size_t line;
    ClassId cls;
    std::uint32_t firstAttribute;
    std::uint32_t attributeCount;
};

namespace {

// Numbers of a file, in blocks that never move: filling the pool copies nothing as it grows.
template <class T>
class NumberPool {
public:
    std::size_t size() const { return m_size; }
    void push_back(T value) {
        if (m_size == m_blocks.size() * kBlock) m_blocks.emplace_back(new T[kBlock]);
        m_blocks[m_size >> kBits][m_size & (kBlock - 1)] = value;
        ++m_size;
    }
    // Takes back the numbers from `size` on (a line that is read again word by word).
    void resize(std::size_t size) { m_size = std::min(size, m_size); }
    T operator[](std::size_t at) const { return m_blocks[at >> kBits][at & (kBlock - 1)]; }

private:
    static constexpr unsigned kBits = 14;
    static constexpr std::size_t kBlock = std::size_t{1} << kBits;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::size_t m_size = 0;
};

}  // namespace

// Values decoded once, into pools shared by the whole file: integers (logicals, bytes, integers
// and the file's tags), reals and strings.
struct LoadPlan::Data {
    std::vector<PlannedObject> objects;  // object n of the file is objects[n - 1]
    std::vector<PlannedAttribute> attributes;
    NumberPool<std::int64_t> integers;
    NumberPool<double> reals;
    std::vector<std::string> strings;
};

LoadPlan::LoadPlan() : m_data(std::make_unique<Data>()) {}
LoadPlan::LoadPlan(LoadPlan&&) noexcept = default;
LoadPlan& LoadPlan::operator=(LoadPlan&&) noexcept = default;
LoadPlan::~LoadPlan() = default;
std::size_t LoadPlan::ObjectCount() const { return m_data->objects.size(); }

namespace {

constexpr auto kHexValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    return values;
}();
int HexDigit(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

// The hexadecimal digits the writer gives zero or a normal number ("1.8p+3", "0p+0", after the
// "0x"), read without the general parser: nothing for any other form, which from_chars reads.
std::optional<double> WrittenReal(std::string_view digits) {
    if (digits.size() < 4 || (digits[0] != '0' && digits[0] != '1')) return std::nullopt;
    std::uint64_t mantissa = static_cast<std::uint64_t>(digits[0] - '0');
    std::size_t at = 1;
    int fraction = 0;
    if (digits[at] == '.') {
        for (++at; at < digits.size() && HexDigit(digits[at]) >= 0; ++at, ++fraction) {
            if (fraction == 13) return std::nullopt;  // beyond a double's 52 bits
            mantissa = mantissa * 16 + static_cast<std::uint64_t>(HexDigit(digits[at]));
        }
        if (fraction == 0) return std::nullopt;
    }
    if (at + 2 > digits.size() || digits[at] != 'p' ||
        (digits[at + 1] != '+' && digits[at + 1] != '-'))
        return std::nullopt;
    const bool down = digits[at + 1] == '-';
    at += 2;
    int exponent = 0;
    int exponentDigits = 0;
    for (; at < digits.size() && digits[at] >= '0' && digits[at] <= '9'; ++at) {
        if (++exponentDigits > 4) return std::nullopt;
        exponent = exponent * 10 + (digits[at] - '0');
    }
    if (exponentDigits == 0 || at != digits.size()) return std::nullopt;
    if (mantissa == 0) return 0.0;
    // Subnormal results and extreme exponents are left to the general parser; in between the
    // 53-bit mantissa scaled by a power of two is exact.
    if (digits[0] == '0' || exponent > 1000) return std::nullopt;
    // 1.fraction times 2^exponent, a normal number: the fraction's bits go under the implicit
    // leading one, the exponent biased above them.
    const int power = down ? -exponent : exponent;
    const std::uint64_t fractionBits = (mantissa - (std::uint64_t{1} << (4 * fraction)))
                                       << (52 - 4 * fraction);
    return std::bit_cast<double>((static_cast<std::uint64_t>(power + 1023) << 52) | fractionBits);
}

// The registered classes by number, in registration order; made again only when a class has
// come or gone since, not for every file.
const std::unordered_map<std::uint32_t, std::vector<const ClassInfo*>>& ClassesByNumber() {
    static std::unordered_map<std::uint32_t, std::vector<const ClassInfo*>> classes;
    static std::size_t events = std::size_t(-1);
    if (Registry::Events().size() != events) {
        classes.clear();
        for (ClassId id : Registry::AllClasses()) {
            const ClassInfo& info = Registry::Get(id);
            classes[info.number].push_back(&info);
        }
        events = Registry::Events().size();
    }
    return classes;
}

bool IsPlainDecimal(std::string_view word) {
    const std::string_view digits = !word.empty() && word[0] == '-' ? word.substr(1) : word;
    return !digits.empty() && (digits.size() == 1 || digits[0] != '0');
}

class Reader {
public:
    Reader(std::string_view text, std::size_t firstLine, const std::vector<ClassId>& refused,
           LoadPlan::Data& plan)
        : m_text(text), m_line(firstLine - 1), m_refused(refused), m_plan(plan) {
        m_words.fail = [this](const std::string& what) { Fail(what); };
    }

    void Parse() {
        if (!Next() || m_lineText != kHeader) Fail("not a gridmark object file");
        enum { Schemas, Classes, Objects } stage = Schemas;
        while (Next()) {
            const std::string_view word = Keyword();
            if (word == "schema") {
                if (stage != Schemas) Fail("a schema line after the classes");
                Schema();
            } else if (word == "class") {
                if (stage == Objects) Fail("a class line after the objects");
                stage = Classes;
                Class();
            } else if (word == "object") {
                stage = Objects;
                Object();
            } else if (word == "end-objects") {
                if (!m_words.AtEnd()) Fail("\"end-objects\" takes no values");
                CheckReferences();
                if (m_at < m_text.size()) {
                    ++m_line;
                    m_object = NULL_TAG;
                    Fail("text after end-objects");
                }
                return;
            } else {
                Fail("unexpected \"" + ShownText(word) + "\"");
            }
        }
        Fail("the file ends before end-objects");
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        std::string where = "line " + std::to_string(m_line);
        if (m_object) where += ", object " + std::to_string(m_object);
        if (!m_attribute.empty()) {
            where += ", attribute ";
            where += m_attribute;
        }
        GM_RAISE(OM_ERR_BAD_FILE, "%s: %s", where.c_str(), what.c_str());
    }

    bool Next() {
        if (!NextLine(m_text, m_at, m_line, m_lineText)) return false;
        m_words.text = m_lineText;
        m_words.at = 0;
        m_words.line = m_line;
        return true;
    }
    std::string_view Keyword() {
        bool quoted = false;
        const std::string_view word = m_words.Next(quoted);
        if (quoted) Fail("a line starts with a keyword");
        return word;
    }
    std::string_view Plain(const char* what) {
        bool quoted = false;
        const std::string_view word = m_words.Next(quoted);
        if (quoted) Fail(std::string("a string where ") + what + " belongs");
        return word;
    }
    std::string Quoted() {
        bool quoted = false;
        const std::string_view word = m_words.Next(quoted);
        if (!quoted) Fail("a quoted name is expected");
        return std::string(word);
    }
    void EndOfLine(const char* keyword) {
        if (!m_words.AtEnd()) Fail(std::string("too many values after \"") + keyword + "\"");
    }
    template <class T>
    T Number(std::string_view word) const {
        T value{};
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc{} || end != word.data() + word.size() || !IsPlainDecimal(word))
            Fail("\"" + ShownText(word) + "\" is not a number");
        return value;
    }

    void Schema() {
        std::string name = Quoted();
        const auto version = Number<std::uint32_t>(Plain("a version"));
        EndOfLine("schema");
        if (!m_schemas.emplace(name, version).second)
            Fail("schema " + ShownText(name) + " is given twice");
    }

    // Declared moves come first: an old schema must never reach a current class through an alias.
    const ClassInfo* Resolve(const std::string& className, const std::string& schema,
                             std::uint32_t number) {
        const auto version = m_schemas.find(schema);
        if (version == m_schemas.end()) Fail("schema " + ShownText(schema) + " is not declared");
        for (const ClassMove& move : Registry::Moves())
            if (move.oldSchema == schema && move.oldVersion == version->second &&
                move.oldClass == className) {
                const ClassInfo* moved = Registry::FindByName(move.newClass);
                if (!moved)
                    Fail("class " + className + " moves to the unknown class " + move.newClass);
                return moved;
            }
        const ClassInfo* registered = nullptr;
        if (const auto same = ClassesByNumber().find(number); same != ClassesByNumber().end())
            for (const ClassInfo* info : same->second)
                if (Names(info->schema, info->schemaAliases, schema)) registered = info;
        if (!registered)
            Fail("no class " + std::to_string(number) + " in schema " + ShownText(schema));
        const bool sameName = registered->name == className ||
                              std::find(registered->aliases.begin(), registered->aliases.end(),
                                        className) != registered->aliases.end();
        if (!sameName)
            Fail("class " + std::to_string(number) + " of " + ShownText(schema) + " is " +
                 registered->name + ", not " + ShownText(className));
        if (version->second > registered->schemaVersion)
            Fail("schema " + ShownText(schema) + " version " + std::to_string(version->second) +
                 " is newer than " + std::to_string(registered->schemaVersion));
        if (registered->property == CLASS_TRANSIENT)
            Fail("class " + registered->name + " is transient");
        return registered;
    }

    void Class() {
        const std::string_view localWord = Plain("a class number");
        const auto local = Number<std::uint32_t>(localWord);
        std::string className = Quoted();
        std::string schema = Quoted();
        const auto number = Number<std::uint32_t>(Plain("a class number"));
        EndOfLine("class");
        if (local >= 1 && local <= m_classes.size())
            Fail("class " + std::to_string(local) + " is given twice");
        if (local != m_classes.size() + 1) Fail("classes are numbered 1, 2, ... in order");
        const ClassInfo* info = Resolve(className, schema, number);
        m_classes.push_back(info->id);
        m_stamps.emplace_back(info->attributes.size(), 0);
    }

    ClassId LocalClass(std::string_view word) const {
        const auto local = Number<std::uint32_t>(word);
        if (local == 0 || local > m_classes.size())
            Fail("class " + std::string(word) + " is not declared");
        return m_classes[local - 1];
    }

    bool CannotBeCreated(ClassId cls) const {
        if (!ObjectStore::CanConstruct(cls)) return true;
        return std::any_of(m_refused.begin(), m_refused.end(),
                           [&](ClassId refused) { return IsSubClass(cls, refused); });
    }

    static std::vector<ClassAttributeStruct>::const_iterator FindEntry(const ClassInfo& declared,
                                                                       std::uint32_t number) {
        const auto& table = declared.attributes;
        // Attribute numbers are mostly the class number and the ordinal: try that place first.
        if (const std::uint32_t ordinal = number - declared.number - 1;
            ordinal < table.size() && table[ordinal].number == number)
            return table.begin() + ordinal;
        return std::find_if(table.begin(), table.end(),
                            [&](const auto& entry) { return entry.number == number; });
    }

    // An attribute line as the writer writes it for an object of the class, up to its count:
    // "a <n> <number> <type word> ". A line that starts so has passed every check of those
    // words, so only its values are left to read.
    struct ExpectedLine {
        std::string head;
        const ClassAttributeStruct* entry;
        std::string_view name;  // what messages name
        std::uint32_t local;    // the file's number of the declaring class
        std::uint32_t index;    // into the declaring class's attributes
        std::int32_t maximum;   // the registered most elements, -1 for none
        std::int64_t only;      // the one count Counted accepts, -1 where it accepts more
    };

    // The one count an attribute of fixed size takes (an optional one holds one value, but for a
    // link list); none for a variable array or an optional link list, which Counted checks.
    static std::int64_t OnlyCount(const ClassAttributeStruct& entry) {
        if (Access::IsVariable(entry)) return -1;
        if (Access::IsOptional(entry)) return TypeCodeOf(entry.type) == TYPE_LINK_LIST ? -1 : 1;
        const std::uint16_t fixed = CountOf(entry.type);
        return fixed == 0 ? 1 : fixed;
    }

    // Worked out once per class of the file, in the order written: bases first, table order.
    const std::vector<ExpectedLine>& ExpectedLines(ClassId cls) {
        auto [found, fresh] = m_expected.try_emplace(cls);
        if (!fresh) return found->second;
        const auto& lineage = Registry::Lineage(cls);
        for (auto level = lineage.rbegin(); level != lineage.rend(); ++level) {
            const ClassInfo& declared = **level;
            const auto local = std::find(m_classes.begin(), m_classes.end(), declared.id);
            if (local == m_classes.end() || !IsSubClass(cls, declared.id)) continue;
            const auto localNumber = static_cast<std::uint32_t>(local - m_classes.begin() + 1);
            for (auto entry = declared.attributes.begin(); entry != declared.attributes.end();
                 ++entry) {
                if (!IsStored(*entry) || FindEntry(declared, entry->number) != entry) continue;
                std::string head = "a ";
                AppendInteger(head, localNumber);
                head += ' ';
                AppendInteger(head, entry->number);
                head += ' ';
                AppendTypeWord(head, entry->type);
                head += ' ';
                found->second.push_back(
                    {std::move(head), &*entry, entry->name, localNumber,
                     static_cast<std::uint32_t>(entry - declared.attributes.begin()),
                     Registry::MaxLength(*entry), OnlyCount(*entry)});
            }
        }
        return found->second;
    }

    // The expected line the current line is, looked for from the one after the last found
    // (optional attributes may be missing); none when the line must be read word by word.
    const ExpectedLine* Known(const std::vector<ExpectedLine>& expected, std::size_t& next) {
        if (m_lineText.size() < 2 || m_lineText[0] != 'a' || m_lineText[1] != ' ') return nullptr;
        for (std::size_t i = next; i < expected.size(); ++i) {
            const ExpectedLine& line = expected[i];
            // Values must follow: a line ending in the space is refused word by word.
            if (m_lineText.size() <= line.head.size() || !m_lineText.starts_with(line.head))
                continue;
            auto& stamp = m_stamps[line.local - 1][line.index];
            if (stamp == m_serial) return nullptr;  // given twice: refused word by word
            stamp = m_serial;
            m_attribute = line.name;
            m_words.at = line.head.size();
            next = i + 1;
            return &line;
        }
        return nullptr;
    }

    // An attribute line that starts with the next expected head (as Known finds it), read in one
    // pass over its bytes: matching the head and reading the values checks every byte up to the
    // line end, so the line needs no pass of its own. Any other line, or one that does not read
    // so, is left as it was for Next and Known, which give every refusal.
    bool QuickLine(const std::vector<ExpectedLine>& expected, std::size_t& next) {
        // Views are made in place: substr is a call of its own, with a range check, per line.
        const std::string_view rest(m_text.data() + m_at, m_text.size() - m_at);
        if (rest.size() < 2 || rest[0] != 'a' || rest[1] != ' ') return false;
        for (std::size_t i = next; i < expected.size(); ++i) {
            const ExpectedLine& line = expected[i];
            if (!rest.starts_with(line.head)) continue;
            auto& stamp = m_stamps[line.local - 1][line.index];
            if (stamp == m_serial) return false;
            const auto* end = static_cast<const char*>(
                std::memchr(rest.data(), '\n', std::min(rest.size(), kMaxLineBytes + 1)));
            if (!end) return false;
            const std::string_view text(rest.data(), static_cast<std::size_t>(end - rest.data()));
            if (text.size() <= line.head.size()) return false;
            m_lineText = text;
            m_words.text = text;
            m_words.at = line.head.size();
            PlannedAttribute planned{line.entry, 0, 0};
            if (!QuickValues(*line.entry, planned)) return false;
            ++m_line;
            m_at += text.size() + 1;
            stamp = m_serial;
            next = i + 1;
            m_attribute = line.name;
            if (planned.count == line.only)
                m_plan.attributes.push_back(planned);
            else
                Counted(*line.entry, line.maximum, planned);
            m_attribute = {};
            return true;
        }
        return false;
    }

    void Object() {
        const std::string_view tagWord = Plain("a tag");
        const auto tag = Number<Tag>(tagWord);
        const std::string_view classWord = Plain("a class number");
        EndOfLine("object");
        if (tag == NULL_TAG) Fail("tag 0 names no object");
        if (tag <= m_plan.objects.size()) Fail("tag " + std::to_string(tag) + " is given twice");
        if (tag != m_plan.objects.size() + 1) Fail("objects are numbered 1, 2, ... in order");
        m_object = tag;
        const ClassId cls = LocalClass(classWord);
        if (CannotBeCreated(cls)) Fail("class " + Registry::Get(cls).name + " cannot be created");
        const std::size_t line = m_line;
        const auto firstAttribute = static_cast<std::uint32_t>(m_plan.attributes.size());
        ++m_serial;
        m_derivesFrom.clear();
        const std::vector<ExpectedLine>& expected = ExpectedLines(cls);
        std::size_t next = 0;
        for (;;) {
            if (QuickLine(expected, next)) continue;
            if (!Next()) Fail("the file ends inside an object");
            if (const ExpectedLine* known = Known(expected, next)) {
                Values(*known->entry, known->maximum);
                m_attribute = {};
                continue;
            }
            const std::string_view word = Keyword();
            if (word == "end") {
                EndOfLine("end");
                break;
            }
            if (word != "a") Fail("an attribute line is expected");
            Attribute(cls);
            m_attribute = {};
        }
        m_plan.objects.push_back(
            {line, cls, firstAttribute,
             static_cast<std::uint32_t>(m_plan.attributes.size() - firstAttribute)});
        m_object = NULL_TAG;
    }

    void Attribute(ClassId cls) {
        const std::string_view localWord = Plain("a class number");
        const auto local = Number<std::uint32_t>(localWord);
        if (local == 0 || local > m_classes.size())
            Fail("class " + std::string(localWord) + " is not declared");
        const ClassId declaring = m_classes[local - 1];
        const std::string_view numberWord = Plain("an attribute number");
        const auto number = Number<std::uint32_t>(numberWord);
        m_attribute = numberWord;
        if (std::find(m_derivesFrom.begin(), m_derivesFrom.end(), local) == m_derivesFrom.end()) {
            if (!IsSubClass(cls, declaring))
                Fail("the object's class does not derive from its class");
            m_derivesFrom.push_back(local);
        }
        const ClassInfo& declared = Registry::Get(declaring);
        const auto& table = declared.attributes;
        const auto found = FindEntry(declared, number);
        if (found == table.end()) Fail("the class has no such attribute");
        const ClassAttributeStruct& entry = *found;
        m_attribute = entry.name;
        if (!IsStored(entry)) Fail("a transient attribute is stored");
        auto& stamp = m_stamps[local - 1][static_cast<std::size_t>(found - table.begin())];
        if (stamp == m_serial) Fail("the attribute is given twice");
        stamp = m_serial;
        const std::string_view typeWord = Plain("a type word");
        std::uint32_t type = 0;
        const bool hex =
            typeWord.size() == 8 && std::all_of(typeWord.begin(), typeWord.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
            });
        if (hex) std::from_chars(typeWord.data(), typeWord.data() + 8, type, 16);
        if (!hex || type != entry.type)
            Fail("type " + ShownText(typeWord) + " does not match the registered type");
        Values(entry, Registry::MaxLength(entry));
    }

    // The count and the values of an attribute line, read after its type word; maximum is the
    // entry's registered most elements (-1 for none).
    void Values(const ClassAttributeStruct& entry, std::int32_t maximum) {
        PlannedAttribute planned{&entry, 0, 0};
        if (!QuickValues(entry, planned)) ReadValues(entry, planned);
        Counted(entry, maximum, planned);
    }

    // The count of the values read checked against the attribute, and the attribute planned.
    void Counted(const ClassAttributeStruct& entry, std::int32_t maximum,
                 const PlannedAttribute& planned) {
        const std::uint16_t code = TypeCodeOf(entry.type);
        const std::size_t count = planned.count;
        const bool variable = Access::IsVariable(entry);
        const std::uint16_t fixed = CountOf(entry.type);
        if (Access::IsOptional(entry)) {
            // An optional link list holds any number of links, none once emptied.
            if (code != TYPE_LINK_LIST && count != 1) Fail("an optional attribute holds one value");
        } else if (!variable && count != (fixed == 0 ? 1u : fixed)) {
            Fail("the count does not match the registered count");
        }
        if (variable && maximum >= 0 && count > static_cast<std::size_t>(maximum))
            Fail("more than " + std::to_string(maximum) + " elements");
        m_plan.attributes.push_back(planned);
    }

    // The values word by word, each refusal with its message.
    void ReadValues(const ClassAttributeStruct& entry, PlannedAttribute& planned) {
        const auto count = Number<std::size_t>(Plain("a count"));
        // Every value takes at least two bytes of the line, so a count beyond that is a lie.
        if (count > (m_lineText.size() - m_words.at + 1) / 2)
            Fail("the count does not match the values");
        const std::uint16_t code = TypeCodeOf(entry.type);
        planned.count = static_cast<std::uint32_t>(count);
        if (code == TYPE_STRING) {
            planned.first = static_cast<std::uint32_t>(m_plan.strings.size());
            for (std::size_t i = 0; i < count; ++i) m_plan.strings.emplace_back(StringValue());
        } else if (code == TYPE_REAL4 || code == TYPE_REAL8) {
            planned.first = static_cast<std::uint32_t>(m_plan.reals.size());
            for (std::size_t i = 0; i < count; ++i)
                m_plan.reals.push_back(RealValue(entry, code == TYPE_REAL4));
        } else {
            planned.first = static_cast<std::uint32_t>(m_plan.integers.size());
            const bool reference = Access::IsReferenceCode(code);
            for (std::size_t i = 0; i < count; ++i)
                m_plan.integers.push_back(reference ? std::int64_t{Number<Tag>(NumberWord())}
                                                    : IntegerValue(entry, code));
        }
        if (!m_words.AtEnd()) Fail("the count does not match the values");
    }

    // The values as the writer writes them, read straight from the line: numbers, and strings of
    // printable ASCII without escapes. Anything else (an escape, a word that is no such number, a
    // value the attribute refuses) leaves the line as it was, to be read word by word.
    bool QuickValues(const ClassAttributeStruct& entry, PlannedAttribute& planned) {
        const std::size_t start = m_words.at;
        const std::uint16_t code = TypeCodeOf(entry.type);
        std::int64_t count = 0;
        const bool read =
            QuickDecimal(false, count) &&
            static_cast<std::size_t>(count) <= (m_lineText.size() - m_words.at + 1) / 2;
        if (!read) {
            m_words.at = start;
            return false;
        }
        const auto Read = [&](auto& pool, auto&& value) {
            const std::size_t first = pool.size();
            bool good = count > 0 || m_words.AtEnd();
            for (std::int64_t i = 0; i < count && good; ++i)
                good = value(pool) && (i + 1 == count) == m_words.AtEnd();
            if (!good) {
                pool.resize(first);
                m_words.at = start;
                return false;
            }
            planned.first = static_cast<std::uint32_t>(first);
            planned.count = static_cast<std::uint32_t>(count);
            return true;
        };
        if (code == TYPE_STRING)
            return Read(m_plan.strings, [&](std::vector<std::string>& strings) {
                const std::optional<std::string_view> value = QuickString();
                if (!value) return false;
                strings.emplace_back(*value);
                return true;
            });
        if (code == TYPE_REAL4 || code == TYPE_REAL8)
            return Read(m_plan.reals, [&](NumberPool<double>& reals) {
                const std::optional<double> value = QuickReal();
                if (!value ||
                    (code == TYPE_REAL4 &&
                     static_cast<double>(static_cast<float>(*value)) != *value) ||
                    !RangeAccepts(entry, *value))
                    return false;
                reals.push_back(*value);
                return true;
            });
        const bool reference = Access::IsReferenceCode(code);
        return Read(m_plan.integers, [&](NumberPool<std::int64_t>& integers) {
            std::int64_t value = 0;
            if (!QuickDecimal(!reference, value)) return false;
            if (!reference &&
                (!Fits(code, value) || !RangeAccepts(entry, static_cast<double>(value))))
                return false;
            integers.push_back(value);
            return true;
        });
    }

    // Moves past the space after a word that ends at `at`: false where the line ends in it.
    bool QuickSeparator(std::size_t at) {
        if (at < m_lineText.size()) {
            if (m_lineText[at] != ' ' || at + 1 == m_lineText.size()) return false;
            ++at;
        }
        m_words.at = at;
        return true;
    }

    // A plain decimal word: digits (after a '-' where signed), no leading zero, at most nine.
    bool QuickDecimal(bool signedWord, std::int64_t& value) {
        std::size_t at = m_words.at;
        const bool negative = signedWord && at < m_lineText.size() && m_lineText[at] == '-';
        const std::size_t first = at += negative;
        std::int64_t magnitude = 0;
        for (; at < m_lineText.size() && m_lineText[at] >= '0' && m_lineText[at] <= '9'; ++at) {
            if (at - first == 9) return false;  // longer words are read (and refused) word by word
            magnitude = magnitude * 10 + (m_lineText[at] - '0');
        }
        const std::size_t digits = at - first;
        if (digits == 0 || (digits > 1 && m_lineText[first] == '0') || !QuickSeparator(at))
            return false;
        value = negative ? -magnitude : magnitude;
        return true;
    }

    // A real as the writer writes a finite one: "0x" after an optional sign, then WrittenReal.
    std::optional<double> QuickReal() {
        const std::size_t start = m_words.at;
        std::size_t end = start;
        while (end < m_lineText.size() && m_lineText[end] != ' ') ++end;
        std::string_view word(m_lineText.data() + start, end - start);
        const bool negative = word.starts_with('-');
        if (negative) word.remove_prefix(1);
        if (!word.starts_with("0x")) return std::nullopt;
        word.remove_prefix(2);
        const std::optional<double> value = WrittenReal(word);
        if (!value || !QuickSeparator(end)) return std::nullopt;
        return negative ? -*value : *value;
    }

    // A quoted string of printable ASCII with no escape, which is its own text.
    std::optional<std::string_view> QuickString() {
        std::size_t at = m_words.at;
        if (at >= m_lineText.size() || m_lineText[at] != '"') return std::nullopt;
        const std::size_t first = ++at;
        for (; at < m_lineText.size() && m_lineText[at] != '"'; ++at) {
            const auto c = static_cast<unsigned char>(m_lineText[at]);
            if (c < 0x20 || c >= 0x7F || c == '\\') return std::nullopt;
        }
        if (at == m_lineText.size() || at - first > kMaxStringBytes || !QuickSeparator(at + 1))
            return std::nullopt;
        return std::string_view(m_lineText.data() + first, at - first);
    }

    static bool Fits(std::uint16_t code, long long integer) {
        return code == TYPE_LOGICAL ? (integer == 0 || integer == 1)
               : code == TYPE_BYTE  ? (integer >= 0 && integer <= 255)
               : code == TYPE_INT16 ? (integer >= INT16_MIN && integer <= INT16_MAX)
                                    : (integer >= INT32_MIN && integer <= INT32_MAX);
    }

    std::string_view NumberWord() {
        if (m_words.AtEnd()) Fail("the count does not match the values");
        bool quoted = false;
        const std::string_view word = m_words.Next(quoted);
        if (quoted) Fail("a string where a number belongs");
        return word;
    }

    std::string StringValue() {
        if (m_words.AtEnd()) Fail("the count does not match the values");
        bool quoted = false;
        const std::string_view word = m_words.Next(quoted);
        if (!quoted) Fail("a number where a string belongs");
        if (word.find('\0') != std::string_view::npos) Fail("a NUL in a string");
        return std::string(word);
    }

    double RealValue(const ClassAttributeStruct& entry, bool four) {
        const std::string_view word = NumberWord();
        const bool negative = !word.empty() && word[0] == '-';
        const std::string_view body = word.substr(negative ? 1 : 0);
        double value = 0;
        bool good =
            body.size() > 2 && body[0] == '0' && body[1] == 'x' && body[2] != '-' && body[2] != '+';
        if (good) {
            if (const auto written = WrittenReal(body.substr(2))) {
                value = *written;
            } else {
                const auto [end, error] = std::from_chars(
                    body.data() + 2, body.data() + body.size(), value, std::chars_format::hex);
                good = error == std::errc{} && end == body.data() + body.size();
            }
        }
        if (!good) Fail("\"" + ShownText(word) + "\" is not a real");
        if (negative) value = -value;
        if (!std::isfinite(value)) Fail("\"" + ShownText(word) + "\" is not a finite real");
        if (four && static_cast<double>(static_cast<float>(value)) != value)
            Fail("\"" + ShownText(word) + "\" is not a 4-byte real");
        if (!RangeAccepts(entry, value))
            Fail("\"" + ShownText(word) + "\" is out of the registered range");
        return value;
    }

    std::int64_t IntegerValue(const ClassAttributeStruct& entry, std::uint16_t code) {
        const std::string_view word = NumberWord();
        const auto integer = Number<long long>(word);
        if (!Fits(code, integer))
            Fail(code == TYPE_LOGICAL ? "a logical is 0 or 1"
                                      : "\"" + std::string(word) + "\" does not fit the type");
        if (!RangeAccepts(entry, static_cast<double>(integer)))
            Fail("\"" + std::string(word) + "\" is out of the registered range");
        return integer;
    }

    static bool RangeAccepts(const ClassAttributeStruct& entry, double value) {
        if (!(entry.flags & (ATT_HAS_MINIMUM | ATT_HAS_MAXIMUM)) || !entry.values) return true;
        bool inside = true;
        Access::WithPlainType(TypeCodeOf(entry.type), [&](auto type) {
            using T = typename decltype(type)::type;
            const T* values = static_cast<const T*>(entry.values);
            if ((entry.flags & ATT_HAS_MINIMUM) && value < Access::AsDouble(values[1]))
                inside = false;
            if ((entry.flags & ATT_HAS_MAXIMUM) && value > Access::AsDouble(values[2]))
                inside = false;
        });
        return inside;
    }

    static bool Names(const std::string& name, const std::vector<std::string>& aliases,
                      const std::string& wanted) {
        return name == wanted || std::find(aliases.begin(), aliases.end(), wanted) != aliases.end();
    }

    // An old class names the class its references had when it was stored; what that class now
    // loads as, by a declared move into the old class's own schema, is what such a reference holds.
    static bool MovedFrom(ClassId target, const ClassInfo& wanted, ClassId declaring) {
        const ClassInfo& holder = Registry::Get(declaring);
        for (const ClassMove& move : Registry::Moves()) {
            if (!Names(wanted.name, wanted.aliases, move.oldClass) ||
                !Names(wanted.schema, wanted.schemaAliases, move.oldSchema) ||
                !Names(holder.schema, holder.schemaAliases, move.newSchema))
                continue;
            const ClassInfo* moved = Registry::FindByName(move.newClass);
            if (moved && IsSubClass(target, moved->id)) return true;
        }
        return false;
    }

    // Every reference names an object of the file, of the class the attribute refers to.
    void CheckReferences() {
        const std::size_t endLine = m_line;
        // The class an attribute refers to, found by name once per attribute, not per object.
        std::unordered_map<const ClassAttributeStruct*, const ClassInfo*> wantedOf;
        for (std::size_t i = 0; i < m_plan.objects.size(); ++i) {
            const PlannedObject& object = m_plan.objects[i];
            m_object = static_cast<Tag>(i + 1);
            m_line = object.line;
            for (std::uint32_t k = 0; k < object.attributeCount; ++k) {
                const PlannedAttribute& attribute = m_plan.attributes[object.firstAttribute + k];
                if (!Access::IsReferenceCode(TypeCodeOf(attribute.entry->type))) continue;
                m_attribute = attribute.entry->name;
                const auto [known, added] = wantedOf.try_emplace(attribute.entry, nullptr);
                if (added && attribute.entry->referencedClass)
                    known->second = Registry::FindByName(*attribute.entry->referencedClass);
                const ClassInfo* wanted = known->second;
                for (std::uint32_t v = 0; v < attribute.count; ++v) {
                    const auto tag = static_cast<Tag>(m_plan.integers[attribute.first + v]);
                    if (tag == NULL_TAG) continue;
                    if (tag > m_plan.objects.size())
                        Fail("tag " + std::to_string(tag) + " names no object of the file");
                    const ClassId target = m_plan.objects[tag - 1].cls;
                    if (wanted && !IsSubClass(target, wanted->id) &&
                        !MovedFrom(target, *wanted, *attribute.entry->classIdVariable))
                        Fail("tag " + std::to_string(tag) + " is a " + Registry::Get(target).name +
                             ", not a " + wanted->name);
                }
            }
        }
        m_object = NULL_TAG;
        m_attribute = {};
        m_line = endLine;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::size_t m_line;
    std::string_view m_lineText;
    WordReader m_words{{}, 0, 0, {}, {}};
    const std::vector<ClassId>& m_refused;
    LoadPlan::Data& m_plan;
    std::map<std::string, std::uint32_t> m_schemas;
    std::vector<ClassId> m_classes;  // by the file's class number - 1
    std::vector<std::vector<std::uint32_t>>
        m_stamps;  // per class and attribute: the last object that gave it
    std::uint32_t m_serial = 0;
    std::vector<std::uint32_t> m_derivesFrom;  // the file's classes the current object derives from
    std::unordered_map<ClassId, std::vector<ExpectedLine>> m_expected;
    Tag m_object = NULL_TAG;
    // What the messages name: a view of the line or of the registered name, never copied on
    // the way (every attribute line sets it).
    std::string_view m_attribute;
};

}  // namespace

LoadPlan ParseObjects(std::string_view text, std::size_t firstLine,
                      const std::vector<ClassId>& refused) {
    LoadPlan plan;
    // Every attribute line takes at least 17 bytes ("a 1 1 00000000 0" and its LF): room for as
    // many as the text can hold, so the largest pool never moves while it is filled.
    plan.m_data->attributes.reserve(text.size() / 17 + 1);
    Reader(text, firstLine, refused, *plan.m_data).Parse();
    return plan;
}

namespace {

void Decode(Object* object, const PlannedAttribute& attribute, const LoadPlan::Data& plan,
            const std::vector<Tag>& tags) {
    const ClassAttributeStruct& entry = *attribute.entry;
    const std::uint16_t code = TypeCodeOf(entry.type);
    const auto Mapped = [&](std::uint32_t v) {
        const auto stored = static_cast<Tag>(plan.integers[attribute.first + v]);
        return stored == NULL_TAG ? NULL_TAG : tags[stored - 1];
    };
    if (Access::IsReferenceCode(code)) {
        if (Access::IsOptional(entry)) {
            // A link list keeps no null links; a single optional reference keeps its value.
            std::vector<Tag> links;
            links.reserve(attribute.count);
            for (std::uint32_t v = 0; v < attribute.count; ++v)
                if (const Tag link = Mapped(v); link || code != TYPE_LINK_LIST)
                    links.push_back(link);
            ObjectStore::LoadOptional(object, entry.number, std::move(links));
        } else if (Access::IsVariable(entry)) {
            auto& list =
                ObjectStore::LoadTags(*static_cast<RefVla*>(Access::Address(object, entry)));
            list.resize(attribute.count);
            for (std::uint32_t v = 0; v < attribute.count; ++v) list[v] = Mapped(v);
        } else {
            ObjectStore::LoadTag(*static_cast<Ref*>(Access::Address(object, entry)), Mapped(0));
        }
        return;
    }
    Access::WithMemberType(entry, [&](auto type) {
        using T = typename decltype(type)::type;
        if constexpr (std::is_same_v<T, CompactMatrix>) {
            CompactMatrix::Values values{};
            for (std::uint32_t v = 0; v < attribute.count && v < values.size(); ++v)
                values[v] = plan.reals[attribute.first + v];
            *static_cast<CompactMatrix*>(Access::Address(object, entry)) = values;
        } else if constexpr (!std::is_same_v<T, void*>) {
            if constexpr (!std::is_same_v<T, bool>)
                if (CountOf(entry.type) == COUNT_VARIABLE)
                    static_cast<std::vector<T>*>(Access::Address(object, entry))
                        ->resize(attribute.count);
            auto elements = Access::Elements<T>(object, entry);
            for (std::uint32_t v = 0; v < attribute.count; ++v) {
                if constexpr (Access::IsText<T>)
                    elements[v] = plan.strings[attribute.first + v];
                else if constexpr (std::is_floating_point_v<T>)
                    elements[v] = static_cast<T>(plan.reals[attribute.first + v]);
                else
                    elements[v] = static_cast<T>(plan.integers[attribute.first + v]);
            }
        }
    });
}

// Names the object of the file that failed, keeping the host error's text after it.
std::vector<std::pair<const ClassId*, LoadCheck>>& LoadChecks() {
    static std::vector<std::pair<const ClassId*, LoadCheck>> checks;
    return checks;
}

[[noreturn]] void FailObject(const PlannedObject& planned, Tag fileTag, const char* what) {
    GM_RAISE(OM_ERR_BAD_FILE, "line %zu, object %u: class %s: %s", planned.line, fileTag,
             Registry::Get(planned.cls).name.c_str(), what);
}

template <class F>
void AtObject(const PlannedObject& planned, Tag fileTag, F&& f) {
    try {
        f();
    } catch (const Error::Exception& error) {
        FailObject(planned, fileTag, error.what());
    } catch (const std::exception& error) {
        FailObject(planned, fileTag, error.what());
    }
}

}  // namespace

void AddLoadCheck(const ClassId& cls, LoadCheck check) { LoadChecks().emplace_back(&cls, check); }

void RemoveLoadCheck(const ClassId& cls, LoadCheck check) {
    std::erase(LoadChecks(), std::pair<const ClassId*, LoadCheck>(&cls, check));
}

std::vector<Object*> InstantiateObjects(const LoadPlan& plan, Tag part) {
    ObjectStore& store = ObjectStore::Get();
    const LoadPlan::Data& data = *plan.m_data;
    std::vector<Tag> tags(data.objects.size());
    std::vector<Object*> made(data.objects.size());
    store.ReserveForLoad(data.objects.size());
    for (std::size_t i = 0; i < data.objects.size(); ++i) {
        AtObject(data.objects[i], static_cast<Tag>(i + 1), [&] {
            ObjectPtr object = ObjectStore::Construct(data.objects[i].cls);
            ObjectStore::ApplyDefaults(object.get());
            made[i] = object.get();
            tags[i] = store.AdoptLoaded(std::move(object), part);
        });
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        const PlannedObject& planned = data.objects[i];
        for (std::uint32_t k = 0; k < planned.attributeCount; ++k)
            Decode(made[i], data.attributes[planned.firstAttribute + k], data, tags);
    }
    store.IndexLoaded(made);
    for (std::size_t i = 0; i < made.size(); ++i)
        AtObject(data.objects[i], static_cast<Tag>(i + 1), [&] {
            Host::FaultPoint(Host::Service::PostLoad);
            made[i]->post_load();
        });
    for (const auto& [cls, check] : LoadChecks())
        for (std::size_t i = 0; i < made.size(); ++i)
            if (*cls != 0 && IsSubClass(made[i]->GetClassId(), *cls))
                AtObject(data.objects[i], static_cast<Tag>(i + 1),
                         [&, check = check] { check(*made[i]); });
    return made;
}

}  // namespace Orvik::OM
