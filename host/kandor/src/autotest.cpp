/*
 * Builds an indented text listing of objects and their property values, held in one state shared
 * by all the functions here. A start mark writes a header at the caller's indent and pushes that
 * indent. Property lines are then written two columns deeper, and the end mark pops the indent
 * again, so starts and ends must come in pairs. The property printers call the reader they are
 * given and write either the value or the failing status. A host reset empties the state.
 */
#include "kandor/autotest.hpp"

#include <charconv>
#include <unordered_set>

#include "zentrak/session.hpp"
#include "zentrak/text.hpp"

namespace Orvik::JAM {

namespace {

// Lives from one host reset to the next; the nesting counter is a static member of Autotest and is
// reset beside it.
struct State {
    std::unordered_set<std::string> enabled;
    std::vector<std::string> listing;
    // Indents of the objects whose start mark is open.
    std::vector<int> open;
};
// Allocated once and never deleted, so it stays usable while other static objects are being
// destroyed.
State& S() {
    static State& state = *new State;
    return state;
}

void Reset() {
    S() = State{};
    Autotest::m_subobjectNesting = 0;
}
// The comma expression makes the registration run as part of this constant's initialisation at
// load.
const bool kResetRegistered = (Host::AddSessionReset(&Reset), true);

// Two columns inside the innermost open object: one started at indent 4 has its properties at 6,
// and with nothing open lines start at 0.
int CurrentIndent() { return S().open.empty() ? 0 : S().open.back() + 2; }

void Line(std::string text) {
    S().listing.push_back(std::string(static_cast<std::size_t>(CurrentIndent()), ' ') +
                          std::move(text));
}

// "getter valueName = value", or the reader's status when it fails.
void Property(const char* getter, const char* valueName, int status, const std::string& value) {
    std::string line = std::string(getter ? getter : "") + " " + (valueName ? valueName : "");
    // The value text is built by the caller even when the reader failed, and is dropped here in
    // favour of the status.
    Line(status == 0 ? line + " = " + value : line + " failed " + std::to_string(status));
}

std::string Tagged(Tag object) { return "tag " + std::to_string(object); }

}  // namespace

int Autotest::m_subobjectNesting = 0;

bool Autotest::APIPrintEnabled(const char* className) {
    return className && S().enabled.count(className) != 0;
}

void Autotest::SetAPIPrintEnabled(const char* className, bool enabled) {
    if (!className) return;
    // A set, not a count: enabling a class twice is undone by disabling it once.
    if (enabled)
        S().enabled.insert(className);
    else
        S().enabled.erase(className);
}

bool Autotest::PrintObject(const char* className, Tag object, const char* label, int indent) {
    const JAM_print_fn_t print = FindPrintFunction(className);
    if (!print) return false;
    // The print function gets the address of this call's own parameter, so the pointer is good
    // only until it returns.
    print(&object, label, indent);
    return true;
}

const std::vector<std::string>& Autotest::Listing() { return S().listing; }
// Open start marks are kept, so lines written after a clear in the middle of an object stay
// indented.
void Autotest::ClearListing() { S().listing.clear(); }

}  // namespace Orvik::JAM

using Orvik::JAM::Line;
using Orvik::JAM::Property;
using Orvik::JAM::S;
using Orvik::JAM::Tagged;

void JAM_test_print_tag_start(Tag object, const char* label, int indent) {
    // Written directly rather than through Line, because the caller's indent applies here, not
    // that of the enclosing object. A negative indent counts as 0.
    S().listing.push_back(std::string(static_cast<std::size_t>(indent < 0 ? 0 : indent), ' ') +
                          (label ? label : "") + " " + Tagged(object) + " {");
    S().open.push_back(indent < 0 ? 0 : indent);
}

void JAM_test_print_tag_end() {
    if (S().open.empty()) return;
    const int indent = S().open.back();
    // Popped before the brace is written, and the saved indent puts the brace in the same column
    // as its header.
    S().open.pop_back();
    S().listing.push_back(std::string(static_cast<std::size_t>(indent), ' ') + "}");
}

void JAM_test_print_enum_prop(const char* getter, Tag object, JAM_enum_t enumeration,
                              JAM_int_reader_t reader, const char* valueName,
                              const char* enumName) {
    int value = 0;
    const int status = reader ? reader(object, &value) : 0;
    // Null when the enumeration has no member of this value; the number is then written instead,
    // as in "Style.7".
    const char* member = JAM_ask_enum_member_name(enumeration, value);
    Property(
        getter, valueName, status,
        std::string(enumName ? enumName : "") + "." + (member ? member : std::to_string(value)));
}

void JAM_test_print_int_prop(const char* getter, Tag object, JAM_int_reader_t reader,
                             const char* valueName) {
    int value = 0;
    // Without a reader the initial 0 is written as if it had been read successfully.
    const int status = reader ? reader(object, &value) : 0;
    Property(getter, valueName, status, std::to_string(value));
}

void JAM_test_print_double_prop(const char* getter, Tag object, JAM_double_reader_t reader,
                                const char* valueName) {
    double value = 0;
    const int status = reader ? reader(object, &value) : 0;
    char text[32];
    // to_chars gives the shortest text that reads back as the same double, whatever the locale, so
    // 0.1 is written as 0.1. It adds no terminating zero, hence the end pointer; 32 characters
    // hold any double in this form.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    Property(getter, valueName, status, std::string(text, end));
}

void JAM_test_print_logical_prop(const char* getter, Tag object, JAM_logical_reader_t reader,
                                 const char* valueName) {
    bool value = false;
    const int status = reader ? reader(object, &value) : 0;
    Property(getter, valueName, status, value ? "true" : "false");
}

void JAM_test_print_text_prop(const char* getter, Tag object, JAM_text_reader_t reader,
                              const char* valueName) {
    TEXT_s* value = nullptr;
    const int status = reader ? reader(object, &value) : 0;
    // Takes the text over before the conversion, so the owner's destructor runs even if an
    // exception leaves the lines below. A null text is written as null without quotes, which tells
    // it from an empty one.
    const TEXT_owned_t owned(value);
    Property(getter, valueName, status, value ? "\"" + TEXT_convert_to_utf8(value) + "\"" : "null");
}

void JAM_test_print_subobjects_of_object(const Tag* object, const char* label, int /*flags*/) {
    Line("subobjects of " + std::string(label ? label : "") + " " + Tagged(object ? *object : 0));
}

void JAM_test_print_tag_of_class(Tag object, const char* className, const char* /*label*/,
                                 int /*flags*/) {
    Line("as " + std::string(className ? className : "") + " " + Tagged(object));
}

void JAM_test_print_call_custom_print_fn(const Tag* object, const char* /*label*/,
                                         const char* className) {
    Line("custom " + std::string(className ? className : "") + " " + Tagged(object ? *object : 0));
}
