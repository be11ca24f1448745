#include "zentrak/callback.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

struct Listener {
    CALLBACK_function_t function;
    void* userData;
};

// A handle holds the listener's serial above its reason's number, so that taking a listener off
// finds its list without a table of handles. Serials grow process-wide: a handle kept past a
// reset names no listener, even where its number names a reason again.
constexpr int kReasonBits = 20;
constexpr CALLBACK_handle_t kReasonMask = (CALLBACK_handle_t{1} << kReasonBits) - 1;

// Serials grow, so lists appended in the order of adding stay sorted by handle. Listeners are
// added and removed around every cell evaluation, mostly last in, first out: at the end of
// a vector that costs no allocation.
template <class Value>
using ByHandle = std::vector<std::pair<CALLBACK_handle_t, Value>>;

template <class Value>
typename ByHandle<Value>::iterator FindHandle(ByHandle<Value>& list, CALLBACK_handle_t handle) {
    const auto at = std::lower_bound(list.begin(), list.end(), handle,
                                     [](const std::pair<CALLBACK_handle_t, Value>& entry,
                                        CALLBACK_handle_t wanted) { return entry.first < wanted; });
    return at != list.end() && at->first == handle ? at : list.end();
}

struct Reason {
    std::string name;
    ByHandle<Listener> listeners;
};

struct State {
    std::vector<Reason> reasons;  // reason n is reasons[n - 1]
    // Looked up by the caller's text without making a string: reasons are asked by name on
    // every evaluation.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> numberOfName;
    CALLBACK_handle_t lastSerial = 0;  // process-wide, survives resets
    // The reason asked by name last: most asks repeat it, by the same text.
    const char* lastAsked = nullptr;
    int lastNumber = 0;
};

// Never destroyed: other libraries' static objects may still call in at exit.
State& S() {
    static State& state = *new State;
    return state;
}

Reason* Find(int reason) {
    auto& reasons = S().reasons;
    if (reason < 1 || static_cast<std::size_t>(reason) > reasons.size()) return nullptr;
    return &reasons[static_cast<std::size_t>(reason) - 1];
}

void Reset() {
    State& state = S();
    state.reasons.clear();
    state.numberOfName.clear();
    state.lastAsked = nullptr;
    state.lastNumber = 0;
}

const bool kResetRegistered = (Orvik::Host::AddSessionReset(&Reset), true);

}  // namespace

int CALLBACK_add_reason(const char* name) {
    if (!name) GM_INTERNAL("CALLBACK_add_reason: no reason name");
    State& state = S();
    // The same pointer may hold another text by now: the name is compared too.
    if (name == state.lastAsked && state.reasons[state.lastNumber - 1].name == name)
        return state.lastNumber;
    int number = 0;
    if (const auto known = state.numberOfName.find(std::string_view(name));
        known != state.numberOfName.end()) {
        number = known->second;
    } else {
        if (state.reasons.size() >= kReasonMask)
            GM_INTERNAL("CALLBACK_add_reason: too many reasons");
        number = static_cast<int>(state.reasons.size()) + 1;
        state.reasons.push_back({name, {}});
        state.numberOfName.emplace(name, number);
    }
    state.lastAsked = name;
    state.lastNumber = number;
    return number;
}

const char* CALLBACK_ask_reason_name(int reason) {
    const Reason* found = Find(reason);
    return found ? found->name.c_str() : nullptr;
}

CALLBACK_handle_t CALLBACK_add_function(int reason, CALLBACK_function_t function, void* userData) {
    Reason* found = Find(reason);
    if (!found) GM_INTERNAL("CALLBACK_add_function: no callback reason %d", reason);
    if (!function) GM_INTERNAL("CALLBACK_add_function: no function for reason %d", reason);
    const CALLBACK_handle_t handle =
        (++S().lastSerial << kReasonBits) | static_cast<CALLBACK_handle_t>(reason);
    found->listeners.emplace_back(handle, Listener{function, userData});
    return handle;
}

void CALLBACK_remove_function(CALLBACK_handle_t handle) {
    Reason* found = Find(static_cast<int>(handle & kReasonMask));
    if (!found) return;
    auto& listeners = found->listeners;
    // The evaluation adds a listener and takes it off again around every cell: the last one
    // added goes without a search.
    if (!listeners.empty() && listeners.back().first == handle) {
        listeners.pop_back();
        return;
    }
    if (const auto listener = FindHandle(listeners, handle); listener != listeners.end())
        listeners.erase(listener);
}

bool CALLBACK_has_functions(int reason) {
    const Reason* found = Find(reason);
    return found && !found->listeners.empty();
}

namespace {

// Kept out of CALLBACK_call_list, so that a reason without listeners costs only the test.
[[gnu::noinline]] int CallListeners(int reason, void* data) {
    const CALLBACK_handle_t lastBefore = S().lastSerial;
    int result = 0;
    // Look the next listener up afresh each time: a listener may add, remove or reset.
    for (CALLBACK_handle_t done = 0;;) {
        const Reason* found = Find(reason);
        if (!found) break;
        const auto next = std::upper_bound(
            found->listeners.begin(), found->listeners.end(), done,
            [](CALLBACK_handle_t after, const std::pair<CALLBACK_handle_t, Listener>& entry) {
                return after < entry.first;
            });
        if (next == found->listeners.end() || (next->first >> kReasonBits) > lastBefore) break;
        done = next->first;
        const Listener listener = next->second;
        const int answer = listener.function(reason, data, listener.userData);
        if (result == 0) result = answer;
    }
    return result;
}

}  // namespace

int CALLBACK_call_list(int reason, void* data) {
    // Most reasons fire with no listener at all (a cell's update fires two).
    if (const Reason* found = Find(reason); !found || found->listeners.empty()) return 0;
    return CallListeners(reason, data);
}
