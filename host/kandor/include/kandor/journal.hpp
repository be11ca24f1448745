#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kandor/classes.hpp"
#include "zentrak/machine_fault.hpp"
#include "zentrak/tag.hpp"
#include "zentrak/text.hpp"

// The journal: one record per automation call (class, operation, kind, the object, parameters
// by journal name, results, status), kept for the session, written to and played back from a
// text file.

namespace Orvik::JAM {

class Call;
// Performs a recorded call again and stores its status in the call.
using ReplayFunction = JAM_replay_fn_t;

enum class CallKind { Method = 0, Get = 1, Set = 2 };
enum class ParameterKind { Enum, Int, Double, Logical, Text, Tag, Pointer, TagArray, IntArray };

// An object as the journal names it: a part by its name, a table or section by its identifier in
// a naming context of its part, a builder by the call and result that made it.
struct ObjectName {
    enum class Form { None, Part, Identified, Made, Unknown };
    Form form = Form::None;
    std::string part;         // Part, Identified
    std::string context;      // Identified: the context's name; Made: the result's journal name
    std::int64_t number = 0;  // Identified: the identifier; Made: the index of the call
    bool operator==(const ObjectName&) const = default;
};

struct Parameter {
    bool result = false;
    ParameterKind kind = ParameterKind::Int;
    std::string name;       // the journal name
    std::string className;  // of tags, pointers and tag arrays; the enumeration's name for enums
    // Values: integers, enums and logicals in `integer`, reals in `real`, texts in `text`, an
    // object in `object`, arrays in `integers` or `objects` with `count`.
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
    ObjectName object;
    std::int32_t count = 0;
    std::vector<std::int64_t> integers;
    std::vector<ObjectName> objects;
    // Replay: when set, the count of an input array is read through it instead of `count`.
    std::int32_t* countReference = nullptr;

    // While a call is recorded: where its result is read when the call ends.
    void* resultAddress = nullptr;
    void* resultArrayAddress = nullptr;
};

// One journal call. Playback fills the values a replay function needs: the object and each
// input resolved in this session, and storage for each result.
class Call {
public:
    Call();
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    std::int64_t index = 0;  // from 1, in the order calls were started
    CallKind kind = CallKind::Method;
    std::string className;
    std::string operation;
    int depth = 0;  // 0: a call of its own; more: made while another was open
    ObjectName object;
    std::vector<Parameter> parameters;
    bool ended = false;
    bool aborted = false;  // an exception left it open
    int status = 0;

    // What a replay function reads. Inputs are the recorded values; results are addresses of the
    // call's own storage, so that the new result lands in the call.
    void* ObjectPointer() const { return m_objectPointer; }
    Tag ObjectTag() const { return m_objectTag; }
    std::int32_t InInt(std::size_t i) const;
    double InDouble(std::size_t i) const;
    bool InLogical(std::size_t i) const;
    const TEXT_s* InText(std::size_t i);
    Tag InTag(std::size_t i) const;
    struct IntArray {
        std::int32_t count;
        const std::int32_t* values;
    };
    struct TagArray {
        std::int32_t count;
        const Tag* values;
    };
    // The count through the record's count reference when it has one, else the stored count; a
    // negative stored count is passed as 1 (its record holds one value).
    IntArray InIntArray(std::size_t i);
    TagArray InTagArray(std::size_t i);
    std::int32_t* ResultInt(std::size_t i);
    double* ResultDouble(std::size_t i);
    bool* ResultLogical(std::size_t i);
    TEXT_s** ResultText(std::size_t i);
    Tag* ResultTag(std::size_t i);
    void** ResultPointer(std::size_t i);
    // The record's count reference is first set to the record's own count storage.
    std::int32_t* ResultArrayCount(std::size_t i);
    std::int32_t** ResultIntArray(std::size_t i);
    Tag** ResultTagArray(std::size_t i);
    void SetStatus(int value) { status = value; }

    // Playback: the object and the inputs resolved in this session.
    void Resolve(void* pointer, Tag tag) {
        m_objectPointer = pointer;
        m_objectTag = tag;
    }
    void ResolveTags(std::size_t i, std::vector<Tag> tags);

    struct Storage;
    // The replay storage of a parameter; null before anything was stored for it.
    const Storage* StoredAt(std::size_t i) const {
        return i < m_storage.size() ? m_storage[i].get() : nullptr;
    }

private:
    Storage& At(std::size_t i);
    std::vector<std::unique_ptr<Storage>> m_storage;
    void* m_objectPointer = nullptr;
    Tag m_objectTag = NULL_TAG;
};

}  // namespace Orvik::JAM

// Recording. A call opens with JAM_start_call or JAM_start_property_call, names its object,
// adds its parameters in order, ends its argument list and is closed by JAM_end_call, which
// reads the results then and runs the class's initialisation function (flag false) on every
// builder a result hands the journal for the first time. While a JournalPauser (journal_pause.hpp)
// lives nothing is recorded.
void JAM_start_call(JAM_class_t cls, const char* method, Orvik::JAM::ReplayFunction replay);
// kind: 1 get, 2 set.
void JAM_start_property_call(JAM_class_t cls, int kind, const char* property,
                             Orvik::JAM::ReplayFunction replay);
void JAM_this(Tag object);
void JAM_this_ptr(const void* object);
void JAM_in_enum(JAM_enum_t enumeration, const std::int32_t* value, const char* name);
void JAM_in_int(const std::int32_t* value, const char* name);
void JAM_in_double(const double* value, const char* name, int flags);
void JAM_in_logical(const bool* value, const char* name);
void JAM_in_utf8_string(const TEXT_s* text, const char* name);
void JAM_in_tag(JAM_class_t cls, const Tag* value, const char* name);
void JAM_in_tag_array(JAM_class_t cls, std::int32_t count, const Tag* tags, const char* name);
void JAM_in_int_array(std::int32_t count, const std::int32_t* values, const char* name);
void JAM_result_enum(JAM_enum_t enumeration, std::int32_t* value, const char* name);
void JAM_result_int(std::int32_t* value, const char* name);
void JAM_result_double(double* value, const char* name);
void JAM_result_logical(bool* value, const char* name);
void JAM_result_utf8_string(TEXT_s** text, const char* name);
void JAM_result_tag(JAM_class_t cls, Tag* value, const char* name);
void JAM_result_ptr(JAM_class_t cls, void** value, const char* name);
void JAM_result_tag_array(JAM_class_t cls, std::int32_t* count, Tag** tags, const char* name,
                          int flags);
void JAM_result_int_array(std::int32_t* count, std::int32_t** values, const char* name);
void JAM_end_of_arguments();
void JAM_end_call(int status);

// Whether the journaling library wants a caught error to travel on instead of becoming the
// status. Default: no.
bool JAM_had_exception(int code);
// The fault filter: whether a fault (or an exception) leaving an export is taken there, so the
// export answers 65. Default: taken.
bool JAM_wnt_exception(std::uint32_t code, const Orvik::Host::FaultInformation* information);

namespace Orvik::JAM {

// The policies behind JAM_had_exception and JAM_wnt_exception; tests set them, a reset restores
// the defaults.
using ExceptionPolicy = bool (*)(int code);
using FaultPolicy = bool (*)(std::uint32_t code, const Host::FaultInformation* information);
void SetExceptionPolicyForTest(ExceptionPolicy policy);
void SetFaultPolicyForTest(FaultPolicy policy);

// How many calls are open; a guard notes it before it runs and, when an exception leaves,
// closes what was opened since as aborted.
int OpenCallDepth();
void AbortCallsAbove(int depth);
class OpenCallScope {
public:
    OpenCallScope() : m_depth(OpenCallDepth()) {}
    ~OpenCallScope() { AbortCallsAbove(m_depth); }
    OpenCallScope(const OpenCallScope&) = delete;
    OpenCallScope& operator=(const OpenCallScope&) = delete;

private:
    int m_depth;
};

// The calls of this session, in the order they were started.
const std::vector<std::unique_ptr<Call>>& Calls();
// The journal file's text, and the file itself (a failed write raises with the path).
std::string JournalText();
void WriteJournal(const std::string& path);
// Reads a journal's text into calls; a malformed line raises, naming its line number.
std::vector<std::unique_ptr<Call>> ParseJournal(const std::string& text);

// The replay functions of a class, handed over at load; a call is found by class, kind and
// operation.
void RegisterReplayFunction(const char* className, CallKind kind, const char* operation,
                            ReplayFunction replay);
void UnregisterReplayFunctions(const char* className);

// Plays the journal's calls of their own again, in order; nested calls are not replayed alone
// (their outer call makes them again). Each status and result is checked against the record.
struct PlaybackReport {
    int played = 0;
    std::vector<std::string> mismatches;  // "call N: ..." for each difference
};
PlaybackReport Playback(const std::string& text);
PlaybackReport PlaybackFile(const std::string& path);

}  // namespace Orvik::JAM
