// The journal's text form and its playback.
//
//   journal 1
//   call <index> <method|get|set> <depth> "<class>" "<operation>"
//   object <name>
//   in|result <kind> "<journal name>" "<class or enumeration>" <value>
//   status <code> | aborted | open
//   end
//
// An object name is `none`, `unknown`, `part "<name>"`, `id "<part>" "<context>" <number>` or
// `made <call> "<result>"`. Values: integers in decimal, reals as exact hexadecimal floats,
// logicals 0 or 1, texts quoted (`null` for none), arrays as their count and then the values.
// Quoted strings escape the backslash, the quote and every byte below 0x20 or 0x7F as \xHH.
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include "journal_state.hpp"
#include "zentrak/error.hpp"

namespace Orvik::JAM {
namespace {

// Raised for a malformed journal as well as for a file that cannot be read or written.
constexpr int kBadJournal = 760101;
// Bounds of what a journal line may ask the reader to make.
constexpr std::size_t kMaxLine = 1 << 20;
// Checked before ReadValue starts its loop, so a damaged count is refused at once. 1048576
// elements are accepted and one more is not.
constexpr std::int64_t kMaxCount = 1 << 20;

const char* KindWord(CallKind kind) {
    switch (kind) {
        case CallKind::Get: return "get";
        case CallKind::Set: return "set";
        default: return "method";
    }
}

// Used in both directions, by JournalText to write the word and by ParseJournal to find the kind.
// A new kind needs a row here and a case in WriteValue, ReadValue and CheckResult, or its records
// will not read back.
constexpr std::pair<ParameterKind, const char*> kParameterWords[] = {
    {ParameterKind::Enum, "enum"},          {ParameterKind::Int, "int"},
    {ParameterKind::Double, "double"},      {ParameterKind::Logical, "logical"},
    {ParameterKind::Text, "text"},          {ParameterKind::Tag, "tag"},
    {ParameterKind::Pointer, "ptr"},        {ParameterKind::TagArray, "tag-array"},
    {ParameterKind::IntArray, "int-array"},
};

// Escaping a line break keeps each record on one line, which ParseJournal needs because it splits
// the text at line breaks before it looks at quotes. A quote or a backslash gets a backslash in
// front, and a line feed becomes \x0A.
void Quote(std::string& out, const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += '"';
    for (const char ch : text) {
        // Compared as unsigned because char may be signed: a UTF-8 byte of 0x80 or above would
        // then be negative and be escaped as a control character.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            // The high half comes first, so byte 0x1F is written as 1 and then F.
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += ch;
        }
    }
    out += '"';
}

// Line::Name reads these forms back, so the words and the order of the fields must match there.
// The number comes last for an identified object but first for a made one.
void WriteName(std::string& out, const ObjectName& name) {
    switch (name.form) {
        case ObjectName::Form::None: out += "none"; break;
        case ObjectName::Form::Unknown: out += "unknown"; break;
        case ObjectName::Form::Part:
            out += "part ";
            Quote(out, name.part);
            break;
        case ObjectName::Form::Identified:
            out += "id ";
            Quote(out, name.part);
            out += ' ';
            Quote(out, name.context);
            out += ' ' + std::to_string(name.number);
            break;
        case ObjectName::Form::Made:
            out += "made " + std::to_string(name.number) + ' ';
            Quote(out, name.context);
            break;
    }
}

void WriteReal(std::string& out, double value) {
    char buffer[64];
    // Hexadecimal form without a precision gives the exact value, so reading it back yields the
    // same double. There is no 0x prefix: 1.5 is written as 1.8p+0, which the 64 bytes hold with
    // ample room, as they do the longest finite value.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::hex);
    out.append(buffer, written.ptr);
}

// A result of a call that did not end was never read, and "unset" keeps its default from passing
// for a recorded value.
void WriteValue(std::string& out, const Parameter& p, bool known) {
    if (!known) {
        out += "unset";
        return;
    }
    switch (p.kind) {
        case ParameterKind::Enum:
        case ParameterKind::Int:
        case ParameterKind::Logical: out += std::to_string(p.integer); break;
        case ParameterKind::Double: WriteReal(out, p.real); break;
        case ParameterKind::Text:
            if (p.integer)
                out += "null";
            else
                Quote(out, p.text);
            break;
        case ParameterKind::Tag:
        case ParameterKind::Pointer: WriteName(out, p.object); break;
        case ParameterKind::IntArray:
            // The count is written as it was passed, even if negative: a count of -1 gives "-1 0",
            // the 0 being the one value its record holds.
            out += std::to_string(p.count);
            for (const std::int64_t v : p.integers) out += ' ' + std::to_string(v);
            break;
        case ParameterKind::TagArray:
            out += std::to_string(p.count);
            for (const ObjectName& name : p.objects) {
                out += ' ';
                WriteName(out, name);
            }
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

class Line {
public:
    Line(const std::string& text, int number) : m_text(text), m_number(number) {}

    // Declared as not returning, which lets Quoted end in a call to it without a return value.
    [[noreturn]] void Fail(const char* what) const {
        GM_RAISE(kBadJournal, "journal line %d: %s", m_number, what);
    }
    bool AtEnd() {
        Skip();
        return m_at >= m_text.size();
    }
    // Only a space ends a word, so a tab or a quote in the middle becomes part of it.
    std::string Word() {
        Skip();
        const std::size_t start = m_at;
        while (m_at < m_text.size() && m_text[m_at] != ' ') ++m_at;
        if (start == m_at) Fail("a word is missing");
        return m_text.substr(start, m_at - start);
    }
    // Looks without consuming more than leading spaces, and matches whole words only: "unset" is
    // found in "unset" but not in "unsettled".
    bool Peek(const char* word) {
        Skip();
        const std::string_view rest(m_text.c_str() + m_at);
        const std::string_view w(word);
        return rest.starts_with(w) && (rest.size() == w.size() || rest[w.size()] == ' ');
    }
    std::int64_t Integer() {
        const std::string word = Word();
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The number must use up the whole word, so "12x" and "+5" fail, and so does a value
        // beyond 64 bits.
        if (error != std::errc() || end != word.data() + word.size()) Fail("not an integer");
        return value;
    }
    std::int32_t Int32() {
        const std::int64_t value = Integer();
        // 2147483648 gets through Integer but is refused here, where a plain cast would have
        // changed its value.
        if (value < INT32_MIN || value > INT32_MAX) Fail("integer out of range");
        return static_cast<std::int32_t>(value);
    }
    double Real() {
        const std::string word = Word();
        double value = 0;
        // Matches WriteReal: the digits are hexadecimal and carry no 0x, so a word starting with
        // 0x stops at the x and fails.
        const auto [end, error] =
            std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::hex);
        if (error != std::errc() || end != word.data() + word.size()) Fail("not a real");
        return value;
    }
    // Reverses Quote and leaves the position just after the closing quote. A line that ends before
    // that quote fails as unterminated, including one that ends within an escape.
    std::string Quoted() {
        Skip();
        if (m_at >= m_text.size() || m_text[m_at] != '"') Fail("a quoted string is missing");
        std::string out;
        for (++m_at; m_at < m_text.size(); ++m_at) {
            const char ch = m_text[m_at];
            if (ch == '"') {
                ++m_at;
                return out;
            }
            if (ch != '\\') {
                out += ch;
                continue;
            }
            if (++m_at >= m_text.size()) break;
            if (m_text[m_at] == 'x') {
                // Here m_at stands on the x, and both digits after it must lie inside the line
                // before they are read.
                if (m_at + 2 >= m_text.size()) break;
                unsigned value = 0;
                const auto [end, error] =
                    std::from_chars(m_text.data() + m_at + 1, m_text.data() + m_at + 3, value, 16);
                // Both digits must be consumed, so \x4G fails instead of giving the byte 4.
                if (error != std::errc() || end != m_text.data() + m_at + 3) Fail("bad escape");
                out += static_cast<char>(value);
                // Stops on the second digit, as the loop's own increment then steps past it.
                m_at += 2;
            } else {
                // Another character after a backslash stands for itself, which covers the escaped
                // quote and backslash.
                out += m_text[m_at];
            }
        }
        Fail("unterminated string");
    }
    ObjectName Name() {
        ObjectName name;
        const std::string form = Word();
        if (form == "none") return name;
        if (form == "unknown") {
            name.form = ObjectName::Form::Unknown;
        } else if (form == "part") {
            name.form = ObjectName::Form::Part;
            name.part = Quoted();
        } else if (form == "id") {
            name.form = ObjectName::Form::Identified;
            name.part = Quoted();
            name.context = Quoted();
            name.number = Integer();
        } else if (form == "made") {
            name.form = ObjectName::Form::Made;
            name.number = Integer();
            name.context = Quoted();
        } else {
            Fail("unknown object name");
        }
        return name;
    }
    // A negative count passes, since it is a valid record with one value; ReadValue handles it.
    std::int32_t Count() {
        const std::int32_t count = Int32();
        if (count > kMaxCount) Fail("array too long");
        return count;
    }

private:
    void Skip() {
        while (m_at < m_text.size() && m_text[m_at] == ' ') ++m_at;
    }
    // Held by reference, so the text must outlive the Line. ParseJournal declares the line's
    // content just before it for this reason.
    const std::string& m_text;
    int m_number;
    std::size_t m_at = 0;
};

void ReadValue(Line& line, Parameter& p) {
    // Tested ahead of the kind because "unset" can stand in place of a value of whichever kind.
    // The parameter then keeps its defaults.
    if (line.Peek("unset")) {
        line.Word();
        return;
    }
    switch (p.kind) {
        case ParameterKind::Enum:
        case ParameterKind::Int:
        case ParameterKind::Logical: p.integer = line.Int32(); break;
        case ParameterKind::Double: p.real = line.Real(); break;
        case ParameterKind::Text:
            // A text that really reads null is written in quotes, so its first character is a
            // quote and it does not match here.
            if (line.Peek("null")) {
                line.Word();
                p.integer = 1;
            } else {
                p.text = line.Quoted();
            }
            break;
        case ParameterKind::Tag:
        case ParameterKind::Pointer: p.object = line.Name(); break;
        case ParameterKind::IntArray: {
            p.count = line.Count();
            // A negative count's record holds its one value.
            const std::int32_t held = p.count < 0 ? 1 : p.count;
            for (std::int32_t i = 0; i < held; ++i) p.integers.push_back(line.Int32());
            break;
        }
        case ParameterKind::TagArray: {
            p.count = line.Count();
            const std::int32_t held = p.count < 0 ? 1 : p.count;
            for (std::int32_t i = 0; i < held; ++i) p.objects.push_back(line.Name());
            break;
        }
    }
}

}  // namespace

// Nested calls are written too, with their depth, although Playback does not replay them.
std::string JournalText() {
    std::string out = "journal 1\n";
    for (const auto& call : Calls()) {
        out += "call " + std::to_string(call->index) + ' ' + KindWord(call->kind) + ' ' +
               std::to_string(call->depth) + ' ';
        Quote(out, call->className);
        out += ' ';
        Quote(out, call->operation);
        out += "\nobject ";
        WriteName(out, call->object);
        out += '\n';
        for (const Parameter& p : call->parameters) {
            out += p.result ? "result " : "in ";
            for (const auto& [kind, word] : kParameterWords)
                if (kind == p.kind) out += word;
            out += ' ';
            Quote(out, p.name);
            out += ' ';
            Quote(out, p.className);
            out += ' ';
            // Inputs are known from the start of a call, but results only once it has ended.
            WriteValue(out, p, !p.result || call->ended);
            out += '\n';
        }
        // One state line is written per call, and a call that ended gets its status even if it was
        // also marked aborted.
        if (call->ended)
            out += "status " + std::to_string(call->status) + '\n';
        else
            out += call->aborted ? "aborted\n" : "open\n";
        out += "end\n";
    }
    return out;
}

void WriteJournal(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = JournalText();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes what is still buffered, so an error such as a full disk shows in the stream
    // state tested next.
    out.close();
    if (!out) GM_RAISE(kBadJournal, "cannot write the journal %s", path.c_str());
}

// Reads line by line, with call as the latest call and closed telling whether its end record has
// been seen. The first malformed line raises an error and no calls are returned. An empty text has
// no lines and gives an empty list.
std::vector<std::unique_ptr<Call>> ParseJournal(const std::string& text) {
    std::vector<std::unique_ptr<Call>> calls;
    std::size_t at = 0;
    int number = 0;
    Call* call = nullptr;
    bool closed = true;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // The last line may lack its line break. Position at then becomes one past the size, and
        // the loop ends.
        if (end == std::string::npos) end = text.size();
        const std::string content = text.substr(at, end - at);
        at = end + 1;
        Line line(content, ++number);
        if (content.size() > kMaxLine) line.Fail("line too long");
        if (number == 1) {
            if (line.Word() != "journal" || line.Integer() != 1) line.Fail("not a journal");
            continue;
        }
        const std::string word = line.Word();
        if (word == "call") {
            if (!closed) line.Fail("call before the previous one ended");
            auto made = std::make_unique<Call>();
            made->index = line.Integer();
            const std::string kind = line.Word();
            // An unknown word falls to Method for the moment and is refused by the check that
            // follows.
            made->kind = kind == "get"   ? CallKind::Get
                         : kind == "set" ? CallKind::Set
                                         : CallKind::Method;
            if (kind != "get" && kind != "set" && kind != "method") line.Fail("unknown call kind");
            made->depth = line.Int32();
            made->className = line.Quoted();
            made->operation = line.Quoted();
            // Taken before the move below. The object stays where it is when the vector grows, as
            // the vector holds only pointers.
            call = made.get();
            calls.push_back(std::move(made));
            closed = false;
        } else if (!call || closed) {
            // Catches records before the first call as well as those between an end and the next
            // call.
            line.Fail("outside a call");
        } else if (word == "object") {
            call->object = line.Name();
        } else if (word == "in" || word == "result") {
            Parameter& p = call->parameters.emplace_back();
            p.result = word == "result";
            const std::string kind = line.Word();
            bool known = false;
            // The kind has to be settled before ReadValue runs, because it decides how the rest of
            // the line is read.
            for (const auto& [k, w] : kParameterWords)
                if (kind == w) p.kind = k, known = true;
            if (!known) line.Fail("unknown parameter kind");
            p.name = line.Quoted();
            p.className = line.Quoted();
            ReadValue(line, p);
        } else if (word == "status") {
            call->status = line.Int32();
            // Only a status line marks the call as ended. An open record changes nothing, so such
            // a call is left neither ended nor aborted.
            call->ended = true;
        } else if (word == "aborted") {
            call->aborted = true;
        } else if (word == "open") {
        } else if (word == "end") {
            closed = true;
        } else {
            line.Fail("unknown record");
        }
        // A record must use up its line, so an array with more values than its count fails here.
        if (!line.AtEnd()) line.Fail("unexpected words at the end");
    }
    // closed can be false only after a call record was read, so call is not null in this message.
    if (!closed)
        GM_RAISE(kBadJournal, "journal ends inside call %lld", static_cast<long long>(call->index));
    return calls;
}

// ---------------------------------------------------------------------------------------------
// Playback

namespace {

using Made = std::map<std::pair<std::int64_t, std::string>, void*>;

// Looks up what an earlier replayed call returned, by that call's recorded index and the result's
// name. It gives null for other forms, and when the call that made the object was not replayed or
// raised.
void* ResolvePointer(const ObjectName& name, const Made& made) {
    if (name.form != ObjectName::Form::Made) return nullptr;
    const auto found = made.find({name.number, name.context});
    return found == made.end() ? nullptr : found->second;
}

std::string Describe(const Call& call) {
    return "call " + std::to_string(call.index) + " (" + call.className + "." + call.operation +
           ")";
}

// The new result against the recorded one; objects are compared by the names they get.
void CheckResult(const Call& call, std::size_t i, const Parameter& recorded,
                 PlaybackReport& report) {
    // Without storage for this parameter there is no new value to compare, and the result is
    // passed over in silence.
    const Call::Storage* stored = call.StoredAt(i);
    if (!stored) return;
    bool same = true;
    switch (recorded.kind) {
        case ParameterKind::Enum:
        case ParameterKind::Int: same = stored->integer == recorded.integer; break;
        case ParameterKind::Double:
            // Equality needs no tolerance because the journal keeps reals exactly. The second test
            // accepts a NaN on both sides, as a NaN is the one value that differs from itself.
            same = stored->real == recorded.real ||
                   (stored->real != stored->real && recorded.real != recorded.real);
            break;
        case ParameterKind::Logical: same = (stored->logical ? 1 : 0) == recorded.integer; break;
        case ParameterKind::Text:
            // First both must be null or both present, and only then are the contents compared.
            // The order keeps a null text from being converted.
            same = (stored->text == nullptr) == (recorded.integer != 0) &&
                   (!stored->text || TEXT_convert_to_utf8(stored->text) == recorded.text);
            break;
        case ParameterKind::Tag: same = NameTag(stored->tag) == recorded.object; break;
        case ParameterKind::IntArray:
            // Equal counts are required before the elements are visited. Two equal negative counts
            // match without a look at the values.
            same = stored->count == recorded.count;
            for (std::int32_t k = 0; same && k < stored->count; ++k)
                same = stored->integers &&
                       stored->integers[k] == recorded.integers[static_cast<std::size_t>(k)];
            break;
        case ParameterKind::TagArray:
            same = stored->count == recorded.count;
            for (std::int32_t k = 0; same && k < stored->count; ++k)
                same = stored->tags &&
                       NameTag(stored->tags[k]) == recorded.objects[static_cast<std::size_t>(k)];
            break;
        // Addresses differ from run to run, so they are not compared. Playback stores them for
        // later calls instead.
        case ParameterKind::Pointer: return;
    }
    if (!same)
        report.mismatches.push_back(Describe(call) + ": result \"" + recorded.name + "\" differs");
}

}  // namespace

// Replays the journal's outermost calls in order and collects differences in the report without
// stopping at the first. The whole text is parsed beforehand, so a malformed journal raises before
// anything is replayed.
PlaybackReport Playback(const std::string& text) {
    PlaybackReport report;
    std::vector<std::unique_ptr<Call>> calls = ParseJournal(text);
    Made made;
    for (auto& owned : calls) {
        Call& call = *owned;
        // A nested call was made by the code of the call around it, so replaying it separately
        // would do its work twice.
        if (call.depth > 0) continue;
        const ReplayFunction replay = FindReplayFunction(call);
        if (!replay) {
            // The call is not counted as played, and objects it would have made resolve to null in
            // later calls.
            report.mismatches.push_back(Describe(call) + ": no replay function");
            continue;
        }
        // At most one of the two is set: a made object is found by pointer, a part or identified
        // object by tag.
        call.Resolve(ResolvePointer(call.object, made), ResolveTag(call.object));
        // Copied, together with the status below, because the replay function works on the call
        // itself and may change both before the comparison.
        const std::vector<Parameter> recorded = call.parameters;
        const int expected = call.status;
        bool raised = false;
        try {
            replay(&call);
        } catch (...) {
            raised = true;
        }
        ++report.played;
        // An error is a mismatch only if the record has none, and the absence of one only if the
        // recorded call was aborted.
        if (raised != call.aborted)
            report.mismatches.push_back(Describe(call) + (raised ? ": raised" : ": did not raise"));
        // After an error the results may not have been written, so they are not compared even if
        // the error was expected.
        if (raised) continue;
        if (call.status != expected)
            report.mismatches.push_back(Describe(call) + ": status " + std::to_string(call.status) +
                                        ", recorded " + std::to_string(expected));
        for (std::size_t i = 0; i < recorded.size(); ++i) {
            if (!recorded[i].result) continue;
            // Stored under the index from the journal, so a later object written as made 12 "r"
            // finds what call 12 has returned in this run.
            if (recorded[i].kind == ParameterKind::Pointer)
                made[{call.index, recorded[i].name}] = *call.ResultPointer(i);
            else
                CheckResult(call, i, recorded[i], report);
        }
    }
    return report;
}

PlaybackReport PlaybackFile(const std::string& path) {
    // Binary mode, as in WriteJournal, keeps the bytes as they were written. An empty file gives
    // an empty report and no error.
    std::ifstream in(path, std::ios::binary);
    if (!in) GM_RAISE(kBadJournal, "cannot read the journal %s", path.c_str());
    std::ostringstream text;
    text << in.rdbuf();
    return Playback(text.str());
}

}  // namespace Orvik::JAM
