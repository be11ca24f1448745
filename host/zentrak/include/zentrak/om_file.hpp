#pragma once
// The object manager's text form of stored objects, used by part files.
//
//   gridmark-objects 1
//   schema "<schema name>" <version>                  one per schema used
//   class <n> "<class name>" "<schema name>" <number>  n numbers the classes 1, 2, ... in order
//   object <tag> <n>                                  objects are numbered 1, 2, ... in order
//   a <n> <attribute number> <type word, 8 hex digits> <element count> <value>...
//                                                     n: the class declaring the attribute
//   end                                               closes the object
//   end-objects                                       the last line of the file
//
// The form is strict: lines end in LF alone (a CR, a tab or any other control byte in a line is
// refused), words are separated by one space, schema lines come before class lines and those
// before objects, and nothing follows end-objects. A line holds at most kMaxLineBytes bytes, an
// unquoted word kMaxWordBytes and a decoded string kMaxStringBytes; a real part never needs more.
//
// Values: logicals 0 or 1; integers and bytes in decimal without leading zeros; reals as C
// hexadecimal floats (exact, finite: an infinity or a NaN is refused); references and tags as the
// written tag of an object of the same file, 0 for none; strings in double quotes with \\ \" \n
// \r \t and \xHH escapes, UTF-8 otherwise. Every byte that is not part of well-formed UTF-8 and
// every control byte is written as an escape, so any stored text comes back as it was; raw bytes
// that are not well-formed UTF-8 are refused. Transient attributes and classes, and pointers, are
// never written. An optional attribute is written only when present.
#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "zentrak/om.hpp"

namespace Orvik::OM {

// Raised for a file that cannot be loaded; the text names the line, object and attribute.
inline constexpr int OM_ERR_BAD_FILE = 580107;

inline constexpr std::size_t kMaxLineBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxWordBytes = 64;
inline constexpr std::size_t kMaxStringBytes = std::size_t{1} << 20;

void WriteObjects(std::ostream& out, const std::vector<const Object*>& objects);

// The text as a quoted string of the form above.
std::string QuoteText(std::string_view text);
// Outside text for a message: at most a few dozen characters, control and non-ASCII bytes as
// \xHH, so a message never carries a whole hostile word.
std::string ShownText(std::string_view text);

// Whether every byte of the text belongs to well-formed UTF-8.
bool IsWellFormedUtf8(std::string_view text);

// The whole stream in memory, read in large blocks straight into one buffer (not zero-filled
// before it is read into, as a string's room would be). A string stream's text is not copied:
// the view is of the stream's own characters, valid while the stream lives unchanged.
class StreamText {
public:
    std::string_view View() const {
        return m_bytes ? std::string_view(m_bytes.get(), m_size) : m_held;
    }

private:
    friend StreamText ReadAll(std::istream& in);
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
    std::string_view m_held;
};
StreamText ReadAll(std::istream& in);
// One line of the text, checked as every line of the form is; none at the end of the text.
// `at` moves past the line and its LF; `line` counts lines.
bool NextLine(std::string_view text, std::size_t& at, std::size_t& line, std::string_view& out);

// The words of one line: unquoted words as they stand, quoted ones decoded.
struct Word {
    std::string text;
    bool quoted = false;
};
std::vector<Word> SplitLine(std::string_view line, std::size_t lineNumber);

// A check every loaded object of the class (or of a subclass) must pass once the load has made
// all its objects and run every post_load, before the load is reported; it raises to refuse the
// file, which InstantiateObjects then reports naming the object. For what the object manager
// cannot know: how a library's objects must fit together.
using LoadCheck = void (*)(const Object& object);
void AddLoadCheck(const ClassId& cls, LoadCheck check);
// Withdraws a check added before (its library is about to be unloaded).
void RemoveLoadCheck(const ClassId& cls, LoadCheck check);

// A file read and checked through; nothing of it exists in the session yet.
class LoadPlan {
public:
    LoadPlan();
    LoadPlan(LoadPlan&&) noexcept;
    LoadPlan& operator=(LoadPlan&&) noexcept;
    ~LoadPlan();
    std::size_t ObjectCount() const;
    struct Data;  // opaque outside the object manager

private:
    friend LoadPlan ParseObjects(std::string_view text, std::size_t firstLine,
                                 const std::vector<ClassId>& refused);
    friend std::vector<Object*> InstantiateObjects(const LoadPlan& plan, Tag part);
    std::unique_ptr<Data> m_data;
};

// Reads and checks everything; raises OM_ERR_BAD_FILE and changes nothing when the file is bad.
// Objects of the refused classes (and of their subclasses) are refused like those of classes
// that cannot be created.
LoadPlan ParseObjects(std::string_view text, std::size_t firstLine = 1,
                      const std::vector<ClassId>& refused = {});
// Makes the planned objects in the part without undo records of their own (under a mark or a
// rollback scope each is recorded as made), then runs every post_load. A failure raises
// OM_ERR_BAD_FILE naming the object's line, tag and class; the caller's rollback scope takes
// back what was made.
std::vector<Object*> InstantiateObjects(const LoadPlan& plan, Tag part);

}  // namespace Orvik::OM
