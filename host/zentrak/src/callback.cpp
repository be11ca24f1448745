#include "zentrak/callback.hpp"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

struct Listener {
    CALLBACK_function_t function;
    void* userData;
};

struct Reason {
    std::string name;
    // Handles grow, so the map's order is the order the listeners were added.
    std::map<CALLBACK_handle_t, Listener> listeners;
};

struct State {
    std::vector<Reason> reasons;  // reason n is reasons[n - 1]
    std::unordered_map<std::string, int> numberOfName;
    std::unordered_map<CALLBACK_handle_t, int> reasonOfHandle;
    CALLBACK_handle_t lastHandle = 0;  // process-wide, survives resets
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
    state.reasonOfHandle.clear();
}

const bool kResetRegistered = (Orvik::Host::AddSessionReset(&Reset), true);

}  // namespace

int CALLBACK_add_reason(const char* name) {
    if (!name) GM_INTERNAL("CALLBACK_add_reason: no reason name");
    State& state = S();
    const auto [entry, added] =
        state.numberOfName.try_emplace(name, static_cast<int>(state.reasons.size()) + 1);
    if (added) state.reasons.push_back({name, {}});
    return entry->second;
}

const char* CALLBACK_ask_reason_name(int reason) {
    const Reason* found = Find(reason);
    return found ? found->name.c_str() : nullptr;
}

CALLBACK_handle_t CALLBACK_add_function(int reason, CALLBACK_function_t function, void* userData) {
    Reason* found = Find(reason);
    if (!found) GM_INTERNAL("CALLBACK_add_function: no callback reason %d", reason);
    if (!function) GM_INTERNAL("CALLBACK_add_function: no function for reason %d", reason);
    State& state = S();
    const CALLBACK_handle_t handle = ++state.lastHandle;
    found->listeners.emplace(handle, Listener{function, userData});
    state.reasonOfHandle.emplace(handle, reason);
    return handle;
}

void CALLBACK_remove_function(CALLBACK_handle_t handle) {
    State& state = S();
    const auto entry = state.reasonOfHandle.find(handle);
    if (entry == state.reasonOfHandle.end()) return;
    Find(entry->second)->listeners.erase(handle);
    state.reasonOfHandle.erase(entry);
}

int CALLBACK_call_list(int reason, void* data) {
    const CALLBACK_handle_t lastBefore = S().lastHandle;
    int result = 0;
    // Look the next listener up afresh each time: a listener may add, remove or reset.
    for (CALLBACK_handle_t done = 0;;) {
        const Reason* found = Find(reason);
        if (!found) break;
        const auto next = found->listeners.upper_bound(done);
        if (next == found->listeners.end() || next->first > lastBefore) break;
        done = next->first;
        const Listener listener = next->second;
        const int answer = listener.function(reason, data, listener.userData);
        if (result == 0) result = answer;
    }
    return result;
}
