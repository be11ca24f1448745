/*
 * Records calls while they run and lends a recorded call the storage its replay needs. A start
 * function pushes an entry on State().open, the JAM_in and JAM_result functions add parameters to
 * the top entry, and JAM_end_call reads the results through the addresses kept there and pops it.
 * A call started under a pause pushes null instead, so starts and ends stay paired while nothing
 * is recorded. Objects are kept as names, which can be looked up again when the tags and addresses
 * have changed. For replay, the Call's In methods supply the recorded inputs and its Result
 * methods give the addresses to write to.
 */
#include "kandor/journal.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "hostrel/part.hpp"
#include "journal_state.hpp"
#include "kandor/journal_pause.hpp"
#include "kandor/naming_context.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace Orvik::JAM {

using Detail::State;

// ---------------------------------------------------------------------------------------------
// Naming objects

ObjectName NameTag(Tag tag) {
    // NULL_TAG keeps the default form, while an object that exists but has no naming context
    // becomes Unknown, so the record tells "no object" from "an object that cannot be found
    // again".
    ObjectName name;
    if (tag == NULL_TAG) return name;
    const OM::Object* object = TAG_ask_pointer_of_tag(tag);
    // Parts are tested first because they are named by part name alone and need no context or
    // number.
    if (object && OM::IsSubClass(object->GetClassId(), PART_partClassId)) {
        name.form = ObjectName::Form::Part;
        name.part = PART_ask_name(tag);
        return name;
    }
    const auto [context, number] = JAM_ask_identifier(tag);
    if (!context) {
        name.form = ObjectName::Form::Unknown;
        return name;
    }
    name.form = ObjectName::Form::Identified;
    // The context and number are recorded even if the context's part is not a part object;
    // name.part then stays empty.
    const OM::Object* part = TAG_ask_pointer_of_tag(context->part);
    if (part && OM::IsSubClass(part->GetClassId(), PART_partClassId))
        name.part = PART_ask_name(context->part);
    name.context = context->name;
    name.number = number;
    return name;
}

// Only a pointer that a recorded call returned has a usable name here. Null gives the default
// form, and a pointer unknown to State().made gives Unknown.
ObjectName NamePointer(const void* pointer) {
    ObjectName name;
    if (!pointer) return name;
    name.form = ObjectName::Form::Unknown;
    const auto found = State().made.find(pointer);
    // An address reused by a later object is not the builder the record names.
    if (found != State().made.end() && OM_is_live_object(pointer) &&
        static_cast<const OM::Object*>(pointer)->GetTag() == found->second.tag)
        return found->second.name;
    return name;
}

// Made and Unknown names give NULL_TAG. A made object has no lasting tag to search for, so
// playback finds it by pointer through its own map of results.
Tag ResolveTag(const ObjectName& name) {
    switch (name.form) {
        case ObjectName::Form::Part: return PART_find_by_name(name.part.c_str());
        case ObjectName::Form::Identified:
            return JAM_find_identified_object(PART_find_by_name(name.part.c_str()),
                                              name.context.c_str(), name.number);
        default: return NULL_TAG;
    }
}

// ---------------------------------------------------------------------------------------------
// Replay storage of a call

Call::Call() = default;
Call::~Call() = default;

// Storage is created on first request and held by pointer, so growing m_storage does not move it
// and addresses handed out by the Result methods stay valid while the call lives.
Call::Storage& Call::At(std::size_t i) {
    if (i >= parameters.size())
        GM_INTERNAL("journal call %lld has no parameter %zu", static_cast<long long>(index), i);
    if (m_storage.size() < parameters.size()) m_storage.resize(parameters.size());
    if (!m_storage[i]) m_storage[i] = std::make_unique<Storage>();
    return *m_storage[i];
}

std::int32_t Call::InInt(std::size_t i) const {
    // Enum and int parameters are recorded from 32-bit values, so this narrowing loses nothing of
    // them.
    return static_cast<std::int32_t>(parameters.at(i).integer);
}
double Call::InDouble(std::size_t i) const { return parameters.at(i).real; }
bool Call::InLogical(std::size_t i) const { return parameters.at(i).integer != 0; }

const TEXT_s* Call::InText(std::size_t i) {
    // The text object is created once and kept by the storage, so repeated requests return the
    // same pointer and the caller does not own it. For text parameters a nonzero integer marks a
    // recorded null.
    Storage& storage = At(i);
    // A recorded null text is passed as no text.
    if (!storage.inText && parameters[i].integer == 0)
        storage.inText.reset(TEXT_create(parameters[i].text.c_str()));
    return storage.inText.get();
}

Tag Call::InTag(std::size_t i) const { return ResolveTag(parameters.at(i).object); }

namespace {

// The count an input array is replayed with, never more than its record holds.
std::int32_t ReplayCount(const Parameter& parameter, std::size_t held) {
    // A set countReference takes the place of the recorded count, so the array follows a count
    // produced during the replay. With 5 values held, a live count of 3 replays 3, a live 8 is cut
    // to 5, and a live -1 becomes 0.
    std::int32_t count = parameter.countReference ? *parameter.countReference : parameter.count;
    // A recorded negative count has one value stored with it, so it is replayed as an array of
    // one.
    if (!parameter.countReference && count < 0) count = 1;
    count = std::max<std::int32_t>(count, 0);
    return std::min<std::int32_t>(count, static_cast<std::int32_t>(held));
}

}  // namespace

Call::IntArray Call::InIntArray(std::size_t i) {
    Storage& storage = At(i);
    const Parameter& parameter = parameters[i];
    // Copied from the record at each request, so a callee writing into the array leaves the record
    // as it was. A further request for the same parameter overwrites what an earlier pointer
    // shows.
    storage.inIntegers.assign(parameter.integers.begin(), parameter.integers.end());
    return {ReplayCount(parameter, storage.inIntegers.size()), storage.inIntegers.data()};
}

Call::TagArray Call::InTagArray(std::size_t i) {
    Storage& storage = At(i);
    const Parameter& parameter = parameters[i];
    // Names are looked up once per parameter. The flag, and not an empty vector, marks the work as
    // done, so an array without elements is not resolved again and tags set by ResolveTags are
    // kept.
    if (!storage.inTagsResolved) {
        storage.inTags.clear();
        for (const ObjectName& name : parameter.objects) storage.inTags.push_back(ResolveTag(name));
        storage.inTagsResolved = true;
    }
    return {ReplayCount(parameter, storage.inTags.size()), storage.inTags.data()};
}

// Supplies the tags directly, in place of looking up the recorded names. InTagArray still limits
// the count it returns by the recorded or live count, so extra tags are not passed on.
void Call::ResolveTags(std::size_t i, std::vector<Tag> tags) {
    Storage& storage = At(i);
    storage.inTags = std::move(tags);
    storage.inTagsResolved = true;
}

std::int32_t* Call::ResultInt(std::size_t i) { return &At(i).integer; }
double* Call::ResultDouble(std::size_t i) { return &At(i).real; }
bool* Call::ResultLogical(std::size_t i) { return &At(i).logical; }
TEXT_s** Call::ResultText(std::size_t i) {
    Storage& storage = At(i);
    TEXT_free(storage.text);  // a result overwritten by the next replay
    // Cleared so that a replay that fails before writing its result leaves null here and not a
    // pointer to freed text.
    storage.text = nullptr;
    return &storage.text;
}
Tag* Call::ResultTag(std::size_t i) { return &At(i).tag; }
void** Call::ResultPointer(std::size_t i) { return &At(i).pointer; }
std::int32_t* Call::ResultArrayCount(std::size_t i) {
    Storage& storage = At(i);
    // Ties the parameter to the count the replay is about to write, which ReplayCount then prefers
    // to the recorded one.
    parameters[i].countReference = &storage.count;
    return &storage.count;
}
std::int32_t** Call::ResultIntArray(std::size_t i) {
    Storage& storage = At(i);
    // The array of an earlier replay is released before its pointer is overwritten, as nothing
    // else in the storage refers to it.
    SM_free(storage.integers);
    storage.integers = nullptr;
    return &storage.integers;
}
Tag** Call::ResultTagArray(std::size_t i) {
    Storage& storage = At(i);
    SM_free(storage.tags);
    storage.tags = nullptr;
    return &storage.tags;
}

// ---------------------------------------------------------------------------------------------
// Policies, pauses, open calls

void SetExceptionPolicyForTest(ExceptionPolicy policy) { State().exceptionPolicy = policy; }
void SetFaultPolicyForTest(FaultPolicy policy) { State().faultPolicy = policy; }

// Counts the null entries of paused calls too, so it can differ from the depth stored in a Call.
// It is the value to save and later hand to AbortCallsAbove.
int OpenCallDepth() { return static_cast<int>(State().open.size()); }

// Unwinds calls that will not reach JAM_end_call. With four entries open and a depth of 2, the top
// two are popped and marked aborted, null entries being popped only. Their results are not read,
// since the variables behind the addresses may be gone.
void AbortCallsAbove(int depth) {
    auto& open = State().open;
    while (static_cast<int>(open.size()) > depth) {
        if (Call* call = open.back()) call->aborted = true;
        open.pop_back();
    }
}

// Calls stand in the order they started, so an outer call comes before the calls nested in it.
const std::vector<std::unique_ptr<Call>>& Calls() { return State().calls; }

// ---------------------------------------------------------------------------------------------
// Replay functions

namespace {

using ReplayKey = std::tuple<std::string, int, std::string>;
// The kind is part of the key, so the getter and the setter of one property have separate
// functions. The map is built on first use, which lets registration run during static
// initialisation.
std::map<ReplayKey, ReplayFunction>& ReplayFunctions() {
    static std::map<ReplayKey, ReplayFunction> functions;
    return functions;
}

}  // namespace

void RegisterReplayFunction(const char* className, CallKind kind, const char* operation,
                            ReplayFunction replay) {
    // A second registration under the same key replaces the first. Both names become strings here,
    // so neither may be null.
    ReplayFunctions()[{className, static_cast<int>(kind), operation}] = replay;
}

void UnregisterReplayFunctions(const char* className) {
    std::erase_if(ReplayFunctions(),
                  [&](const auto& entry) { return std::get<0>(entry.first) == className; });
}

ReplayFunction FindReplayFunction(const Call& call) {
    const auto found =
        ReplayFunctions().find({call.className, static_cast<int>(call.kind), call.operation});
    return found == ReplayFunctions().end() ? nullptr : found->second;
}

}  // namespace Orvik::JAM

// ---------------------------------------------------------------------------------------------
// Recording

using Orvik::JAM::Call;
using Orvik::JAM::CallKind;
using Orvik::JAM::Parameter;
using Orvik::JAM::ParameterKind;
using Orvik::JAM::Detail::State;

namespace {

// The call being recorded, or null while paused or when none is open.
Call* Current() {
    auto& open = State().open;
    return open.empty() ? nullptr : open.back();
}

// Ownership goes to state.calls, while state.open holds plain pointers to the calls still running,
// with null for a paused one.
void Open(JAM_class_t cls, CallKind kind, const char* operation) {
    auto& state = State();
    if (Orvik::JAM::JournalPauser::IsPaused()) {
        state.open.push_back(nullptr);
        return;
    }
    auto call = std::make_unique<Call>();
    // Paused calls return before this line and take no number, so the indices of recorded calls
    // have no gaps from pauses.
    call->index = ++state.counter;
    call->kind = kind;
    call->className = cls ? cls->name : "";
    call->operation = operation ? operation : "";
    // Null entries are skipped: with a recorded call and a paused one open, the new call gets
    // depth 1. Playback depends on this, as it replays only calls of depth 0.
    call->depth = static_cast<int>(std::count_if(state.open.begin(), state.open.end(),
                                                 [](const Call* c) { return c != nullptr; }));
    // Must come before the move below, after which call.get() would return null.
    state.open.push_back(call.get());
    state.calls.push_back(std::move(call));
}

// The returned reference holds only until the next Add, because appending to the parameters may
// move them.
Parameter& Add(bool result, ParameterKind kind, const char* name, std::string className = {}) {
    // Takes the writes made when nothing is being recorded, so most callers need no test of their
    // own. It is reset at each such use to drop the values left by the last one.
    static Parameter ignored;
    Call* call = Current();
    if (!call) return ignored = Parameter{};
    Parameter& parameter = call->parameters.emplace_back();
    parameter.result = result;
    parameter.kind = kind;
    parameter.name = name ? name : "";
    parameter.className = std::move(className);
    return parameter;
}

std::string NameOf(JAM_class_t cls) { return cls ? cls->name : std::string(); }
std::string NameOf(JAM_enum_t enumeration) {
    return enumeration ? enumeration->name : std::string();
}

// A negative count's record holds one value, 0, and reads nothing the caller passed.
template <typename T, typename F>
void CopyArray(Parameter& parameter, std::int32_t count, const T* values, F&& each) {
    parameter.count = count;
    if (count < 0) {
        each(T{});
        return;
    }
    for (std::int32_t i = 0; i < count && values; ++i) each(values[i]);
}

// A builder the journal meets for the first time as a result, for its initialisation function.
struct NewObject {
    // The class declared for the result, which is also the name passed to
    // JAM_run_initialisation_function.
    std::string className;
    Tag tag;
};

// Runs at the end of the call, when the callee has filled the caller's variables. A result given
// without an address keeps its default value.
void ReadResult(Call& call, Parameter& parameter, std::vector<NewObject>& made) {
    using Orvik::JAM::NamePointer;
    using Orvik::JAM::NameTag;
    void* at = parameter.resultAddress;
    if (!at) return;
    switch (parameter.kind) {
        case ParameterKind::Enum:
        case ParameterKind::Int: parameter.integer = *static_cast<const std::int32_t*>(at); break;
        case ParameterKind::Double: parameter.real = *static_cast<const double*>(at); break;
        case ParameterKind::Logical:
            parameter.integer = *static_cast<const bool*>(at) ? 1 : 0;
            break;
        case ParameterKind::Text: {
            const TEXT_s* text = *static_cast<TEXT_s* const*>(at);
            // The flag keeps a null text apart from an empty one, as both leave parameter.text
            // empty.
            parameter.integer = text ? 0 : 1;
            parameter.text = text ? TEXT_convert_to_utf8(text) : std::string();
            break;
        }
        case ParameterKind::Tag: parameter.object = NameTag(*static_cast<const Tag*>(at)); break;
        case ParameterKind::Pointer: {
            const void* pointer = *static_cast<void* const*>(at);
            if (!pointer) {
                parameter.object = {};
                break;
            }
            // From now on the journal names this object by the call and result that made it.
            Orvik::JAM::ObjectName name;
            name.form = Orvik::JAM::ObjectName::Form::Made;
            name.number = call.index;
            // The context field carries the result's name for this form: result "r" of call 12 is
            // later written as made 12 "r".
            name.context = parameter.name;
            // Only a live object is asked for its tag. Other pointers are stored with NULL_TAG,
            // and NamePointer will answer Unknown for them while they are not live.
            const Tag tag = OM_is_live_object(pointer)
                                ? static_cast<const Orvik::OM::Object*>(pointer)->GetTag()
                                : NULL_TAG;
            // Must be tested before the map is updated below, or the pointer would already count
            // as known. An address reused by another object has a different tag, so that object is
            // still treated as new.
            if (Orvik::JAM::NamePointer(pointer).form != Orvik::JAM::ObjectName::Form::Made && tag)
                made.push_back({parameter.className, tag});
            // The latest call to return the object gives it its name, even if an earlier call had
            // named it.
            State().made[pointer] = {name, tag};
            parameter.object = name;
            break;
        }
        case ParameterKind::IntArray: {
            // For arrays resultAddress points to the count and resultArrayAddress to the array
            // pointer, as set by the JAM_result array functions.
            parameter.count = *static_cast<const std::int32_t*>(at);
            const std::int32_t* values =
                *static_cast<std::int32_t* const*>(parameter.resultArrayAddress);
            parameter.integers.clear();
            for (std::int32_t i = 0; i < parameter.count && values; ++i)
                parameter.integers.push_back(values[i]);
            break;
        }
        case ParameterKind::TagArray: {
            parameter.count = *static_cast<const std::int32_t*>(at);
            const Tag* tags = *static_cast<Tag* const*>(parameter.resultArrayAddress);
            parameter.objects.clear();
            for (std::int32_t i = 0; i < parameter.count && tags; ++i)
                parameter.objects.push_back(NameTag(tags[i]));
            break;
        }
    }
}

}  // namespace

void JAM_start_call(JAM_class_t cls, const char* method, Orvik::JAM::ReplayFunction) {
    Open(cls, CallKind::Method, method);
}

void JAM_start_property_call(JAM_class_t cls, int kind, const char* property,
                             Orvik::JAM::ReplayFunction) {
    // A kind of 2 records a Set, and other values record a Get.
    Open(cls, kind == 2 ? CallKind::Set : CallKind::Get, property);
}

void JAM_this(Tag object) {
    if (Call* call = Current()) call->object = Orvik::JAM::NameTag(object);
}

void JAM_this_ptr(const void* object) {
    // The name comes from the call that returned this pointer, so an object obtained while
    // recording was paused is Unknown unless a recorded call also returned it.
    if (Call* call = Current()) call->object = Orvik::JAM::NamePointer(object);
}

void JAM_in_enum(JAM_enum_t enumeration, const std::int32_t* value, const char* name) {
    // A null address is recorded as 0 and cannot be told from a real 0 afterwards.
    Add(false, ParameterKind::Enum, name, NameOf(enumeration)).integer = value ? *value : 0;
}
void JAM_in_int(const std::int32_t* value, const char* name) {
    Add(false, ParameterKind::Int, name).integer = value ? *value : 0;
}
void JAM_in_double(const double* value, const char* name, int) {
    Add(false, ParameterKind::Double, name).real = value ? *value : 0;
}
void JAM_in_logical(const bool* value, const char* name) {
    Add(false, ParameterKind::Logical, name).integer = value && *value ? 1 : 0;
}
void JAM_in_utf8_string(const TEXT_s* text, const char* name) {
    Parameter& parameter = Add(false, ParameterKind::Text, name);
    parameter.integer = text ? 0 : 1;
    if (text) parameter.text = TEXT_convert_to_utf8(text);
}
void JAM_in_tag(JAM_class_t cls, const Tag* value, const char* name) {
    // Tested here, although Add copes with a pause itself, because NameTag would otherwise look up
    // the object for a record that is thrown away.
    if (!Current()) return;
    Add(false, ParameterKind::Tag, name, NameOf(cls)).object =
        Orvik::JAM::NameTag(value ? *value : NULL_TAG);
}
void JAM_in_tag_array(JAM_class_t cls, std::int32_t count, const Tag* tags, const char* name) {
    if (!Current()) return;
    Parameter& parameter = Add(false, ParameterKind::TagArray, name, NameOf(cls));
    CopyArray(parameter, count, tags,
              [&](Tag tag) { parameter.objects.push_back(Orvik::JAM::NameTag(tag)); });
}
void JAM_in_int_array(std::int32_t count, const std::int32_t* values, const char* name) {
    if (!Current()) return;
    Parameter& parameter = Add(false, ParameterKind::IntArray, name);
    CopyArray(parameter, count, values, [&](std::int32_t v) { parameter.integers.push_back(v); });
}

void JAM_result_enum(JAM_enum_t enumeration, std::int32_t* value, const char* name) {
    // Only the address is kept now. The caller's variable must stay in place until JAM_end_call
    // reads it, which holds for the other result functions as well.
    Add(true, ParameterKind::Enum, name, NameOf(enumeration)).resultAddress = value;
}
void JAM_result_int(std::int32_t* value, const char* name) {
    Add(true, ParameterKind::Int, name).resultAddress = value;
}
void JAM_result_double(double* value, const char* name) {
    Add(true, ParameterKind::Double, name).resultAddress = value;
}
void JAM_result_logical(bool* value, const char* name) {
    Add(true, ParameterKind::Logical, name).resultAddress = value;
}
void JAM_result_utf8_string(TEXT_s** text, const char* name) {
    Add(true, ParameterKind::Text, name).resultAddress = text;
}
void JAM_result_tag(JAM_class_t cls, Tag* value, const char* name) {
    Add(true, ParameterKind::Tag, name, NameOf(cls)).resultAddress = value;
}
void JAM_result_ptr(JAM_class_t cls, void** value, const char* name) {
    Add(true, ParameterKind::Pointer, name, NameOf(cls)).resultAddress = value;
}
void JAM_result_tag_array(JAM_class_t cls, std::int32_t* count, Tag** tags, const char* name, int) {
    Parameter& parameter = Add(true, ParameterKind::TagArray, name, NameOf(cls));
    parameter.resultAddress = count;
    parameter.resultArrayAddress = tags;
}
void JAM_result_int_array(std::int32_t* count, std::int32_t** values, const char* name) {
    Parameter& parameter = Add(true, ParameterKind::IntArray, name);
    parameter.resultAddress = count;
    parameter.resultArrayAddress = values;
}

void JAM_end_of_arguments() {}

void JAM_end_call(int status) {
    auto& open = State().open;
    // Reached with nothing open when AbortCallsAbove has already removed the entries.
    if (open.empty()) return;
    // Stays empty for a paused call, so no initialisation function is run for objects made during
    // a pause.
    std::vector<NewObject> made;
    if (Call* call = open.back()) {
        for (Parameter& parameter : call->parameters) {
            if (!parameter.result) continue;
            ReadResult(*call, parameter, made);
            // The addresses point into the caller's variables, which may not outlive the call.
            parameter.resultAddress = nullptr;
            parameter.resultArrayAddress = nullptr;
        }
        call->status = status;
        call->ended = true;
    }
    // A new builder gets its class's defaults while the call that made it is still open, so that
    // an error there ends this call (with its code), not the one around it.
    for (const NewObject& object : made)
        JAM_run_initialisation_function(object.className.c_str(), object.tag, false);
    // Initialisation functions can open calls of their own, so this removes the right entry only
    // because each of those has been closed by then.
    open.pop_back();
}

// Without a policy the answer is false, the opposite of JAM_wnt_exception, which answers true when
// none is set.
bool JAM_had_exception(int code) {
    const auto policy = State().exceptionPolicy;
    return policy && policy(code);
}

bool JAM_wnt_exception(std::uint32_t code, const Orvik::Host::FaultInformation* information) {
    const auto policy = State().faultPolicy;
    return !policy || policy(code, information);
}
